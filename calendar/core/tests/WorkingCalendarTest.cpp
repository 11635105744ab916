// The kind of every date: the statutory days against the packaged data, every
// date of the packaged years against the data file, the tricky dates, and
// what a user's marks and imports change.
#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <thread>

#include "calendar/core/WorkingCalendar.h"

namespace qs::calendar {
namespace {

// The machine names and the parsing back must round-trip for each of the five kinds.
TEST(WorkingCalendarTest, MachineNamesOfTheKinds) {
    const std::pair<DayKind, std::string_view> names[] = {{DayKind::Workday, "workday"},
                                                          {DayKind::Weekend, "weekend"},
                                                          {DayKind::Holiday, "holiday"},
                                                          {DayKind::HolidayBreak, "holiday_break"},
                                                          {DayKind::MakeupWorkday, "makeup_workday"}};
    for (const auto& [kind, name] : names) {
        EXPECT_EQ(MachineName(kind), name);
        EXPECT_EQ(DayKindFromMachineName(name), kind);
    }
    // Parsing is exact: a capitalised name or an empty string is refused, not guessed.
    EXPECT_EQ(DayKindFromMachineName("Holiday"), std::nullopt);
    EXPECT_EQ(DayKindFromMachineName(""), std::nullopt);
}

// Find gives, for a date, how the packaged arrangement treats it (as) and whether the date appears
// explicitly in the data (listed).
TEST(WorkingCalendarTest, EveryStatutoryDayOfThePackagedYearsIsADayOffInTheData) {
    const Arrangement& packaged = PackagedArrangement();
    // 2004–2007 under the rules of 1999, 2008–2026 under those of 2008, 2014 and 2025.
    for (int year = 2004; year <= 2026; ++year) {
        for (const StatutoryDay& day : StatutoryDays(year)) {
            const ArrangedDay arranged = packaged.Find(day.date);
            EXPECT_EQ(arranged.as, ArrangedAs::DayOff) << IsoText(day.date) << " " << FestivalName(day.festival);
            // Only 端午 2012 (Saturday 23 June) is left out of the data's list;
            // it lies inside its break.
            if (day.date != MakeDate(2012, 6, 23)) {
                // A day can be off without being listed when it falls inside a break; only
                // 2012-06-23 relies on that among the statutory days.
                EXPECT_TRUE(arranged.listed) << IsoText(day.date);
            }
        }
    }
}

// The data file read on its own terms, without the calendar's reader: the
// dates listed off and worked, by date.
struct DataFile {
    // Dates are kept as day numbers so a range can be filled by counting up; off also takes days
    // marked lieu, and years collects only the years with at least one day off.
    std::set<int> off, work, years;
};

// Reads QS_ARRANGEMENT_FILE directly; if the file cannot be opened the loop never runs and the
// result is empty, which the 23-year assertion in the next test then catches.
DataFile ReadDataFile() {
    std::ifstream in(QS_ARRANGEMENT_FILE);
    DataFile data;
    std::string line;
    while (std::getline(in, line)) {
        // Blank lines, comments and source lines carry no dates.
        if (line.empty() || line[0] == '#' || line.rfind("source ", 0) == 0) continue;
        std::istringstream words(line);
        int year;
        std::string name, word;
        // Each data line starts with a year and a name; the remaining words alternate between
        // keywords and dates.
        words >> year >> name;
        std::set<int>* into = nullptr;
        while (words >> word) {
            // A keyword switches which set the dates after it go into, until the next keyword.
            if (word == "off" || word == "lieu") into = &data.off;
            if (word == "work") into = &data.work;
            if (!std::isdigit(static_cast<unsigned char>(word[0]))) continue;
            // A date word is MMDD, or MMDD with a separator and a second MMDD for a range:
            // "0128-0204" covers 28 January through 4 February; both ends take the line's year.
            const int first = DayNumber(MakeDate(year, std::stoi(word.substr(0, 2)), std::stoi(word.substr(2, 2))));
            const int last = word.size() > 4
                                 ? DayNumber(MakeDate(year, std::stoi(word.substr(5, 2)), std::stoi(word.substr(7, 2))))
                                 : first;
            for (int day = first; day <= last; ++day) into->insert(day);
            if (into == &data.off) data.years.insert(year);
        }
    }
    return data;
}

// The expected kind is decided in this order: statutory first, then listed as worked, then listed
// as off, then weekday, then weekend.
TEST(WorkingCalendarTest, EveryDateOfThePackagedYearsHasTheKindTheDataGives) {
    const DataFile data = ReadDataFile();
    // 2004 through 2026 inclusive is 23 years with days off.
    ASSERT_EQ(data.years.size(), 23u);
    const WorkingCalendar calendar;
    std::map<DayKind, int> seen;
    for (int day = DayNumber(MakeDate(2004, 1, 1)); day <= DayNumber(MakeDate(2026, 12, 31)); ++day) {
        const Date date = DateOfDayNumber(day);
        const DayKind kind = calendar.KindOf(date);
        ++seen[kind];
        const bool statutory = !calendar.Describe(date).statutory.empty();
        const bool weekend = IsWeekend(date);
        if (statutory) {
            EXPECT_EQ(kind, DayKind::Holiday) << IsoText(date);
        } else if (data.work.count(day)) {
            // A listed working day is a makeup workday only when it falls on a weekend.
            EXPECT_EQ(kind, weekend ? DayKind::MakeupWorkday : DayKind::Workday) << IsoText(date);
        } else if (data.off.count(day)) {
            EXPECT_EQ(kind, DayKind::HolidayBreak) << IsoText(date);
        } else if (!weekend) {
            EXPECT_EQ(kind, DayKind::Workday) << IsoText(date);
        } else if (kind != DayKind::Weekend) {
            // A weekend day the data leaves out inside a break: days off on both sides.
            EXPECT_EQ(kind, DayKind::HolidayBreak) << IsoText(date);
            // Such a day must have a listed day off within two days on each side, so only
            // Saturday–Sunday gaps inside a break qualify.
            EXPECT_TRUE(data.off.count(day - 1) || data.off.count(day - 2)) << IsoText(date);
            EXPECT_TRUE(data.off.count(day + 1) || data.off.count(day + 2)) << IsoText(date);
        }
        EXPECT_TRUE(calendar.HasArrangement(YearOf(date)));
    }
    // Every weekday worked is a plain workday; the data lists no weekday as worked.
    for (int day : data.work) EXPECT_TRUE(IsWeekend(DateOfDayNumber(day))) << IsoText(DateOfDayNumber(day));
    // Equality holds only if every listed working day became a makeup workday and no other date
    // did.
    EXPECT_EQ(seen[DayKind::MakeupWorkday], static_cast<int>(data.work.size()));
    // About eleven holidays a year over 23 years gives well over 200; the bound just guards
    // against a calendar that finds almost none.
    EXPECT_GT(seen[DayKind::Holiday], 200);
}

// Kinds are compared by machine name so a failure prints readable names rather than enum numbers.
TEST(WorkingCalendarTest, TrickyDates) {
    const WorkingCalendar calendar;
    struct Case {
        Date date;
        DayKind kind;
        const char* why;
    };
    const Case cases[] = {
        {MakeDate(2026, 2, 28), DayKind::MakeupWorkday, "a Saturday worked for 春节"},
        {MakeDate(2026, 1, 4), DayKind::MakeupWorkday, "a Sunday worked for 元旦"},
        {MakeDate(2026, 3, 7), DayKind::Weekend, "an ordinary Saturday"},
        {MakeDate(2026, 3, 2), DayKind::Workday, "an ordinary Monday"},
        {MakeDate(2023, 1, 1), DayKind::Holiday, "元旦 on a Sunday"},
        {MakeDate(2023, 1, 2), DayKind::HolidayBreak, "the Monday off for it"},
        {MakeDate(2022, 12, 31), DayKind::HolidayBreak, "the Saturday before it, in the break"},
        {MakeDate(2017, 1, 1), DayKind::Holiday, "元旦 on a Sunday"},
        {MakeDate(2017, 1, 2), DayKind::HolidayBreak, "the Monday off for it"},
        {MakeDate(2014, 1, 30), DayKind::Workday, "除夕 worked: not statutory in 2014"},
        {MakeDate(2024, 2, 9), DayKind::Workday, "除夕 worked: not statutory in 2024"},
        {MakeDate(2013, 2, 9), DayKind::Holiday, "除夕 statutory in 2013, on a Saturday"},
        {MakeDate(2025, 1, 28), DayKind::Holiday, "除夕 statutory again from 2025"},
        {MakeDate(2026, 2, 16), DayKind::Holiday, "除夕 2026"},
        {MakeDate(2026, 2, 20), DayKind::HolidayBreak, "a day given in lieu"},
        {MakeDate(2026, 2, 21), DayKind::HolidayBreak, "a weekend day inside the break"},
        {MakeDate(2012, 6, 23), DayKind::Holiday, "端午 on a Saturday, left out of the data"},
        {MakeDate(2015, 6, 21), DayKind::HolidayBreak, "the Sunday inside 端午 2015, left out of the data"},
        {MakeDate(2015, 9, 3), DayKind::Holiday, "the one-time day of 2015"},
        {MakeDate(2015, 9, 6), DayKind::MakeupWorkday, "the Sunday worked for it"},
        {MakeDate(2017, 10, 4), DayKind::Holiday, "中秋 inside 国庆"},
        {MakeDate(2017, 10, 8), DayKind::HolidayBreak, "the last Sunday of that break"},
        {MakeDate(2027, 2, 6), DayKind::Holiday, "春节 in a year with no arrangement, on a Saturday"},
        {MakeDate(2027, 2, 9), DayKind::Workday, "no arrangement: a Tuesday is a workday"},
        {MakeDate(2027, 2, 13), DayKind::Weekend, "no arrangement: a Saturday is a weekend"},
    };
    // Each case gives its reason as the failure message.
    for (const Case& c : cases) EXPECT_EQ(MachineName(calendar.KindOf(c.date)), MachineName(c.kind)) << c.why;
}

TEST(WorkingCalendarTest, DescribesTheDayWithItsHolidayAndBreak) {
    const WorkingCalendar calendar;
    // 1 October 2020 carries both 国庆 and 中秋 but belongs to the one break named 国庆节.
    const DayDescription national = calendar.Describe(MakeDate(2020, 10, 1));
    EXPECT_EQ(national.kind, DayKind::Holiday);
    EXPECT_EQ(national.statutory.size(), 2u); // 国庆 and 中秋
    EXPECT_EQ(national.breakName, "国庆节");
    // A day given in lieu is part of a break but is not itself statutory.
    const DayDescription inLieu = calendar.Describe(MakeDate(2026, 10, 7));
    EXPECT_EQ(inLieu.kind, DayKind::HolidayBreak);
    EXPECT_TRUE(inLieu.inLieu);
    EXPECT_TRUE(inLieu.statutory.empty());
}

TEST(WorkingCalendarTest, AYearWithoutArrangementSaysSoUntilOneIsImported) {
    WorkingCalendar calendar;
    EXPECT_FALSE(calendar.HasArrangement(2027));
    // 2002 and 2003 come before the packaged data and 2027 and 2028 after it, so all four are
    // reported within the range.
    EXPECT_EQ(calendar.YearsWithoutArrangement(MakeDate(2002, 12, 1), MakeDate(2028, 1, 31)),
              (std::vector<int>{2002, 2003, 2027, 2028}));
    EXPECT_EQ(MissingArrangementText(2027), "2027 年的节假日安排尚未载入");
    // The second argument labels where the arrangement came from; the parse returns an optional
    // arrangement, with a problem text when it fails.
    const ArrangementParse parse = ParseChineseDaysJson(R"({
        "holidays": {"2027-02-05": "Spring Festival,春节,4", "2027-02-06": "Spring Festival,春节,4",
                     "2027-02-07": "Spring Festival,春节,4", "2027-02-08": "Spring Festival,春节,4",
                     "2027-02-09": "Spring Festival,春节,4"},
        "workdays": {"2027-02-20": "Spring Festival,春节,4"},
        "inLieuDays": {"2027-02-09": "Spring Festival,春节,4"}})",
                                                        "import");
    ASSERT_TRUE(parse.arrangement);
    // Adding an import for 2027 keeps the packaged years, as the check for 2026 confirms.
    calendar.AddArrangement(*parse.arrangement);
    EXPECT_TRUE(calendar.HasArrangement(2027));
    EXPECT_TRUE(calendar.HasArrangement(2026));
    EXPECT_EQ(calendar.YearsWithoutArrangement(MakeDate(2026, 1, 1), MakeDate(2028, 1, 1)), std::vector<int>{2028});
    // 9 February 2027 is listed both as a holiday and in lieu but is not statutory, so it becomes
    // a break day.
    EXPECT_EQ(calendar.KindOf(MakeDate(2027, 2, 9)), DayKind::HolidayBreak);
    EXPECT_EQ(calendar.KindOf(MakeDate(2027, 2, 20)), DayKind::MakeupWorkday);
    // A statutory date stays Holiday whatever the import says of it.
    EXPECT_EQ(calendar.KindOf(MakeDate(2027, 2, 6)), DayKind::Holiday);
}

TEST(WorkingCalendarTest, MarksByHandWinAndCanBeTakenBack) {
    WorkingCalendar calendar;
    const Date saturday = MakeDate(2026, 3, 7), holiday = MakeDate(2026, 10, 1);
    // A mark overrides the computed kind, even on a statutory day.
    calendar.SetMark(saturday, DayKind::MakeupWorkday); // a company that works a Saturday
    calendar.SetMark(holiday, DayKind::Workday);
    EXPECT_EQ(calendar.KindOf(saturday), DayKind::MakeupWorkday);
    EXPECT_EQ(calendar.KindOf(holiday), DayKind::Workday);
    EXPECT_TRUE(calendar.Describe(holiday).marked);
    // The statutory knowledge survives a mark; only the kind changes.
    EXPECT_EQ(calendar.Describe(holiday).statutory.size(), 1u); // still known as 国庆
    // Clearing the mark returns the date to its computed kind.
    calendar.ClearMark(holiday);
    EXPECT_EQ(calendar.KindOf(holiday), DayKind::Holiday);
    EXPECT_EQ(calendar.MarkOf(saturday), DayKind::MakeupWorkday);
    EXPECT_EQ(calendar.MarkOf(holiday), std::nullopt);
}

// A year's table of kinds is the kind of each of its dates: across the years
// of the packaged data and past them, with an import whose break crosses
// into the next year and marks on the year's first and last days.
TEST(WorkingCalendarTest, AYearsTableHoldsTheKindOfEachDate) {
    WorkingCalendar calendar;
    // This import's break runs from 31 December 2027 into January 2028, so a year's table must
    // take the arrangement across the year boundary.
    const ArrangementParse parse = ParseChineseDaysJson(R"({
        "holidays": {"2027-12-31": "New Year's Day,元旦,1", "2028-01-01": "New Year's Day,元旦,1",
                     "2028-01-03": "New Year's Day,元旦,1"},
        "workdays": {"2027-12-26": "New Year's Day,元旦,1"}, "inLieuDays": {}})",
                                                        "import");
    ASSERT_TRUE(parse.arrangement) << parse.problem;
    calendar.AddArrangement(*parse.arrangement);
    calendar.SetMark(MakeDate(2026, 1, 1), DayKind::Workday);
    calendar.SetMark(MakeDate(2026, 12, 31), DayKind::Holiday);
    // A mark on 29 February checks that the table of a leap year places it at the right index.
    calendar.SetMark(MakeDate(2000, 2, 29), DayKind::Weekend);
    // The years range from before the first statutory year to far beyond the packaged data,
    // covering years both with and without arrangements.
    for (int year : {1949, 1950, 1999, 2000, 2012, 2015, 2020, 2024, 2025, 2026, 2027, 2028, 2199, 2200}) {
        const std::vector<DayKind> table = calendar.KindsOfYear(year);
        const int first = DayNumber(MakeDate(year, 1, 1));
        // The table has one entry per day of the year: 365, or 366 in a leap year.
        ASSERT_EQ(table.size(), static_cast<std::size_t>(DayNumber(MakeDate(year, 12, 31)) - first + 1)) << year;
        for (std::size_t i = 0; i < table.size(); ++i) {
            const Date date = DateOfDayNumber(first + static_cast<int>(i));
            ASSERT_EQ(table[i], calendar.KindOf(date)) << IsoText(date);
        }
    }
    // Index 1 is 2 January 2028, unlisted yet taken as a break because it lies between listed days
    // off.
    EXPECT_EQ(calendar.KindsOfYear(2028)[1], DayKind::HolidayBreak); // a Sunday between two days off of the import
}

// The statutory days are kept once for the whole process: threads asking
// for the same years at once all get the same days.
TEST(WorkingCalendarTest, ThreadsShareTheStatutoryDaysOfTheProcess) {
    // Four threads each collect the days of 2100 through 2129 at the same time; all must match the
    // first thread's list.
    std::vector<std::vector<StatutoryDay>> seen(4);
    std::vector<std::thread> threads;
    for (std::size_t t = 0; t < seen.size(); ++t)
        threads.emplace_back([&seen, t] {
            for (int year = 2100; year < 2130; ++year)
                for (const StatutoryDay& day : StatutoryDays(year)) seen[t].push_back(day);
        });
    for (std::thread& thread : threads) thread.join();
    for (const auto& days : seen) EXPECT_EQ(days, seen[0]);
    // Thirty years of thirteen days each gives 390 entries.
    EXPECT_EQ(seen[0].size(), 30u * 13u);
}

} // namespace
} // namespace qs::calendar
