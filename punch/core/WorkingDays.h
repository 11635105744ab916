#pragma once
// Which days a forgotten clock-out is looked for on: the last working day
// before today by the working calendar, so a holiday break or a weekend
// is stepped over and a weekend day worked in its place counts, and every
// day after it up to yesterday (a rest day worked, a night shift).
#include <optional>
#include <vector>

#include "calendar/core/WorkingCalendar.h"
#include "store/DateTime.h"

namespace qs::punch {

// How far back the search goes: longer than any holiday break.
inline constexpr int kWorkingDaySearchDays = 31;

// The last working day (workday or makeup workday of `calendar`) before the
// date of `today`; nothing when none lies within kWorkingDaySearchDays days.
std::optional<DateTime> LastWorkingDayBefore(DateTime today, const calendar::WorkingCalendar& calendar);

// The days from yesterday back to the last working day before `today`,
// latest first: yesterday alone when no working day lies within the search.
std::vector<DateTime> DaysLeftOpenBefore(DateTime today, const calendar::WorkingCalendar& calendar);

// The user's working calendar: the calendar book beside the record files
// (its imported arrangements and hand-marked days over the packaged
// calendar). Read, never made: the packaged calendar when there is no book
// or it cannot be read.
calendar::WorkingCalendar UsersWorkingCalendar();

} // namespace qs::punch
