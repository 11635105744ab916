// The month view of 工时统计 as a person uses it, offscreen: October 2025
// with 国庆 and 中秋, the makeup workdays around them, a few records; right
// clicks that mark leave and the kinds of dates in the calendar book, seen
// again after the window is reopened.
#include <gtest/gtest.h>

#include <functional>

#include <QAbstractButton>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDateEdit>
#include <QDir>
#include <QInputDialog>
#include <QLabel>
#include <QMenu>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include "calendar/DayKindLook.h"
#include "calendar/core/CalendarBook.h"
#include "reports/HoursWindow.h"
#include "reports/MonthCalendar.h"
#include "reports/OvertimeNoteDialog.h"
#include "reports/core/HoursFormat.h"
#include "store/CivilDate.h"
#include "store/Gbk.h"
#include "store/RecordFiles.h"
#include "ui/MenuItems.h"
#include "ui/testing/ScriptedMessageBoxes.h"
#include "ui/testing/TemporaryProgramDirectory.h"

// Readable QStrings in failure messages.
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace qs::reports {
namespace {

using calendar::DayKind;
using calendar::DayKindColour;
using ui::Answer;

DateTime october(int day) { return MakeDateTime(2025, 10, day); }

// Builds one work-log record as the eleven values passed to AddRecords. Only the date and the four
// time texts vary between records; the name, company, address and the two fixed timestamps are the
// same in every record.
FieldValues record(DateTime date, const char* clockIn, const char* clockOut, const char* overtimeStart = "",
                   const char* overtimeEnd = "") {
    // Each text value goes through Gbk before it is stored, including the Chinese time texts such
    // as the unreadable "8点多".
    const auto t = [](const char* s) { return FieldValue::OfText(Gbk(s)); };
    return {t("王五"),
            t("青松机械厂"),
            t("松林路1号"),
            FieldValue::OfDateTime(MakeDateTime(2020, 1, 6)),
            FieldValue::OfDateTime(date),
            t(clockIn),
            t(clockOut),
            t(overtimeStart),
            t(overtimeEnd),
            t(""),
            FieldValue::OfDateTime(MakeDateTime(2025, 10, 31, 18, 0))};
}

// Every test starts from the same seven records in a fresh temporary program directory, with
// scripted message boxes in place.
class MonthCalendarTest : public ::testing::Test {
protected:
    // The members directory and boxes are constructed before this body runs, so the record file is
    // created inside the temporary directory and any message box is scripted.
    MonthCalendarTest() {
        EXPECT_TRUE(CreateRecordFile(store(), WorkLogFilePath(), WorkLogFields(), kWorkLogAlias));
        EXPECT_TRUE(OpenWorkLogFile(store()));
        // The October records give the window's starting totals checked later. 150% 6.00 is 5 h on
        // the 9th plus 1 h on the 15th, 300% 4.00 comes from the 1st, and the 4th's 3 h count as
        // rest-day overtime.
        EXPECT_TRUE(store().AddRecords({
            record(MakeDateTime(2025, 9, 28), "9:00", "18:00"),    // Sunday worked for the break: 1 h at 150%
            record(october(1), "9:00", "13:00"),                   // 国庆: 4 h at 300%
            record(october(4), "9:00", "12:00"),                   // Saturday of the break: 3 h at 200%
            record(october(9), "8:00", "17:00", "18:00", "22:00"), // 1 + 4 h at 150%: past the cap
            record(october(11), "9:00", "17:00"),                  // makeup Saturday: a plain day
            record(october(14), "8点多", "17:00"),                 // cannot be read
            record(october(15), "9:00", "18:00"),                  // 1 h at 150%
        }));
    }
    // The destructor body runs before the members are destroyed, so the shared store is closed
    // while the temporary directory still exists.
    ~MonthCalendarTest() override { store().Close(); }

    // One store shared by the whole process, so each test has to leave it closed.
    static RecordStore& store() { return RecordStore::Shared(); }

    // The window on October 2025 with its month view showing.
    static std::unique_ptr<HoursWindow> openWindow() {
        // The window is shown because choose() reads cell rectangles and checks that the date menu
        // is visible.
        auto window = std::make_unique<HoursWindow>(nullptr, october(15));
        window->show();
        auto* tabs = window->findChild<QTabWidget*>(QStringLiteral("分页框"));
        tabs->setCurrentWidget(window->monthView());
        return window;
    }

    // A missing cell fails the EXPECT_NE and yields an empty string, so the caller's comparison
    // fails instead of crashing.
    static QString cell(HoursWindow& window, DateTime date) {
        QTableWidgetItem* item = window.monthView()->CellOf(date);
        EXPECT_NE(item, nullptr);
        return item ? item->text() : QString();
    }
    // Unlike cell(), this dereferences CellOf without a check, so it is only used on dates that
    // exist in the shown month.
    static QColor colour(HoursWindow& window, DateTime date) {
        return window.monthView()->CellOf(date)->background().color();
    }

    // A right click on a date, then the item of the submenu chosen.
    static void choose(HoursWindow& window, DateTime date, const char* submenu, const char* item) {
        MonthCalendar* view = window.monthView();
        QTableWidget* table = view->table();
        // The click lands at the centre of the date's cell. The event carries both the viewport
        // position and its global equivalent, as a real right click would.
        const QPoint at = table->visualItemRect(view->CellOf(date)).center();
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, table->viewport()->mapToGlobal(at));
        QApplication::sendEvent(table->viewport(), &event);
        QMenu* menu = view->dateMenu();
        // These ASSERTs return only from this helper, not from the calling test, which then goes
        // on with later checks.
        ASSERT_TRUE(menu->isVisible());
        QAction* sub = ui::FindMenuItem(menu, QString::fromUtf8(submenu));
        ASSERT_NE(sub, nullptr) << submenu;
        QAction* action = ui::FindMenuItem(sub->menu(), QString::fromUtf8(item));
        ASSERT_NE(action, nullptr) << item;
        ASSERT_TRUE(action->isEnabled());
        // The popup is hidden before the action fires because some actions open a modal dialog of
        // their own.
        menu->hide();
        action->trigger();
    }

    // A fresh CalendarBook is opened on each call, so the result shows what reached the book on
    // disk rather than what a window holds.
    static std::optional<calendar::LeaveMark> storedLeave(DateTime date) {
        calendar::CalendarBook book;
        EXPECT_TRUE(book.Open());
        const auto found = book.leaveMarks().find(CivilDateOf(date));
        return found == book.leaveMarks().end() ? std::nullopt : std::optional(found->second);
    }

    ui::testing::TemporaryProgramDirectory directory;
    ui::testing::ScriptedMessageBoxes boxes;
};

// One window on October 15 covers all of these checks: the month grid, cell texts, colours and
// tips, the view's own month buttons, and a free date range.
TEST_F(MonthCalendarTest, ShowsEachDateOfOctober2025ByItsKindWithItsHoursAndRates) {
    auto window = openWindow();
    MonthCalendar* view = window->monthView();
    EXPECT_EQ(window->findChild<QLabel*>(QStringLiteral("月历标题"))->text(), "2025年10月");
    // With Monday first, October 1 is a Wednesday in column 2. The 2 + 31 = 33 cells need
    // ceil(33/7) = 5 rows.
    ASSERT_EQ(view->table()->rowCount(), 5); // Wednesday 1 to Friday 31
    EXPECT_EQ(view->table()->horizontalHeaderItem(0)->text(), "一");
    EXPECT_EQ(view->table()->horizontalHeaderItem(6)->text(), "日");
    // The 31st sits at index 2 + 30 = 32, which is row 32/7 = 4 and column 32%7 = 4.
    EXPECT_EQ(view->table()->item(0, 2), view->CellOf(october(1)));
    EXPECT_EQ(view->table()->item(4, 4), view->CellOf(october(31)));
    // Cells of days outside the month exist but stay empty.
    EXPECT_EQ(view->table()->item(0, 0)->text(), ""); // 29 September

    const struct {
        int day;
        DayKind kind;
        const char* text;
    } cases[] = {
        {1, DayKind::Holiday, "1 国庆节\n4.00小时\n300% 4.00"},
        {3, DayKind::Holiday, "3 国庆节"},
        {4, DayKind::HolidayBreak, "4\n3.00小时\n200% 3.00"},
        {6, DayKind::Holiday, "6 中秋"},
        {8, DayKind::HolidayBreak, "8"},
        {9, DayKind::Workday, "9 ！\n13.00小时\n150% 5.00"},
        {11, DayKind::MakeupWorkday, "11\n8.00小时"},
        {12, DayKind::Weekend, "12"},
        {13, DayKind::Workday, "13"},
        {15, DayKind::Workday, "15\n9.00小时\n150% 1.00"},
    };
    // Each case checks a cell's text and its colour for that date's kind. On the 9th, for example,
    // 8:00–17:00 plus 18:00–22:00 is 9 + 4 = 13 h, and 1 + 4 = 5 of those are at 150%.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.day);
        EXPECT_EQ(cell(*window, october(c.day)), QString::fromUtf8(c.text));
        EXPECT_EQ(colour(*window, october(c.day)), DayKindColour(c.kind));
    }
    // The unreadable day in the red of the table of days, its problem in the tip.
    EXPECT_EQ(cell(*window, october(14)), "14\n无法识别");
    EXPECT_EQ(colour(*window, october(14)), QColor(255, 220, 220));
    EXPECT_TRUE(view->CellOf(october(14))->toolTip().contains("上班时间无法识别：“8点多”"));
    EXPECT_TRUE(view->CellOf(october(9))->toolTip().contains("加班超过3小时"));
    EXPECT_TRUE(view->CellOf(october(1))->toolTip().startsWith("2025年10月1日 周三\n法定节假日（国庆节）"));

    // The view's own 上月 moves the window to September: the Sunday worked for the break.
    QTest::mouseClick(window->findChild<QAbstractButton*>(QStringLiteral("月历上月按钮")), Qt::LeftButton);
    // The month button also moves the window's start date, so the view and the range stay on the
    // same month.
    EXPECT_EQ(window->findChild<QDateEdit*>(QStringLiteral("起始日期框"))->date(), QDate(2025, 9, 1));
    EXPECT_EQ(window->findChild<QLabel*>(QStringLiteral("月历标题"))->text(), "2025年9月");
    EXPECT_EQ(cell(*window, MakeDateTime(2025, 9, 28)), "28\n9.00小时\n150% 1.00");
    EXPECT_EQ(colour(*window, MakeDateTime(2025, 9, 28)), DayKindColour(DayKind::MakeupWorkday));

    // Over a free range the view steps within it, and shows no figures outside it.
    window->findChild<QDateEdit*>(QStringLiteral("起始日期框"))->setDate(QDate(2025, 9, 28));
    window->findChild<QDateEdit*>(QStringLiteral("结束日期框"))->setDate(QDate(2025, 10, 4));
    QTest::mouseClick(window->findChild<QAbstractButton*>(QStringLiteral("统计按钮")), Qt::LeftButton);
    // Counting from 28 September to 4 October, the view opens on the month of the range's start.
    EXPECT_EQ(window->findChild<QLabel*>(QStringLiteral("月历标题"))->text(), "2025年9月");
    QTest::mouseClick(window->findChild<QAbstractButton*>(QStringLiteral("月历下月按钮")), Qt::LeftButton);
    EXPECT_EQ(window->findChild<QLabel*>(QStringLiteral("月历标题"))->text(), "2025年10月");
    // Stepping the view inside a free range leaves the range itself alone.
    EXPECT_EQ(window->findChild<QDateEdit*>(QStringLiteral("起始日期框"))->date(), QDate(2025, 9, 28));
    EXPECT_EQ(cell(*window, october(4)), "4\n3.00小时\n200% 3.00");
    // The 9th has a record but lies after the range's end on 4 October, so its cell shows only the
    // day number.
    EXPECT_EQ(cell(*window, october(9)), "9");
    EXPECT_TRUE(view->CellOf(october(9))->toolTip().endsWith("不在统计范围内"));
}

// The window lives in its own block and is gone before storedLeave reads the book, which proves
// that the marks were written and not just drawn.
TEST_F(MonthCalendarTest, ARightClickMarksLeaveInTheBookAndTheMarkStaysAfterReopening) {
    {
        auto window = openWindow();
        auto* balance = window->findChild<QLabel*>(QStringLiteral("调休余额标签"));
        // The 3.0 hours are the 4th's rest-day overtime, which turns into time off in lieu.
        EXPECT_TRUE(balance->text().startsWith("调休余额 3.0 小时")) << balance->text().toStdString(); // 4 October
        choose(*window, october(13), "请假", "调休 整天");
        EXPECT_EQ(cell(*window, october(13)), "13 调休 全天");
        // A whole day of 调休 takes 8 hours from the balance: 3.0 − 8 = −5.0.
        EXPECT_TRUE(balance->text().startsWith("调休余额 -5.0 小时")) << balance->text().toStdString();
        EXPECT_TRUE(window->monthView()->CellOf(october(13))->toolTip().endsWith("请假：调休 全天"));

        // Part of a day: the hours asked in a small dialog.
        QTimer::singleShot(0, [] {
            auto* dialog = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            EXPECT_EQ(dialog->objectName(), "调休时数对话框");
            dialog->setDoubleValue(2.5);
            dialog->accept();
        });
        // The single-shot timer set above fires inside the dialog's own event loop once this
        // trigger opens it. It types 2.5 hours and accepts.
        choose(*window, october(15), "请假", "调休 按小时…");
        EXPECT_EQ(cell(*window, october(15)), "15 调休 2.5 小时\n9.00小时\n150% 1.00");

        // Cancelled: nothing changes.
        QTimer::singleShot(0, [] { QApplication::activeModalWidget()->close(); });
        // Closing the modal dialog counts as cancelling, so no mark is written for the 16th.
        choose(*window, october(16), "请假", "调休 按小时…");
        EXPECT_EQ(cell(*window, october(16)), "16");

        choose(*window, october(20), "请假", "年假");
        EXPECT_EQ(cell(*window, october(20)), "20 年假 全天");
    }
    // A whole-day mark is stored with 0 minutes and an empty text.
    EXPECT_EQ(storedLeave(october(13)),
              (calendar::LeaveMark{calendar::MakeDate(2025, 10, 13), calendar::LeaveKind::InLieu, 0, ""}));
    // The 2.5 hours typed in the dialog are stored as 2.5 × 60 = 150 minutes.
    EXPECT_EQ(storedLeave(october(15))->minutes, 150);
    EXPECT_EQ(storedLeave(october(16)), std::nullopt);

    auto window = openWindow();
    EXPECT_EQ(cell(*window, october(13)), "13 调休 全天");
    EXPECT_EQ(cell(*window, october(20)), "20 年假 全天");
    choose(*window, october(13), "请假", "清除请假");
    EXPECT_EQ(cell(*window, october(13)), "13");
    // Resetting destroys the window so that the cleared mark can be read back from the book.
    window.reset();
    EXPECT_EQ(storedLeave(october(13)), std::nullopt);
    EXPECT_EQ(storedLeave(october(20))->kind, calendar::LeaveKind::Annual);
    // No message box appeared anywhere in the test, including when leave was marked on a date with
    // no records.
    EXPECT_EQ(boxes.count(), 0);
}

// A date marked by hand takes the kind marked: its colour, its rate, and the
// window's totals with it; clearing the mark gives the calendar's kind back.
TEST_F(MonthCalendarTest, AHandMarkChangesTheKindAndTheRateOfADate) {
    auto window = openWindow();
    auto* totals = window->findChild<QLabel*>(QStringLiteral("合计标签"));
    // Only the 15th changes in this test, so these are the figures to compare against: 150% covers
    // the 9th's 5 h and the 15th's 1 h.
    EXPECT_TRUE(totals->text().contains("150% 6.00小时，300% 4.00小时；休息日加班 3.00小时（转调休）"))
        << totals->text().toStdString();

    choose(*window, october(15), "日期类别", "标为法定节假日");
    EXPECT_EQ(colour(*window, october(15)), DayKindColour(DayKind::Holiday));
    // Marked as a holiday, all 9 hours of the 15th are paid at 300%, not just the 1 h past a
    // normal day.
    EXPECT_EQ(cell(*window, october(15)), "15 手动标记\n9.00小时\n300% 9.00");
    EXPECT_TRUE(window->monthView()->CellOf(october(15))->toolTip().contains("法定节假日，手动标记"));
    // The 15th moves from 150% to 300%: 6 − 1 = 5 and 4 + 9 = 13.
    EXPECT_TRUE(totals->text().contains("150% 5.00小时，300% 13.00小时；休息日加班 3.00小时（转调休）"))
        << totals->text().toStdString();
    // The mark shows in the table of days too.
    auto* days = window->findChild<QTableWidget*>(QStringLiteral("日表"));
    bool marked = false;
    // The table of days shows the hand-marked kind with an asterisk, and the loop looks for
    // exactly that row.
    for (int r = 0; r < days->rowCount(); ++r)
        marked = marked || (days->item(r, kDayDate)->text() == "2025年10月15日" &&
                            days->item(r, kDayKind)->text() == "法定节假日*");
    EXPECT_TRUE(marked);

    choose(*window, october(15), "日期类别", "标为休息日"); // a weekday off: a rest day of a break
    EXPECT_EQ(colour(*window, october(15)), DayKindColour(DayKind::HolidayBreak));
    // As a rest day of a break, the whole 9 h are paid at 200%.
    EXPECT_EQ(cell(*window, october(15)), "15 手动标记\n9.00小时\n200% 9.00");

    choose(*window, october(12), "日期类别", "标为工作日"); // a Sunday worked: a makeup workday
    EXPECT_EQ(colour(*window, october(12)), DayKindColour(DayKind::MakeupWorkday));
    // Destroying the window before reopening it shows that the Sunday's mark comes from the book.
    window.reset();

    window = openWindow();
    EXPECT_EQ(colour(*window, october(12)), DayKindColour(DayKind::MakeupWorkday));
    choose(*window, october(15), "日期类别", "清除标记");
    EXPECT_EQ(colour(*window, october(15)), DayKindColour(DayKind::Workday));
    // Clearing the mark restores the computed 1 h at 150%.
    EXPECT_EQ(cell(*window, october(15)), "15\n9.00小时\n150% 1.00");
    // The old label was destroyed with the old window, so it is looked up again; the check also
    // proves it exists.
    EXPECT_TRUE(totals = window->findChild<QLabel*>(QStringLiteral("合计标签")));
    EXPECT_TRUE(totals->text().contains("150% 6.00小时，300% 4.00小时；休息日加班 3.00小时（转调休）"))
        << totals->text().toStdString();
}

// 加班说明… on a date: the note typed in the dialog goes to the calendar
// book, the cell shows its mark and its tip the note, the PDF of the month
// lists it, and emptying the dialog's boxes takes it away.
TEST_F(MonthCalendarTest, AnOvertimeNoteIsTypedShownPrintedAndCleared) {
    // A right click on the date, 加班说明…, and `fill` on the dialog it opens.
    const auto editNote = [](HoursWindow& window, DateTime date, std::function<void(OvertimeNoteDialog&)> fill) {
        // The date menu is opened the same way as in choose(), but 加班说明… sits at the menu's top
        // level, not in a submenu.
        MonthCalendar* view = window.monthView();
        QTableWidget* table = view->table();
        const QPoint at = table->visualItemRect(view->CellOf(date)).center();
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, table->viewport()->mapToGlobal(at));
        QApplication::sendEvent(table->viewport(), &event);
        QAction* action = ui::FindMenuItem(view->dateMenu(), QStringLiteral("加班说明…"));
        ASSERT_NE(action, nullptr);
        // The menu is hidden before the action fires, because the action opens a modal dialog.
        view->dateMenu()->hide();
        bool shown = false;
        // The timer fires inside the dialog's event loop. `shown` proves that the dialog was the
        // active modal widget and that `fill` ran.
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<OvertimeNoteDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            shown = true;
            fill(*dialog);
        });
        action->trigger();
        EXPECT_TRUE(shown);
    };
    // Finds a dialog widget by its object name. The caller casts the result to the widget type it
    // expects.
    const auto box = [](QDialog& dialog, const char* name) {
        return dialog.findChild<QWidget*>(QString::fromUtf8(name));
    };
    const auto confirm = [&box](QDialog& dialog) {
        QTest::mouseClick(qobject_cast<QPushButton*>(box(dialog, "确定按钮")), Qt::LeftButton);
    };

    auto window = openWindow();
    editNote(*window, october(9), [&](OvertimeNoteDialog& dialog) {
        EXPECT_EQ(dialog.windowTitle(), "加班说明");
        EXPECT_EQ(dialog.findChild<QLabel*>(QStringLiteral("日期标签"))->text(), "2025年10月9日 周四");
        auto* channel = qobject_cast<QComboBox*>(box(dialog, "方式框"));
        // There are four channels, and 口头 is selected when no note exists yet.
        ASSERT_EQ(channel->count(), 4);
        EXPECT_EQ(channel->currentText(), "口头");
        EXPECT_EQ(channel->itemText(3), "审批系统");
        qobject_cast<QLineEdit*>(box(dialog, "安排人框"))->setText(QStringLiteral("车间主任 张三"));
        channel->setCurrentIndex(channel->findText(QStringLiteral("微信")));
        qobject_cast<QPlainTextEdit*>(box(dialog, "内容框"))->setPlainText(QStringLiteral("赶出口订单\n装箱到22点"));
        confirm(dialog);
    });
    // A date without records takes a note too; a cancelled dialog writes nothing.
    editNote(*window, october(13), [&](OvertimeNoteDialog& dialog) {
        // Only the content is filled in, so the note keeps the default channel and an empty
        // arranger, as the final check of the book shows.
        qobject_cast<QPlainTextEdit*>(box(dialog, "内容框"))->setPlainText(QStringLiteral("盘点"));
        confirm(dialog);
    });
    editNote(*window, october(16), [&](OvertimeNoteDialog& dialog) {
        qobject_cast<QLineEdit*>(box(dialog, "安排人框"))->setText(QStringLiteral("不该留下"));
        // The cancel button discards the arranger typed here, and the PDF check below proves it
        // was never written.
        QTest::mouseClick(qobject_cast<QPushButton*>(box(dialog, "取消按钮")), Qt::LeftButton);
    });
    // The note mark ※ follows the day number, ahead of the overtime warning.
    EXPECT_EQ(cell(*window, october(9)), "9※ ！\n13.00小时\n150% 5.00");
    EXPECT_EQ(cell(*window, october(13)), "13※");
    EXPECT_EQ(cell(*window, october(16)), "16");
    EXPECT_TRUE(window->monthView()
                    ->CellOf(october(9))
                    ->toolTip()
                    .endsWith("加班说明：微信安排，安排人：车间主任 张三；内容：赶出口订单\n装箱到22点"))
        << window->monthView()->CellOf(october(9))->toolTip().toStdString();
    EXPECT_TRUE(window->monthView()->CellOf(october(13))->toolTip().endsWith("加班说明：口头安排；内容：盘点"));

    // The month's PDF, read back by poppler.
    const QString pdf = QString::fromStdString(directory.filePath("十月.pdf"));
    // The export shows one message box, which is answered here and counted at the end.
    boxes.answerNext(Answer::Ok);
    ASSERT_TRUE(window->ExportPdf(pdf));
    QProcess pdftotext;
    // pdftotext with -layout keeps each table row on one line and writes the text to standard
    // output ("-").
    pdftotext.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    ASSERT_TRUE(pdftotext.waitForFinished(20000));
    const QString printed = QString::fromUtf8(pdftotext.readAllStandardOutput());
    // \s+ matches whatever spacing the layout puts between columns.
    const QRegularExpression row9(QStringLiteral("2025年10月9日 周四\\s+车间主任 张三\\s+微信\\s+赶出口订单"));
    const QRegularExpression row13(QStringLiteral("2025年10月13日 周一\\s+口头\\s+盘点"));
    EXPECT_TRUE(printed.contains(QStringLiteral("加班说明"))) << printed.toStdString();
    EXPECT_TRUE(printed.contains(row9)) << printed.toStdString();
    EXPECT_TRUE(printed.contains(row13)) << printed.toStdString();
    // The second line of the note's content is checked on its own, since it may print on a
    // separate line from the row.
    EXPECT_TRUE(printed.contains(QStringLiteral("装箱到22点"))) << printed.toStdString();
    EXPECT_FALSE(printed.contains(QStringLiteral("不该留下")));
    window.reset();

    // Reopened, the dialog shows the note; emptied, the note goes.
    window = openWindow();
    // The note mark is read back from the book after reopening.
    EXPECT_EQ(cell(*window, october(9)), "9※ ！\n13.00小时\n150% 5.00");
    editNote(*window, october(9), [&](OvertimeNoteDialog& dialog) {
        EXPECT_EQ(qobject_cast<QLineEdit*>(box(dialog, "安排人框"))->text(), "车间主任 张三");
        EXPECT_EQ(qobject_cast<QComboBox*>(box(dialog, "方式框"))->currentText(), "微信");
        auto* work = qobject_cast<QPlainTextEdit*>(box(dialog, "内容框"));
        EXPECT_EQ(work->toPlainText(), "赶出口订单\n装箱到22点");
        qobject_cast<QLineEdit*>(box(dialog, "安排人框"))->clear();
        // Content of spaces alone, together with a cleared arranger, counts as an empty note and
        // deletes it.
        work->setPlainText(QStringLiteral("  "));
        confirm(dialog);
    });
    EXPECT_EQ(cell(*window, october(9)), "9 ！\n13.00小时\n150% 5.00");
    EXPECT_FALSE(window->monthView()->CellOf(october(9))->toolTip().contains("加班说明"));
    window.reset();
    calendar::CalendarBook book;
    ASSERT_TRUE(book.Open());
    // The 9th's note is gone, the cancelled 16th never had one, and only the 13th's remains.
    EXPECT_EQ(book.overtimeNotes().size(), 1u);
    EXPECT_EQ(
        book.overtimeNotes().begin()->second,
        (calendar::OvertimeNote{calendar::MakeDate(2025, 10, 13), "", calendar::OvertimeChannel::Spoken, "盘点"}));
    // The PDF export's message box is the only one in the whole test.
    EXPECT_EQ(boxes.count(), 1); // the PDF's
}

// A calendar book that cannot be opened (here a folder in its place): the
// mark is refused with a message, the month view stays as it was.
TEST_F(MonthCalendarTest, AMarkOnABookThatCannotBeOpenedIsRefusedWithAMessage) {
    // A folder at the book's path makes opening the book fail.
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(CalendarBookPath())));
    auto window = openWindow();
    EXPECT_EQ(cell(*window, october(13)), "13");
    boxes.answerNext(Answer::Ok);
    choose(*window, october(13), "请假", "调休 整天");
    ASSERT_EQ(boxes.count(), 1);
    // The book fails to open, an error box reports it, and the cell keeps neither the leave text
    // nor a changed colour.
    EXPECT_TRUE(boxes.last().text.startsWith("无法打开日历文件：")) << boxes.last().text.toStdString();
    EXPECT_EQ(boxes.last().icon, ui::Icon::Error);
    EXPECT_EQ(cell(*window, october(13)), "13");
    EXPECT_EQ(colour(*window, october(13)), DayKindColour(DayKind::Workday));
}

} // namespace
} // namespace qs::reports
