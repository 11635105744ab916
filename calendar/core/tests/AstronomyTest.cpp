// The sky behind the statutory days: the sun's longitude and the new moons
// against published figures, 清明 and 春节 over many years.
#include <gtest/gtest.h>

#include <cmath>

#include "calendar/core/Astronomy.h"
#include "calendar/core/LunarCalendar.h"
#include "calendar/core/StatutoryDays.h"

namespace qs::calendar {
namespace {

double HoursOfDayUT(double julianDay) {
    const double fromMidnight = julianDay - 0.5;
    return (fromMidnight - std::floor(fromMidnight)) * 24.0;
}

TEST(AstronomyTest, MatchesTheWorkedExamplesOfTheFormulas) {
    // Meeus example 25.b: 1992 October 13.0 TD, λ = 199°54′21.818″.
    EXPECT_NEAR(ApparentSolarLongitude(2448908.5), 199.0 + 54.0 / 60 + 21.818 / 3600, 0.0001);
    // Meeus example 49.a: the new moon of 1977 February, k = −283.
    EXPECT_NEAR(NewMoonTT(-283), 2443192.65118, 0.00001);
}

TEST(AstronomyTest, FindsPublishedEquinoxesAndNewMoonsToTheMinute) {
    struct Case {
        double moment;
        Date date;      // UT
        double hoursUT; // published time of day
    };
    const Case cases[] = {
        {SolarTermMoment(2024, 0), MakeDate(2024, 3, 20), 3 + 6.0 / 60},   // March equinox 03:06
        {SolarTermMoment(2025, 0), MakeDate(2025, 3, 20), 9 + 1.0 / 60},   // 09:01
        {SolarTermMoment(2024, 90), MakeDate(2024, 6, 20), 20 + 51. / 60}, // June solstice 20:51
        // The annular eclipse of 6 February 2027: new moon at 15:56 UT, 23:56 in China.
        {NewMoonNear(JulianDayAtMidnight(MakeDate(2027, 2, 6))), MakeDate(2027, 2, 6), 15 + 56.0 / 60},
        {NewMoonNear(JulianDayAtMidnight(MakeDate(2024, 2, 9))), MakeDate(2024, 2, 9), 22 + 59.0 / 60},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DateOfDayNumber(static_cast<int>(std::floor(c.moment - 2440587.5))), c.date) << IsoText(c.date);
        EXPECT_NEAR(HoursOfDayUT(c.moment), c.hoursUT, 2.0 / 60) << IsoText(c.date);
    }
    EXPECT_EQ(ChinaDateAt(NewMoonNear(JulianDayAtMidnight(MakeDate(2027, 2, 6)))), MakeDate(2027, 2, 6));
}

TEST(AstronomyTest, QingmingFallsOnItsDayInChina) {
    const Date expected[] = {
        MakeDate(2008, 4, 4), MakeDate(2009, 4, 4), MakeDate(2010, 4, 5), MakeDate(2011, 4, 5), MakeDate(2012, 4, 4),
        MakeDate(2013, 4, 4), MakeDate(2014, 4, 5), MakeDate(2015, 4, 5), MakeDate(2016, 4, 4), MakeDate(2017, 4, 4),
        MakeDate(2018, 4, 5), MakeDate(2019, 4, 5), MakeDate(2020, 4, 4), MakeDate(2021, 4, 4), MakeDate(2022, 4, 5),
        MakeDate(2023, 4, 5), MakeDate(2024, 4, 4), MakeDate(2025, 4, 4), MakeDate(2026, 4, 5), MakeDate(2027, 4, 5),
        MakeDate(2028, 4, 4), MakeDate(2029, 4, 4), MakeDate(2030, 4, 5),
    };
    for (const Date& date : expected) EXPECT_EQ(QingmingDay(YearOf(date)), date) << IsoText(date);
}

TEST(AstronomyTest, SpringFestivalAndItsEveOverThreeDecades) {
    // 正月初一 as published; 2027 is the year whose new moon falls four
    // minutes before midnight in China.
    const Date newYears[] = {
        MakeDate(2000, 2, 5),  MakeDate(2001, 1, 24), MakeDate(2002, 2, 12), MakeDate(2003, 2, 1),
        MakeDate(2004, 1, 22), MakeDate(2005, 2, 9),  MakeDate(2006, 1, 29), MakeDate(2007, 2, 18),
        MakeDate(2008, 2, 7),  MakeDate(2009, 1, 26), MakeDate(2010, 2, 14), MakeDate(2011, 2, 3),
        MakeDate(2012, 1, 23), MakeDate(2013, 2, 10), MakeDate(2014, 1, 31), MakeDate(2015, 2, 19),
        MakeDate(2016, 2, 8),  MakeDate(2017, 1, 28), MakeDate(2018, 2, 16), MakeDate(2019, 2, 5),
        MakeDate(2020, 1, 25), MakeDate(2021, 2, 12), MakeDate(2022, 2, 1),  MakeDate(2023, 1, 22),
        MakeDate(2024, 2, 10), MakeDate(2025, 1, 29), MakeDate(2026, 2, 17), MakeDate(2027, 2, 6),
        MakeDate(2028, 1, 26), MakeDate(2029, 2, 13), MakeDate(2030, 2, 3),
    };
    for (const Date& date : newYears) {
        EXPECT_EQ(LunarDate(YearOf(date), 1, 1), date) << IsoText(date);
        EXPECT_EQ(LunarNewYearsEve(YearOf(date)), DateOfDayNumber(DayNumber(date) - 1)) << IsoText(date);
    }
}

TEST(AstronomyTest, LunarDaysBeyondTheMonthAreNothing) {
    // 2025's twelfth month has 29 days: 除夕 is 腊月廿九.
    EXPECT_EQ(LunarDate(2024, 12, 29), MakeDate(2025, 1, 28));
    EXPECT_EQ(LunarDate(2024, 12, 30), std::nullopt);
    EXPECT_EQ(LunarDate(2025, 13, 1), std::nullopt);
    EXPECT_EQ(LunarDate(2025, 1, 0), std::nullopt);
}

} // namespace
} // namespace qs::calendar
