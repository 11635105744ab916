// A year's holiday breaks as the 节假日 window lists them: grouped by name,
// a name's dates far apart split, the order by the first day off, and the
// statutory days standing in for a year without an arrangement.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "calendar/core/Breaks.h"

namespace qs::calendar {
namespace {

// "0215" for 15 February.
std::string MonthDay(Date date) {
    char text[8];
    std::snprintf(text, sizeof text, "%02u%02u", static_cast<unsigned>(date.month()),
                  static_cast<unsigned>(date.day()));
    return text;
}

// Runs of consecutive dates: "0101-0103,0105".
std::string Runs(const std::vector<Date>& dates) {
    std::string text;
    for (std::size_t i = 0; i < dates.size();) {
        std::size_t j = i;
        while (j + 1 < dates.size() && DayNumber(dates[j + 1]) == DayNumber(dates[j]) + 1) ++j;
        text += (text.empty() ? "" : ",") + MonthDay(dates[i]) + (j > i ? "-" + MonthDay(dates[j]) : "");
        i = j + 1;
    }
    return text;
}

// "元旦 0101-0103 / 0104; 春节 …": each break's days off, then its workdays;
// "中秋 0915 / *" a statutory day the arrangement leaves out.
std::string Text(const std::vector<Break>& breaks) {
    std::string text;
    for (const Break& one : breaks)
        text += (text.empty() ? "" : "; ") + one.name + " " + Runs(one.daysOff) + " / " + Runs(one.workdays) +
                (one.unarranged ? "*" : "");
    return text;
}

WorkingCalendar Packaged() { return WorkingCalendar(); }
WorkingCalendar WithoutArrangements() { return WorkingCalendar(Arrangement{}); }

// The packaged calendar with dates marked by hand inside and outside breaks.
WorkingCalendar PackagedWithMarks() {
    WorkingCalendar calendar;
    calendar.SetMark(MakeDate(2026, 3, 7), DayKind::MakeupWorkday);
    calendar.SetMark(MakeDate(2026, 6, 1), DayKind::Holiday);
    calendar.SetMark(MakeDate(2026, 10, 1), DayKind::Workday);
    calendar.SetMark(MakeDate(2026, 12, 31), DayKind::HolidayBreak);
    return calendar;
}

// 元旦 on 1 January and 40 days later is one break; a workday 41 days after
// that begins another, which has no day off and so comes last.
WorkingCalendar FortyDaysApart() {
    Arrangement arrangement;
    arrangement.AddDayOff(MakeDate(2030, 1, 1), "元旦");
    arrangement.AddDayOff(MakeDate(2030, 2, 10), "元旦");
    arrangement.AddWorkday(MakeDate(2030, 3, 23), "元旦");
    arrangement.AddWorkday(MakeDate(2030, 4, 27), "劳动节");
    arrangement.AddDayOff(MakeDate(2030, 5, 1), "劳动节");
    arrangement.AddInLieu(MakeDate(2030, 5, 2), "劳动节");
    return WorkingCalendar(arrangement);
}

// 2028 with its 国庆节 break over 中秋 (3 October), and no 端午 (28 May).
WorkingCalendar NationalDayOverMidAutumn() {
    Arrangement arrangement;
    arrangement.AddDayOff(MakeDate(2028, 1, 1), "元旦");
    for (int day = 25; day <= 31; ++day) arrangement.AddDayOff(MakeDate(2028, 1, day), "春节");
    arrangement.AddDayOff(MakeDate(2028, 4, 4), "清明");
    arrangement.AddDayOff(MakeDate(2028, 5, 1), "劳动节");
    arrangement.AddDayOff(MakeDate(2028, 5, 2), "劳动节");
    for (int day = 1; day <= 8; ++day) arrangement.AddDayOff(MakeDate(2028, 10, day), "国庆节");
    return WorkingCalendar(arrangement);
}

constexpr const char* k2026 =
    "元旦 0101-0103 / 0104; 春节 0215-0223 / 0214,0228; 清明 0404-0406 / ; "
    "劳动节 0501-0505 / 0509; 端午 0619-0621 / ; 中秋 0925-0927 / ; "
    "国庆节 1001-1007 / 0920,1010";

struct Case {
    const char* what;
    WorkingCalendar (*calendar)();
    int year;
    const char* breaks;
};

const Case kCases[] = {
    {"a year by the packaged arrangement, workdays before and after their days off", Packaged, 2026, k2026},
    {"the user's marks make no break and change none", PackagedWithMarks, 2026, k2026},
    {"元旦 of the next year begun on 31 December is a break of its own", Packaged, 2022,
     "元旦 0101-0103 / ; 春节 0131-0206 / 0129-0130; 清明 0403-0405 / 0402; 劳动节 0430-0504 / 0424,0507; "
     "端午 0603-0605 / ; 中秋 0910-0912 / ; 国庆节 1001-1007 / 1008-1009; 元旦 1231 / "},
    {"the next year's 元旦 with only workdays in December comes last", Packaged, 2006,
     "元旦 0101-0103 / ; 春节 0129-0204 / 0128,0205; 劳动节 0501-0507 / 0429-0430; "
     "国庆节 1001-1007 / 0930,1008; 元旦  / 1230-1231"},
    {"国庆节 around a day of 中秋 stays one break, placed by its first day off", Packaged, 2009,
     "元旦 0101-0103 / 0104; 春节 0125-0131 / 0124,0201; 清明 0404-0406 / ; 劳动节 0501-0503 / ; "
     "端午 0528-0530 / 0531; 国庆节 1001-1002,1004-1008 / 0927,1010; 中秋 1003 / "},
    {"a name's dates 40 days apart are one break, 41 days apart two; the statutory days it leaves out in their places",
     FortyDaysApart, 2030,
     "元旦 0101,0210 / ; 春节 0202-0205 / *; 清明 0405 / *; 劳动节 0501-0502 / 0427; 端午 0605 / *; 中秋 0912 / *; "
     "国庆节 1001-1003 / *; 元旦  / 0323"},
    {"中秋 inside the days off of 国庆节 is arranged; 端午 left out is listed", NationalDayOverMidAutumn, 2028,
     "元旦 0101 / ; 春节 0125-0131 / ; 清明 0404 / ; 劳动节 0501-0502 / ; 端午 0528 / *; 国庆节 1001-1008 / "},
    {"without an arrangement, the statutory days and no workdays", WithoutArrangements, 2026,
     "元旦 0101 / ; 春节 0216-0219 / ; 清明 0405 / ; 劳动节 0501-0502 / ; 端午 0619 / ; 中秋 0925 / ; "
     "国庆节 1001-1003 / "},
    {"without an arrangement, 2015's one-time day among its statutory days", WithoutArrangements, 2015,
     "元旦 0101 / ; 春节 0219-0221 / ; 清明 0405 / ; 劳动节 0501 / ; 端午 0620 / ; 抗战胜利纪念日 0903 / ; "
     "中秋 0927 / ; 国庆节 1001-1003 / "},
    {"a year without an arrangement or statutory days has no breaks", WithoutArrangements, kFirstStatutoryYear - 1, ""},
    {"nor one after the last statutory year", Packaged, kLastStatutoryYear + 1, ""},
};

TEST(BreaksTest, BreaksOfAYear) {
    for (const Case& one : kCases) {
        const WorkingCalendar calendar = one.calendar();
        EXPECT_EQ(Text(BreaksOf(calendar, one.year)), one.breaks) << one.what;
    }
}

// Every year of the packaged data gives each statutory day as a day off:
// a check that finds a break missing there would warn of every whole file.
TEST(BreaksTest, ThePackagedYearsLeaveNoStatutoryDayOut) {
    const Arrangement& packaged = PackagedArrangement();
    for (int year : packaged.Years()) {
        std::string left;
        for (const StatutoryDay& day : UnarrangedStatutoryDays(packaged, year))
            left += std::string(FestivalName(day.festival)) + " " + MonthDay(day.date) + " ";
        EXPECT_EQ(left, "") << year;
    }
}

} // namespace
} // namespace qs::calendar
