#include "calendar/core/Breaks.h"

#include <algorithm>
#include <cstddef>
#include <map>

namespace qs::calendar {
namespace {

// Dates of one name further apart than this belong to two breaks.
constexpr int kMaxDaysWithinABreak = 40;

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
            if (day - lastDay > kMaxDaysWithinABreak) found = open.end();
        }
        if (found == open.end()) {
            open[name] = breaks.size();
            breaks.push_back({name, {}, {}});
            found = open.find(name);
        }
        Break& into = breaks[found->second];
        (arranged.as == ArrangedAs::DayOff ? into.daysOff : into.workdays).push_back(date);
    }
    return breaks;
}

std::vector<Break> StatutoryBreaks(const WorkingCalendar& calendar, int year) {
    std::vector<Break> breaks;
    for (const StatutoryDay& day : calendar.StatutoryDaysOf(year)) {
        const std::string_view name = FestivalName(day.festival);
        if (breaks.empty() || breaks.back().name != name) breaks.push_back({std::string(name), {}, {}});
        breaks.back().daysOff.push_back(day.date);
    }
    return breaks;
}

} // namespace

std::vector<Break> BreaksOf(const WorkingCalendar& calendar, int year) {
    std::vector<Break> breaks =
        calendar.HasArrangement(year) ? ArrangedBreaks(calendar.arrangement(), year) : StatutoryBreaks(calendar, year);
    // A break's workdays may come before its days off: its first day off places it.
    std::ranges::stable_sort(breaks, [](const Break& a, const Break& b) {
        if (a.daysOff.empty() || b.daysOff.empty()) return !a.daysOff.empty() && b.daysOff.empty();
        return DayNumber(a.daysOff.front()) < DayNumber(b.daysOff.front());
    });
    return breaks;
}

} // namespace qs::calendar
