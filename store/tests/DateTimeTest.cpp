/*
 * Checks DateTime as a count of days from 30 December 1899, with the fraction as the time of day.
 * The tests cover building and splitting values, GBK text output, clamping and rounding, weekdays,
 * padded number text and a clock that can be pinned. Before day zero the integer part, truncated
 * toward zero, picks the day and the size of the fraction gives the time, so -1.25 is 29 December
 * 1899 at 06:00. The PinnedClock fixture releases any pinned clock after each test.
 */
#include "store/DateTime.h"

#include <array>
#include <cmath>
#include <ctime>
#include <limits>

#include <gtest/gtest.h>

#include "store/Gbk.h"

namespace qs {
namespace {

// One second as a fraction of a day, so 0.4 * kSecond is 0.4 seconds.
constexpr double kSecond = 1.0 / 86400;
// Day 0 is Saturday 30 December 1899, so 40322 whole days later falls on this date.
constexpr DateTime kMay24th2010 = 40322.0; // a Monday

struct TextCase {
    DateTime value;
    // Expected texts are converted with Gbk before comparing.
    const char* text; // UTF-8; the routine answers in GBK
};

TEST(DateTimeToText, ShowsTimeUpToItsLastPartThatIsNotZero) {
    const TextCase cases[] = {
        {0.0, "1899年12月30日"},
        {MakeDateTime(2010, 5, 24, 8, 5, 0), "2010年5月24日8时5分"},
        {MakeDateTime(2010, 5, 24, 8, 0, 3), "2010年5月24日8时0分3秒"},
        {MakeDateTime(2010, 5, 24, 8, 0, 0), "2010年5月24日8时"},
        {MakeDateTime(2010, 5, 24, 0, 0, 0), "2010年5月24日"},
        {MakeDateTime(2010, 5, 24, 0, 0, 7), "2010年5月24日0时0分7秒"},
        {MakeDateTime(2010, 5, 24, 0, 30, 0), "2010年5月24日0时30分"},
        {MakeDateTime(2011, 12, 31, 23, 59, 59), "2011年12月31日23时59分59秒"},
    };
    for (const auto& c : cases) EXPECT_EQ(DateTimeToText(c.value), Gbk(c.text)) << c.text;
}

// Values 0.4 seconds either side of 08:05:00 round back to it. 23:59:59 plus 0.6 seconds rounds up
// to 24:00:00, which carries into the next day and shows no time at all.
TEST(DateTimeToText, RoundsToTheNearestSecondBeforeSplitting) {
    const TextCase cases[] = {
        {MakeDateTime(2010, 5, 24, 8, 5, 0) - 0.4 * kSecond, "2010年5月24日8时5分"},
        {MakeDateTime(2010, 5, 24, 8, 5, 0) + 0.4 * kSecond, "2010年5月24日8时5分"},
        {MakeDateTime(2010, 5, 24, 23, 59, 59) + 0.6 * kSecond, "2010年5月25日"},
    };
    for (const auto& c : cases) EXPECT_EQ(DateTimeToText(c.value), Gbk(c.text)) << c.text;
}

// Anything above kMaxDateTime, including infinity, clamps to 31 December 9999, and anything below
// kMinDateTime clamps to 1 January 100. NaN reads as day zero.
TEST(DateTimeToText, LimitsValuesToTheRangeAndCountsTimeForwardsBeforeDayZero) {
    const TextCase cases[] = {
        {kMaxDateTime, "9999年12月31日"},
        {kMaxDateTime + 0.5, "9999年12月31日"},
        {1e12, "9999年12月31日"},
        {std::numeric_limits<double>::infinity(), "9999年12月31日"},
        {kMinDateTime, "100年1月1日"},
        {-1e12, "100年1月1日"},
        {-std::numeric_limits<double>::infinity(), "100年1月1日"},
        {std::numeric_limits<double>::quiet_NaN(), "1899年12月30日"},
        {-1.0, "1899年12月29日"},
        {-1.25, "1899年12月29日6时"},
        {-0.5, "1899年12月30日12时"},
    };
    for (const auto& c : cases) EXPECT_EQ(DateTimeToText(c.value), Gbk(c.text)) << c.text;
}

TEST(DateTime, MakeDateTimeAndThePartsAgree) {
    struct Case {
        int year, month, day, hour, minute, second;
        DateTime value;
    };
    const Case cases[] = {
        {1899, 12, 30, 0, 0, 0, 0.0},
        {2010, 5, 24, 0, 0, 0, kMay24th2010},
        {2010, 5, 24, 12, 0, 0, kMay24th2010 + 0.5},
        {2000, 2, 29, 6, 0, 0, 36585.25},
        {1899, 12, 29, 6, 0, 0, -1.25},
        {1900, 3, 1, 23, 59, 59, 61 + 86399 * kSecond},
        {100, 1, 1, 0, 0, 0, kMinDateTime},
        {9999, 12, 31, 0, 0, 0, kMaxDateTime},
    };
    for (const auto& c : cases) {
        const DateTime made = MakeDateTime(c.year, c.month, c.day, c.hour, c.minute, c.second);
        EXPECT_NEAR(made, c.value, 1e-9) << c.year << "-" << c.month << "-" << c.day;
        EXPECT_EQ(YearOf(made), c.year);
        EXPECT_EQ(MonthOf(made), c.month);
        EXPECT_EQ(DayOf(made), c.day);
        EXPECT_EQ(HourOf(made), c.hour);
        EXPECT_EQ(MinuteOf(made), c.minute);
        EXPECT_EQ(SecondOf(made), c.second);
        const DateTimeParts parts = PartsOf(made);
        EXPECT_EQ((std::array{parts.year, parts.month, parts.day, parts.hour, parts.minute, parts.second}),
                  (std::array{c.year, c.month, c.day, c.hour, c.minute, c.second}));
    }
}

// Out-of-range fields roll over: day 32 of January becomes 1 February, month 13 becomes next
// January, month 0 becomes last December, and hour 24 becomes the next midnight.
TEST(DateTime, MakeDateTimeCarriesFieldsBeyondTheirRanges) {
    EXPECT_EQ(MakeDateTime(2010, 1, 32), MakeDateTime(2010, 2, 1));
    EXPECT_EQ(MakeDateTime(2010, 13, 1), MakeDateTime(2011, 1, 1));
    EXPECT_EQ(MakeDateTime(2010, 0, 1), MakeDateTime(2009, 12, 1));
    EXPECT_NEAR(MakeDateTime(2010, 5, 23, 24, 0, 0), kMay24th2010, 1e-9);
}

// Numbering runs from Sunday = 1 to Saturday = 7. The fraction never moves the day: -1.25 stays on
// day -1, which is Friday (6).
TEST(DateTime, DayOfWeekCountsFromSunday) {
    const struct {
        DateTime value;
        int day;
    } cases[] = {
        {kMay24th2010, 2},
        {kMay24th2010 + 0.99, 2},
        {0.0, 7},
        {1.0, 1},
        {-1.0, 6},
        {-1.25, 6},
        {MakeDateTime(2011, 7, 10, 9, 5, 3), 1},
        {kMinDateTime, 6}, // 1 January 100 was a Friday
        {kMaxDateTime, 6}, // 31 December 9999 is a Friday
    };
    for (const auto& c : cases) EXPECT_EQ(DayOfWeek(c.value), c.day) << c.value;
}

// DateOnly drops the fraction toward zero, so -1.25 gives -1.0 and -0.5 gives 0.0. Values outside
// the range clamp first.
TEST(DateTime, DateOnlyKeepsTheDayOfTheValue) {
    const struct {
        DateTime value;
        DateTime day;
    } cases[] = {
        {MakeDateTime(2010, 5, 24, 23, 59, 59), kMay24th2010},
        {kMay24th2010, kMay24th2010},
        {-1.25, -1.0}, // 29 December 1899, 06:00
        {-0.5, 0.0},   // 30 December 1899, 12:00
        {-657434.5, kMinDateTime},
        {3e6, kMaxDateTime},
    };
    for (const auto& c : cases) EXPECT_EQ(DateOnly(c.value), c.day) << c.value;
}

// The decimal text is left-padded with '0' and only its last two or four characters are kept. For
// example, -5 gives "00-5" and -12345 gives "2345".
TEST(DateTime, PaddedNumberTextsKeepTheirLastCharacters) {
    const struct {
        std::int64_t n;
        const char* two;
        const char* four;
    } cases[] = {
        {0, "00", "0000"},    {7, "07", "0007"},  {1, "01", "0001"},    {123, "23", "0123"},    {12345, "45", "2345"},
        {9999, "99", "9999"}, {-5, "-5", "00-5"}, {-123, "23", "-123"}, {-12345, "45", "2345"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TwoDigitText(c.n), c.two) << c.n;
        EXPECT_EQ(FourDigitText(c.n), c.four) << c.n;
    }
    EXPECT_EQ(IntegerToText(-42), "-42");
    EXPECT_EQ(IntegerToText(std::numeric_limits<std::int64_t>::min()), "-9223372036854775808");
}

// Converts a time_t to local wall-clock time as a DateTime, used to bracket the real clock.
DateTime localDateTime(std::time_t t) {
    std::tm local{};
    localtime_r(&t, &local);
    return MakeDateTime(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                        local.tm_sec);
}

class PinnedClock : public ::testing::Test {
protected:
    // An empty function releases the pinned clock, so later tests see the real time.
    void TearDown() override { SetClock({}); }
};

TEST_F(PinnedClock, CurrentDateTimeReadsThePinnedClockUntilReleased) {
    const DateTime pinned = MakeDateTime(2011, 7, 10, 9, 5, 3);
    SetClock([pinned] { return pinned; });
    EXPECT_EQ(CurrentDateTime(), pinned);

    SetClock({});
    const DateTime before = localDateTime(std::time(nullptr));
    const DateTime now = CurrentDateTime();
    const DateTime after = localDateTime(std::time(nullptr));
    EXPECT_GE(now, before);
    EXPECT_LE(now, after);
    // The seconds past midnight must be whole to within 1e-4, which shows the real clock is read
    // to whole seconds.
    const double seconds = (now - DateOnly(now)) * 86400;
    EXPECT_NEAR(seconds, std::round(seconds), 1e-4) << "whole seconds";
}

} // namespace
} // namespace qs
