// Placing a record's two spans on the day's time line: night shifts, overtime
// before or after the work, half-given spans, overlaps and days of 24 hours
// or more.
#include <gtest/gtest.h>

#include "reports/core/HoursRows.h"
#include "reports/core/RecordHours.h"

namespace qs::reports {
namespace {

constexpr int h(double hours) { return static_cast<int>(hours * 3600); }
constexpr int kDay = kSecondsPerDay;

TEST(RecordHoursTest, PlacesSpansOnTheDaysTimeLine) {
    const struct {
        TimeTexts texts;
        std::optional<Span> work;
        std::optional<Span> overtime;
        const char* what;
    } cases[] = {
        {{"8:00", "17:30", "", ""}, Span{h(8), h(17.5)}, std::nullopt, "day shift"},
        {{"", "", "", ""}, std::nullopt, std::nullopt, "nothing given"},
        {{"22:00", "6:00", "", ""}, Span{h(22), kDay + h(6)}, std::nullopt, "night shift ends next day"},
        {{"8:00", "8:00", "", ""}, Span{h(8), h(8)}, std::nullopt, "same start and end is no time, not 24 hours"},
        {{"8:00", "17:00", "18:00", "20:30"}, Span{h(8), h(17)}, Span{h(18), h(20.5)}, "overtime after work"},
        {{"8:00", "17:00", "6:00", "8:00"}, Span{h(8), h(17)}, Span{h(6), h(8)}, "overtime before work"},
        {{"22:00", "6:00", "6:00", "8:00"},
         Span{h(22), kDay + h(6)},
         Span{kDay + h(6), kDay + h(8)},
         "overtime after a night shift falls on the next day"},
        {{"8:00", "17:00", "18:00", "2:00"}, Span{h(8), h(17)}, Span{h(18), kDay + h(2)}, "overtime past midnight"},
        {{"", "", "19:00", "21:00"}, std::nullopt, Span{h(19), h(21)}, "overtime alone"},
        {{"下午10点", "早上6点", "", ""}, Span{h(22), kDay + h(6)}, std::nullopt, "typed the Chinese way"},
    };
    for (const auto& c : cases) {
        const RecordHours hours = ReadRecordHours(c.texts);
        EXPECT_TRUE(hours.Readable()) << c.what;
        EXPECT_EQ(hours.work, c.work) << c.what;
        EXPECT_EQ(hours.overtime, c.overtime) << c.what;
    }
}

TEST(RecordHoursTest, RefusesWhatItCannotPlace) {
    const struct {
        TimeTexts texts;
        HoursProblem problem;
        TimeField field;
        const char* what;
    } cases[] = {
        {{"8点多", "17:00", "", ""}, HoursProblem::UnreadableTime, TimeField::ClockIn, "unreadable clock-in"},
        {{"8:00", "17:00", "18:00", "晚点"},
         HoursProblem::UnreadableTime,
         TimeField::OvertimeEnd,
         "unreadable overtime end"},
        {{"8:00", "", "", ""}, HoursProblem::HalfSpan, TimeField::ClockIn, "clock-out missing"},
        {{"", "17:00", "", ""}, HoursProblem::HalfSpan, TimeField::ClockOut, "clock-in missing"},
        {{"8:00", "17:00", "", "20:00"}, HoursProblem::HalfSpan, TimeField::OvertimeEnd, "overtime start missing"},
        {{"8:00", "17:00", "18:00", "9:00"},
         HoursProblem::TooLong,
         TimeField::OvertimeEnd,
         "clock-in to overtime end past 24 hours"},
        {{"8:00", "17:00", "16:00", "18:00"},
         HoursProblem::Overlap,
         TimeField::OvertimeStart,
         "overtime overlapping the work would count twice"},
        {{"22:00", "6:00", "21:00", "23:00"},
         HoursProblem::Overlap,
         TimeField::OvertimeStart,
         "overtime overlapping a night shift"},
    };
    for (const auto& c : cases) {
        const RecordHours hours = ReadRecordHours(c.texts);
        EXPECT_EQ(hours.problem, c.problem) << c.what;
        EXPECT_EQ(hours.field, c.field) << c.what;
        EXPECT_FALSE(hours.work) << c.what;
        EXPECT_FALSE(hours.overtime) << c.what;
    }
}

// A clock-out typed into its 8-byte field after a clock-in: what the field
// stores, what is counted and the flag the report shows. Nothing is cut and
// nothing is guessed.
TEST(RecordHoursTest, TypedClockOutsFromFieldToCount) {
    constexpr int kRefusedByField = -1;
    constexpr int kFlagged = -2;
    const struct {
        const char* clockIn;
        const char* typed;
        const char* stored; // as the 8-byte field takes it
        double hours;       // counted, or kRefusedByField / kFlagged
        const char* flag;
    } cases[] = {
        {"8:00", "17:30", "17:30", 9.5, ""},
        {"8:00", "下午5点半", "17:30", 9.5, ""},
        {"8:00", "下午17:30", "17:30", 9.5, ""},
        {"8:00", "十七点三十", "17:30", 9.5, ""},
        {"8:00", "五点半", "五点半", kFlagged, "下班时间早于上班时间"},
        {"8:00", "5:30", "5:30", kFlagged, "下班时间早于上班时间"}, // meant 17:30, never counted as 21.5 hours
        {"8:00", "下午5点多一点", "", kRefusedByField, ""},
        {"14:00", "凌晨1点半", "凌晨1:30", 11.5, ""},
        {"14:00", "1:30", "1:30", kFlagged, "下班时间早于上班时间"},
        {"20:00", "02:00", "02:00", 6, ""}, // a 24-hour time after an evening start
        {"20:00", "早上6点", "早上6点", 10, ""},
        {"20:00", "14:00", "14:00", kFlagged, "下班时间早于上班时间"},
        {"16:00", "次日0:30", "次日0:30", 8.5, ""},
        {"晚上九点", "夜里12点半", "凌晨0:30", 3.5, ""},
        {"22:00", "通宵6:00", "通宵6:00", 8, ""},
        {"6:00", "23:00", "23:00", 17, ""}, // flagged below: over 16 hours
        {"8:00", "次日9:00", "次日9:00", kFlagged, "从上班到下班超过16小时"},
        {"九点", "十八点", "十八点", 9, ""},
        {"下午两点一刻", "九点", "九点", kFlagged, "下班时间早于上班时间"},
    };
    for (const auto& c : cases) {
        const FittedTime fitted = FitTimeText(c.typed, 8);
        EXPECT_EQ(fitted.text, c.stored) << c.typed;
        if (c.hours == kRefusedByField) {
            EXPECT_EQ(fitted.fit, TimeFit::Refused) << c.typed;
            continue;
        }
        const TimeTexts texts{c.clockIn, fitted.text, "", ""};
        const RecordHours hours = ReadRecordHours(texts);
        const bool overLong = c.hours > 16;
        if (c.hours == kFlagged || overLong) {
            EXPECT_FALSE(hours.Readable()) << c.typed;
            EXPECT_EQ(hours.WorkSeconds(), 0) << c.typed;
            EXPECT_EQ(ProblemText(hours, texts), overLong ? "从上班到下班超过16小时" : c.flag) << c.typed;
        } else {
            EXPECT_TRUE(hours.Readable()) << c.typed << " " << ProblemText(hours, texts);
            EXPECT_EQ(hours.WorkSeconds(), h(c.hours)) << c.typed;
        }
    }
}

TEST(RecordHoursTest, OvertimeEndsFollowTheSameRule) {
    const struct {
        TimeTexts texts;
        HoursProblem problem;
        const char* flag;
    } cases[] = {
        {{"8:00", "17:00", "18:00", "7:30"}, HoursProblem::None, ""}, // evening start, morning end
        {{"8:00", "17:00", "16:00", "8:00"}, HoursProblem::EndBeforeStart, "加班结束早于加班开始"},
        {{"", "", "1:00", "18:00"}, HoursProblem::SpanTooLong, "从加班开始到加班结束超过16小时"},
    };
    for (const auto& c : cases) {
        const RecordHours hours = ReadRecordHours(c.texts);
        EXPECT_EQ(hours.problem, c.problem) << c.texts.overtimeEnd;
        EXPECT_EQ(ProblemText(hours, c.texts), c.flag) << c.texts.overtimeEnd;
    }
}

} // namespace
} // namespace qs::reports
