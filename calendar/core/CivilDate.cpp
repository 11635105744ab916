/*
 * Converts dates to and from day numbers through std::chrono's sys_days, and reads their year and
 * weekday.
 */
#include "calendar/core/CivilDate.h"

namespace qs::calendar {

using namespace std::chrono;

// sys_days counts from 1 January 1970, so 2 January 1970 gives 1.
int DayNumber(Date date) { return static_cast<int>(sys_days{date}.time_since_epoch().count()); }

Date DateOfDayNumber(int dayNumber) { return Date{sys_days{days{dayNumber}}}; }

int YearOf(Date date) { return static_cast<int>(date.year()); }

bool IsWeekend(Date date) {
    const weekday day{sys_days{date}};
    return day == Saturday || day == Sunday;
}

} // namespace qs::calendar
