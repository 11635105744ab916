#pragma once
// The kinds of day of the working calendar, with the machine names that
// reports and the command line use.
#include <optional>
#include <string_view>

namespace qs::calendar {

enum class DayKind {
    Workday,       // an ordinary workday
    Weekend,       // Saturday or Sunday, not worked in a holiday arrangement
    Holiday,       // a statutory holiday (overtime 300%)
    HolidayBreak,  // another rest day of a holiday break: moved or given in lieu (200%)
    MakeupWorkday, // a weekend day worked in a holiday arrangement
};

inline constexpr DayKind kAllDayKinds[] = {DayKind::Workday, DayKind::Weekend, DayKind::Holiday, DayKind::HolidayBreak,
                                           DayKind::MakeupWorkday};

// "workday", "weekend", "holiday", "holiday_break", "makeup_workday".
std::string_view MachineName(DayKind kind);
std::optional<DayKind> DayKindFromMachineName(std::string_view name);

// Whether a day of this kind is a working day (workday or makeup workday).
bool IsWorkingDay(DayKind kind);

} // namespace qs::calendar
