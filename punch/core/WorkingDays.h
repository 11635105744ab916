#pragma once
// Which day the question at connecting asks about: the last working day
// before today by the working calendar, so a holiday break or a weekend
// is stepped over and a weekend day worked in its place counts.
#include <optional>

#include "calendar/core/WorkingCalendar.h"
#include "store/DateTime.h"

namespace qs::punch {

// How far back the search goes: longer than any holiday break.
inline constexpr int kWorkingDaySearchDays = 31;

// The last working day (workday or makeup workday of `calendar`) before the
// date of `today`; nothing when none lies within kWorkingDaySearchDays days.
std::optional<DateTime> LastWorkingDayBefore(DateTime today, const calendar::WorkingCalendar& calendar);

} // namespace qs::punch
