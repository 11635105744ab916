// Overtime by rate over October 2025, worked out by hand: 国庆 and 中秋 are
// statutory days (300%), the rest of the break and a Sunday are rest days
// (200%), Saturday 11 October is a makeup workday (150% past the standard
// day only), and two workdays pass the 3-hour cap.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "reports/core/DayKind.h"
#include "reports/core/HoursFormat.h"
#include "reports/core/HoursRows.h"
#include "reports/core/HoursTotals.h"

namespace qs::reports {
namespace {

WorkDay record(int number, DateTime date, TimeTexts times) {
    return MakeWorkDay(number, CivilDateOf(date), std::move(times));
}

DateTime october(int day) { return MakeDateTime(2025, 10, day); }

TEST(OvertimeRatesTest, AMonthOfTypicalRecordsByHand) {
    const std::vector<WorkDay> records = {
        record(1, october(1), {"9:00", "13:00", "", ""}),            // 国庆: 4 h less the hour's break
        record(2, october(4), {"9:00", "18:00", "", ""}),            // Saturday of the break
        record(3, october(6), {"9:00", "11:00", "11:00", "12:00"}),  // 中秋: work and overtime alike
        record(4, october(9), {"9:00", "18:00", "19:00", "21:00"}),  // workday: the overtime span
        record(5, october(10), {"8:00", "20:00", "20:00", "21:00"}), // workday: 3 h past the day and 1 h
        record(6, october(11), {"9:00", "17:00", "", ""}),           // makeup Saturday, short of the day
        record(7, october(12), {"10:00", "12:00", "", ""}),          // Sunday
        record(8, october(13), {"9:00", "18:00", "18:30", "22:30"}), // workday: 4 h overtime
        record(9, october(14), {"9点多", "18:00", "", ""}),          // cannot be read: no rates
    };
    const HoursReport report =
        ComputeHours(records, october(1), october(31), {.breakMinutes = 60, .standardMinutes = 480});

    struct Day {
        int day;
        DayKind kind;
        RateSeconds minutes; // 150 200 300
        bool overCap;
    };
    const std::vector<Day> expected = {
        {1, DayKind::Holiday, {0, 0, 180}, false}, {4, DayKind::HolidayBreak, {0, 480, 0}, false},
        {6, DayKind::Holiday, {0, 0, 120}, false}, {9, DayKind::Workday, {120, 0, 0}, false},
        {10, DayKind::Workday, {240, 0, 0}, true}, {11, DayKind::MakeupWorkday, {0, 0, 0}, false},
        {12, DayKind::Weekend, {0, 60, 0}, false}, {13, DayKind::Workday, {240, 0, 0}, true},
        {14, DayKind::Workday, {0, 0, 0}, false},
    };
    ASSERT_EQ(report.days.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const DayTotal& day = report.days[i];
        SCOPED_TRACE(expected[i].day);
        EXPECT_EQ(day.date, october(expected[i].day));
        EXPECT_EQ(day.kind, expected[i].kind);
        RateSeconds minutes = day.rateSeconds;
        for (int& value : minutes) value /= 60;
        EXPECT_EQ(minutes, expected[i].minutes);
        EXPECT_EQ(day.OverDayCap(), expected[i].overCap);
        const std::vector<std::string> flags = DayFlags(day, records);
        EXPECT_EQ(std::count(flags.begin(), flags.end(), "加班超过3小时"), expected[i].overCap ? 1 : 0);
    }
    EXPECT_EQ(DayFlags(report.days.back(), records), std::vector<std::string>{"上班时间无法识别：“9点多”"});

    // ISO weeks 40 (29 September to 5 October, cut to the range), 41 and 42.
    ASSERT_EQ(report.weeks.size(), 3u);
    EXPECT_EQ(report.weeks[0].total.rateSeconds, (RateSeconds{0, 480 * 60, 180 * 60}));
    EXPECT_EQ(report.weeks[1].total.rateSeconds, (RateSeconds{360 * 60, 60 * 60, 120 * 60}));
    EXPECT_EQ(report.weeks[2].total.rateSeconds, (RateSeconds{240 * 60, 0, 0}));
    EXPECT_EQ(report.total.rateSeconds, (RateSeconds{600 * 60, 540 * 60, 300 * 60}));
    ASSERT_EQ(report.months.size(), 1u);
    EXPECT_EQ(report.months[0].seconds, (600 + 540 + 300) * 60);
    EXPECT_TRUE(RangeFlags(report).empty()); // 24 h, under the monthly cap; 2025 has its arrangement

    // The totals by kind carry the hours at each rate.
    std::vector<std::vector<std::string>> rows;
    for (const KindRow& kind : KindRows(report)) rows.push_back(CellTexts(KindCells(kind)));
    const auto row = [&rows](const char* kind) {
        for (const auto& r : rows)
            if (r[0] == kind) return std::vector<std::string>(r.end() - 3, r.end());
        return std::vector<std::string>{};
    };
    EXPECT_EQ(row("工作日"), (std::vector<std::string>{"10.00", "0.00", "0.00"}));
    EXPECT_EQ(row("调休上班"), (std::vector<std::string>{"0.00", "0.00", "0.00"}));
    EXPECT_EQ(row("周末"), (std::vector<std::string>{"0.00", "1.00", "0.00"}));
    EXPECT_EQ(row("节假日休息"), (std::vector<std::string>{"0.00", "8.00", "0.00"}));
    EXPECT_EQ(row("法定节假日"), (std::vector<std::string>{"0.00", "0.00", "5.00"}));
}

// On a working day the 150% hours are the time worked beyond the standard
// day, the overtime span included: a short day's overtime span first makes
// up the day. The span is still shown as the day's 加班时数.
TEST(OvertimeRatesTest, OvertimeOnAWorkingDayIsTheTimeWorkedBeyondTheStandardDay) {
    const struct {
        DateTime date;
        TimeTexts times;
        int breakMinutes;
        int rate150Minutes;
        int differenceMinutes;
    } cases[] = {
        {october(9), {"09:00", "12:00", "18:00", "21:30"}, 0, 0, -90},   // 6.5 h: short of the day
        {october(9), {"09:00", "16:00", "18:00", "20:00"}, 0, 60, 60},   // 7 h and 2 h: 1 h beyond
        {october(9), {"09:00", "17:00", "18:00", "20:00"}, 0, 120, 120}, // a full day and the span
        {october(9), {"08:30", "17:30", "", ""}, 0, 60, 60},             // 9 h without a break
        {october(9), {"08:30", "17:30", "", ""}, 60, 0, 0},              // the lunch hour taken off
        {october(11), {"09:00", "12:00", "18:00", "21:30"}, 0, 0, -90},  // a makeup Saturday alike
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.times.clockIn + " " + c.times.clockOut + " " + c.times.overtimeStart + " " +
                     std::to_string(c.breakMinutes));
        const std::vector<WorkDay> records = {record(1, c.date, c.times)};
        const HoursReport report =
            ComputeHours(records, c.date, c.date, {.breakMinutes = c.breakMinutes, .standardMinutes = 480});
        ASSERT_EQ(report.days.size(), 1u);
        const DayTotal& day = report.days[0];
        EXPECT_EQ(day.rateSeconds, (RateSeconds{c.rate150Minutes * 60, 0, 0}));
        EXPECT_EQ(day.differenceSeconds, c.differenceMinutes * 60);
        EXPECT_EQ(day.overtimeSeconds, ReadRecordHours(c.times).OvertimeSeconds());
    }
}

// Where each date's kind came from, on every face: the law (statutory days,
// and the weekday otherwise), the year's arrangement, or the user's hand,
// which the day table marks with an asterisk and a note.
TEST(OvertimeRatesTest, EachKindSaysWhereItCameFrom) {
    const std::map<calendar::Date, DayKind> marks = {{calendar::MakeDate(2025, 10, 14), DayKind::Holiday},
                                                     {calendar::MakeDate(2025, 10, 18), DayKind::Weekend}};
    HoursCalendar book;
    book.kinds = std::make_shared<const DayKinds>(*PackagedDayKinds(), calendar::Arrangement{}, marks);
    const std::vector<WorkDay> records = {
        record(1, october(1), {"9:00", "13:00", "", ""}),  record(2, october(4), {"9:00", "13:00", "", ""}),
        record(3, october(9), {"9:00", "17:00", "", ""}),  record(4, october(11), {"9:00", "17:00", "", ""}),
        record(5, october(12), {"9:00", "13:00", "", ""}), record(6, october(14), {"9:00", "13:00", "", ""}),
    };
    const HoursReport report = ComputeHours(records, october(1), october(31), {.standardMinutes = 480}, book);
    const struct {
        DayKind kind;
        KindSource source;
        const char* shown;
    } expected[] = {
        {DayKind::Holiday, KindSource::Law, "法定节假日"},              // 国庆
        {DayKind::HolidayBreak, KindSource::Arrangement, "节假日休息"}, // a rest day of the break
        {DayKind::Workday, KindSource::Law, "工作日"},
        {DayKind::MakeupWorkday, KindSource::Arrangement, "调休上班"},
        {DayKind::Weekend, KindSource::Law, "周末"},
        {DayKind::Holiday, KindSource::Hand, "法定节假日*"}, // a Tuesday marked by hand
    };
    ASSERT_EQ(report.days.size(), std::size(expected));
    std::vector<DayRow> rows;
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(report.days[i].kind, expected[i].kind);
        EXPECT_EQ(report.days[i].kindSource, expected[i].source);
        rows.push_back(DayRowOf(report.days[i], records));
        EXPECT_EQ(DayCells(rows.back())[kDayKind].text, expected[i].shown);
    }
    EXPECT_EQ(report.days[5].rateSeconds, (RateSeconds{0, 0, 4 * 3600}));
    EXPECT_EQ(KindSourceMachineName(KindSource::Hand), "hand");
    // A date without records: a Saturday marked as the weekend it already is is still the hand's.
    EXPECT_EQ(report.SourceOf(october(18)), KindSource::Hand);
    EXPECT_EQ(DayCells(DayRowOfDate(report, october(18)))[kDayKind].text, "周末*");
    EXPECT_TRUE(AnyHandMarked(rows));
    rows.pop_back();
    EXPECT_FALSE(AnyHandMarked(rows));
    EXPECT_EQ(HandMarkNote(), "* 类别为手动标记（月历中右键设置），不按法定节假日和节假日安排");
}

TEST(OvertimeRatesTest, AMonthIsFlaggedPast36Hours) {
    // November 2026: workdays with 4 hours of overtime each; 36 hours exactly is not past the cap.
    struct Case {
        int days;
        std::vector<std::string> flags;
    };
    for (const Case& c : std::vector<Case>{{9, {}}, {10, {"2026年11月加班超过36小时"}}}) {
        std::vector<WorkDay> records;
        for (DateTime date = MakeDateTime(2026, 11, 2); static_cast<int>(records.size()) < c.days; date += 1)
            if (IsWorkingDay(KindOfDate(date)))
                records.push_back(
                    record(static_cast<int>(records.size()) + 1, date, {"9:00", "17:00", "17:00", "21:00"}));
        const HoursReport report =
            ComputeHours(records, MakeDateTime(2026, 11, 1), MakeDateTime(2026, 11, 30), {.standardMinutes = 480});
        EXPECT_EQ(RangeFlags(report), c.flags) << c.days;
        ASSERT_EQ(report.months.size(), 1u);
        EXPECT_EQ(MonthRateCells(report.months[0]).back().text, c.flags.empty() ? "" : "超过36小时") << c.days;
    }
}

TEST(OvertimeRatesTest, EachMonthKeepsItsHoursAtEachRate) {
    // 30 September 2025 is a workday; 1 October is 国庆, 4 October a rest
    // day of the break, and 31 October a workday again.
    const std::vector<WorkDay> records = {
        record(1, MakeDateTime(2025, 9, 30), {"9:00", "18:00", "19:00", "21:00"}), // 2 h past the day at 150%
        record(2, october(1), {"9:00", "13:00", "", ""}),                          // 3 h at 300%
        record(3, october(4), {"9:00", "18:00", "", ""}),                          // 8 h at 200%
        record(4, october(31), {"8:00", "18:30", "19:00", "20:00"}),               // 1.5 h past the day and 1 h
    };
    const HoursReport report =
        ComputeHours(records, MakeDateTime(2025, 9, 15), october(31), {.breakMinutes = 60, .standardMinutes = 480});
    ASSERT_EQ(report.months.size(), 2u);
    EXPECT_EQ(report.months[0].year, 2025);
    EXPECT_EQ(report.months[0].month, 9);
    EXPECT_EQ(report.months[0].rateSeconds, (RateSeconds{120 * 60, 0, 0}));
    EXPECT_EQ(report.months[0].seconds, 120 * 60);
    EXPECT_EQ(report.months[1].month, 10);
    EXPECT_EQ(report.months[1].rateSeconds, (RateSeconds{150 * 60, 480 * 60, 180 * 60}));
    EXPECT_EQ(report.months[1].seconds, (150 + 480 + 180) * 60);
    EXPECT_EQ(MonthRateColumns(), (std::vector<std::string>{"月份", "加班150%", "加班200%", "加班300%", "提示"}));
    EXPECT_EQ(CellTexts(MonthRateCells(report.months[0])),
              (std::vector<std::string>{"2025年9月", "2.00", "0.00", "0.00", ""}));
    EXPECT_EQ(CellTexts(MonthRateCells(report.months[1])),
              (std::vector<std::string>{"2025年10月", "2.50", "8.00", "3.00", ""}));
}

TEST(OvertimeRatesTest, AYearWithoutAnArrangementKeepsItsStatutoryDaysAndSaysSo) {
    // 1 January 2027 is a Friday and 元旦.
    const std::vector<WorkDay> records = {record(1, MakeDateTime(2027, 1, 1), {"9:00", "17:00", "", ""})};
    const HoursReport report = ComputeHours(records, MakeDateTime(2026, 12, 1), MakeDateTime(2027, 1, 31), {});
    ASSERT_EQ(report.days.size(), 1u);
    EXPECT_EQ(report.days[0].kind, DayKind::Holiday);
    EXPECT_EQ(report.days[0].rateSeconds[kRate300], 8 * 3600);
    EXPECT_EQ(RangeFlags(report), std::vector<std::string>{"2027 年的节假日安排尚未载入"});
}

TEST(OvertimeRatesTest, AKindIsTheKindOfTheDateTheValueIsShownOn) {
    // The last half second of a year is shown, rounded, as 1 January.
    const DateTime newYear = MakeDateTime(2026, 1, 1);
    for (const DateTime value : {newYear - 0.4 / 86400, newYear + 0.5 - 0.4 / 86400}) {
        ASSERT_EQ(DayOf(value), 1);
        EXPECT_EQ(KindOfDate(value), DayKind::Holiday) << value;
    }
    EXPECT_EQ(KindOfDate(newYear - 1.0 / 86400), DayKind::Workday); // 31 December 2025, a Wednesday
}

} // namespace
} // namespace qs::reports
