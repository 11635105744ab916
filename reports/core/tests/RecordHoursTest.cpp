// Placing a record's two spans on the day's time line: night shifts, overtime
// before or after the work, half-given spans, overlaps and days of 24 hours
// or more.
#include <gtest/gtest.h>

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

} // namespace
} // namespace qs::reports
