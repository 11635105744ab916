#include "editor/MainWindow.h"

#include <QCloseEvent>
#include <QCursor>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QTimer>

#include <algorithm>
#include <utility>

#include "accounts/AccountWindow.h"
#include "backup/AutomaticBackups.h"
#include "calendar/HolidaysWindow.h"
#include "editing/AboutBox.h"
#include "ui/ProgramTitle.h"
#include "editor/DayTexts.h"
#include "editor/ExtraWindows.h"
#include "editor/HistoryController.h"
#include "editor/PunchController.h"
#include "editor/ReminderController.h"
#include "ui_MainWindow.h"
#include "ui/MenuItems.h"
#include "ui/MenuLook.h"
#include "ui/MessageBox.h"
#include "ui/SystemTray.h"
#include "ui/TrayActivation.h"
#include "ui/WindowTemplate.h"
#include "ui/effects/WindowEffects.h"
#include "ui/skin/SkinPictures.h"

namespace qs {
namespace {

MainWindow::ListWindowHooks& listWindow() {
    static MainWindow::ListWindowHooks hooks;
    return hooks;
}

bool listWindowIsOpen() { return listWindow().isOpen && listWindow().isOpen(); }

} // namespace

MainWindow::MainWindow() : ui_(new Ui::MainWindow) {
    ui_->setupUi(this);
    editor_ = std::make_unique<RecordEditor>(this, editingPolicy());
    // 612 x 488 from frame edge to frame edge; the menu bar takes the top of
    // the client area and the controls lie below.
    ui::ApplyWindowTemplate(this, ui::windows::Main());
    setUpMenus();
    connectHandlers();
    setUpTools();
    setUpHistory();
    setUpSync();
    setUpPunches();

    // The date boxes show today until a record is shown.
    SetDateBox(editor_->form().dateJoined, DateOnly(CurrentDateTime()));
    SetDateBox(editor_->form().workDate, DateOnly(CurrentDateTime()));
    ui_->状态条1->setPartWidths({130, 150, 150, 175});
    ui_->状态条1->setPartText(0, QStringLiteral("数据库状态： 未连接"));

    applyPictures();
    createTrayIcon();
    setUpReminder();
    showDay();
    ui::SetItemEnabled(ui_->previousAction, false);
    ui::SetItemEnabled(ui_->nextAction, false);

    clock_ = new QTimer(this);
    clock_->setObjectName(QStringLiteral("时钟1"));
    clock_->setInterval(999);
    connect(clock_, &QTimer::timeout, this, &MainWindow::onClockTick);
    clock_->start();
}

MainWindow::~MainWindow() {
    // The end of the window: everything buffered goes to disk and the
    // work-log file is closed. The window is the program's last, so the
    // application's event loop ends with it.
    RecordStore& store = RecordStore::Shared();
    store.FlushAllCaches();
    store.Close();
    backup::WorkLogClosed();
}

MainWindow* MainWindow::Open() {
    auto* window = new MainWindow;
    ui::FadeWindow(window, 20, false);
    return window;
}

void MainWindow::applyPictures() {
    ui::SetWindowBackground(this, ui::WindowBackgroundPicture());
    editor_->giveButtonPictures();
    ui_->列表->setPictures(ui::ButtonNormalPicture(), ui::ButtonHotPicture(), ui::ButtonDisabledPicture());
}

void MainWindow::createTrayIcon() {
    setWindowIcon(ui::ProgramIcon());
    tray_ = new QSystemTrayIcon(ui::ProgramIcon(), this);
    tray_->setObjectName(QStringLiteral("托盘图标1"));
    tray_->setToolTip(QStringLiteral("青松日志助手"));
    // On StatusNotifierItem hosts a left click is the one activation there
    // is: it shows the window as a double click does elsewhere.
    const ui::TrayKind kind = ui::CurrentTrayKind();
    // Where windows cannot place themselves (Wayland) the pointer's position
    // is not known either: the notification area shows the menu itself.
    const bool menuByHand = ui::WindowsPlaceThemselves();
    if (!menuByHand) tray_->setContextMenu(ui_->trayMenu);
    connect(tray_, &QSystemTrayIcon::activated, this,
            [this, kind, menuByHand](QSystemTrayIcon::ActivationReason reason) {
                switch (ui::TrayRequestOf(reason, kind)) {
                    case ui::TrayRequest::Show:
                        trayDoubleClicked();
                        break;
                    case ui::TrayRequest::Menu:
                        if (menuByHand) trayRightClicked(QCursor::pos());
                        break;
                    case ui::TrayRequest::Nothing:
                        break;
                }
            });
    // 隐藏 is offered only while a notification area exists to bring the
    // window back from.
    connect(ui_->trayMenu, &QMenu::aboutToShow, this, &MainWindow::offerHidingIfTrayExists);
    // Shown even while no notification area exists: the icon then appears as
    // soon as one does (a panel that starts after the program or restarts).
    tray_->show();
}

void MainWindow::offerHidingIfTrayExists() { ui::SetItemVisible(ui_->hideAction, ui::SystemTrayAvailable()); }

// A window hidden to a notification area that went away (a panel that quit)
// comes back: nothing else could show it again.
void MainWindow::comeBackWithoutTray() {
    const bool hiddenToTray = ui_->showAction->isVisible() && ui_->showAction->isEnabled() && !isVisible();
    if (hiddenToTray && !listWindowIsOpen() && !ui::SystemTrayAvailable()) showWindow();
}

// The caption and the date part of the status bar keep the day the window
// was created on.
void MainWindow::showDay() {
    const DateTime now = CurrentDateTime();
    setWindowTitle(DayCaption(now));
    ui_->状态条1->setPartText(1, QStringLiteral("就绪"));
    ui_->状态条1->setPartText(3, DayText(now));
}

void MainWindow::setUpMenus() {
    ui::SetItemHotkey(ui_->connectAction, Qt::Key_F5);
    ui::SetItemHotkey(ui_->newRecordAction, QKeySequence(Qt::CTRL | Qt::Key_W));
    ui::SetItemHotkey(ui_->closeAction, QKeySequence(Qt::CTRL | Qt::Key_F4));
    ui::SetItemHotkey(ui_->aboutAction, Qt::Key_F1);
    ui::SetItemHotkey(ui_->hoursAction, QKeySequence(Qt::CTRL | Qt::Key_T));
    // The hours window needs the records the window browses, as the list does.
    ui::FollowControlEnabled(ui_->hoursAction, ui_->列表);
    ui::FollowControlEnabled(ui_->holidaysAction, ui_->列表);
    ui::SetItemHotkey(ui_->exportAction, QKeySequence(Qt::CTRL | Qt::Key_E));
    ui::SetItemHotkey(ui_->importAction, QKeySequence(Qt::CTRL | Qt::Key_I));
    addEvidenceItem();
    keepToolHotkeysFromEditBoxes();
    ui::ApplyMenuLook(menuBar());
    ui::ApplyMenuLook(ui_->trayMenu);
}

void MainWindow::connectHandlers() {
    connect(ui_->connectAction, &QAction::triggered, this, &MainWindow::toggleConnection);
    connect(ui_->reopenAction, &QAction::triggered, this, &MainWindow::showFirstAgain);
    connect(ui_->newRecordAction, &QAction::triggered, this, &MainWindow::EnterNewRecordMode);
    connect(ui_->closeAction, &QAction::triggered, this, &QWidget::close);
    connect(ui_->previousAction, &QAction::triggered, this, [this] { editor_->goPrevious(); });
    connect(ui_->nextAction, &QAction::triggered, this, [this] { editor_->goNext(); });
    connect(ui_->aboutAction, &QAction::triggered, this, &ShowAboutBox);
    connect(ui_->accountAction, &QAction::triggered, this, &MainWindow::openAccountSettings);
    connect(ui_->hoursAction, &QAction::triggered, this, &MainWindow::openHours);
    connect(ui_->holidaysAction, &QAction::triggered, this, &MainWindow::openHolidays);
    connect(ui_->exportAction, &QAction::triggered, this, &MainWindow::exportRecords);
    connect(ui_->importAction, &QAction::triggered, this, &MainWindow::importRecords);
    connect(ui_->showAction, &QAction::triggered, this, &MainWindow::showWindow);
    connect(ui_->hideAction, &QAction::triggered, this, &MainWindow::hideWindow);

    connect(ui_->列表, &QAbstractButton::clicked, this, &MainWindow::openList);
}

// The menu D.打卡 comes after the designed menus, its items also at the end
// of the tray menu.
void MainWindow::setUpPunches() {
    PunchController::Window window;
    window.window = this;
    window.menuBar = menuBar();
    window.trayMenu = ui_->trayMenu;
    window.editor = editor_.get();
    window.statusBar = ui_->状态条1;
    window.isConnected = [this] { return isConnected(); };
    window.isBrowsing = [this] { return isBrowsing(); };
    window.refillListWindow = [this] { refillListWindow(); };
    punch_ = new PunchController(std::move(window));
}

// 下班提醒 follows the punches in their menu; it needs the tray icon.
void MainWindow::setUpReminder() {
    ReminderController::Window window;
    window.window = this;
    window.punchMenu = punch_->menu();
    window.tray = tray_;
    window.editor = editor_.get();
    window.isConnected = [this] { return isConnected(); };
    window.clockOut = [this] { punch_->punchNow(punch::Kind::ClockOut, history::Surface::Reminder); };
    reminder_ = new ReminderController(std::move(window));
}

void MainWindow::setUpHistory() {
    HistoryController::Window window;
    window.window = this;
    window.toolsMenu = ui_->toolsMenu;
    window.editor = editor_.get();
    window.statusBar = ui_->状态条1;
    window.listButton = ui_->列表;
    window.isConnected = [this] { return isConnected(); };
    window.isBrowsing = [this] { return isBrowsing(); };
    window.refillListWindow = [this] { refillListWindow(); };
    history_ = new HistoryController(std::move(window));
}

punch::Outcome MainWindow::punchHandedOver(const punch::Request& request) { return punch_->punchHandedOver(request); }

QAction* MainWindow::menuItem(const QString& caption) const {
    for (QAction* item : findChildren<QAction*>())
        if (!item->isSeparator() && item->menu() == nullptr && item->text() == caption) return item;
    return nullptr;
}

QSystemTrayIcon* MainWindow::trayIcon() const { return tray_; }
QMenu* MainWindow::trayMenu() const { return ui_->trayMenu; }

void MainWindow::onClockTick() {
    clock_->setInterval(1000);
    comeBackWithoutTray();
    ui_->状态条1->setPartText(2, ClockText(CurrentDateTime()));
    reminder_->checkReminder();
}

void MainWindow::SetListWindowHooks(ListWindowHooks hooks) { listWindow() = std::move(hooks); }

namespace {

std::function<void()>& listWindowRefill() {
    static std::function<void()> refill;
    return refill;
}

} // namespace

void MainWindow::SetListWindowRefill(std::function<void()> refill) { listWindowRefill() = std::move(refill); }

void MainWindow::refillListWindow() {
    if (listWindow().isOpen && listWindow().isOpen() && listWindowRefill()) listWindowRefill()();
}

namespace {

const QString kListLeaving = QStringLiteral("列表离开");

// Runs `leaving` once, when the watched list window hides as it goes.
class ListLeaving : public QObject {
public:
    ListLeaving(QWidget* list, std::function<void()> leaving) : QObject(list), leaving_(std::move(leaving)) {
        setObjectName(kListLeaving);
        list->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Hide && !event->spontaneous() && leaving_) {
            watched->removeEventFilter(this);
            std::exchange(leaving_, nullptr)();
        }
        return false;
    }

private:
    std::function<void()> leaving_;
};

} // namespace

void MainWindow::openList() {
    if (!listWindow().open) return;
    const int shownBefore = RecordStore::Shared().RecordNumber();
    QWidget* list = listWindow().open(this);
    if (list == nullptr || list->findChild<QObject*>(kListLeaving, Qt::FindDirectChildrenOnly)) return;
    new ListLeaving(list, [this, shownBefore] { showCursorRecordAfterList(shownBefore); });
}

// The list moves the shared cursor to the row last chosen there, and the
// window comes back on that record, so that 下一条 goes on from what it
// shows. With no row chosen since the list was last filled the cursor lies
// past the last record: the record shown before comes back (or the last
// one, when fewer are left).
void MainWindow::showCursorRecordAfterList(int shownBefore) {
    if (!isConnected()) return;
    RecordStore& store = RecordStore::Shared();
    const int count = store.RecordCount();
    const int at = store.RecordNumber();
    if (count > 0 && (at < 1 || at > count)) store.GoTo(std::clamp(shownBefore, 1, count));
    ShowCurrentRecord();
}

// The hours window reads every record without moving the shared cursor; it
// opens on the month of the record shown. Closed, it leaves the keyboard
// here (on Wayland the compositor may not give it back by itself).
void MainWindow::openHours() {
    const ExtraWindows* windows = ExtraWindowsOrTell();
    if (!windows) return;
    windows->openHours(this, DateTimeFromDateBox(editor_->form().workDate));
    ui::GiveKeyboardBack(this);
}

// The 节假日 window opens on the year of the record shown, as 工时统计 does.
void MainWindow::openHolidays() {
    calendar::HolidaysWindow::Run(this, YearOf(DateTimeFromDateBox(editor_->form().workDate)));
    ui::GiveKeyboardBack(this);
}

// The account window gives the shared cursor back when it goes: the
// work-log file is current again, on the record this window shows.
void MainWindow::openAccountSettings() { AccountWindow::Run(this); }

// While the list window is open this window stays hidden behind it: the tray
// must not bring it back around the list.
void MainWindow::trayDoubleClicked() {
    if (listWindowIsOpen()) return;
    showWindow();
}

void MainWindow::trayRightClicked(const QPoint& pointer) {
    if (listWindowIsOpen()) return;
    raise();
    activateWindow();
    QMenu* menu = ui_->trayMenu;
    offerHidingIfTrayExists(); // before the menu's size is taken
    menu->exec(QPoint(pointer.x() - 5 - menu->sizeHint().width(), pointer.y() - 5));
}

void MainWindow::showWindow() {
    show();
    ui::SetItemEnabled(ui_->showAction, false);
    ui::SetItemEnabled(ui_->hideAction, true);
}

void MainWindow::hideWindow() {
    offerHidingIfTrayExists();
    if (!ui::SystemTrayAvailable()) return;
    hide();
    ui::SetItemEnabled(ui_->showAction, true);
    ui::SetItemVisible(ui_->showAction, true);
    ui::SetItemEnabled(ui_->hideAction, false);
}

void MainWindow::closeEvent(QCloseEvent* event) {
    // The window never closes by itself: an agreed close fades it out, and
    // the fade destroys it at its end.
    event->ignore();
    if (closing_ || !askToClose()) return;
    closing_ = true;
    ui::FadeWindow(this, 20, true);
}

bool MainWindow::askToClose() {
    return ui::OwnedMessageBox(this, QStringLiteral("你要退出 “") + ui::WideProgramTitle() + QStringLiteral("”吗？"),
                               QStringLiteral("退出软件"), ui::Buttons::OkCancel, ui::Icon::Question) == ui::Answer::Ok;
}

} // namespace qs
