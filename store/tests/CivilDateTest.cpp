/*
 * Tests the conversion between calendar dates and the store's date-time values, whose whole part
 * counts days from 1899-12-30 and whose fraction is the time of day. It checks fixed points both
 * ways, the dropping of the time of day after rounding to the second, agreement with PartsOf on
 * every day of the range, and the exact and loose ISO text forms with what each leaves unread.
 */
#include "store/CivilDate.h"

#include <optional>
#include <string_view>

#include <gtest/gtest.h>

namespace qs {
namespace {

using namespace std::chrono;

// Each case must convert both ways and lie in range; 1900-02-28 and 1900-03-01 are 60 and 61, so
// no 29 February 1900 is counted between them.
TEST(CivilDate, StandsForTheStoresMidnightsBothWays) {
    struct Case {
        CivilDate date;
        DateTime value;
    };
    const Case cases[] = {
        {MakeDate(1899, 12, 30), 0.0},    {MakeDate(1899, 12, 29), -1.0},      {MakeDate(1900, 2, 28), 60.0},
        {MakeDate(1900, 3, 1), 61.0},     {MakeDate(1970, 1, 1), 25569.0},     {MakeDate(2038, 1, 19), 50424.0},
        {MakeDate(2024, 2, 29), 45351.0}, {MakeDate(100, 1, 1), kMinDateTime}, {MakeDate(9999, 12, 31), kMaxDateTime},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DateTimeOf(c.date), c.value) << IsoText(c.date);
        EXPECT_EQ(CivilDateOf(c.value), c.date) << IsoText(c.date);
        EXPECT_TRUE(InDateTimeRange(c.date)) << IsoText(c.date);
    }
}

TEST(CivilDate, DropsTheTimeOfDayAsTheStoreSplitsIt) {
    const DateTime may24th = MakeDateTime(2010, 5, 24);
    EXPECT_EQ(CivilDateOf(may24th + 0.75), MakeDate(2010, 5, 24));
    // 0.4 seconds before midnight rounds to midnight itself, so the date moves on to 25 May.
    EXPECT_EQ(CivilDateOf(may24th + 1 - 0.4 / 86400), MakeDate(2010, 5, 25)); // rounded to the second first
    EXPECT_EQ(CivilDateOf(-1.25), MakeDate(1899, 12, 29));                    // 06:00 of the day before day 0
    EXPECT_EQ(CivilDateOf(kMaxDateTime + 10), MakeDate(9999, 12, 31));        // limited like every value read
    EXPECT_EQ(CivilDateOf(kMinDateTime - 10), MakeDate(100, 1, 1));
}

// Steps one day at a time over the whole range; ASSERT stops at the first mismatch instead of
// reporting every later day.
TEST(CivilDate, AgreesWithTheStoresPartsOnEveryDayOfItsRange) {
    for (DateTime value = kMinDateTime; value <= kMaxDateTime; value += 1) {
        const CivilDate date = CivilDateOf(value);
        const DateTimeParts parts = PartsOf(value);
        ASSERT_EQ(date, MakeDate(parts.year, parts.month, parts.day)) << value;
        ASSERT_EQ(DateTimeOf(date), value) << value;
    }
}

// 2023 has no 29 February; the other dates lie outside years 100 to 9999, the ends the store
// holds.
TEST(CivilDate, KnowsTheStoresRange) {
    EXPECT_FALSE(InDateTimeRange(MakeDate(99, 12, 31)));
    EXPECT_FALSE(InDateTimeRange(MakeDate(0, 1, 1)));
    EXPECT_FALSE(InDateTimeRange(MakeDate(10000, 1, 1)));
    EXPECT_FALSE(InDateTimeRange(MakeDate(2023, 2, 29)));
}

TEST(IsoDateText, WritesFourDigitsOfYearAndTwoOfMonthAndDay) {
    EXPECT_EQ(IsoText(MakeDate(2026, 2, 17)), "2026-02-17");
    EXPECT_EQ(IsoText(MakeDate(100, 1, 1)), "0100-01-01");
    EXPECT_EQ(IsoText(MakeDate(0, 3, 9)), "0000-03-09");
    EXPECT_EQ(IsoText(MakeDate(9999, 12, 31)), "9999-12-31");
    EXPECT_EQ(IsoText(0.0), "1899-12-30");
    EXPECT_EQ(IsoText(MakeDateTime(2010, 5, 24, 23, 59, 59)), "2010-05-24");
    EXPECT_EQ(IsoText(kMaxDateTime + 10), "9999-12-31");
    // The ten dots make room for the date and the '!' is the eleventh byte, which PutIsoText must
    // leave alone, so no terminating zero is written.
    char text[] = "..........!";
    PutIsoText(MakeDate(2038, 1, 19), text);
    EXPECT_EQ(std::string_view(text), "2038-01-19!"); // nothing written beyond the date
}

TEST(IsoDateText, ReadsOnlyWholeExactDatesOfTheCalendar) {
    struct Case {
        const char* text;
        std::optional<CivilDate> date;
        std::optional<DateTime> value; // as a date-time of the store
    };
    // The exact form must read the whole text; the date is given when the calendar has it, and the
    // date-time only when the date is also within the store's range.
    const Case cases[] = {
        {"2026-02-17", MakeDate(2026, 2, 17), MakeDateTime(2026, 2, 17)},
        {"2024-02-29", MakeDate(2024, 2, 29), MakeDateTime(2024, 2, 29)},
        {"2000-02-29", MakeDate(2000, 2, 29), MakeDateTime(2000, 2, 29)},
        {"1899-12-30", MakeDate(1899, 12, 30), 0.0},
        {"0100-01-01", MakeDate(100, 1, 1), kMinDateTime},
        {"9999-12-31", MakeDate(9999, 12, 31), kMaxDateTime},
        // Dates of the calendar the store cannot hold.
        {"0099-12-31", MakeDate(99, 12, 31), std::nullopt},
        {"0000-01-01", MakeDate(0, 1, 1), std::nullopt},
        // Days the month does not have.
        {"2026-02-29", std::nullopt, std::nullopt},
        {"1900-02-29", std::nullopt, std::nullopt},
        {"2026-04-31", std::nullopt, std::nullopt},
        {"2026-13-01", std::nullopt, std::nullopt},
        {"2026-00-10", std::nullopt, std::nullopt},
        {"2026-01-00", std::nullopt, std::nullopt},
        // Other forms, junk and characters around the date.
        {"2026-2-17", std::nullopt, std::nullopt},
        {"2026/02/17", std::nullopt, std::nullopt},
        {"26-02-17", std::nullopt, std::nullopt},
        {"10000-01-01", std::nullopt, std::nullopt},
        {"+026-02-17", std::nullopt, std::nullopt},
        {"2026-+2-17", std::nullopt, std::nullopt},
        {"2026--2-17", std::nullopt, std::nullopt},
        {" 2026-02-17", std::nullopt, std::nullopt},
        {"2026-02-17 ", std::nullopt, std::nullopt},
        {"2026-02-170", std::nullopt, std::nullopt},
        {"2026-02-17T08:00", std::nullopt, std::nullopt},
        {"2026-02-1", std::nullopt, std::nullopt},
        {"abcd-ef-gh", std::nullopt, std::nullopt},
        {"", std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DateFromIsoText(c.text), c.date) << c.text;
        EXPECT_EQ(DateTimeFromIsoText(c.text), c.value) << c.text;
    }
    // A trailing zero byte counts as a character after the date, so the text is refused.
    EXPECT_EQ(DateFromIsoText(std::string_view("2026-02-17\0", 11)), std::nullopt);
}

TEST(IsoDateText, ReadsTheLooseFormAtTheFrontOfATextAndLeavesTheRest) {
    struct Case {
        const char* text;
        std::optional<CivilDate> exact; // read in the exact form
        std::optional<CivilDate> loose; // read in the loose form
        const char* rest;               // what the loose form leaves
    };
    // The loose form accepts a three-digit year, one-digit month and day, and '-' or '/' in any
    // mix, and on failure leaves the text as it was; even the exact form stops after the day, as
    // "2010-05-245" shows.
    const Case cases[] = {
        {"2026-02-17", MakeDate(2026, 2, 17), MakeDate(2026, 2, 17), ""},
        {"2010-05-24 08:05:00", MakeDate(2010, 5, 24), MakeDate(2010, 5, 24), " 08:05:00"},
        {"2010/5/4", std::nullopt, MakeDate(2010, 5, 4), ""},
        {"2010-5/04x", std::nullopt, MakeDate(2010, 5, 4), "x"},
        {"2010-05-245", MakeDate(2010, 5, 24), MakeDate(2010, 5, 24), "5"},
        {"201-1-1", std::nullopt, MakeDate(201, 1, 1), ""},
        {"20100-1-1", std::nullopt, std::nullopt, "20100-1-1"},
        {"2010-005-01", std::nullopt, std::nullopt, "2010-005-01"},
        {"2023/2/29", std::nullopt, std::nullopt, "2023/2/29"},
        {"2010.5.4", std::nullopt, std::nullopt, "2010.5.4"},
        {"2010-5-", std::nullopt, std::nullopt, "2010-5-"},
        {"-2010-5-4", std::nullopt, std::nullopt, "-2010-5-4"},
    };
    for (const auto& c : cases) {
        // Separate views let each form start from the whole text; only the loose form's remainder
        // is checked.
        std::string_view exact = c.text, loose = c.text;
        EXPECT_EQ(TakeIsoDate(exact, IsoDateForm::Exact), c.exact) << c.text;
        EXPECT_EQ(TakeIsoDate(loose, IsoDateForm::Loose), c.loose) << c.text;
        EXPECT_EQ(loose, c.rest) << c.text;
    }
}

} // namespace
} // namespace qs
