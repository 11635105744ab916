#pragma once
// The main window's 打卡: one key each for the clock-in, the clock-out and
// the start and end of overtime, in the menu 打卡 and in the tray menu, and
// a punch handed over from the command line. A punch writes today's record
// through the shared cursor and the window then shows that record; where the
// punch core asks, the user is asked.
#include <QObject>
#include <functional>

#include "punch/core/Punch.h"

class QMenu;
class QMenuBar;
class QWidget;

namespace qs {

class RecordEditor;

namespace ui {
class StatusBar;
} // namespace ui

class PunchController : public QObject {
    Q_OBJECT

public:
    // What a punch needs of the window it works in.
    struct Window {
        QWidget* window = nullptr;          // owns the controller
        QMenuBar* menuBar = nullptr;        // gets the menu D.打卡
        QMenu* trayMenu = nullptr;          // gets the same four items
        RecordEditor* editor = nullptr;     // shows the record punched
        ui::StatusBar* statusBar = nullptr; // says where a punch went
        std::function<bool()> isConnected;
        std::function<bool()> isBrowsing;       // connected, and no record being typed
        std::function<void()> refillListWindow; // the open list and detail windows
    };

    // Adds the menu 打卡 after the window's menus and its items to the tray
    // menu.
    explicit PunchController(Window window);

    // The menu 打卡, for the items that follow the four punches.
    QMenu* menu() const { return menu_; }

    // A punch from the menu, the tray or a notification: asks where the punch
    // core asks, and tells what went wrong.
    void punchNow(punch::Kind kind, history::Surface surface);

    // A punch handed over from the command line: no question is asked (the
    // outcome says what the command line would have to add), a time is
    // replaced only when the request says so. See MainWindow::punchHandedOver.
    punch::Outcome punchHandedOver(const punch::Request& request);

private:
    void showPunched(const punch::Outcome& outcome);

    Window window_;
    QMenu* menu_ = nullptr;
};

} // namespace qs
