/*
 * Looks up each leave kind's display name and command-line name in one table, and finds a kind by
 * its display name.
 */
#include "calendar/core/Leave.h"

namespace qs::calendar {
namespace {

struct LeaveNames {
    LeaveKind kind;
    std::string_view name, machine;
};

// One row per kind; each lookup scans the table in order and takes the first match.
constexpr LeaveNames kLeaveNames[] = {
    {LeaveKind::InLieu, "调休", "in_lieu"},    {LeaveKind::Annual, "年假", "annual"}, {LeaveKind::Sick, "病假", "sick"},
    {LeaveKind::Personal, "事假", "personal"}, {LeaveKind::Other, "其他假", "other"},
};

} // namespace

std::string_view LeaveName(LeaveKind kind) {
    for (const LeaveNames& names : kLeaveNames)
        if (names.kind == kind) return names.name;
    // An empty view for a kind with no row.
    return {};
}

std::optional<LeaveKind> LeaveKindFromName(std::string_view name) {
    for (const LeaveNames& names : kLeaveNames)
        if (names.name == name) return names.kind;
    return std::nullopt;
}

std::string_view LeaveMachineName(LeaveKind kind) {
    for (const LeaveNames& names : kLeaveNames)
        if (names.kind == kind) return names.machine;
    return {};
}

} // namespace qs::calendar
