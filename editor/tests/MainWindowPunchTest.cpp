// 打卡 in the main window: one key each, the menu 打卡 after the designed
// menus, the same items in the tray menu, and the questions a punch asks.
// The clock is pinned to Sunday 10 July 2011, 09:05:03.
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <filesystem>

#include "backup/AutomaticBackups.h"
#include "editor/tests/MainWindowDriver.h"
#include "store/Gbk.h"
#include "store/RecordFiles.h"
#include "ui/MenuItems.h"

namespace qs::testing {
namespace {

// Adds helpers that press keys on the main window and read its four time boxes as one string.
class MainWindowPunch : public MainWindowTest {
protected:
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        window->activateWindow();
        // The key click only reaches the window's shortcuts once the window is active, so the test
        // stops if activation never comes.
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        QTest::keyClick(window.get(), key, modifiers);
    }
    // The order is clock-in, clock-out, overtime start, overtime end. Empty boxes leave empty
    // fields, so a clock-in alone reads "09:05|||".
    QString times() const {
        return text("上班时间编辑框") + "|" + text("下班时间编辑框") + "|" + text("加班开始编辑框") + "|" +
               text("加班结束编辑框");
    }
};

TEST_F(MainWindowPunch, EachKeyPunchesTodayAndTheWindowShowsIt) {
    // Three records exist, so today's punch appends record 4.
    browse(3, 1);
    struct Step {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        const char* times;
    };
    // Each key fills one more box. The clock never moves, so every time is 09:05.
    const Step steps[] = {
        {Qt::Key_F7, Qt::NoModifier, "09:05|||"},
        {Qt::Key_F8, Qt::NoModifier, "09:05|09:05||"},
        {Qt::Key_F7, Qt::ShiftModifier, "09:05|09:05|09:05|"},
        {Qt::Key_F8, Qt::ShiftModifier, "09:05|09:05|09:05|09:05"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.times);
        press(step.key, step.modifiers);
        // All four punches land on record 4, the new day.
        EXPECT_EQ(shownNumber(), 4);
        EXPECT_EQ(times(), QString::fromUtf8(step.times));
    }
    // The new day carries the person of the latest work date (SampleDay(3)).
    EXPECT_EQ(text("姓名编辑框"), QStringLiteral("张三3"));
    int count = 0;
    // A count of 4 shows the four punches added one record between them.
    const DayRecord stored = ReadBack(4, &count);
    EXPECT_EQ(count, 4);
    EXPECT_EQ(stored.workDate, MakeDateTime(2011, 7, 10));
    EXPECT_EQ(stored.clockIn, "09:05");
    EXPECT_EQ(stored.overtimeEnd, "09:05");
    EXPECT_TRUE(boxes.boxes().empty());
}

TEST_F(MainWindowPunch, TheMenuComesAfterTheDesignedOnesAndTheTrayHasTheItems) {
    openWindow();
    const QList<QAction*> menus = window->menuBar()->actions();
    ASSERT_FALSE(menus.isEmpty());
    // The 打卡 menu must be the menu bar's last entry.
    EXPECT_EQ(menus.back()->text(), QStringLiteral("&D.打卡"));
    const std::pair<const char*, QKeySequence> items[] = {
        {"上班打卡", QKeySequence(Qt::Key_F7)},
        {"下班打卡", QKeySequence(Qt::Key_F8)},
        {"加班开始打卡", QKeySequence(Qt::SHIFT | Qt::Key_F7)},
        {"加班结束打卡", QKeySequence(Qt::SHIFT | Qt::Key_F8)},
    };
    for (const auto& [caption, hotkey] : items) {
        // Each caption is looked up in the last menu and must carry its hotkey. The tray menu must
        // also hold the same caption.
        QAction* inMenu = ui::FindMenuItem(menus.back()->menu(), QString::fromUtf8(caption));
        ASSERT_NE(inMenu, nullptr) << caption;
        EXPECT_EQ(inMenu->shortcut(), hotkey) << caption;
        EXPECT_NE(ui::FindMenuItem(window->trayMenu(), QString::fromUtf8(caption)), nullptr) << caption;
    }
    // No hotkey of the designed menus is taken.
    for (QAction* designed : window->findChildren<QAction*>())
        if (!designed->shortcut().isEmpty() && designed->parent() != menus.back()->menu()) {
            for (const auto& [caption, hotkey] : items) EXPECT_NE(designed->shortcut(), hotkey) << caption;
        }
}

TEST_F(MainWindowPunch, ATimeThereIsReplacedOnlyAfterTheQuestionAndWithABackup) {
    browse(3, 1);
    press(Qt::Key_F7);
    // 09:05:03 plus 600 seconds is 09:15:03, so the punch now offers 09:15.
    clock.advanceSeconds(600);
    // Answering Cancel must keep the stored 09:05.
    expectBox("2011年7月10日已有上班时间 09:05。\r\n要换成 09:15 吗？", Answer::Cancel);
    press(Qt::Key_F7);
    EXPECT_EQ(ReadBack(4).clockIn, "09:05");
    // Backups are counted after the cancelled question, so the Ok replacement must add exactly
    // one.
    const std::size_t backupsBefore = backup::ProgramBackups().list().size();

    expectBox("2011年7月10日已有上班时间 09:05。\r\n要换成 09:15 吗？", Answer::Ok);
    press(Qt::Key_F7);
    EXPECT_EQ(ReadBack(4).clockIn, "09:15");
    EXPECT_EQ(text("上班时间编辑框"), QStringLiteral("09:15"));
    EXPECT_EQ(backup::ProgramBackups().list().size(), backupsBefore + 1);
    // The two boxes are the cancelled question and the accepted one.
    EXPECT_EQ(boxes.boxes().size(), 2u);
}

TEST_F(MainWindowPunch, AClockOutFromTheTrayAfterAnOpenDayAsksWhichDay) {
    // 9 July has a clock-in of 20:00 and no clock-out, so a clock-out punch on 10 July must ask
    // which day it belongs to.
    DayRecord open = SampleDay(1);
    open.workDate = MakeDateTime(2011, 7, 9);
    open.clockIn = "20:00";
    open.clockOut = "";
    struct Case {
        Answer answer;
        int record;
        DateTime day;
    };
    // Ok writes into record 1 (9 July). Cancel adds record 2 for today.
    for (const Case& c :
         {Case{Answer::Ok, 1, MakeDateTime(2011, 7, 9)}, Case{Answer::Cancel, 2, MakeDateTime(2011, 7, 10)}}) {
        // Each case starts from a new file holding only the open day.
        closeWindowNow();
        std::filesystem::remove(WorkLogFilePath());
        MakeWorkLogFile(1, [&](int) { return ValuesOf(open, MakeDateTime(2011, 7, 9)); });
        openWindow();
        // Connecting asks first for the day's clock-out; left to the punch.
        answerDialog("补下班时间对话框", nullptr, false);
        connect();
        EXPECT_TRUE(seen);
        expectBox(
            "2011年7月9日上班 20:00 还没有下班时间。\r\n这次下班打卡记在2011年7月9日吗？\r\n选“确定”记在2011年7月9日，"
            "选“取消”记在今天。",
            c.answer);
        ui::FindMenuItem(window->trayMenu(), QStringLiteral("下班打卡"))->trigger();
        EXPECT_EQ(shownNumber(), c.record);
        EXPECT_EQ(text("下班时间编辑框"), QStringLiteral("09:05"));
        const DayRecord stored = ReadBack(c.record);
        EXPECT_EQ(stored.workDate, c.day);
        EXPECT_EQ(stored.clockOut, "09:05");
    }
}

TEST_F(MainWindowPunch, NothingIsPunchedWithoutAConnectionOrOverATypedRecord) {
    CreateWorkLog(2);
    openWindow();
    // With no connection, the tray punch must only show this box.
    expectBox("请先打开数据库，再上班打卡。");
    ui::FindMenuItem(window->trayMenu(), QStringLiteral("上班打卡"))->trigger();
    connect();
    trigger("加入新记录");
    type("上班时间编辑框", "8点");
    // A record being typed blocks the F7 punch, and the typed "8点" stays in its box.
    expectBox("请先添加或取消正在输入的记录，再上班打卡。");
    press(Qt::Key_F7);
    EXPECT_EQ(text("上班时间编辑框"), QStringLiteral("8点"));
    int count = 0;
    ReadBack(1, &count);
    // A count of 2 shows no record was added.
    EXPECT_EQ(count, 2);
    EXPECT_EQ(boxes.boxes().size(), 2u);
}

} // namespace
} // namespace qs::testing
