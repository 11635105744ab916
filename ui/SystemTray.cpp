/*
 * Decides whether a tray exists through a replaceable hook or else Qt's desktop query, and
 * delivers one-way messages as a tray balloon or else a message box.
 */
#include "ui/SystemTray.h"

#include "ui/MessageBox.h"

#include <QSystemTrayIcon>
#include <utility>

namespace qs::ui {
namespace {

std::function<bool()>& availability() {
    static std::function<bool()> answer;
    return answer;
}

} // namespace

bool SystemTrayAvailable() {
    if (availability()) return availability()();
    return QSystemTrayIcon::isSystemTrayAvailable();
}

void SetSystemTrayAvailability(std::function<bool()> available) { availability() = std::move(available); }

void TellThroughTray(QSystemTrayIcon* tray, QWidget* owner, const QString& title, const QString& text) {
    // A null or hidden icon, or a notification area that has gone, falls back to the owned message
    // box.
    if (tray != nullptr && tray->isVisible() && SystemTrayAvailable()) {
        tray->showMessage(title, text, QSystemTrayIcon::Information);
        return;
    }
    OwnedMessageBox(owner, text, title, Buttons::Ok, Icon::Information);
}

} // namespace qs::ui
