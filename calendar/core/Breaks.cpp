/*
 * Turns a year's arrangement, or without one its statutory days, into named breaks. Arranged dates
 * are grouped by break name in a day-by-day walk of the year. Statutory days the arrangement does
 * not give as days off are appended as unarranged breaks. All breaks are then ordered by their
 * first day off.
 */
#include "calendar/core/Breaks.h"

#include <algorithm>
#include <cstddef>
#include <map>

namespace qs::calendar {
namespace {

// Dates of one name further apart than this belong to two breaks.
constexpr int kMaxDaysWithinABreak = 40;

// Dates are visited in day order, so each break's vectors stay sorted and their back entries are
// its latest days. A date joins the open break of its name unless that break's latest day is more
// than kMaxDaysWithinABreak days behind.
std::vector<Break> ArrangedBreaks(const Arrangement& arrangement, int year) {
    std::vector<Break> breaks;
    std::map<std::string, std::size_t> open; // by name, the break whose last day is near
    for (int day = DayNumber(MakeDate(year, 1, 1)); day <= DayNumber(MakeDate(year, 12, 31)); ++day) {
        const Date date = DateOfDayNumber(day);
        const ArrangedDay arranged = arrangement.Find(date);
        if (arranged.as == ArrangedAs::Nothing) continue;
        const std::string name(arranged.breakName);
        auto found = open.find(name);
        if (found != open.end()) {
            const Break& known = breaks[found->second];
            const int lastDay = std::max(known.daysOff.empty() ? 0 : DayNumber(known.daysOff.back()),
                                         known.workdays.empty() ? 0 : DayNumber(known.workdays.back()));
            // For example, a break last seen on day 100 and a date on day 141 are 41 days apart. A
            // new break of that name then starts and takes its place in open.
            if (day - lastDay > kMaxDaysWithinABreak) found = open.end();
        }
        if (found == open.end()) {
            open[name] = breaks.size();
            breaks.push_back({name, {}, {}, false});
            found = open.find(name);
        }
        Break& into = breaks[found->second];
        (arranged.as == ArrangedAs::DayOff ? into.daysOff : into.workdays).push_back(date);
    }
    return breaks;
}

// One break for each run of the same festival in date order.
std::vector<Break> StatutoryBreaks(const std::vector<StatutoryDay>& days, bool unarranged) {
    std::vector<Break> breaks;
    for (const StatutoryDay& day : days) {
        const std::string_view name = FestivalName(day.festival);
        // A new break begins whenever the name differs from the previous day's, so a festival
        // recurring after another gives a second break.
        if (breaks.empty() || breaks.back().name != name) breaks.push_back({std::string(name), {}, {}, unarranged});
        breaks.back().daysOff.push_back(day.date);
    }
    return breaks;
}

std::vector<StatutoryDay> Unarranged(const Arrangement& arrangement, const std::vector<StatutoryDay>& days) {
    std::vector<StatutoryDay> left;
    for (const StatutoryDay& day : days)
        if (arrangement.Find(day.date).as != ArrangedAs::DayOff) left.push_back(day);
    return left;
}

} // namespace

std::vector<Break> BreaksOf(const WorkingCalendar& calendar, int year) {
    std::vector<Break> breaks;
    if (calendar.HasArrangement(year)) {
        breaks = ArrangedBreaks(calendar.arrangement(), year);
        const std::vector<Break> left =
            StatutoryBreaks(Unarranged(calendar.arrangement(), calendar.StatutoryDaysOf(year)), true);
        breaks.insert(breaks.end(), left.begin(), left.end());
    } else {
        breaks = StatutoryBreaks(calendar.StatutoryDaysOf(year), false);
    }
    // A break's workdays may come before its days off: its first day off places it.
    std::ranges::stable_sort(breaks, [](const Break& a, const Break& b) {
        // Breaks without a day off sort after those with one and compare equal among themselves,
        // so stable_sort keeps their order.
        if (a.daysOff.empty() || b.daysOff.empty()) return !a.daysOff.empty() && b.daysOff.empty();
        return DayNumber(a.daysOff.front()) < DayNumber(b.daysOff.front());
    });
    return breaks;
}

std::vector<StatutoryDay> UnarrangedStatutoryDays(const Arrangement& arrangement, int year) {
    if (!arrangement.Covers(year)) return {};
    return Unarranged(arrangement, StatutoryDays(year));
}

} // namespace qs::calendar
