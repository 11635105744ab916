// The cells every view of the report shares: how a night shift, a day of two
// records and a day that cannot be read are shown.
#include <gtest/gtest.h>

#include "reports/core/HoursFormat.h"
#include "reports/core/HoursRows.h"

namespace qs::reports {
namespace {

using Row = std::vector<std::string>;

TEST(HoursRowsTest, DaysShowWhatWasReadOrWhatWasTyped) {
    const DateTime monday = MakeDateTime(2026, 3, 2);
    const std::vector<WorkDay> records = {
        MakeWorkDay(1, CivilDateOf(monday), {"22:00", "6:00", "", ""}, "夜班"),
        MakeWorkDay(2, CivilDateOf(monday + 1), {"8:00", "12:00", "", ""}, ""),
        MakeWorkDay(3, CivilDateOf(monday + 1), {"13:00", "17:30", "18:00", "19:00"}, "赶工"),
        MakeWorkDay(4, CivilDateOf(monday + 2), {"8点多", "17:00", "", ""}, "迟到"),
    };
    // Only three dates have records, so three day rows come back. 8:00–12:00 plus 13:00–17:30 is
    // 8.5 h, less the 30-minute break, which gives 8.00. 22:00–6:00 is 8 h less 30 min, which
    // gives 7.50, or −0.50 against 480.
    const HoursReport report = ComputeHours(records, monday, monday + 6, {.breakMinutes = 30, .standardMinutes = 480});
    ASSERT_EQ(report.days.size(), 3u);
    EXPECT_EQ(CellTexts(DayCells(DayRowOf(report.days[0], records))),
              (Row{"2026年3月2日", "周一", "工作日", "1", "22:00", "次日06:00", "7.50", "", "", "0.00", "-0.50", "0.00",
                   "0.00", "0.00", "", "", "夜班"}));
    EXPECT_EQ(CellTexts(DayCells(DayRowOf(report.days[1], records))),
              (Row{"2026年3月3日", "周二", "工作日", "2", "08:00 / 13:00", "12:00 / 17:30", "8.00", "— / 18:00",
                   "— / 19:00", "1.00", "+1.00", "1.00", "0.00", "0.00", "", "", "赶工"}));
    EXPECT_EQ(CellTexts(DayCells(DayRowOf(report.days[2], records))),
              (Row{"2026年3月4日", "周三", "工作日", "1", "8点多", "17:00", "无法识别", "", "", "无法识别", "",
                   "无法识别", "无法识别", "无法识别", "", "上班时间无法识别：“8点多”", "迟到"}));

    ASSERT_EQ(report.weeks.size(), 1u);
    // The week adds only the readable days. Work is 7.50 + 8.00 = 15.50, and the difference is
    // −0.50 + 1.00 = +0.50. The average start is (22:00 + 8:00)/2 = 15:00, the average end is
    // (30:00 + 17:30)/2 = 23:45, and one unreadable day is counted.
    EXPECT_EQ(CellTexts(PeriodCells(WeekRowOf(report.weeks[0]))),
              (Row{"2026年第10周", "2026年3月2日至2026年3月8日", "工作日2天", "2", "15.50", "1.00", "1.00", "0.00",
                   "0.00", "+0.50", "15:00", "23:45", "1"}));
    EXPECT_EQ(PeriodCells(RangeRowOf(report.total))[0].text, "合计");
    EXPECT_EQ(
        SummaryText(report.total),
        "出勤2天，工作15.50小时，加班1.00小时，与标准差+0.50小时，平均上班15:00，平均下班23:45；1天无法识别，未计入");
}

TEST(HoursRowsTest, EveryProblemHasItsText) {
    const struct {
        TimeTexts texts;
        const char* text;
    } cases[] = {
        {{"8:00", "17:00", "", ""}, ""},
        {{"8:00", "下班", "", ""}, "下班时间无法识别：“下班”"},
        {{"8:00", "", "", ""}, "上班时间只填了一半"},
        {{"8:00", "17:00", "18:00", "次日9:00"}, "从上班到加班结束超过24小时"},
        {{"8:00", "17:00", "16:00", "18:00"}, "加班时间与上班时间重叠"},
        {{"18:00", "下午5:30", "", ""}, "下班时间早于上班时间"},
        {{"8:00", "17:00", "20:00", "19:00"}, "加班结束早于加班开始"},
        {{"6:00", "22:30", "", ""}, "从上班到下班超过16小时"},
        {{"", "", "2:00", "18:30"}, "从加班开始到加班结束超过16小时"},
    };
    // The text given for each case is expected as the problem that ProblemText reports for it.
    for (const auto& c : cases) EXPECT_EQ(ProblemText(ReadRecordHours(c.texts), c.texts), c.text);
}

TEST(HoursRowsTest, DatesAreTotalledByTheirKind) {
    const DateTime friday = MakeDateTime(2026, 3, 6);
    const std::vector<WorkDay> records = {
        MakeWorkDay(1, CivilDateOf(friday), {"8:00", "17:00", "", ""}, ""),
        MakeWorkDay(2, CivilDateOf(friday + 1), {"9:00", "12:00", "", ""}, ""),  // Saturday
        MakeWorkDay(3, CivilDateOf(friday + 2), {"9点多", "12:00", "", ""}, ""), // Sunday
        MakeWorkDay(4, CivilDateOf(friday + 3), {"8:00", "17:00", "17:00", "18:00"}, ""),
    };
    // Friday 6 to Tuesday 10 March: three workdays, a weekend.
    const HoursReport report = ComputeHours(records, friday, friday + 4, {.breakMinutes = 0, .standardMinutes = 480});
    std::vector<Row> rows;
    for (const KindRow& kind : KindRows(report)) rows.push_back(CellTexts(KindCells(kind)));
    // With no break, Friday and Monday give 9 h each, 18.00 in all. Friday is +1 and Monday is 9 +
    // 1 − 8 = +2, so the difference is +3.00. The first rate gets those 2 h past the day plus the
    // 1 h of overtime. The weekend has 3 h at the second rate, and its one unreadable Sunday is
    // counted.
    EXPECT_EQ(rows, (std::vector<Row>{{"工作日", "3", "2", "18.00", "1.00", "+3.00", "0", "3.00", "0.00", "0.00"},
                                      {"周末", "2", "1", "3.00", "0.00", "", "1", "0.00", "3.00", "0.00"}}));
}

// An evening end typed without its half of the day counts as the evening at
// every rate, and every view of the day says how it was read.
TEST(HoursRowsTest, AnEndReadAsTheEveningIsCountedAtItsRateAndSaidSo) {
    const DateTime saturday = MakeDateTime(2026, 3, 7), nationalDay = MakeDateTime(2024, 10, 1),
                   monday = MakeDateTime(2026, 3, 9);
    const std::vector<WorkDay> records = {
        MakeWorkDay(1, CivilDateOf(nationalDay), {"晚上6点", "10点", "", ""}, "值班"),
        MakeWorkDay(2, CivilDateOf(saturday), {"17:30", "9:30", "", ""}, ""),
        MakeWorkDay(3, CivilDateOf(monday), {"09:00", "18:00", "晚上7点", "十一点"}, ""),
    };
    const HoursReport report = ComputeHours(records, nationalDay, monday, {.breakMinutes = 0, .standardMinutes = 480});
    ASSERT_EQ(report.days.size(), 3u);
    // Turns each rate from seconds into minutes for comparison.
    const auto minutes = [](const DayTotal& day) {
        RateSeconds rates = day.rateSeconds;
        for (int& rate : rates) rate /= 60;
        return rates;
    };
    // 18:00–22:00 on the holiday is 240 min at the third rate. Saturday's 17:30 to 21:30 is 240 at
    // the second. Monday is 60 min past the 8 h day plus 19:00–23:00 of overtime, 300 at the
    // first.
    EXPECT_EQ(minutes(report.days[0]), (RateSeconds{0, 0, 240}));
    EXPECT_EQ(minutes(report.days[1]), (RateSeconds{0, 240, 0}));
    EXPECT_EQ(minutes(report.days[2]), (RateSeconds{60 + 240, 0, 0}));

    EXPECT_EQ(CellTexts(DayCells(DayRowOf(report.days[0], records))),
              (Row{"2024年10月1日", "周二", "法定节假日", "1", "18:00", "22:00", "4.00", "", "", "0.00", "", "0.00",
                   "0.00", "4.00", "", "下班 10点 按 22:00 计", "值班"}));
    EXPECT_EQ(CellTexts(DayCells(DayRowOf(report.days[1], records)))[kDayFlags], "下班 9:30 按 21:30 计");
    EXPECT_EQ(CellTexts(DayCells(DayRowOf(report.days[2], records)))[kDayOvertimeEnd], "23:00");
    // Each reading is a separate flag. The 4 h of overtime also adds the over-3-hours flag.
    EXPECT_EQ(DayFlags(report.days[0], records), (std::vector<std::string>{"下班 10点 按 22:00 计"}));
    EXPECT_EQ(DayFlags(report.days[2], records),
              (std::vector<std::string>{"加班结束 十一点 按 23:00 计", "加班超过3小时"}));
}

} // namespace
} // namespace qs::reports
