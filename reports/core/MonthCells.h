#pragma once
// The month view of the hours totals, without Qt: one cell per date of a
// month, weeks as rows from Monday to Sunday, each with the kind of its date,
// its totals (the same DayTotal the tables show), its leave mark and the
// texts the cell and its tip show (UTF-8).
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "calendar/core/CalendarBook.h"
#include "calendar/core/WorkingCalendar.h"
#include "reports/core/HoursTotals.h"

namespace qs::reports {

struct MonthCell {
    DateTime date = 0.0;
    int row = 0;          // the week of the month, from 0
    int column = 0;       // 0 Monday … 6 Sunday
    bool inRange = false; // within the range the totals cover; others show no figures
    calendar::DayDescription kind;
    const DayTotal* day = nullptr; // the date's totals, when it has records in the range
    std::optional<calendar::LeaveMark> leave;
    std::optional<calendar::OvertimeNote> overtimeNote; // set by AddOvertimeNotes
    // What the cell shows, line by line: the day of the month with the
    // festival of a statutory day, "手动标记" for a kind marked by hand,
    // "！" when flagged and "事后" when late; the hours worked
    // ("9.00小时") or "无法识别"; the overtime by rate ("150% 1.00");
    // the leave ("调休 全天", "调休 2.5 小时", as LeaveText words it),
    // beside the day when nothing else is.
    std::vector<std::string> lines;
    std::string tip;      // the whole story of the date, a line each
    bool flagged = false; // over the day's overtime cap
    // A record of the date entered or changed after its day (LateEntry bits,
    // reports/core/EnteredLate.h); its tip says which.
    unsigned char late = 0;
};

// The mark of a late cell, after its day of the month.
inline constexpr const char* kLateCellMark = "事后";

struct MonthCells {
    int year = 0;
    int month = 0;
    int rows = 0;                 // weeks the month touches
    std::vector<MonthCell> cells; // one per date, in date order
};

// The cells of a month with the totals of `report` over [first, last], the
// kinds of `calendar` and the leave marks given (the book's, by date).
MonthCells MakeMonthCells(int year, int month, const HoursReport& report, DateTime first, DateTime last,
                          const calendar::WorkingCalendar& calendar,
                          const std::map<calendar::Date, calendar::LeaveMark>& leave,
                          const std::vector<WorkDay>& records);

// "2025年10月".
std::string MonthTitle(int year, int month);

} // namespace qs::reports
