// Finding a day in the list window with Ctrl+F, F3 and Shift+F3.
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include "editing/DayQuery.h"
#include "store/RecordFiles.h"
#include "ui/GbkText.h"
#include "ui/testing/NoticeCheck.h"
#include "views/FindBar.h"
#include "views/tests/ViewsFixture.h"
#include "views/tests/WorkLogFiles.h"

namespace qs::testing {
namespace {

class FindBarTest : public ViewsTest {
protected:
    // Records 1 to 6 of the sample file, three of them with texts of
    // their own: notes in two languages, a name with "&", a company in
    // capitals. Only notes are columns of the list; names and companies
    // are found through the record.
    void SetUp() override {
        OpenSampleWorkLog(6);
        setText(2, worklog::kNotes, QStringLiteral("Weekly Report 周报"));
        setText(4, worklog::kName, QStringLiteral("张三&李四"));
        setText(5, worklog::kCompanyName, QStringLiteral("ACME 公司"));
        openList();
        QApplication::setActiveWindow(&listWindow());
        listWindow().activateWindow();
    }

    void setText(int record, const std::string& field, const QString& text) {
        ASSERT_TRUE(store().GoTo(record));
        ASSERT_TRUE(store().WriteField(field, FieldValue::OfText(ui::ToGbk(text))));
    }

    QLineEdit* field() { return control<QLineEdit>(&listWindow(), "查找编辑框"); }
    FindBar* bar() { return listWindow().findChild<FindBar*>(); }

    void pressCtrlF() {
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &listWindow(), Qt::Key_F,
                        Qt::ControlModifier);
    }
    void find(const QString& words) {
        pressCtrlF();
        field()->setText(words);
        QTest::keyClick(field(), Qt::Key_Return);
    }
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
        QTest::keyClick(QApplication::focusWidget(), key, modifiers);
    }
    // The name in the header, whole: a long one is cut short in the label
    // and whole in its tooltip.
    QString headerName() {
        auto* label = control<QLabel>(&listWindow(), "姓名");
        return label->toolTip().isEmpty() ? label->text() : label->toolTip();
    }
    // The rectangle of a row in the list window, over the list's width.
    QRect rowInWindow(int row) {
        const QRect cell = list().visualRect(list().model()->index(row, 0));
        return QRect(list().viewport()->mapTo(&listWindow(), QPoint(0, cell.top())),
                     QSize(list().viewport()->width(), cell.height()));
    }
};

// The days the list shows as 2010年5月26日 are found however 转到 takes
// them; a day without its year is that day of any year.
TEST(DayQueryTest, ReadsTheFormsOfADay) {
    const struct {
        const char* text;
        int year, month, day; // year 0: none typed; month 0: no day
    } cases[] = {
        {"2026-11-19", 2026, 11, 19},
        {"2026/11/19", 2026, 11, 19},
        {"2026.1.5", 2026, 1, 5},
        {"2026年11月19日", 2026, 11, 19},
        {" 2026 - 01 - 05 ", 2026, 1, 5},
        {"11-19", 0, 11, 19},
        {"11月19日", 0, 11, 19},
        {"2-29", 0, 2, 29},
        {"2026-2-29", 0, 0, 0},
        {"2026-13-1", 0, 0, 0},
        {"11-32", 0, 0, 0},
        {"17:30", 0, 0, 0},
        {"2026", 0, 0, 0},
        {"26-11-19", 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto day = ReadDayQuery(QString::fromUtf8(c.text));
        ASSERT_EQ(day.has_value(), c.month != 0);
        if (!day) continue;
        EXPECT_EQ(day->year.value_or(0), c.year);
        EXPECT_EQ(day->month, c.month);
        EXPECT_EQ(day->day, c.day);
    }
    const auto yearless = ReadDayQuery("2-29");
    EXPECT_TRUE(yearless->fits(MakeDateTime(2024, 2, 29)));
    EXPECT_FALSE(yearless->fits(MakeDateTime(2024, 3, 1)));
    EXPECT_FALSE(yearless->in(2026));
    EXPECT_EQ(yearless->in(2028), MakeDateTime(2028, 2, 29));
}

TEST_F(FindBarTest, CtrlFOpensTheFieldAndTheFoundRowIsChosenAsIfClicked) {
    EXPECT_FALSE(bar()->isVisible());
    pressCtrlF();
    ASSERT_TRUE(bar()->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), field());

    field()->setText(QStringLiteral("张三&李四"));
    QTest::keyClick(field(), Qt::Key_Return);
    EXPECT_EQ(list().selectedRow(), 3);
    EXPECT_EQ(list().focusedRow(), 3);
    EXPECT_EQ(store().RecordNumber(), 4);
    EXPECT_EQ(headerName(), QStringLiteral("张三&李四"));
    EXPECT_EQ(shownText(&listWindow(), "公司名称编辑框"), QStringLiteral("公司4"));

    // The keyboard stays in the field for the next words, and the row found
    // shows as chosen all the same.
    EXPECT_EQ(QApplication::focusWidget(), field());
    QTest::keyClick(field(), Qt::Key_A);
    EXPECT_EQ(field()->text(), QStringLiteral("张三&李四a"));
    const QRect cell = list().visualRect(list().model()->index(3, 6));
    const QImage shown = list().viewport()->grab().toImage();
    EXPECT_EQ(shown.pixelColor(cell.right() - 2, cell.center().y()),
              list().palette().color(QPalette::Active, QPalette::Highlight));

    // Esc in the field closes the bar, not the window, and gives the
    // keyboard to the list.
    QTest::keyClick(field(), Qt::Key_Escape);
    EXPECT_FALSE(bar()->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), &list());
    EXPECT_TRUE(ListWindow::IsOpen());
}

TEST_F(FindBarTest, FindsAWorkDateInEveryFormThatGoToTakes) {
    const struct {
        const char* words;
        int row; // -1: not found
    } cases[] = {
        {"2010-5-26", 2},  {"2010/05/26", 2},    {"2010.5.26", 2},
        {"5-26", 2},       {"5月26日 17:30", 2}, // a day among other words
        {"2010-5-2", -1},                        // not the 26th, whose text begins alike
        {"2011-5-26", -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.words);
        list().setSelectedRow(-1);
        find(QString::fromUtf8(c.words));
        EXPECT_EQ(list().selectedRow(), c.row);
    }
}

// A match at the bottom of the list is scrolled clear of the bar over it;
// at the end of the list the bar moves over the top instead.
TEST_F(FindBarTest, TheRowFoundIsNeverUnderTheBar) {
    store().Close(kWorkLogAlias);
    OpenSampleWorkLog(40);
    listWindow().FillRecordList();
    pressCtrlF();
    int underBar = -1;
    for (int row = 0; row < list().rowCount() && underBar < 0; ++row)
        if (rowInWindow(row).intersects(bar()->geometry())) underBar = row;
    ASSERT_GE(underBar, 0) << "the bar lies over the list's rows";
    for (int row : {underBar, 39, 0, underBar + 1}) {
        SCOPED_TRACE(row);
        find(ui::FromGbk(DateTimeToText(SampleWorkDate(row + 1))));
        ASSERT_EQ(list().selectedRow(), row);
        EXPECT_TRUE(list().viewport()->rect().contains(list().visualRect(list().model()->index(row, 0))));
        EXPECT_FALSE(rowInWindow(row).intersects(bar()->geometry()));
        EXPECT_TRUE(list().geometry().contains(bar()->geometry()));
        ui::testing::SaveShot(&listWindow(), QStringLiteral("find-row-%1").arg(row));
    }
}

TEST_F(FindBarTest, FindsWorkDatesWordsInAnyCaseAndAnyTextFieldOfTheRecord) {
    const struct {
        const char* words;
        int row;
    } cases[] = {
        {"2010年5月26日", 2},              // the work date as the list shows it
        {"周报", 1},                       // a Chinese word in the notes
        {"weekly REPORT", 1},              // every word, letters in any case
        {"report 周报", 1},   {"acme", 4}, // the company, not a column of the list
        {"地址6", 5},                      // the address
        {"张三&李四", 3},                  // "&" is an ordinary character
        {"17:30 备注3", 2},
    };
    for (const auto& c : cases) {
        list().setSelectedRow(-1);
        find(QString::fromUtf8(c.words));
        EXPECT_EQ(list().selectedRow(), c.row) << c.words;
        EXPECT_EQ(store().RecordNumber(), c.row + 1) << c.words;
    }
}

TEST_F(FindBarTest, F3AndShiftF3StepThroughMatchesAndWrapAround) {
    find(QStringLiteral("备注")); // in records 1, 3, 4, 5 and 6 (2 holds the weekly report)
    EXPECT_EQ(list().selectedRow(), 0);
    const int forwards[] = {2, 3, 4, 5, 0};
    for (int row : forwards) {
        press(Qt::Key_F3);
        EXPECT_EQ(list().selectedRow(), row);
    }
    EXPECT_EQ(bar()->hint(), QStringLiteral("已从头找起"));
    press(Qt::Key_F3, Qt::ShiftModifier);
    EXPECT_EQ(list().selectedRow(), 5);
    EXPECT_EQ(bar()->hint(), QStringLiteral("已从末尾找起"));
    press(Qt::Key_F3, Qt::ShiftModifier);
    EXPECT_EQ(list().selectedRow(), 4);
    EXPECT_EQ(bar()->hint(), QString());
    EXPECT_EQ(store().RecordNumber(), 5);
}

TEST_F(FindBarTest, NothingFoundLeavesTheSelectionAndOnlyHints) {
    clickRow(1);
    find(QStringLiteral("不存在的词"));
    EXPECT_EQ(list().selectedRow(), 1);
    EXPECT_EQ(store().RecordNumber(), 2);
    EXPECT_EQ(bar()->hint(), QStringLiteral("找不到“不存在的词”"));
    EXPECT_EQ(boxes.count(), 0);
    // The hint goes by itself.
    EXPECT_TRUE(QTest::qWaitFor([&] { return bar()->hint().isEmpty(); }, 5000));
}

TEST_F(FindBarTest, RecordsChangedAfterAFindAreFoundByTheirNewTexts) {
    find(QStringLiteral("acme"));
    EXPECT_EQ(list().selectedRow(), 4);
    setText(1, worklog::kCompanyName, QStringLiteral("Acme Two"));
    listWindow().FillRecordList();
    list().setSelectedRow(-1);
    find(QStringLiteral("ACME"));
    EXPECT_EQ(list().selectedRow(), 0);
}

} // namespace
} // namespace qs::testing
