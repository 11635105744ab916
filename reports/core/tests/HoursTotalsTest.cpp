// Totals over a week worked out by hand: a night shift, a half-hour break,
// a day of two records, a day that cannot be read and a day with a note
// only, with records outside the range and out of date order around them.
#include <gtest/gtest.h>

#include "reports/core/HoursTotals.h"

namespace qs::reports {
namespace {

// Hours to whole seconds, truncated toward zero, so h(8.5) is 30600 and h(-0.5) is -1800.
constexpr int h(double hours) { return static_cast<int>(hours * 3600); }

// The four texts are the shift's in and out, then a second in and out; the tests below count only
// the first pair as work and the second pair as overtime.
WorkDay record(int number, DateTime date, TimeTexts times, std::string notes = {}) {
    return MakeWorkDay(number, CivilDateOf(date), std::move(times), std::move(notes));
}

DateTime march(int day) { return MakeDateTime(2026, 3, day); }

// Monday 2 March 2026 opens ISO week 10.
std::vector<WorkDay> fixture() {
    // The vector index, not the record number, is what a day's records list holds, so the two
    // records of 6 March are indices 0 and 6.
    return {
        record(1, march(6), {"8:00", "12:00", "", ""}, "上午"),
        record(2, march(2), {"8:00", "17:00", "", ""}),
        record(3, MakeDateTime(2026, 2, 27), {"8:00", "20:00", "", ""}), // before the range
        record(4, march(3), {"8:30", "17:30", "18:00", "20:00"}),
        record(5, march(4), {"22:00", "6:00", "", ""}, "夜班"),
        record(6, march(5), {"8点多", "17:00", "", ""}),
        record(7, march(6), {"13:00", "17:30", "", ""}, "下午"),
        record(8, march(7), {"", "", "", ""}, "休息"),
        record(9, march(9), {"9:00", "18:00", "", ""}),
        record(10, MakeDateTime(2026, 4, 1), {"8:00", "17:00", "", ""}), // after the range
    };
}

TEST(HoursTotalsTest, TotalsAMonthByDayWeekAndRange) {
    const std::vector<WorkDay> records = fixture();
    // With 30 minutes of break and an 8-hour standard, 2 March is 9 h less 0.5 = 8.5 h of work and
    // 8.5 - 8 = 0.5 h of difference.
    const HoursReport report = ComputeHours(records, march(1), march(31), {.breakMinutes = 30, .standardMinutes = 480});

    struct Day {
        int day;
        std::vector<std::size_t> records;
        bool readable, worked;
        int work, overtime, difference;
    };
    // Only dates with records inside the range appear, in date order: 8 March has none, and the
    // records of 27 February and 1 April are left out.
    const std::vector<Day> expected = {
        {2, {1}, true, true, h(8.5), 0, h(0.5)},  {3, {3}, true, true, h(8.5), h(2), h(2.5)},
        {4, {4}, true, true, h(7.5), 0, h(-0.5)}, // 22:00 to 6:00 the next day
        {5, {5}, false, false, 0, 0, 0},          // counted apart
        {6, {0, 6}, true, true, h(8), 0, 0},      // 4 + 4.5 hours, one break
        {7, {7}, true, false, 0, 0, 0},           // a note only
        {9, {8}, true, true, h(8.5), 0, h(0.5)},
    };
    ASSERT_EQ(report.days.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const DayTotal& got = report.days[i];
        const Day& want = expected[i];
        // A failing row reports the day of the month it belongs to.
        SCOPED_TRACE(want.day);
        EXPECT_EQ(got.date, march(want.day));
        // On 3 March the 18:00 to 20:00 pair is overtime, so work stays at 9 - 0.5 = 8.5 h and the
        // difference is 8.5 + 2 - 8 = 2.5 h.
        EXPECT_EQ(got.records, want.records);
        EXPECT_EQ(got.readable, want.readable);
        EXPECT_EQ(got.worked, want.worked);
        EXPECT_EQ(got.workSeconds, want.work);
        EXPECT_EQ(got.overtimeSeconds, want.overtime);
        EXPECT_EQ(got.differenceSeconds, want.difference);
    }
    // Index 4 is 6 March: its two records share one break, so the break is 0.5 h, not 1 h.
    EXPECT_EQ(report.days[4].breakSeconds, h(0.5));
    // Index 3 is 5 March, whose only record holds a clock-in that cannot be read.
    EXPECT_EQ(records[report.days[3].records[0]].Hours().problem, HoursProblem::UnreadableTime);

    // Weeks 9, 12, 13 and 14 touch the range but hold no records and are not listed.
    ASSERT_EQ(report.weeks.size(), 2u);
    const PeriodTotal& week10 = report.weeks[0].total;
    EXPECT_EQ(report.weeks[0].isoYear, 2026);
    EXPECT_EQ(report.weeks[0].isoWeek, 10);
    EXPECT_EQ(week10.first, march(2));
    EXPECT_EQ(week10.last, march(8));
    // Records 1, 2 and 4 to 8 (by number) fall in the week; the unreadable and note-only days
    // still count.
    EXPECT_EQ(week10.recordCount, 7);
    // 2, 3, 4 and 6 March; 5 March cannot be read and 7 March has no times.
    EXPECT_EQ(week10.daysWorked, 4);
    EXPECT_EQ(week10.unreadableDays, 1);
    // 8.5 + 8.5 + 7.5 + 8 hours.
    EXPECT_EQ(week10.workSeconds, h(32.5));
    EXPECT_EQ(week10.overtimeSeconds, h(2));
    EXPECT_EQ(week10.differenceSeconds, h(2.5));
    // Each day's first clock-in: 8:00, 8:30, 22:00, 8:00 (the 6th, whose
    // second record begins at 13:00); last clock-out: 17:00, 17:30, 30:00
    // (6:00 the next day), 17:30.
    EXPECT_EQ(week10.averageClockIn, h(11) + 38 * 60); // 46.5 / 4 = 11:37:30, to the nearest minute
    // (17 + 17.5 + 30 + 17.5) / 4 = 20.5, so the mean clock-out is 20:30 exactly.
    EXPECT_EQ(week10.averageClockOut, h(82.0 / 4));

    EXPECT_EQ(report.weeks[1].isoWeek, 11);
    EXPECT_EQ(report.weeks[1].total.first, march(9));
    EXPECT_EQ(report.weeks[1].total.last, march(15));
    EXPECT_EQ(report.weeks[1].total.workSeconds, h(8.5));

    const PeriodTotal& month = report.total;
    EXPECT_EQ(month.first, march(1));
    EXPECT_EQ(month.last, march(31));
    // Every record but those of 27 February and 1 April.
    EXPECT_EQ(month.recordCount, 8);
    EXPECT_EQ(month.daysWorked, 5);
    EXPECT_EQ(month.unreadableDays, 1);
    // 32.5 hours in week 10 plus 8.5 on 9 March; the differences add the same way, 2.5 + 0.5.
    EXPECT_EQ(month.workSeconds, h(41));
    EXPECT_EQ(month.overtimeSeconds, h(2));
    EXPECT_EQ(month.differenceSeconds, h(3));
}

TEST(HoursTotalsTest, MeansTakeEachDaysFirstClockInAndLastClockOut) {
    // Always in at 8:30; two days with a second record in the evening, and
    // a night shift whose clock-out counts on the next day.
    const std::vector<WorkDay> records = {
        record(1, march(2), {"8:30", "12:00", "", ""}),    record(2, march(2), {"19:00", "21:00", "", ""}),
        record(3, march(3), {"8:30", "17:30", "", ""}),    record(4, march(4), {"8:30", "12:00", "", ""}),
        record(5, march(4), {"13:00", "17:30", "", ""}),   record(6, march(5), {"", "", "", ""}, "休息"),
        record(7, march(6), {"20:30", "凌晨4点", "", ""}),
    };
    // The rest day of 5 March has no times, so it adds to neither mean.
    const PeriodTotal total = ComputeHours(records, march(2), march(8), {}).total;
    EXPECT_EQ(total.daysWorked, 4);
    EXPECT_EQ(total.averageClockIn, h((8.5 * 3 + 20.5) / 4));
    // The last clock-outs of 2, 3, 4 and 6 March; the 4:00 clock-out after a 20:30 clock-in counts
    // as 28 h.
    EXPECT_EQ(total.averageClockOut, h((21 + 17.5 + 17.5 + 28) / 4));
    // Cutting the range at 5 March drops the night shift, leaving three days in at 8:30.
    const PeriodTotal dayShifts = ComputeHours(records, march(2), march(5), {}).total;
    EXPECT_EQ(dayShifts.averageClockIn, h(8.5));
}

TEST(HoursTotalsTest, WeeksAreCutToTheRangeAndAnEmptyRangeHasNoMeans) {
    const std::vector<WorkDay> records = fixture();
    // The default rule is used here, so no break comes off.
    const HoursReport cut = ComputeHours(records, march(4), march(9), {});
    ASSERT_EQ(cut.weeks.size(), 2u);
    // Week 10 starts at the range's first date, 4 March, not on its Monday.
    EXPECT_EQ(cut.weeks[0].total.first, march(4));
    EXPECT_EQ(cut.weeks[1].total.last, march(9));
    EXPECT_EQ(cut.days.front().date, march(4));
    // Without a break the two records of 6 March make 8.5 hours.
    EXPECT_EQ(cut.days[2].workSeconds, h(8.5));

    const HoursReport none = ComputeHours(records, MakeDateTime(2026, 5, 1), MakeDateTime(2026, 5, 31), {});
    EXPECT_TRUE(none.days.empty());
    EXPECT_TRUE(none.weeks.empty());
    EXPECT_EQ(none.total.daysWorked, 0);
    EXPECT_EQ(none.total.workSeconds, 0);
    // With no day worked there is nothing to average, and the means are left empty rather than
    // zero.
    EXPECT_FALSE(none.total.averageClockIn);
    EXPECT_FALSE(none.total.averageClockOut);
}

TEST(HoursTotalsTest, ABreakNeverMakesHoursNegative) {
    const std::vector<WorkDay> records = {record(1, march(2), {"8:00", "8:20", "18:00", "19:00"})};
    const HoursReport report = ComputeHours(records, march(2), march(2), {.breakMinutes = 30, .standardMinutes = 480});
    // 20 minutes of work less a 30-minute break stops at zero.
    EXPECT_EQ(report.days[0].workSeconds, 0);
    // Only the 20 minutes there were are taken as the break.
    EXPECT_EQ(report.days[0].breakSeconds, h(1.0 / 3));
    EXPECT_EQ(report.days[0].overtimeSeconds, h(1));
    // 0 h of work plus 1 h of overtime, less the 8 h standard.
    EXPECT_EQ(report.days[0].differenceSeconds, h(-7));
}

TEST(HoursTotalsTest, ManyRecordsOnOneDateAddUpAndAreCounted) {
    std::vector<WorkDay> records;
    for (int n = 1; n <= 31; ++n) records.push_back(record(n, march(2), {"8:00", "8:30", "", ""}));
    const HoursReport report = ComputeHours(records, march(1), march(31), {.breakMinutes = 30, .standardMinutes = 480});
    ASSERT_EQ(report.days.size(), 1u);
    EXPECT_EQ(report.days[0].records.size(), 31u);
    // 31 × 0.5 = 15.5 hours, less a single 30-minute break for the day.
    EXPECT_EQ(report.days[0].workSeconds, h(15)); // 31 half hours, one break
    EXPECT_EQ(report.total.recordCount, 31);
    EXPECT_EQ(report.total.daysWorked, 1);
}

// Dates near 1 January belong to the ISO year of their week's Thursday, which can be the year
// before or after.
TEST(HoursTotalsTest, IsoWeeksAtTheTurnOfTheYear) {
    const struct {
        DateTime date;
        IsoWeekOfDate week;
    } cases[] = {
        {MakeDateTime(2021, 1, 3), {2020, 53}},         {MakeDateTime(2021, 1, 4), {2021, 1}},
        {MakeDateTime(2024, 12, 30), {2025, 1}},        {MakeDateTime(2015, 12, 31), {2015, 53}},
        {MakeDateTime(2008, 12, 29), {2009, 1}},        {MakeDateTime(2026, 3, 8), {2026, 10}},
        {MakeDateTime(2026, 3, 9, 23, 59), {2026, 11}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsoWeekOf(c.date), c.week) << YearOf(c.date) << "-" << MonthOf(c.date) << "-" << DayOf(c.date);
    // 2024 is a leap year, so February ends on the 29th.
    EXPECT_EQ(LastOfMonth(2024, 2), MakeDateTime(2024, 2, 29));
    EXPECT_EQ(LastOfMonth(2026, 12), MakeDateTime(2026, 12, 31));
}

TEST(HoursTotalsTest, RulesOutsideTheirLimitsAreUnsound) {
    EXPECT_TRUE(IsSoundRule({}));
    EXPECT_TRUE(IsSoundRule({.breakMinutes = 720, .standardMinutes = 1440}));
    // A break may be from 0 to 720 minutes; -1 and 721 fall outside.
    EXPECT_FALSE(IsSoundRule({.breakMinutes = -1}));
    EXPECT_FALSE(IsSoundRule({.breakMinutes = 721}));
    // The standard day must be between 1 and 1440 minutes, so 0 and 1441 are refused.
    EXPECT_FALSE(IsSoundRule({.standardMinutes = 0}));
    EXPECT_FALSE(IsSoundRule({.standardMinutes = 1441}));
}

} // namespace
} // namespace qs::reports
