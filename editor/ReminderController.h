#pragma once
// The main window's 下班提醒: the time set in the menu 打卡, the reminder at
// that time when today has a clock-in and no clock-out, and, on connecting,
// the question for a clock-out forgotten since the last working day.
#include <QObject>
#include <functional>

class QMenu;
class QSystemTrayIcon;
class QWidget;

namespace qs {

class RecordEditor;

class ReminderController : public QObject {
    Q_OBJECT

public:
    // What the reminder needs of the window it works in.
    struct Window {
        QWidget* window = nullptr;       // owns the controller, its dialogs and its notification
        QMenu* punchMenu = nullptr;      // gets 下班提醒…
        QSystemTrayIcon* tray = nullptr; // tells the reminder where no notification service answers
        RecordEditor* editor = nullptr;  // shows the record a forgotten clock-out wrote
        std::function<bool()> isConnected;
        std::function<void()> clockOut; // the notification's button: the clock-out punch
    };

    // Adds 下班提醒… to the menu 打卡.
    explicit ReminderController(Window window);

    // Called on every tick of the window's clock: reminds once a day, at the
    // time set, while today has a clock-in and no clock-out.
    void checkReminder();

    // After connecting: the last working day's clock-out, when it was
    // forgotten.
    void askForForgottenClockOut();

private:
    void editReminder();

    Window window_;
    double remindedDay_ = 0;            // the day the reminder was last shown
    double reminderCheckedMinute_ = -1; // the minute it was last checked
};

} // namespace qs
