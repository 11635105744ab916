// The chart's bars for ranges of a day to a year: one bar per date or per
// week, every label unique, unreadable days kept apart from days off.
#include <gtest/gtest.h>

#include <set>

#include "reports/core/ChartBars.h"

namespace qs::reports {
namespace {

WorkDay record(DateTime date, TimeTexts times) { return MakeWorkDay(1, CivilDateOf(date), std::move(times)); }

TEST(ChartBarsTest, OneBarPerDateUpToTwoMonthsThenPerWeekWithUniqueLabels) {
    const struct {
        DateTime first, last;
        BarStep step;
        std::size_t bars;
        const char* firstLabel;
        const char* lastLabel;
    } cases[] = {
        {MakeDateTime(2010, 1, 15), MakeDateTime(2010, 1, 15), BarStep::Day, 1, "15", "15"},
        {MakeDateTime(2010, 1, 1), MakeDateTime(2010, 1, 31), BarStep::Day, 31, "1", "31"},
        {MakeDateTime(2010, 1, 15), MakeDateTime(2010, 3, 15), BarStep::Day, 60, "1/15", "3/15"},
        {MakeDateTime(2010, 7, 1), MakeDateTime(2010, 8, 31), BarStep::Day, 62, "7/1", "8/31"},
        {MakeDateTime(2009, 12, 20), MakeDateTime(2010, 2, 19), BarStep::Day, 62, "12/20", "2/19"},
        // 2010-01-01 is a Friday: a cut week, 51 whole weeks, then Mon 27 to Fri 31 December.
        {MakeDateTime(2010, 1, 1), MakeDateTime(2010, 12, 31), BarStep::Week, 53, "1/1", "12/27"},
        // From a Sunday to the Monday a year later: the same month and day twice.
        {MakeDateTime(2026, 1, 4), MakeDateTime(2027, 1, 4), BarStep::Week, 54, "2026/1/4", "2027/1/4"},
        {MakeDateTime(2024, 1, 1), MakeDateTime(2026, 6, 30), BarStep::Month, 30, "2024/1", "2026/6"},
    };
    for (const auto& c : cases) {
        const ChartBars chart = MakeChartBars({}, c.first, c.last);
        SCOPED_TRACE(c.firstLabel);
        EXPECT_EQ(chart.step, c.step);
        ASSERT_EQ(chart.bars.size(), c.bars);
        EXPECT_EQ(chart.bars.front().label, c.firstLabel);
        EXPECT_EQ(chart.bars.back().label, c.lastLabel);
        EXPECT_EQ(chart.bars.front().first, c.first);
        EXPECT_EQ(chart.bars.back().last, c.last);
        std::set<std::string> labels;
        for (std::size_t i = 0; i < chart.bars.size(); ++i) {
            EXPECT_TRUE(labels.insert(chart.bars[i].label).second) << chart.bars[i].label;
            if (i > 0) {
                EXPECT_EQ(chart.bars[i].first, chart.bars[i - 1].last + 1) << chart.bars[i].label;
            }
        }
    }
}

TEST(ChartBarsTest, HoursGoToTheirBarAndUnreadableDaysAreNotDaysOff) {
    const std::vector<WorkDay> records = {
        record(MakeDateTime(2010, 1, 29), {"8:00", "17:00", "", ""}), // Friday
        record(MakeDateTime(2010, 1, 30), {"8:00", "12:00", "", ""}), // Saturday
        record(MakeDateTime(2010, 2, 1), {"8点多", "17:00", "", ""}), // Monday, unreadable
        record(MakeDateTime(2010, 2, 2), {"8:00", "17:00", "18:00", "20:00"}),
    };
    const DateTime first = MakeDateTime(2010, 1, 15), last = MakeDateTime(2010, 3, 15);
    const HoursReport report = ComputeHours(records, first, last, {});
    const ChartBars daily = MakeChartBars(report, first, last);
    const auto bar = [&](int month, int day) {
        return daily.bars.at(static_cast<std::size_t>(MakeDateTime(2010, month, day) - first));
    };
    EXPECT_EQ(bar(1, 29).workHours, 9.0);
    EXPECT_FALSE(bar(1, 29).dayOff);
    EXPECT_EQ(bar(1, 30).workHours, 4.0);
    EXPECT_TRUE(bar(1, 30).dayOff);
    EXPECT_TRUE(bar(1, 31).dayOff);
    EXPECT_EQ(bar(2, 1).unreadableDays, 1);
    EXPECT_EQ(bar(2, 1).workHours, 0.0);
    EXPECT_FALSE(bar(2, 1).dayOff);
    EXPECT_EQ(bar(2, 2).overtimeHours, 2.0);

    const DateTime yearEnd = MakeDateTime(2010, 12, 31);
    const ChartBars weekly =
        MakeChartBars(ComputeHours(records, MakeDateTime(2010, 1, 1), yearEnd, {}), MakeDateTime(2010, 1, 1), yearEnd);
    // Mon 25 to Sun 31 January, then Mon 1 February.
    EXPECT_EQ(weekly.bars.at(4).label, "1/25");
    EXPECT_EQ(weekly.bars.at(4).workHours, 13.0);
    EXPECT_EQ(weekly.bars.at(5).unreadableDays, 1);
    EXPECT_EQ(weekly.bars.at(5).workHours, 9.0);
    EXPECT_EQ(weekly.bars.at(5).overtimeHours, 2.0);
    EXPECT_FALSE(weekly.bars.at(5).dayOff);
}

// The hours of each bar by rate, worked out by hand over the first half of
// October 2025 (a break of an hour, a standard day of 8): 1 October is 国庆,
// Saturday 4 October a rest day of the break, Thursday 9 October a workday,
// Saturday 11 October a makeup workday and Sunday 12 October a weekend day.
// A bar's plain hours and rate hours add up to its work and overtime, and a
// week's bar to its dates' bars.
TEST(ChartBarsTest, EachBarSplitsItsHoursByRate) {
    const auto october = [](int day) { return MakeDateTime(2025, 10, day); };
    const std::vector<WorkDay> records = {
        record(october(1), {"9:00", "13:00", "", ""}),           // 3 h at 300%
        record(october(4), {"9:00", "18:00", "18:00", "19:00"}), // 8 + 1 h at 200%
        record(october(9), {"8:00", "19:00", "19:30", "21:30"}), // 8 plain, 2 + 2 h at 150%
        record(october(11), {"9:00", "17:00", "", ""}),          // 7 plain, short of the day
        record(october(12), {"10:00", "12:00", "", ""}),         // 1 h at 200%
        record(october(13), {"9:00", "18:00", "", "?"}),         // unreadable: nothing counted
    };
    const HoursRule rule{.breakMinutes = 60, .standardMinutes = 480};
    const DateTime first = october(1), last = october(14);
    const ChartBars daily = MakeChartBars(ComputeHours(records, first, last, rule), first, last);
    const struct {
        int day;
        DayKind kind;
        double plain, at150, at200, at300;
    } cases[] = {
        {1, DayKind::Holiday, 0, 0, 0, 3},  {4, DayKind::HolidayBreak, 0, 0, 9, 0},
        {9, DayKind::Workday, 8, 4, 0, 0},  {11, DayKind::MakeupWorkday, 7, 0, 0, 0},
        {12, DayKind::Weekend, 0, 0, 1, 0}, {13, DayKind::Workday, 0, 0, 0, 0},
        {2, DayKind::Holiday, 0, 0, 0, 0},  {5, DayKind::HolidayBreak, 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.day);
        const ChartBar& bar = daily.bars.at(static_cast<std::size_t>(c.day - 1));
        EXPECT_EQ(bar.kind, c.kind);
        EXPECT_EQ(bar.dayOff, !IsWorkingDay(c.kind));
        EXPECT_DOUBLE_EQ(bar.plainHours, c.plain);
        EXPECT_DOUBLE_EQ(bar.rateHours[kRate150], c.at150);
        EXPECT_DOUBLE_EQ(bar.rateHours[kRate200], c.at200);
        EXPECT_DOUBLE_EQ(bar.rateHours[kRate300], c.at300);
        EXPECT_DOUBLE_EQ(bar.plainHours + c.at150 + c.at200 + c.at300, bar.workHours + bar.overtimeHours);
    }
    EXPECT_EQ(daily.bars.at(12).unreadableDays, 1);

    // By week over the year: Mon 29 September to Sun 5 October, then 6 to 12 October.
    const DateTime yearFirst = MakeDateTime(2025, 1, 1), yearLast = MakeDateTime(2025, 12, 31);
    const ChartBars weekly = MakeChartBars(ComputeHours(records, yearFirst, yearLast, rule), yearFirst, yearLast);
    ASSERT_EQ(weekly.step, BarStep::Week);
    const auto week = [&](const char* label) -> const ChartBar& {
        for (const ChartBar& bar : weekly.bars)
            if (bar.label == label) return bar;
        ADD_FAILURE() << label;
        return weekly.bars.front();
    };
    EXPECT_DOUBLE_EQ(week("9/29").plainHours, 0);
    EXPECT_EQ(week("9/29").rateHours, (std::array<double, 3>{0, 9, 3}));
    EXPECT_DOUBLE_EQ(week("10/6").plainHours, 15);
    EXPECT_EQ(week("10/6").rateHours, (std::array<double, 3>{4, 1, 0}));
    EXPECT_EQ(week("10/13").unreadableDays, 1);
    EXPECT_EQ(week("10/13").rateHours, (std::array<double, 3>{0, 0, 0}));
}

} // namespace
} // namespace qs::reports
