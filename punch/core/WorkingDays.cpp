#include "punch/core/WorkingDays.h"

#include "calendar/core/DayKind.h"

namespace qs::punch {

std::optional<DateTime> LastWorkingDayBefore(DateTime today, const calendar::WorkingCalendar& calendar) {
    const DateTime start = DateOnly(today);
    for (int back = 1; back <= kWorkingDaySearchDays; ++back) {
        const DateTime day = start - back;
        const calendar::Date date = calendar::MakeDate(YearOf(day), MonthOf(day), DayOf(day));
        if (calendar::IsWorkingDay(calendar.KindOf(date))) return day;
    }
    return std::nullopt;
}

} // namespace qs::punch
