// Placing a record's two spans on the day's time line: night shifts, overtime
// before or after the work, half-given spans, overlaps and days of 24 hours
// or more.
#include <gtest/gtest.h>

#include "reports/core/HoursFormat.h"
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
        {{"8:00", "17:00", "18:00", "次日9:00"},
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
// stores, what is counted and the flag the report shows. Nothing is cut; an
// end that does not say its half of the day takes its first reading after
// the start.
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
        {"8:00", "五点半", "五点半", 9.5, ""}, // read as 17:30, with a note
        {"8:00", "5:30", "5:30", 9.5, ""},     // meant 17:30, never counted as 21.5 hours
        {"8:00", "下午5点多一点", "", kRefusedByField, ""},
        {"14:00", "凌晨1点半", "凌晨1:30", 11.5, ""},
        {"14:00", "1:30", "1:30", 11.5, ""}, // no later reading that day: the next, with a note
        {"20:00", "02:00", "02:00", 6, ""},  // a 24-hour time after an evening start
        {"20:00", "早上6点", "早上6点", 10, ""},
        {"20:00", "14:00", "14:00", kFlagged, "下班时间早于上班时间"},
        {"16:00", "次日0:30", "次日0:30", 8.5, ""},
        {"20:00", "次日十一点", "次日1100", 15, ""}, // keeps its word: not 23:00
        {"晚上九点", "夜里12点半", "凌晨0:30", 3.5, ""},
        {"22:00", "通宵6:00", "通宵6:00", 8, ""},
        {"6:00", "23:00", "23:00", 17, ""}, // flagged below: over 16 hours
        {"8:00", "次日9:00", "次日9:00", kFlagged, "从上班到下班超过16小时"},
        {"九点", "十八点", "十八点", 9, ""},
        {"下午两点一刻", "九点", "九点", 6.75, ""},
        {"下午两点一刻", "上午九点", "上午九点", kFlagged, "从上班到下班超过16小时"}, // the next morning
        {"下午两点一刻", "下午一点", "下午一点", kFlagged, "下班时间早于上班时间"},
        {"16:00", "早上7点", "早上7点", 15, ""},
        {"8:00", "24:00", "24:00", 16, ""}, // the midnight that ends the day
        {"20:00", "24:00", "24:00", 4, ""},
        {"24:00", "8:00", "8:00", 8, ""}, // a start at midnight starts the day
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

// A time shortened to fit its field ends every span where the typed text
// would: it keeps 次日, the night, the morning and the half of the day, or
// is refused.
TEST(RecordHoursTest, AShortenedTimeEndsTheSpanTheTypedTimeEnds) {
    const char* const starts[] = {"0:00", "8:00", "10:00", "13:00", "17:00", "20:00", "23:30"};
    const char* const typed[] = {
        "次日13点半", "次日下午3点", "次日十一点",  "次日早上6点",     "次日凌晨零点",    "上午十一点半",
        "上午零点整", "凌晨2点半",   "夜里12点半",  "晚上十二点",      "中午十二点半",    "中午十一点",
        "下午五点半", "晚上9点半",   "8点30分15秒", "上午8点30分15秒", "次日8点30分15秒",
    };
    for (const char* text : typed) {
        const FittedTime fitted = FitTimeText(text, 8);
        if (fitted.fit == TimeFit::Refused) continue;
        ASSERT_EQ(fitted.fit, TimeFit::Shortened) << text;
        for (const char* start : starts) {
            const RecordHours asTyped = ReadRecordHours({start, text, "", ""});
            const RecordHours asStored = ReadRecordHours({start, fitted.text, "", ""});
            EXPECT_EQ(asStored.work, asTyped.work) << start << " to " << text << " stored as " << fitted.text;
            EXPECT_EQ(asStored.problem, asTyped.problem) << start << " to " << text << " stored as " << fitted.text;
        }
    }
}

// An end that does not say which half of the day it is takes its first
// reading after the start, and the reports say which reading they took;
// real night shifts keep counting as before, and a span over 12 hours is
// flagged for review.
TEST(RecordHoursTest, AnEndWithoutItsHalfOfTheDayTakesItsFirstReadingAfterTheStart) {
    using Notes = std::vector<std::string>;
    const struct {
        TimeTexts texts;
        int workMinutes;
        int overtimeMinutes;
        Notes notes;
    } cases[] = {
        {{"晚上6点", "10点", "", ""}, 240, 0, {"下班 10点 按 22:00 计"}},
        {{"下午5点", "9点", "", ""}, 240, 0, {"下班 9点 按 21:00 计"}},
        {{"下午5点半", "9点半", "", ""}, 240, 0, {"下班 9点半 按 21:30 计"}},
        {{"17:30", "9:30", "", ""}, 240, 0, {"下班 9:30 按 21:30 计"}},
        {{"19:00", "11点", "", ""}, 240, 0, {"下班 11点 按 23:00 计"}},
        {{"晚上7点", "11点", "", ""}, 240, 0, {"下班 11点 按 23:00 计"}},
        {{"08:00", "5点", "", ""}, 540, 0, {"下班 5点 按 17:00 计"}},
        {{"8:00", "五点半", "", ""}, 570, 0, {"下班 五点半 按 17:30 计"}},
        {{"", "", "下午6点", "9点"}, 0, 180, {"加班结束 9点 按 21:00 计"}},
        {{"09:00", "18:00", "晚上7点", "10点"}, 540, 180, {"加班结束 10点 按 22:00 计"}},
        {{"09:00", "18:00", "晚上7点", "十一点"}, 540, 240, {"加班结束 十一点 按 23:00 计"}},
        {{"08:00", "12:00", "下午5点半", "9点半"}, 240, 240, {"加班结束 9点半 按 21:30 计"}},
        // overtime before a night shift: its end is read after its own start
        {{"20:00", "8:00", "下午6点", "8点"}, 720, 120, {"加班结束 8点 按 20:00 计"}},
        // real night shifts: the next morning, as ever, with no note
        {{"20:00", "8:00", "", ""}, 720, 0, {}},
        {{"22:00", "6点", "", ""}, 480, 0, {}},
        {{"18:00", "2:00", "", ""}, 480, 0, {}},
        {{"22:00", "次日6点", "", ""}, 480, 0, {}},
        {{"22:00", "06:00", "", ""}, 480, 0, {}},
        // no same-day reading is later: the next day, said when the start is not in the evening
        {{"13:00", "1:00", "", ""}, 720, 0, {"下班 1:00 按 次日01:00 计"}},
        {{"13:00", "12:30", "", ""}, 690, 0, {"下班 12:30 按 次日00:30 计"}},
        // as written when that is not earlier than the start
        {{"8:00", "12:00", "", ""}, 240, 0, {}},
        {{"8:00", "11点", "", ""}, 180, 0, {}},
        {{"8:00", "8:00", "", ""}, 0, 0, {}},
        // ends that say their half are read as they say
        {{"早8点", "晚8点", "", ""}, 720, 0, {}},
        {{"AM8:30", "PM5:30", "", ""}, 540, 0, {}},
        {{"am8:30", "5:30pm", "", ""}, 540, 0, {}},
        {{"20:00", "早上8点", "", ""}, 720, 0, {}},
        // long spans
        {{"6:00", "20:00", "", ""}, 840, 0, {"从上班到下班超过12小时，请核对"}},
        {{"8:00", "23:00", "", ""}, 900, 0, {"从上班到下班超过12小时，请核对"}},
        {{"", "", "14:00", "1:30"}, 0, 690, {"加班结束 1:30 按 次日01:30 计"}},
        {{"", "", "7:00", "20:00"}, 0, 780, {"从加班开始到加班结束超过12小时，请核对"}},
    };
    for (const auto& c : cases) {
        const std::string what =
            c.texts.clockIn + " " + c.texts.clockOut + " " + c.texts.overtimeStart + " " + c.texts.overtimeEnd;
        const RecordHours hours = ReadRecordHours(c.texts);
        EXPECT_TRUE(hours.Readable()) << what << ": " << ProblemText(hours, c.texts);
        EXPECT_EQ(hours.WorkSeconds(), c.workMinutes * 60) << what;
        EXPECT_EQ(hours.OvertimeSeconds(), c.overtimeMinutes * 60) << what;
        EXPECT_EQ(ReadingNotes(hours, c.texts), c.notes) << what;
    }
}

TEST(RecordHoursTest, OvertimeEndsFollowTheSameRule) {
    const struct {
        TimeTexts texts;
        HoursProblem problem;
        const char* flag;
    } cases[] = {
        {{"8:00", "17:00", "18:00", "7:30"}, HoursProblem::None, ""}, // evening start, morning end
        {{"8:00", "17:00", "16:00", "下午3点"}, HoursProblem::EndBeforeStart, "加班结束早于加班开始"},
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

namespace qs::reports {
namespace {

// Each span alone is what its two times read as on their own, also when the
// record as a whole is refused for the other span or for the two together.
TEST(RecordHoursTest, EachSpanAloneReadsAsItsTwoTimesOnTheirOwn) {
    const TimeTexts cases[] = {
        {"8:00", "17:00", "18:00", "20:00"},  // readable
        {"8:00", "17:00", "12:00", "13:00"},  // overtime within the work: refused
        {"8点多", "17:00", "18:00", "20:00"}, // clock-in unreadable
        {"8:00", "17:00", "18:00", ""},       // half an overtime span
        {"8:00", "17:00", "19:00", "8:00"},   // overtime over 12 hours
        {"22:00", "6:00", "6:00", "23:00"},   // a day of 24 hours or more
        {"8:00", "5:30", "", ""},             // reread as 17:30
        {"", "", "22:00", "次日2:00"},
        {"", "", "", ""},
    };
    for (const TimeTexts& texts : cases) {
        SCOPED_TRACE(texts.clockIn + " " + texts.clockOut + " " + texts.overtimeStart + " " + texts.overtimeEnd);
        const RecordHours whole = ReadRecordHours(texts);
        EXPECT_EQ(whole.workAlone, ReadRecordHours({texts.clockIn, texts.clockOut, "", ""}).work);
        EXPECT_EQ(whole.overtimeAlone, ReadRecordHours({"", "", texts.overtimeStart, texts.overtimeEnd}).overtime);
    }
}

// Records whose four texts run together into the same characters are still
// read each by its own texts, whichever of them comes first.
TEST(RecordHoursTest, TextsThatRunTogetherAlikeAreReadApart) {
    const struct {
        TimeTexts texts;
        HoursProblem problem;
        std::optional<Span> work;
    } cases[] = {
        {{"8:00", "17:00", "", ""}, HoursProblem::None, Span{h(8), h(17)}},
        {{"8:00", "17:0", "0", ""}, HoursProblem::UnreadableTime, std::nullopt},
        {{"8:00", "", "17:00", ""}, HoursProblem::HalfSpan, std::nullopt},
        {{"", "8:0017:00", "", ""}, HoursProblem::UnreadableTime, std::nullopt},
        {{"8:00", "17:00", "", ""}, HoursProblem::None, Span{h(8), h(17)}},
        {{"8:0", "017:00", "", ""}, HoursProblem::UnreadableTime, std::nullopt},
    };
    for (int round = 0; round < 2; ++round)
        for (const auto& c : cases) {
            const RecordHours hours = ReadRecordHours(c.texts);
            const std::string what = c.texts.clockIn + "|" + c.texts.clockOut + "|" + c.texts.overtimeStart;
            EXPECT_EQ(hours.problem, c.problem) << what;
            EXPECT_EQ(hours.work, c.work) << what;
        }
}

} // namespace
} // namespace qs::reports
