#pragma once
// What the hours totals take from the calendar book and the settings: the
// kinds of dates (with the user's imported arrangements and hand marks), the
// leave marks, and how rest-day work is repaid. The window and the command
// line both read it here, so both count the same.
#include <map>
#include <memory>
#include <string>

#include "calendar/core/Leave.h"
#include "calendar/core/OvertimeNote.h"
#include "reports/core/DayKind.h"
#include "store/RecordFiles.h"

namespace qs::reports {

// How rest-day work is repaid, and the yearly 年假, as the user sets them.
struct LeaveRule {
    bool restDayWorkPaid = false; // 休息日加班发加班费: rest-day work earns no 调休
    int annualLeaveDays = 5;      // 年假 days a year

    bool operator==(const LeaveRule&) const = default;
};

inline constexpr int kMaxAnnualLeaveDays = 365;

using LeaveMarks = std::map<calendar::Date, calendar::LeaveMark>;

struct HoursCalendar {
    std::shared_ptr<const DayKinds> kinds;   // the packaged calendar when empty
    std::shared_ptr<const LeaveMarks> leave; // no leave when empty
    LeaveRule leaveRule;
    std::shared_ptr<const calendar::OvertimeNotes> overtimeNotes = nullptr; // no notes when empty
};

// The packaged calendar's kinds, shared (one per thread).
std::shared_ptr<const DayKinds> PackagedDayKinds();

// The calendar book at `path` read into the totals' calendar. A missing
// book is not made: the packaged calendar and no leave, as when the book
// cannot be read; then `bookError` holds the store's code (0 when missing).
HoursCalendar LoadHoursCalendar(const LeaveRule& rule, int& bookError, const std::string& path = CalendarBookPath());

} // namespace qs::reports
