// The main window around its records: caption and clock, keys and
// accelerators, the about and account windows, the tray, the close question
// and the end, and connecting to a file that cannot be opened.
#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QSystemTrayIcon>
#include <QTest>
#include <QTimer>

#include "accounts/AccountWindow.h"
#include "editing/DamagedRecord.h"
#include "editor/tests/MainWindowDriver.h"
#include "store/Gbk.h"
#include "store/RecordFiles.h"
#include "ui/testing/TrayPresence.h"
#include "ui/ReportList.h"
#include "views/DetailWindow.h"
#include "views/ListWindow.h"

namespace qs::testing {
namespace {

class MainWindowLife : public MainWindowTest {
protected:
    void activate() {
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }

    // Runs `step` as soon as the next modal loop (a dialog, a pop-up menu)
    // has started.
    static void whenModal(std::function<void()> step) { QTimer::singleShot(0, std::move(step)); }

    // One tick of the window's clock, as its timer would give it.
    void tick() { QMetaObject::invokeMethod(window->findChild<QTimer*>("时钟1"), "timeout"); }

    void finishDeferredDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
};

TEST_F(MainWindowLife, CaptionAndStatusBarShowTheDayOfCreation) {
    openWindow();
    EXPECT_EQ(window->windowTitle(), "青松记事簿  V1.1 [今天是：2011年7月10日 星期日]");
    EXPECT_EQ(statusPart(3), "2011年7月10日 星期日");
    EXPECT_EQ(statusPart(1), "就绪");

    // The day stays that of creation past midnight.
    clock.set(MakeDateTime(2011, 7, 11, 0, 0, 1));
    tick();
    EXPECT_EQ(statusPart(3), "2011年7月10日 星期日");
}

TEST_F(MainWindowLife, TheWeekdayNamesFollowTheDay) {
    const char* names[] = {"星期日", "星期一", "星期二", "星期三", "星期四", "星期五", "星期六"};
    for (int k = 0; k < 7; ++k) {
        clock.set(MakeDateTime(2011, 7, 10 + k, 23, 59, 59));
        openWindow();
        EXPECT_EQ(statusPart(3), QString("2011年7月%1日 ").arg(10 + k) + QString::fromUtf8(names[k]));
        closeWindowNow();
    }
}

TEST_F(MainWindowLife, TheClockTicksAfter999MsThenEverySecondAlsoWhenHidden) {
    openWindow();
    auto* timer = window->findChild<QTimer*>("时钟1");
    ASSERT_NE(timer, nullptr);
    EXPECT_EQ(timer->interval(), 999);
    EXPECT_TRUE(timer->isActive());
    EXPECT_EQ(statusPart(2), "");

    tick();
    EXPECT_EQ(timer->interval(), 1000);
    EXPECT_EQ(statusPart(2), "系统时间：09:05:03");

    trigger("隐藏");
    clock.set(MakeDateTime(2011, 7, 10, 23, 59, 59));
    tick();
    EXPECT_EQ(statusPart(2), "系统时间：23:59:59");
}

TEST_F(MainWindowLife, EnterMovesTheFocusExceptInTheNotesBox) {
    openWindow();
    activate();
    auto* name = control<QLineEdit>("姓名编辑框");
    name->setFocus();
    QTest::keyClick(name, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), control("公司名称编辑框"));

    QWidget* notes = control("工作备注编辑框");
    notes->setFocus();
    QTest::keyClick(notes, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), notes);
    EXPECT_EQ(text("工作备注编辑框"), "\n");
}

TEST_F(MainWindowLife, EscCtrlF4AndTheCloseItemAskTheCloseQuestionAndCancelKeepsTheWindow) {
    openWindow();
    activate();
    const std::function<void()> requests[] = {
        [&] { QTest::keyClick(control("姓名编辑框"), Qt::Key_Escape); },
        [&] { QTest::keyClick(window.get(), Qt::Key_F4, Qt::ControlModifier); },
        [&] { trigger("关闭"); },
    };
    for (const auto& request : requests) {
        expectBox("你要退出 “青松记事簿  V1.1”吗？", Answer::Cancel);
        request();
        const ui::MessageBoxRequest& question = boxes.last();
        EXPECT_TRUE(question.owned);
        EXPECT_EQ(question.owner, window.get());
        EXPECT_EQ(question.title, "退出软件");
        EXPECT_EQ(question.icon, ui::Icon::Question);
        EXPECT_EQ(question.buttons, ui::Buttons::OkCancel);
        finishDeferredDeletes();
        ASSERT_TRUE(window->isVisible());
    }
    EXPECT_EQ(boxes.count(), 3);
}

TEST_F(MainWindowLife, AnAgreedCloseFadesOutDestroysTheWindowAndClosesTheFile) {
    CreateWorkLog(2);
    QPointer<MainWindow> opened = MainWindow::Open();
    window.reset(opened);
    EXPECT_TRUE(opened->isVisible());
    EXPECT_EQ(opened->windowOpacity(), 1.0);
    connect();
    ASSERT_TRUE(RecordStore::Shared().HasCurrentFile());

    MainWindow* closing = window.release();
    expectBox("你要退出 “青松记事簿  V1.1”吗？");
    closing->close();
    finishDeferredDeletes();
    EXPECT_TRUE(opened.isNull());
    EXPECT_FALSE(RecordStore::Shared().HasCurrentFile());
}

TEST_F(MainWindowLife, HotkeysWorkOnlyForShownAndEnabledItems) {
    CreateWorkLog(3);
    openWindow();
    activate();
    auto press = [&](QKeyCombination key) { QTest::keyClick(window.get(), key.key(), key.keyboardModifiers()); };

    press(Qt::CTRL | Qt::Key_W); // "加入新记录" is hidden until connected
    EXPECT_EQ(state("添加按钮"), "hidden on 添加");

    press(QKeyCombination(Qt::Key_F5));
    EXPECT_EQ(shownNumber(), 1);
    press(Qt::CTRL | Qt::Key_W);
    EXPECT_EQ(state("添加按钮"), "shown on 添加");

    press(QKeyCombination(Qt::Key_F5)); // the connection item is disabled during the entry
    EXPECT_EQ(connectionItem()->text(), "断开数据库连接");
    EXPECT_EQ(state("添加按钮"), "shown on 添加");

    expectBox("青松记事簿 V1.1\r\n作者：青松工作室");
    press(QKeyCombination(Qt::Key_F1));
    EXPECT_EQ(boxes.last().title, "关于软件");
    EXPECT_EQ(boxes.last().icon, ui::Icon::Information);
}

TEST_F(MainWindowLife, F5TwiceFromBrowsingDisconnectsAndConnectsAgainOnRecordOne) {
    CreateWorkLog(3);
    openWindow();
    activate();
    QTest::keyClick(window.get(), Qt::Key_F5);
    click("到最后");
    QTest::keyClick(window.get(), Qt::Key_F5);
    EXPECT_EQ(statusPart(0), "状态:数据库断开");
    QTest::keyClick(window.get(), Qt::Key_F5);
    EXPECT_EQ(shownNumber(), 1);
    EXPECT_EQ(statusPart(0), "状态:数据库已连接");
}

TEST_F(MainWindowLife, TheTrayIconHidesAndShowsTheWindow) {
    ui::testing::TrayPresence area(true);
    openWindow();
    QSystemTrayIcon* tray = window->trayIcon();
    EXPECT_EQ(tray->objectName(), "托盘图标1");
    EXPECT_EQ(tray->toolTip(), "青松日志助手");
    EXPECT_FALSE(tray->icon().isNull());
    EXPECT_TRUE(tray->isVisible()); // also where no notification area exists yet

    trigger("隐藏");
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(itemState(item("显示")), "shown on 显示");
    EXPECT_EQ(itemState(item("隐藏")), "shown off 隐藏");

    trigger("显示");
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(itemState(item("显示")), "shown off 显示");
    EXPECT_EQ(itemState(item("隐藏")), "shown on 隐藏");

    trigger("隐藏");
    window->trayDoubleClicked();
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(itemState(item("显示")), "shown off 显示");
}

TEST_F(MainWindowLife, TheTrayMenuPopsUpLeftOfAndAboveThePointer) {
    ui::testing::TrayPresence area(true);
    openWindow();
    QRect shownAt;
    whenModal([&] {
        auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(popup, nullptr);
        shownAt = popup->geometry();
        popup->actions().at(1)->trigger(); // "隐藏"
        popup->close();
    });
    window->trayRightClicked(QPoint(500, 400));
    EXPECT_EQ(shownAt.right() + 1, 495);
    EXPECT_EQ(shownAt.top(), 395);
    EXPECT_FALSE(window->isVisible());
}

// Without a notification area nothing could bring a hidden window back:
// 隐藏 is not offered, and a window hidden to an area that went away comes
// back by itself.
TEST_F(MainWindowLife, WithoutANotificationAreaTheWindowIsNeverHidden) {
    ui::testing::TrayPresence area(false);
    openWindow();
    trigger("隐藏"); // offered before the area was asked about
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(itemState(item("隐藏")), "hidden off 隐藏");

    // A notification area appears (a panel starts): its menu offers 隐藏 again.
    area.set(true);
    bool offered = false;
    whenModal([&] {
        auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(popup, nullptr);
        QAction* hide = popup->actions().at(1);
        offered = hide->isVisible() && hide->text() == "隐藏";
        hide->trigger();
        popup->close();
    });
    window->trayRightClicked(QPoint(500, 400));
    EXPECT_TRUE(offered);
    EXPECT_FALSE(window->isVisible());

    tick(); // the area is still there
    EXPECT_FALSE(window->isVisible());
    area.set(false);
    tick();
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(itemState(item("显示")), "shown off 显示");
}

TEST_F(MainWindowLife, TheTrayDoesNothingWhileTheListWindowIsOpen) {
    MainWindow::SetListWindowHooks({&ListWindow::Open, &ListWindow::IsOpen});
    CreateWorkLog(2);
    openWindow();
    connect();
    click("列表");
    ASSERT_TRUE(ListWindow::IsOpen());
    EXPECT_FALSE(window->isVisible());

    bool popped = false;
    whenModal([&] {
        if (QWidget* popup = QApplication::activePopupWidget()) {
            popped = true;
            popup->close();
        }
    });
    window->trayRightClicked(QPoint(500, 400));
    window->trayDoubleClicked();
    QCoreApplication::processEvents();
    EXPECT_FALSE(popped);
    EXPECT_FALSE(window->isVisible());

    delete ListWindow::Current();
    MainWindow::SetListWindowHooks({});
}

// Back from the list, the window shows the record the list chose last (the
// shared cursor), and 下一条 goes on from there; without a choice it shows
// the record it showed before.
TEST_F(MainWindowLife, BackFromTheListTheWindowShowsTheRecordChosenThere) {
    MainWindow::SetListWindowHooks({&ListWindow::Open, &ListWindow::IsOpen});
    browse(5, 2);
    const auto throughList = [&](int row) {
        click("列表");
        ListWindow* list = ListWindow::Current();
        ASSERT_NE(list, nullptr);
        auto* rows = list->findChild<ui::ReportList*>(QStringLiteral("超级列表框1"));
        if (row >= 0) {
            const QRect cell = rows->visualRect(rows->model()->index(row, 0));
            QTest::mouseClick(rows->viewport(), Qt::LeftButton, {}, cell.center());
            ASSERT_EQ(RecordStore::Shared().RecordNumber(), row + 1);
        }
        QTest::keyClick(list, Qt::Key_Escape);
        ASSERT_TRUE(QTest::qWaitFor([] { return ListWindow::Current() == nullptr; }));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_TRUE(window->isVisible());
    };
    throughList(3);
    EXPECT_EQ(shownNumber(), 4);
    EXPECT_EQ(text("姓名编辑框"), QStringLiteral("张三4"));
    click("下一条按钮");
    EXPECT_EQ(shownNumber(), 5);

    throughList(-1);
    EXPECT_EQ(shownNumber(), 5);
    EXPECT_EQ(text("姓名编辑框"), QStringLiteral("张三5"));
    click("上一条按钮");
    EXPECT_EQ(shownNumber(), 4);
    MainWindow::SetListWindowHooks({});
}

// The record chosen in the list stays chosen through the detail window it
// opened: back in the list its row is highlighted, and whatever is clicked
// in the list afterwards (its title strip, its header boxes and labels, the
// empty space of the list), the main window comes back on that record.
TEST_F(MainWindowLife, TheRecordChosenInTheListOutlivesTheDetailWindowAndClicksInTheList) {
    MainWindow::SetListWindowHooks({&ListWindow::Open, &ListWindow::IsOpen});
    const char* clicked[] = {"",     "图片框1",  "列表窗口标题", "公司名称编辑框", "公司地址编辑框",
                             "姓名", "入厂时间", "图片框5"};
    for (const char* name : clicked) {
        SCOPED_TRACE(name);
        browse(6, 1);
        click("列表");
        ListWindow* list = ListWindow::Current();
        ASSERT_NE(list, nullptr);
        list->activateWindow();
        auto* rows = list->findChild<ui::ReportList*>(QStringLiteral("超级列表框1"));
        ASSERT_TRUE(LookIntoDetailWindow(rows, 4));
        QCoreApplication::processEvents();
        EXPECT_EQ(list->SelectedRecordNumber(), 5);

        if (*name != '\0') {
            QWidget* target = list->findChild<QWidget*>(QString::fromUtf8(name));
            ASSERT_NE(target, nullptr);
            QTest::mouseClick(target, Qt::LeftButton, {}, QPoint(2, 2));
        } else {
            QTest::mouseClick(rows->viewport(), Qt::LeftButton, {}, {20, rows->viewport()->height() - 5});
        }
        QCoreApplication::processEvents();
        QTest::keyClick(list, Qt::Key_Escape);
        ASSERT_TRUE(QTest::qWaitFor([] { return ListWindow::Current() == nullptr; }));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(shownNumber(), 5);
        EXPECT_EQ(text("姓名编辑框"), QStringLiteral("张三5"));
        closeWindowNow();
        RecordStore::Shared().Close(kWorkLogAlias);
    }
    MainWindow::SetListWindowHooks({});
}

// The account window opens the user file on the shared cursor and closes it;
// afterwards the work-log file must be current again where it was.
TEST_F(MainWindowLife, RecordsStillWorkAfterTheAccountSettingsWereSaved) {
    CreateWorkLog(5);
    {
        RecordStore store;
        ASSERT_TRUE(CreateRecordFile(store, UserFilePath(), UserFields(), kUserAlias));
    }
    openWindow();
    connect();
    click("下一条按钮");
    click("下一条按钮");

    whenModal([&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        dialog->findChild<QLineEdit*>("用户名编辑框")->setText("tester");
        dialog->findChild<QLineEdit*>("密码编辑框")->setText("secret");
        expectBox("操作成功！");
        dialog->findChild<QAbstractButton*>("确认")->click();
    });
    trigger("用户密码设置");

    EXPECT_EQ(RecordStore::Shared().CurrentFilePath(), WorkLogFilePath());
    click("下一条按钮");
    EXPECT_EQ(shownNumber(), 4);
    EXPECT_EQ(text("姓名编辑框").toStdString(), SampleDay(4).name);

    type("工作备注编辑框", "设置之后修改");
    expectBox("确定修改数据吗？");
    click("修改按钮");
    EXPECT_EQ(ReadBack(4).notes, "设置之后修改");

    expectBox("你确定删除这条记录吗？");
    click("删除按钮");
    EXPECT_EQ(shownNumber(), 4);
    EXPECT_EQ(text("提示信息"), "已删除！");

    trigger("加入新记录");
    type("工作备注编辑框", "设置之后添加");
    expectBox("确定添加数据吗？");
    click("添加按钮");
    EXPECT_EQ(shownNumber(), 5);
    EXPECT_EQ(ReadBack(5).notes, "设置之后添加");
}

// Some other step left the work-log file open but not current: connecting
// takes it up again instead of failing on a file that is already open.
TEST_F(MainWindowLife, ConnectingTakesUpAWorkLogFileLeftOpen) {
    CreateWorkLog(3);
    {
        RecordStore store;
        ASSERT_TRUE(CreateRecordFile(store, UserFilePath(), UserFields(), kUserAlias));
    }
    RecordStore& shared = RecordStore::Shared();
    ASSERT_TRUE(OpenWorkLogFile(shared));
    shared.GoLast();
    ASSERT_TRUE(OpenUserFile(shared));
    openWindow();
    connect();
    EXPECT_EQ(shared.CurrentFilePath(), WorkLogFilePath());
    EXPECT_EQ(shownNumber(), 1);
    EXPECT_EQ(statusPart(1), "共有: 3 条数据");
}

// A first record that fails its seal reads as zero values, its last-modified
// stamp included; the file still holds records and must be browsed, not
// offered as empty.
TEST_F(MainWindowLife, AFileWhoseFirstRecordIsDamagedIsBrowsedNotTakenForEmpty) {
    CreateWorkLog(3);
    AlterWorkLog("UPDATE records SET payload = zeroblob(64) WHERE id = (SELECT min(id) FROM records)");
    openWindow();
    connectionItem()->trigger();
    EXPECT_EQ(boxes.count(), 0);
    EXPECT_EQ(shownNumber(), 1);
    EXPECT_EQ(statusPart(1), "共有: 3 条数据");
    EXPECT_EQ(state("添加按钮"), "hidden on 添加");
    click("下一条按钮");
    EXPECT_EQ(text("姓名编辑框").toStdString(), SampleDay(2).name);
}

// A damaged record is told as such, not passed off as an empty one, and a
// modification asks before it writes over it.
TEST_F(MainWindowLife, ADamagedRecordIsToldAndNotOverwrittenWithoutAQuestion) {
    CreateWorkLog(3);
    AlterWorkLog("UPDATE records SET payload = zeroblob(64) WHERE id = (SELECT min(id) + 1 FROM records)");
    openWindow();
    connectionItem()->trigger();
    EXPECT_EQ(text("提示信息"), "");
    click("下一条按钮");
    EXPECT_EQ(shownNumber(), 2);
    EXPECT_EQ(text("提示信息"), QStringLiteral("记录已损坏"));

    // Cancel: nothing is asked further and nothing is written.
    boxes.answerNext(ui::Answer::Cancel);
    click("修改按钮");
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().title, QStringLiteral("记录已损坏"));
    EXPECT_TRUE(boxes.last().text.startsWith(QStringLiteral("第0002条记录已损坏，无法读取。")));
    EXPECT_EQ(boxes.last().buttons, ui::Buttons::OkCancel);
    EXPECT_TRUE(CurrentRecordIsDamaged(RecordStore::Shared()));

    // OK, then the usual question: the record is written over.
    boxes.answerNext(ui::Answer::Ok);
    boxes.answerNext(ui::Answer::Ok);
    control<QLineEdit>("姓名编辑框")->setText(QStringLiteral("重写"));
    click("修改按钮");
    ASSERT_EQ(boxes.count(), 3);
    EXPECT_EQ(boxes.last().text, QStringLiteral("确定修改数据吗？"));
    EXPECT_EQ(ReadBack(2).name, "重写");

    // Readable records ask only the usual question.
    click("下一条按钮");
    boxes.answerNext(ui::Answer::Cancel);
    click("修改按钮");
    EXPECT_EQ(boxes.count(), 4);
    EXPECT_EQ(text("提示信息"), "");
}

// Without its file the window can read nothing: it says why and stays
// disconnected.
TEST_F(MainWindowLife, AWorkLogFileThatCannotBeOpenedLeavesTheWindowDisconnected) {
    struct Case {
        const char* what;
        void (*prepare)();
        const char* failure;
    };
    const Case cases[] = {
        {"missing", [] {}, "打开数据库失败，原因为-3指定文件未找到"},
        {"damaged",
         [] {
             QFile file(QString::fromStdString(WorkLogFilePath()));
             ASSERT_TRUE(file.open(QIODevice::WriteOnly));
             file.write(QByteArray(4096, 'x'));
         },
         "打开数据库失败，原因为-22指定文件不是数据库文件"},
        {"under another password",
         [] {
             RecordStore store;
             ASSERT_TRUE(store.Create(WorkLogFilePath(), WorkLogFields()));
             ASSERT_TRUE(store.Open(WorkLogFilePath(), kWorkLogAlias));
             ASSERT_TRUE(store.SetAccessPassword("another"));
             store.Close();
         },
         "打开数据库失败，原因为-78未提供数据库访问密码或提供了错误的密码"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(QString::fromStdString(WorkLogFilePath()));
        c.prepare();
        openWindow();
        expectBox(c.failure);
        connectionItem()->trigger();
        EXPECT_EQ(boxes.last().title, "错误");
        EXPECT_EQ(itemState(connectionItem()), "shown on 打开数据库");
        EXPECT_EQ(itemState(item("用户密码设置")), "hidden off 用户密码设置");
        EXPECT_EQ(statusPart(0), "数据库状态： 未连接");
        EXPECT_EQ(state("添加按钮"), "hidden on 添加");
        EXPECT_FALSE(RecordStore::Shared().HasCurrentFile());
        closeWindowNow();
    }
}

} // namespace
} // namespace qs::testing
