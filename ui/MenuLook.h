#pragma once
// The menu look: flat light menus drawn in 宋体 (or the CJK font standing in
// for it) at 12 pixels, for a window's menu bar and its pop-up menus.
class QMenu;
class QMenuBar;

namespace qs::ui {

void ApplyMenuLook(QMenuBar* menuBar);
void ApplyMenuLook(QMenu* menu);

} // namespace qs::ui
