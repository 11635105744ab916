#include "reports/core/DayKind.h"

#include <array>
#include <cmath>
#include <unordered_map>

#include "calendar/core/WorkingCalendar.h"

namespace qs::reports {
namespace {

// The calendar caches each year's statutory days as they are asked for: one
// per thread.
const calendar::WorkingCalendar& workingCalendar() {
    thread_local const calendar::WorkingCalendar instance;
    return instance;
}

calendar::Date civil(DateTime date) { return calendar::MakeDate(YearOf(date), MonthOf(date), DayOf(date)); }

} // namespace

// The kinds of a whole year are worked out at its first date asked for and
// kept: a report over years asks for every date.
DayKind KindOfDate(DateTime date) {
    thread_local std::unordered_map<int, std::vector<DayKind>> years;
    const int year = YearOf(date);
    auto found = years.find(year);
    if (found == years.end()) {
        std::vector<DayKind> kinds;
        const int first = calendar::DayNumber(calendar::MakeDate(year, 1, 1));
        const int last = calendar::DayNumber(calendar::MakeDate(year, 12, 31));
        kinds.reserve(static_cast<std::size_t>(last - first + 1));
        for (int day = first; day <= last; ++day)
            kinds.push_back(workingCalendar().KindOf(calendar::DateOfDayNumber(day)));
        found = years.emplace(year, std::move(kinds)).first;
    }
    const auto offset = static_cast<long>(std::floor(date) - std::floor(MakeDateTime(year, 1, 1)));
    return found->second[static_cast<std::size_t>(offset)];
}

const char* DayKindName(DayKind kind) {
    switch (kind) {
        case DayKind::Workday:
            return "工作日";
        case DayKind::Weekend:
            return "周末";
        case DayKind::Holiday:
            return "法定节假日";
        case DayKind::HolidayBreak:
            return "节假日休息";
        case DayKind::MakeupWorkday:
            return "调休上班";
    }
    return "";
}

std::string WeekdayText(DateTime date) {
    static constexpr std::array<const char*, 7> kNames{"周日", "周一", "周二", "周三", "周四", "周五", "周六"};
    return kNames[static_cast<std::size_t>(DayOfWeek(date) - 1)];
}

std::vector<std::string> MissingArrangementNotes(DateTime first, DateTime last) {
    std::vector<std::string> notes;
    for (int year : workingCalendar().YearsWithoutArrangement(civil(first), civil(last)))
        notes.push_back(calendar::MissingArrangementText(year));
    return notes;
}

} // namespace qs::reports
