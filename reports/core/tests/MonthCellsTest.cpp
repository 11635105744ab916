// The month view's cells without Qt: where each date sits (weeks from
// Monday), and what a cell shows of dates in and out of the range.
#include <gtest/gtest.h>

#include "reports/core/MonthCells.h"

namespace qs::reports {
namespace {

TEST(MonthCellsTest, DatesSitInWeeksFromMondayToSunday) {
    const calendar::WorkingCalendar packaged;
    const struct {
        int year, month;
        int rows, firstColumn, lastRow, lastColumn;
    } cases[] = {
        {2025, 10, 5, 2, 4, 4}, // Wednesday 1 to Friday 31
        {2026, 3, 6, 6, 5, 1},  // Sunday 1 to Tuesday 31: six weeks
        {2021, 2, 4, 0, 3, 6},  // Monday 1 to Sunday 28: four whole weeks
        {2024, 2, 5, 3, 4, 3},  // a leap February, Thursday 1 to Thursday 29
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(MonthTitle(c.year, c.month));
        const DateTime first = FirstOfMonth(c.year, c.month), last = LastOfMonth(c.year, c.month);
        const MonthCells cells = MakeMonthCells(c.year, c.month, {}, first, last, packaged, {}, {});
        EXPECT_EQ(cells.rows, c.rows);
        ASSERT_EQ(static_cast<int>(cells.cells.size()), DayOf(last));
        EXPECT_EQ(cells.cells.front().row, 0);
        EXPECT_EQ(cells.cells.front().column, c.firstColumn);
        EXPECT_EQ(cells.cells.back().row, c.lastRow);
        EXPECT_EQ(cells.cells.back().column, c.lastColumn);
        for (std::size_t i = 1; i < cells.cells.size(); ++i)
            EXPECT_EQ(cells.cells[i].row * 7 + cells.cells[i].column,
                      cells.cells[i - 1].row * 7 + cells.cells[i - 1].column + 1);
    }
}

// A range cut inside the month: the dates outside it show no figures even
// when they have records, but their kind and their leave all the same.
TEST(MonthCellsTest, DatesOutsideTheRangeShowTheirKindAndLeaveButNoFigures) {
    const std::vector<WorkDay> records = {
        MakeWorkDay(1, MakeDate(2025, 10, 1), {"9:00", "13:00", "", ""}),
        MakeWorkDay(2, MakeDate(2025, 10, 9), {"9:00", "18:00", "", ""}),
    };
    const DateTime first = MakeDateTime(2025, 10, 5), last = MakeDateTime(2025, 10, 31);
    // Totals over the whole month, shown over part of it: the cell keeps to the range given.
    const HoursReport report = ComputeHours(records, MakeDateTime(2025, 10, 1), last, {});
    const std::map<calendar::Date, calendar::LeaveMark> leave = {
        {calendar::MakeDate(2025, 10, 2), {calendar::MakeDate(2025, 10, 2), calendar::LeaveKind::Sick, 120, ""}},
    };
    const MonthCells cells = MakeMonthCells(2025, 10, report, first, last, calendar::WorkingCalendar(), leave, records);
    const MonthCell& national = cells.cells.at(0);
    EXPECT_FALSE(national.inRange);
    EXPECT_EQ(national.day, nullptr);
    EXPECT_EQ(national.kind.kind, DayKind::Holiday);
    EXPECT_EQ(national.lines, (std::vector<std::string>{"1 国庆节"}));
    EXPECT_EQ(cells.cells.at(1).lines, (std::vector<std::string>{"2 国庆节", "病假 2.0 小时"}));
    const MonthCell& ninth = cells.cells.at(8);
    EXPECT_TRUE(ninth.inRange);
    ASSERT_NE(ninth.day, nullptr);
    EXPECT_EQ(ninth.lines, (std::vector<std::string>{"9", "9.00小时", "150% 1.00"}));
    EXPECT_EQ(ninth.tip, "2025年10月9日 周四\n工作日\n工作9.00小时，加班0.00小时\n加班按倍率：150% 1.00");
}

} // namespace
} // namespace qs::reports
