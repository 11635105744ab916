// The cells every view of the report shares: how a night shift, a day of two
// records and a day that cannot be read are shown.
#include <gtest/gtest.h>

#include "reports/core/HoursRows.h"

namespace qs::reports {
namespace {

using Row = std::vector<std::string>;

TEST(HoursRowsTest, DaysShowWhatWasReadOrWhatWasTyped) {
    const DateTime monday = MakeDateTime(2026, 3, 2);
    const std::vector<WorkRecord> records = {
        {1, monday, "张三", "青松公司", {"22:00", "6:00", "", ""}, "夜班", {}},
        {2, monday + 1, "张三", "青松公司", {"8:00", "12:00", "", ""}, "", {}},
        {3, monday + 1, "张三", "青松公司", {"13:00", "17:30", "18:00", "19:00"}, "赶工", {}},
        {4, monday + 2, "张三", "青松公司", {"8点多", "17:00", "", ""}, "迟到", {}},
    };
    const HoursReport report = ComputeHours(records, monday, monday + 6, {.breakMinutes = 30, .standardMinutes = 480});
    ASSERT_EQ(report.days.size(), 3u);
    EXPECT_EQ(DayRow(report.days[0], records),
              (Row{"2026年3月2日", "1", "22:00", "次日06:00", "7.50", "", "", "0.00", "-0.50", "夜班"}));
    EXPECT_EQ(DayRow(report.days[1], records), (Row{"2026年3月3日", "2", "08:00 / 13:00", "12:00 / 17:30", "8.00",
                                                    "— / 18:00", "— / 19:00", "1.00", "+1.00", "赶工"}));
    EXPECT_EQ(DayRow(report.days[2], records), (Row{"2026年3月4日", "1", "8点多", "17:00", "无法识别", "", "",
                                                    "无法识别", "", "上班时间无法识别：“8点多”；迟到"}));

    ASSERT_EQ(report.weeks.size(), 1u);
    EXPECT_EQ(WeekRow(report.weeks[0]), (Row{"2026年第10周", "2026年3月2日至2026年3月8日", "2", "15.50", "1.00",
                                             "+0.50", "14:20", "19:50", "1"}));
    EXPECT_EQ(RangeRow(report.total)[0], "合计");
    EXPECT_EQ(
        SummaryText(report.total),
        "出勤2天，工作15.50小时，加班1.00小时，与标准差+0.50小时，平均上班14:20，平均下班19:50；1天无法识别，未计入");
}

TEST(HoursRowsTest, EveryProblemHasItsText) {
    const struct {
        TimeTexts texts;
        const char* text;
    } cases[] = {
        {{"8:00", "17:00", "", ""}, ""},
        {{"8:00", "下班", "", ""}, "下班时间无法识别：“下班”"},
        {{"8:00", "", "", ""}, "上班时间只填了一半"},
        {{"8:00", "17:00", "18:00", "9:00"}, "从上班到加班结束超过24小时"},
        {{"8:00", "17:00", "16:00", "18:00"}, "加班时间与上班时间重叠"},
    };
    for (const auto& c : cases) EXPECT_EQ(ProblemText(ReadRecordHours(c.texts), c.texts), c.text);
}

} // namespace
} // namespace qs::reports
