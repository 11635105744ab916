/*
 * Maps each day kind to its machine name and back, and tells working kinds from rest kinds.
 */
#include "calendar/core/DayKind.h"

namespace qs::calendar {

std::string_view MachineName(DayKind kind) {
    switch (kind) {
        case DayKind::Workday:
            return "workday";
        case DayKind::Weekend:
            return "weekend";
        case DayKind::Holiday:
            return "holiday";
        case DayKind::HolidayBreak:
            return "holiday_break";
        case DayKind::MakeupWorkday:
            return "makeup_workday";
    }
    // Reached only for a value outside the enumerators, which falls back to "workday".
    return "workday";
}

std::optional<DayKind> DayKindFromMachineName(std::string_view name) {
    // Matches names exactly against kAllDayKinds, so an unknown or differently cased name gives
    // nullopt.
    for (DayKind kind : kAllDayKinds) {
        if (MachineName(kind) == name) return kind;
    }
    return std::nullopt;
}

bool IsWorkingDay(DayKind kind) { return kind == DayKind::Workday || kind == DayKind::MakeupWorkday; }

} // namespace qs::calendar
