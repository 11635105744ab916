#pragma once
// A short notice beside a control, such as what a paste left out. It is a
// pale label on the control's window that:
// - lies where it covers none of the window's controls (never the menu
//   bar, a box or a button), the free spot nearest the control; only a
//   window without such room gets it over the controls below the control;
// - takes no click: a click on it reaches whatever lies under it, and the
//   keyboard stays where it was;
// - goes by itself after a few seconds, or when the next notice of the
//   window replaces it.
#include <QString>

class QLabel;
class QWidget;

namespace qs::ui {

// How long a notice stays.
constexpr int kNoticeMs = 4000;

// Shows `text` near `control`; an empty text shows nothing.
void ShowNotice(QWidget* control, const QString& text);

// The notice that `window` shows now, or null.
QLabel* ShownNotice(QWidget* window);

} // namespace qs::ui
