#pragma once
// The work-log editor: one fixed-size window that shows the current record
// of the work-log file, moves through the records, adds, modifies and
// deletes them, and connects to and disconnects from the file.
//
// The window keeps no mode of its own: its mode is the state of its
// controls (visible, enabled, caption), and every handler reads back what it
// depends on. Menu items are known by their captions.
#include <QMainWindow>
#include <QPoint>
#include <functional>
#include <memory>

#include "editing/RecordEditor.h"
#include "punch/core/Punch.h"

class QAction;
class QMenu;
class QSystemTrayIcon;
class QTimer;

namespace qs {

class HistoryController;
class PunchController;
class ReminderController;

namespace Ui {
class MainWindow;
} // namespace Ui

namespace sync {
class SyncSession;
} // namespace sync

class MainWindow : public QMainWindow {
    Q_OBJECT

public:
    // Creates the window in its start state: pictures, icon and tray icon,
    // the date caption, the status bar and the disabled record menu. The
    // window is not shown yet; Open() also fades it in.
    MainWindow();
    ~MainWindow() override;

    // Creates the main window and fades it in (the hand-over after login).
    // The window deletes itself when it closes.
    static MainWindow* Open();

    // The list window lives in a room beside this one: the program hands in
    // how to open it (over this window; it gives the list window, or null)
    // and whether it is open.
    struct ListWindowHooks {
        std::function<QWidget*(QWidget* mainWindow)> open;
        std::function<bool()> isOpen;
    };
    static void SetListWindowHooks(ListWindowHooks hooks);
    // How the open list and detail windows show a change made from outside
    // the windows (a punch handed over from the command line).
    static void SetListWindowRefill(std::function<void()> refill);

    // New-record entry: today's work date, the day fields emptied, both date
    // boxes usable, only add (and cancel) offered.
    void EnterNewRecordMode();

    // Copies the current record into the controls and puts the window into
    // browsing; on an empty file it reports that and begins a new record.
    void ShowCurrentRecord();

    // The menu item with this caption (menu bar or tray menu), or null.
    QAction* menuItem(const QString& caption) const;

    // A punch handed over from the command line: no question is asked (the
    // outcome says what the command line would have to add), a time is
    // replaced only when the request says so, after the same backup as the
    // menu's. The window shows the record written (unless the user has
    // changed the record shown and not stored it: the change stays, and the
    // status bar tells where the punch went), and the list and detail
    // windows, when open, show the change. Refused (Failed, code 0) while no
    // work-log file is open or a record is being typed.
    punch::Outcome punchHandedOver(const punch::Request& request);
    // Whether the work-log file is open (连接, not 断开).
    bool isConnected() const;

    QSystemTrayIcon* trayIcon() const;
    QMenu* trayMenu() const;

    // The tray icon's two events. They are public so that they can be driven
    // where no notification area exists.
    void trayDoubleClicked();
    void trayRightClicked(const QPoint& pointer);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void applyPictures();
    void createTrayIcon();
    void showDay();
    void setUpMenus();
    void connectHandlers();
    EditingPolicy editingPolicy();
    void showRecordNumber(int number, int count);
    void applyOwnModeStates(bool browsing);

    void onClockTick();
    void toggleConnection();
    void connectWorkLog();
    void disconnectWorkLog();

    void showFirstAgain();

    void openList();
    void refillListWindow();
    void showCursorRecordAfterList(int shownBefore);
    void openHours();
    void openHolidays();
    void openAccountSettings();

    void keepToolHotkeysFromEditBoxes();
    void exportRecords();
    void importRecords();
    void addEvidenceItem();
    void exportEvidence();
    void showWindow();
    void hideWindow();
    void offerHidingIfTrayExists();
    void comeBackWithoutTray();

    bool askToClose();

    // The tools menu: going to a record, to the next record of the same
    // work date, restoring from a backup.
    void setUpTools();
    bool isBrowsing() const;
    void goToRecord();
    void goToNextOfSameDay();
    void restoreFromBackup();
    void offerRestore(int storeCode);

    // 打卡 and 下班提醒 are controllers of their own; the window hands each
    // what it needs of it.
    void setUpPunches();
    void setUpReminder();
    // 撤销, 重做, 修改记录… and 校验修改记录 in the menu 工具.
    void setUpHistory();
    // 同步… in the menu 工具, and the exchanges of the run.
    void setUpSync();
    void openSync();
    void showExchange();

    std::unique_ptr<Ui::MainWindow> ui_;
    std::unique_ptr<RecordEditor> editor_;
    QTimer* clock_ = nullptr;                // 时钟1
    QSystemTrayIcon* tray_ = nullptr;        // 托盘图标1
    bool closing_ = false;                   // the close question was answered OK
    PunchController* punch_ = nullptr;       // 打卡, a child of the window
    ReminderController* reminder_ = nullptr; // 下班提醒, a child of the window
    HistoryController* history_ = nullptr;   // the change history, a child of the window
    sync::SyncSession* sync_ = nullptr;      // syncing through a folder, a child of the window
};

} // namespace qs
