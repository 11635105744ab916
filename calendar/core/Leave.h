#pragma once
// Leave as the user marks it on a date: 调休 (time off in lieu, spent from
// the balance that rest-day work earns), 年假, 病假, 事假 or other leave, for
// a whole standard day or a number of minutes. The calendar book keeps the
// marks; the ledger counts them.
#include <optional>
#include <string>
#include <string_view>

#include "calendar/core/CivilDate.h"

namespace qs::calendar {

enum class LeaveKind { InLieu, Annual, Sick, Personal, Other };

inline constexpr LeaveKind kAllLeaveKinds[] = {LeaveKind::InLieu, LeaveKind::Annual, LeaveKind::Sick,
                                               LeaveKind::Personal, LeaveKind::Other};

// "调休", "年假", "病假", "事假", "其他假".
std::string_view LeaveName(LeaveKind kind);
std::optional<LeaveKind> LeaveKindFromName(std::string_view name);
// "in_lieu", "annual", "sick", "personal", "other": the command line's names.
std::string_view LeaveMachineName(LeaveKind kind);

struct LeaveMark {
    Date date;
    LeaveKind kind = LeaveKind::InLieu;
    int minutes = 0; // 0: a whole standard day
    std::string note;

    bool operator==(const LeaveMark&) const = default;
};

} // namespace qs::calendar
