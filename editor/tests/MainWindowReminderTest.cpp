// 下班提醒 in the main window: the time set in the 打卡 menu, the reminder on
// the clock's tick when today has a clock-in and no clock-out (here without
// a notification service or a tray, so as a message box), and the question
// on connecting for a clock-out forgotten since the last working day, which
// a clock-out punch of a day not begun asks about too. The clock is pinned
// to Sunday 10 July 2011, 09:05:03.
#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QTest>
#include <QTimeEdit>
#include <filesystem>

#include "editor/tests/MainWindowDriver.h"
#include "reports/HoursSettings.h"
#include "store/RecordFiles.h"
#include "ui/MenuItems.h"
#include "ui/SystemTray.h"

namespace qs::testing {
namespace {

class MainWindowReminder : public MainWindowTest {
protected:
    MainWindowReminder() {
        // No notification service answers on a bus that is not there.
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus");
        ui::SetSystemTrayAvailability([] { return false; });
    }
    ~MainWindowReminder() override { ui::SetSystemTrayAvailability({}); }

    static void setTime(QDialog* dialog, const char* box, int hour, int minute) {
        dialog->findChild<QTimeEdit*>(QString::fromUtf8(box))->setTime(QTime(hour, minute));
    }

    // Today's record with a clock-in (09:05) and nothing else.
    void clockedIn() {
        browse(3, 1);
        trigger("上班打卡");
        ASSERT_EQ(text("上班时间编辑框"), QStringLiteral("09:05"));
        ASSERT_EQ(text("下班时间编辑框"), QString());
    }
    // Lets the window's clock tick at least once.
    static void tick() { QTest::qWait(1100); }
};

TEST_F(MainWindowReminder, TheMenuItemSetsAndClearsTheTimeAndKeepsTheHoursSettings) {
    ASSERT_TRUE(reports::SaveHoursRule({45, 500}));
    openWindow();
    EXPECT_EQ(reports::LoadReminderMinute(), std::nullopt); // off by default

    answerDialog(
        "下班提醒对话框",
        [](QDialog* dialog) {
            auto* on = dialog->findChild<QCheckBox*>(QStringLiteral("提醒复选框"));
            EXPECT_FALSE(on->isChecked());
            on->setChecked(true);
            setTime(dialog, "提醒时间", 17, 45);
        },
        true);
    trigger("下班提醒…");
    EXPECT_TRUE(seen);
    EXPECT_EQ(reports::LoadReminderMinute(), 17 * 60 + 45);
    EXPECT_EQ(reports::LoadHoursRule(), (reports::HoursRule{45, 500}));

    // The hours window's save keeps the reminder.
    ASSERT_TRUE(reports::SaveHoursRule({30, 480}));
    EXPECT_EQ(reports::LoadReminderMinute(), 17 * 60 + 45);

    // Cancel changes nothing; unticking turns it off.
    answerDialog(
        "下班提醒对话框", [](QDialog* dialog) { setTime(dialog, "提醒时间", 20, 0); }, false);
    trigger("下班提醒…");
    EXPECT_EQ(reports::LoadReminderMinute(), 17 * 60 + 45);
    answerDialog(
        "下班提醒对话框",
        [](QDialog* dialog) {
            EXPECT_EQ(dialog->findChild<QTimeEdit*>(QStringLiteral("提醒时间"))->time(), QTime(17, 45));
            dialog->findChild<QCheckBox*>(QStringLiteral("提醒复选框"))->setChecked(false);
        },
        true);
    trigger("下班提醒…");
    EXPECT_EQ(reports::LoadReminderMinute(), std::nullopt);
    EXPECT_EQ(reports::LoadHoursRule(), (reports::HoursRule{30, 480}));
    EXPECT_TRUE(boxes.boxes().empty());
}

TEST_F(MainWindowReminder, RemindsOnceADayAtTheTimeWhileTodayHasNoClockOut) {
    ASSERT_TRUE(reports::SaveReminderMinute(18 * 60));
    clockedIn();
    struct Step {
        DateTime at;
        std::size_t boxes; // the reminders shown so far
    };
    const Step steps[] = {
        {MakeDateTime(2011, 7, 10, 17, 59, 30), 0}, // not yet
        {MakeDateTime(2011, 7, 10, 18, 0, 0), 1},   // at the time
        {MakeDateTime(2011, 7, 10, 18, 30, 0), 1},  // only once that day
    };
    expectBox("今天上班 09:05，还没有下班打卡。");
    for (const Step& step : steps) {
        SCOPED_TRACE(step.boxes);
        clock.set(step.at);
        tick();
        EXPECT_EQ(boxes.boxes().size(), step.boxes);
    }
    EXPECT_EQ(boxes.boxes().back().title, QStringLiteral("下班提醒"));
}

TEST_F(MainWindowReminder, NoReminderWhenOffOrWhenTheDayIsClosedOrNotBegun) {
    struct Case {
        const char* what;
        std::optional<int> reminder;
        bool clockIn, clockOut;
    };
    const Case cases[] = {
        {"off", std::nullopt, true, false},
        {"clocked out", 18 * 60, true, true},
        {"no clock-in", 18 * 60, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        closeWindowNow();
        std::filesystem::remove(WorkLogFilePath());
        clock.set(MakeDateTime(2011, 7, 10, 9, 5, 3));
        ASSERT_TRUE(reports::SaveReminderMinute(c.reminder));
        browse(3, 1);
        if (c.clockIn) trigger("上班打卡");
        if (c.clockOut) trigger("下班打卡");
        clock.set(MakeDateTime(2011, 7, 10, 19, 0, 0));
        tick();
        EXPECT_TRUE(boxes.boxes().empty());
    }
}

// The working days before Sunday 10 July 2011: Friday 8 July is the last.
void MakeOpenFriday(const char* clockOut) {
    DayRecord friday = SampleDay(1);
    friday.workDate = MakeDateTime(2011, 7, 8);
    friday.clockIn = "08:30";
    friday.clockOut = clockOut;
    MakeWorkLogFile(2, [&](int k) { return k == 1 ? ValuesOf(SampleDay(2), 1) : ValuesOf(friday, 1); });
}

TEST_F(MainWindowReminder, ConnectingAsksForTheForgottenClockOutOfTheLastWorkingDay) {
    MakeOpenFriday("");
    openWindow();
    QString question;
    answerDialog(
        "补下班时间对话框",
        [&](QDialog* dialog) {
            question = dialog->findChild<QLabel*>()->text();
            setTime(dialog, "下班时间", 17, 40);
        },
        true);
    connect();
    EXPECT_TRUE(seen);
    EXPECT_EQ(question, QStringLiteral("2011年7月8日上班 08:30 还没有下班时间。\n请填写那天的下班时间："));
    int count = 0;
    const DayRecord stored = ReadBack(2, &count);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(stored.workDate, MakeDateTime(2011, 7, 8));
    EXPECT_EQ(stored.clockOut, "17:40");
    EXPECT_EQ(shownNumber(), 2);
    EXPECT_EQ(text("下班时间编辑框"), QStringLiteral("17:40"));
    EXPECT_TRUE(boxes.boxes().empty());
}

TEST_F(MainWindowReminder, CancelLeavesTheDayAndAClosedDayAsksNothing) {
    MakeOpenFriday("");
    openWindow();
    answerDialog(
        "补下班时间对话框", [](QDialog* dialog) { setTime(dialog, "下班时间", 17, 40); }, false);
    connect();
    EXPECT_TRUE(seen);
    EXPECT_EQ(ReadBack(2).clockOut, "");
    EXPECT_EQ(shownNumber(), 1);

    closeWindowNow();
    std::filesystem::remove(WorkLogFilePath());
    MakeOpenFriday("17:00");
    openWindow();
    answerDialog("补下班时间对话框", nullptr, false);
    connect();
    QTest::qWait(50);
    EXPECT_FALSE(seen);
    EXPECT_EQ(shownNumber(), 1);
}

// The last working day goes by the working calendar: on Wednesday 5 February
// 2025, the first day back after 春节 (28 January – 4 February off), it is
// Monday 27 January, not the Tuesday of the break.
TEST_F(MainWindowReminder, TheLastWorkingDayStepsOverAHolidayBreak) {
    clock.set(MakeDateTime(2025, 2, 5, 9, 0, 0));
    DayRecord monday = SampleDay(1);
    monday.workDate = MakeDateTime(2025, 1, 27);
    monday.clockIn = "08:50";
    monday.clockOut = "";
    MakeWorkLogFile(1, [&](int) { return ValuesOf(monday, 1); });
    openWindow();
    QString question;
    answerDialog(
        "补下班时间对话框",
        [&](QDialog* dialog) {
            question = dialog->findChild<QLabel*>()->text();
            setTime(dialog, "下班时间", 18, 10);
        },
        true);
    connect();
    EXPECT_TRUE(seen);
    EXPECT_EQ(question, QStringLiteral("2025年1月27日上班 08:50 还没有下班时间。\n请填写那天的下班时间："));
    EXPECT_EQ(ReadBack(1).clockOut, "18:10");
}

// A day left open on Friday is asked about on Monday, on connecting and by
// the menu's 下班打卡, which goes to Friday when the user says so.
TEST_F(MainWindowReminder, OnMondayTheClockOutLeftOpenOnFridayIsAskedAbout) {
    clock.set(MakeDateTime(2011, 7, 11, 8, 55, 0));
    MakeOpenFriday("");
    openWindow();
    answerDialog("补下班时间对话框", nullptr, false);
    connect();
    EXPECT_TRUE(seen);
    expectBox(
        "2011年7月8日上班 08:30 还没有下班时间。\r\n这次下班打卡记在2011年7月8日吗？\r\n选“确定”记在2011年7月8日，"
        "选“取消”记在今天。");
    trigger("下班打卡");
    EXPECT_EQ(boxes.boxes().size(), 1u);
    int count = 0;
    const DayRecord friday = ReadBack(2, &count);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(friday.workDate, MakeDateTime(2011, 7, 8));
    EXPECT_EQ(friday.clockOut, "08:55");
    EXPECT_EQ(shownNumber(), 2);
}

} // namespace
} // namespace qs::testing
