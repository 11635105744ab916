// The report list: cell operations and the focus, right-click and
// double-click events as a user produces them.
#include <gtest/gtest.h>

#include <QHeaderView>
#include <QSignalSpy>
#include <QTest>

#include "ui/ReportList.h"
#include "ui/Waiting.h"

namespace qs::ui {
namespace {

// Seven columns, each given as a title, a width and an alignment; the column test checks the count
// of 7, the widths 50 and 100, and the centring of column 1.
QList<ReportColumn> workLogColumns() {
    return {{"序号", 50, Qt::AlignLeft},     {"上班日期", 100, Qt::AlignHCenter}, {"上班时间", 70, Qt::AlignLeft},
            {"下班时间", 70, Qt::AlignLeft}, {"加班开始", 70, Qt::AlignLeft},     {"加班结束", 70, Qt::AlignLeft},
            {"工作备注", 70, Qt::AlignLeft}};
}

// A shown list of `rows` rows numbered 0001, 0002, ... with its event log:
// "f1" focus on row 1, "r-1" right click on empty space, "d0" double click.
class ReportListTest : public ::testing::Test {
protected:
    // Every signal appends its letter, the row and a trailing space, so a sequence reads as "f1 r1
    // " and an empty log means no signal at all.
    void SetUp() override {
        list.setColumns(workLogColumns());
        list.setGeometry(0, 0, 581, 295);
        QObject::connect(&list, &ReportList::focusedRowChanged,
                         [this](int r) { log += "f" + std::to_string(r) + " "; });
        QObject::connect(&list, &ReportList::rightClicked, [this](int r) { log += "r" + std::to_string(r) + " "; });
        QObject::connect(&list, &ReportList::doubleClicked, [this](int r) { log += "d" + std::to_string(r) + " "; });
    }

    // Clears first, so each call replaces the rows rather than adding to them. appendRow returns
    // the new row's index, and column 0 is then rewritten with the number padded to four digits: i
    // = 0 gives "0001" in place of the "1" given to appendRow.
    void fill(int rows) {
        list.clear();
        for (int i = 0; i < rows; ++i) {
            const int row = list.appendRow(QString::number(i + 1));
            list.setCellText(row, 0, QString("%1").arg(i + 1, 4, 10, QLatin1Char('0')));
            list.setCellText(row, 1, QString("2010年5月%1日").arg(i + 1));
        }
    }

    // The list must be active before clicks and keys can reach it. The log is cleared last, so
    // signals raised while showing and processing events never count. A failed ASSERT here ends
    // only this helper.
    void showList() {
        list.show();
        list.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&list));
        ProcessEvents();
        log.clear();
    }

    // visualRect is in viewport coordinates, which is why every click goes to list.viewport()
    // rather than to the list itself.
    QPoint rowPoint(int row) { return list.visualRect(list.reportModel()->index(row, 1)).center(); }
    // The tests use this as a point below their few rows: 5 pixels above the viewport's bottom
    // edge.
    QPoint emptySpace() { return QPoint(200, list.viewport()->height() - 5); }

    ReportList list;
    std::string log;
};

TEST_F(ReportListTest, CellOperations) {
    // The text given to appendRow becomes column 0, as cellText(1, 0) == "2" shows.
    EXPECT_EQ(list.appendRow("1"), 0);
    EXPECT_EQ(list.appendRow("2"), 1);
    list.setCellText(1, 6, "备注");
    list.setCellText(0, 0, "0001");
    EXPECT_EQ(list.cellText(0, 0), "0001"); // replaces the first text
    EXPECT_EQ(list.cellText(1, 0), "2");
    EXPECT_EQ(list.cellText(1, 6), "备注");
    EXPECT_EQ(list.cellText(1, 3), ""); // never set
    EXPECT_EQ(list.rowCount(), 2);

    // Outside the list: reads are empty, writes are ignored.
    list.setCellText(2, 0, "x");
    // Column 7 is one past the last of the seven columns.
    list.setCellText(0, 7, "x");
    list.setCellText(-1, 0, "x");
    EXPECT_EQ(list.cellText(2, 0), "");
    EXPECT_EQ(list.cellText(-1, 0), "");
    EXPECT_EQ(list.cellText(0, 7), "");
    EXPECT_EQ(list.rowCount(), 2);

    // Inserting at 0 returns 0 and pushes the old row 0 down to row 1.
    EXPECT_EQ(list.insertRow(0, "新"), 0);
    EXPECT_EQ(list.cellText(1, 0), "0001");
    list.deleteRow(0);
    // Row 5 is past the end of the two rows, so the row count stays at 2.
    list.deleteRow(5);
    EXPECT_EQ(list.cellText(0, 0), "0001");
    EXPECT_EQ(list.rowCount(), 2);
    list.clear();
    EXPECT_EQ(list.rowCount(), 0);
    EXPECT_EQ(list.cellText(0, 0), "");
}

TEST_F(ReportListTest, RowsAppendedOneByOneReachTheView) {
    fill(3);
    showList();
    EXPECT_EQ(list.model()->rowCount(), 3);
    // Row 2 holds the text that fill built with i + 1 = 3.
    EXPECT_EQ(list.model()->data(list.model()->index(2, 1)).toString(), "2010年5月3日");
    // Each inner list gives one row's cells from column 0 on, so {"0004", "x"} puts "x" in row 3,
    // column 1.
    list.appendRows({{"0004", "x"}, {"0005"}});
    EXPECT_EQ(list.model()->rowCount(), 5);
    EXPECT_EQ(list.cellText(3, 1), "x");
}

TEST_F(ReportListTest, ColumnsHaveTheirTitlesWidthsAndAlignment) {
    EXPECT_EQ(list.columnCount(), 7);
    EXPECT_EQ(list.model()->headerData(1, Qt::Horizontal).toString(), "上班日期");
    EXPECT_EQ(list.columnWidth(0), 50);
    EXPECT_EQ(list.columnWidth(1), 100);
    fill(1);
    showList();
    const auto align = list.model()->data(list.model()->index(0, 1), Qt::TextAlignmentRole).value<Qt::Alignment>();
    EXPECT_TRUE(align & Qt::AlignHCenter);
}

TEST_F(ReportListTest, HeaderClickDoesNotSort) {
    list.clear();
    // The rows are added out of order, so any sorting by column 0 would move "0001" to the top.
    for (const char* n : {"0003", "0001", "0002"}) list.appendRow(n);
    showList();
    QHeaderView* header = list.horizontalHeader();
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(header->sectionPosition(0) + 10, 5));
    EXPECT_EQ(list.cellText(0, 0), "0003");
    EXPECT_EQ(list.model()->data(list.model()->index(0, 0)).toString(), "0003");
}

TEST_F(ReportListTest, ClickSelectsTheWholeRowAndFocusesIt) {
    fill(5);
    showList();
    // A single click raises exactly one focus signal and selects the row.
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, rowPoint(1));
    EXPECT_EQ(log, "f1 ");
    EXPECT_EQ(list.selectedRow(), 1);
    // Seven selected indexes means all seven cells of the row.
    EXPECT_EQ(list.selectionModel()->selectedIndexes().size(), 7); // full row
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, rowPoint(3));
    EXPECT_EQ(list.selectedRow(), 3);
    // The second click replaces the first selection; it does not add to it.
    EXPECT_EQ(list.selectionModel()->selectedRows().size(), 1); // single selection
}

TEST_F(ReportListTest, KeysMoveTheFocusedRow) {
    fill(5);
    showList();
    // The click gives the keys a focused row to start from; the log is cleared after it so only
    // key moves are recorded.
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, rowPoint(0));
    log.clear();
    QTest::keyClick(&list, Qt::Key_Down);
    QTest::keyClick(&list, Qt::Key_End);
    QTest::keyClick(&list, Qt::Key_Home);
    // Down goes 0 to 1, End goes to the last of five rows (4), and Home goes back to 0, each with
    // one signal.
    EXPECT_EQ(log, "f1 f4 f0 ");
    EXPECT_EQ(list.selectedRow(), 0);
}

TEST_F(ReportListTest, RightClickOnARowFocusesItFirst) {
    fill(3);
    showList();
    QTest::mouseClick(list.viewport(), Qt::RightButton, {}, rowPoint(2));
    // The focus signal comes before the right-click signal.
    EXPECT_EQ(log, "f2 r2 ");
    EXPECT_EQ(list.selectedRow(), 2);
}

TEST_F(ReportListTest, ClicksOnEmptySpaceClearTheSelectionAndReportMinusOne) {
    fill(3);
    showList();
    list.setSelectedRow(1);
    log.clear();
    // A right click on empty space reports -1 and clears the selection without a focus signal.
    QTest::mouseClick(list.viewport(), Qt::RightButton, {}, emptySpace());
    EXPECT_EQ(log, "r-1 ");
    EXPECT_EQ(list.selectedRow(), -1);
    log.clear();
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, emptySpace());
    QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, emptySpace());
    // The single left click on empty space logs nothing; only the double click reports -1.
    EXPECT_EQ(log, "d-1 ");
    EXPECT_EQ(list.selectedRow(), -1);
}

TEST_F(ReportListTest, DoubleClickReportsTheRow) {
    fill(3);
    showList();
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, rowPoint(1));
    QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, rowPoint(1));
    // The double click lands on the row the first click already focused, so it adds only "d1".
    EXPECT_EQ(log, "f1 d1 ");
}

TEST_F(ReportListTest, SetSelectedRowFocusesWhileEmptyingTheListStaysSilent) {
    fill(3);
    showList();
    list.setSelectedRow(2);
    EXPECT_EQ(list.selectedRow(), 2);
    EXPECT_EQ(list.focusedRow(), 2);
    list.clear();
    fill(2);
    ProcessEvents();
    // setSelectedRow(2) raised "f2". Clearing and refilling raised nothing further.
    EXPECT_EQ(log, "f2 ");
    EXPECT_EQ(list.selectedRow(), -1);
    // Row 7 does not exist among the two rows, so nothing is selected.
    list.setSelectedRow(7);
    EXPECT_EQ(list.selectedRow(), -1);
}

// The list regains the keyboard focus after a refill (a dialog closed, a
// question answered): no row becomes current by itself and nothing is
// announced; the next key the user presses starts from the top.
TEST_F(ReportListTest, RegainingTheFocusChoosesNoRow) {
    // A second shown window is present while the list is cleared, refilled and given the focus
    // again for each reason.
    QWidget other;
    other.show();
    fill(3);
    showList();
    for (Qt::FocusReason reason : {Qt::ActiveWindowFocusReason, Qt::TabFocusReason, Qt::OtherFocusReason}) {
        SCOPED_TRACE(reason);
        list.clearFocus();
        list.clear();
        fill(3);
        ProcessEvents();
        list.setFocus(reason);
        ProcessEvents();
        EXPECT_TRUE(list.hasFocus());
        EXPECT_EQ(list.focusedRow(), -1);
        EXPECT_EQ(list.selectedRow(), -1);
        EXPECT_EQ(log, "");
    }
    // With no current row, Down makes row 0 current and announces it.
    QTest::keyClick(list.viewport(), Qt::Key_Down);
    EXPECT_EQ(list.focusedRow(), 0);
    EXPECT_EQ(log, "f0 ");
}

TEST_F(ReportListTest, DeletingTheSelectedRowMovesTheRestUp) {
    fill(5);
    showList();
    list.setSelectedRow(1);
    list.deleteRow(1);
    EXPECT_EQ(list.rowCount(), 4);
    // Row 1 now holds what was row 2 of five, "0003".
    EXPECT_EQ(list.cellText(1, 0), "0003");
}

TEST_F(ReportListTest, TheSelectionShowsOnlyWhileTheListHasTheFocus) {
    const QPalette p = list.palette();
    // Outside the active window the highlight matches the base colour, so a selection cannot be
    // seen; in the active window the two differ.
    EXPECT_EQ(p.color(QPalette::Inactive, QPalette::Highlight), p.color(QPalette::Inactive, QPalette::Base));
    EXPECT_NE(p.color(QPalette::Active, QPalette::Highlight), p.color(QPalette::Active, QPalette::Base));
}

} // namespace
} // namespace qs::ui
