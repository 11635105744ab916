#pragma once
// The notification area, which a desktop may lack (GNOME without its
// extension) or lose and regain (a panel that restarts). Every use of the
// tray asks again whether it is there; tests decide the answer.
#include <functional>

class QString;
class QSystemTrayIcon;
class QWidget;

namespace qs::ui {

// True when a notification area can show the program's tray icon now.
bool SystemTrayAvailable();

// Tests: answer with `available` instead of asking the desktop. An empty
// function restores the desktop's answer.
void SetSystemTrayAvailability(std::function<bool()> available);

// Tells the user something that asks for no answer (a reminder): as the
// tray icon's message where a notification area exists, otherwise as a
// message box over `owner`.
void TellThroughTray(QSystemTrayIcon* tray, QWidget* owner, const QString& title, const QString& text);

} // namespace qs::ui
