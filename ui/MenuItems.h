#pragma once
// Menu items and their keyboard accelerators.
//
// The rule: a hotkey works only while its item is on a menu bar, visible,
// in a visible top menu, and enabled. A hidden item gets no accelerator, and
// a disabled item's accelerator does nothing. Items of a top menu that is
// only ever popped up (never on a menu bar) show their hotkey's name after a
// tab but have no accelerator at all.
//
// Use these instead of QAction::setShortcut/setVisible for menu items that
// carry hotkeys, so that hiding a top menu also takes its items' hotkeys off.
#include <QKeySequence>
#include <QString>

class QAction;
class QMenu;
class QWidget;

namespace qs::ui {

// Gives a menu-bar item its working hotkey (shown after its caption).
void SetItemHotkey(QAction* item, const QKeySequence& hotkey);

// Shows `hotkeyName` after the caption of a pop-up menu's item, as text only.
void ShowHotkeyName(QAction* item, const QString& hotkeyName);

// The item's caption without the hotkey name shown after a tab.
QString ItemCaption(const QAction* item);

// The item of `menu` with that caption, or null.
QAction* FindMenuItem(const QMenu* menu, const QString& caption);

void SetItemVisible(QAction* item, bool visible);
void SetItemEnabled(QAction* item, bool enabled);
void SetMenuVisible(QMenu* topMenu, bool visible);

// Keeps the item enabled exactly while `control` is, from now on: for an
// item that does what a control of the window does.
void FollowControlEnabled(QAction* item, QWidget* control);

// True when the item's hotkey would act now.
bool HotkeyActive(const QAction* item);

} // namespace qs::ui
