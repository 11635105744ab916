// The statutory holidays of a year under each set of rules, as dates.
#include <gtest/gtest.h>

#include <algorithm>

#include "calendar/core/StatutoryDays.h"

namespace qs::calendar {
namespace {

using F = Festival;

// One year and the dates it must produce, listed in date order.
struct YearCase {
    int year;
    std::vector<StatutoryDay> days;
};

// Builds an expected entry from a calendar date and its festival.
StatutoryDay D(int year, int month, int day, Festival festival) { return {MakeDate(year, month, day), festival}; }

// Renders the days one per line as ISO date and festival name, so a failed comparison shows
// exactly which dates differ or are missing instead of two opaque vectors.
std::string Describe(const std::vector<StatutoryDay>& days) {
    std::string text;
    for (const StatutoryDay& day : days)
        text += IsoText(day.date) + " " + std::string(FestivalName(day.festival)) + "\n";
    return text;
}

TEST(StatutoryDaysTest, EachYearHasTheDaysOfItsRules) {
    // Each list is in date order because the comparison is line by line and order counts; in 2025,
    // 中秋 on 6 October comes after 国庆 on 3 October, while in 2012 it comes before.
    const YearCase cases[] = {
        // 2008–2013: 除夕, 初一, 初二; 劳动节 one day: 11 days.
        {2012,
         {D(2012, 1, 1, F::NewYear), D(2012, 1, 22, F::SpringFestival), D(2012, 1, 23, F::SpringFestival),
          D(2012, 1, 24, F::SpringFestival), D(2012, 4, 4, F::Qingming), D(2012, 5, 1, F::LabourDay),
          D(2012, 6, 23, F::DragonBoat), D(2012, 9, 30, F::MidAutumn), D(2012, 10, 1, F::NationalDay),
          D(2012, 10, 2, F::NationalDay), D(2012, 10, 3, F::NationalDay)}},
        {2013,
         {D(2013, 1, 1, F::NewYear), D(2013, 2, 9, F::SpringFestival), D(2013, 2, 10, F::SpringFestival),
          D(2013, 2, 11, F::SpringFestival), D(2013, 4, 4, F::Qingming), D(2013, 5, 1, F::LabourDay),
          D(2013, 6, 12, F::DragonBoat), D(2013, 9, 19, F::MidAutumn), D(2013, 10, 1, F::NationalDay),
          D(2013, 10, 2, F::NationalDay), D(2013, 10, 3, F::NationalDay)}},
        // 2014–2024: 初一 to 初三, no 除夕: 11 days.
        {2024,
         {D(2024, 1, 1, F::NewYear), D(2024, 2, 10, F::SpringFestival), D(2024, 2, 11, F::SpringFestival),
          D(2024, 2, 12, F::SpringFestival), D(2024, 4, 4, F::Qingming), D(2024, 5, 1, F::LabourDay),
          D(2024, 6, 10, F::DragonBoat), D(2024, 9, 17, F::MidAutumn), D(2024, 10, 1, F::NationalDay),
          D(2024, 10, 2, F::NationalDay), D(2024, 10, 3, F::NationalDay)}},
        // From 2025: 除夕 and 初一 to 初三, 劳动节 two days: 13 days.
        {2025,
         {D(2025, 1, 1, F::NewYear), D(2025, 1, 28, F::SpringFestival), D(2025, 1, 29, F::SpringFestival),
          D(2025, 1, 30, F::SpringFestival), D(2025, 1, 31, F::SpringFestival), D(2025, 4, 4, F::Qingming),
          D(2025, 5, 1, F::LabourDay), D(2025, 5, 2, F::LabourDay), D(2025, 5, 31, F::DragonBoat),
          D(2025, 10, 1, F::NationalDay), D(2025, 10, 2, F::NationalDay), D(2025, 10, 3, F::NationalDay),
          D(2025, 10, 6, F::MidAutumn)}},
        {2026,
         {D(2026, 1, 1, F::NewYear), D(2026, 2, 16, F::SpringFestival), D(2026, 2, 17, F::SpringFestival),
          D(2026, 2, 18, F::SpringFestival), D(2026, 2, 19, F::SpringFestival), D(2026, 4, 5, F::Qingming),
          D(2026, 5, 1, F::LabourDay), D(2026, 5, 2, F::LabourDay), D(2026, 6, 19, F::DragonBoat),
          D(2026, 9, 25, F::MidAutumn), D(2026, 10, 1, F::NationalDay), D(2026, 10, 2, F::NationalDay),
          D(2026, 10, 3, F::NationalDay)}},
        // No arrangement is packaged for 2027; its 春节 new moon lies minutes before midnight.
        {2027,
         {D(2027, 1, 1, F::NewYear), D(2027, 2, 5, F::SpringFestival), D(2027, 2, 6, F::SpringFestival),
          D(2027, 2, 7, F::SpringFestival), D(2027, 2, 8, F::SpringFestival), D(2027, 4, 5, F::Qingming),
          D(2027, 5, 1, F::LabourDay), D(2027, 5, 2, F::LabourDay), D(2027, 6, 9, F::DragonBoat),
          D(2027, 9, 15, F::MidAutumn), D(2027, 10, 1, F::NationalDay), D(2027, 10, 2, F::NationalDay),
          D(2027, 10, 3, F::NationalDay)}},
    };
    for (const YearCase& c : cases) {
        EXPECT_EQ(Describe(StatutoryDays(c.year)), Describe(c.days)) << c.year;
    }
}

// Every year from 1950 to 2100 except 1999 is checked against the day count of the span of rules
// it falls in.
TEST(StatutoryDaysTest, CountsPerYearFollowTheRulesInForce) {
    struct Count {
        int firstYear, lastYear;
        std::size_t days;
    };
    // Spans are inclusive at both ends: {2008, 2013, 11} means each of the years 2008 through 2013
    // has eleven dates.
    const Count counts[] = {{1950, 1998, 7}, {2000, 2007, 10}, {2008, 2013, 11}, {2014, 2024, 11}, {2025, 2100, 13}};
    for (const Count& count : counts) {
        for (int year = count.firstYear; year <= count.lastYear; ++year) {
            // 2015 had the one-time day of 3 September besides.
            EXPECT_EQ(StatutoryDays(year).size(), count.days + (year == 2015 ? 1 : 0)) << year;
        }
    }
    EXPECT_EQ(StatutoryDays(1999).size(), 8u); // 国庆 three days from that autumn
    // A year just outside the supported range yields an empty list rather than an error.
    EXPECT_TRUE(StatutoryDays(kFirstStatutoryYear - 1).empty());
    EXPECT_TRUE(StatutoryDays(kLastStatutoryYear + 1).empty());
}

TEST(StatutoryDaysTest, TheOneTimeDayOf2015AndSharedDates) {
    const std::vector<StatutoryDay> days2015 = StatutoryDays(2015);
    // std::find looks for an entry equal to this pair of date and VictoryDay festival.
    EXPECT_NE(std::find(days2015.begin(), days2015.end(), D(2015, 9, 3, F::VictoryDay)), days2015.end());
    // 中秋 fell on 1 October 2020: one date, two holidays.
    const std::vector<StatutoryDay> days2020 = StatutoryDays(2020);
    // A date shared by two festivals gives two entries, one per festival, not one merged entry, so
    // counting entries by date finds 2.
    EXPECT_EQ(std::count_if(days2020.begin(), days2020.end(),
                            [](const StatutoryDay& day) { return day.date == MakeDate(2020, 10, 1); }),
              2);
    // FestivalName gives the Chinese name that Describe prints.
    EXPECT_EQ(FestivalName(F::SpringFestival), "春节");
}

} // namespace
} // namespace qs::calendar
