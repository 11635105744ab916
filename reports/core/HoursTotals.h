#pragma once
// Totals of work and overtime hours over a range of work dates: per day, per
// ISO week (cut to the range) and for the whole range, with an unpaid break
// taken off each day's work hours and each day measured against a standard
// day. A day with any record whose hours cannot be read is shown apart: its
// records are listed, its hours count nowhere.
#include <array>
#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

#include "calendar/core/Leave.h"
#include "calendar/core/Ledger.h"
#include "reports/core/DayKind.h"
#include "reports/core/HoursCalendar.h"
#include "reports/core/OneOrMore.h"
#include "reports/core/RecordHours.h"
#include "reports/core/WorkLog.h"
#include "store/DateTime.h"

namespace qs::reports {

struct HoursRule {
    int breakMinutes = 0;      // unpaid, taken once per day from its work hours
    int standardMinutes = 480; // the standard day

    bool operator==(const HoursRule&) const = default;
};

inline constexpr int kMaxBreakMinutes = 720;
inline constexpr int kMinStandardMinutes = 1;
inline constexpr int kMaxStandardMinutes = 1440;

// Whether both figures lie within the limits above.
bool IsSoundRule(const HoursRule& rule);

// Overtime by rate, with the kind of each date (reports/core/DayKind.h): on a
// working day (makeup workdays included) the time worked beyond the standard
// day counts at 150%, the overtime span included (a short day's overtime
// span first makes up the standard day); on a weekend or a rest day of a
// holiday break all time worked counts at 200%; on a statutory holiday all
// time worked counts at 300%.
enum Rate { kRate150, kRate200, kRate300 };
inline constexpr std::array<int, 3> kRatePercents{150, 200, 300};
using RateSeconds = std::array<int, 3>; // indexed by Rate

// Overtime past these is flagged, never refused.
inline constexpr int kDayOvertimeCapSeconds = 3 * 3600;    // a working day
inline constexpr int kMonthOvertimeCapSeconds = 36 * 3600; // a month, all rates

// A 调休 mark that asks more than there is: more than the standard day left
// by the day's own work (2.5 h on a day of 8 h worked), or taking the
// balance below zero. Never refused: the reports flag it beside the balance
// and in the day's 提示.
struct InLieuWarning {
    calendar::Date date;
    int minutes = 0;         // the mark's (a whole day: the standard day)
    int workedSeconds = 0;   // the day's work and overtime
    int standardMinutes = 0; // the standard day it is measured against
    int balanceMinutes = 0;  // the balance after the day
    bool beyondDay = false;  // the mark and the day's work pass the standard day
    bool belowZero = false;  // the balance after the day is below zero

    bool operator==(const InLieuWarning&) const = default;
};

struct DayTotal {
    DateTime date = 0.0;
    OneOrMore<std::size_t> records; // indexes into the records given, in record order (their Hours())
    bool readable = true;           // false when any record's hours cannot be read
    bool worked = false;            // readable and some time given
    int workSeconds = 0;            // after the break
    int breakSeconds = 0;           // the break actually taken (never more than the work)
    int overtimeSeconds = 0;
    int differenceSeconds = 0; // work + overtime - standard day, on working days worked
    DayKind kind = DayKind::Workday;
    KindSource kindSource = KindSource::Law;
    RateSeconds rateSeconds{};                // readable days only
    std::optional<calendar::LeaveMark> leave; // the date's leave mark
    int inLieuEarnedMinutes = 0;              // the 调休 the day's work earned
    std::optional<InLieuWarning> inLieuOver;  // a 调休 mark past what there is
    // A working day with more than kDayOvertimeCapSeconds at 150%.
    bool OverDayCap() const { return IsWorkingDay(kind) && rateSeconds[kRate150] > kDayOvertimeCapSeconds; }
};

struct PeriodTotal {
    DateTime first = 0.0; // the dates of the period (a week is cut to the range)
    DateTime last = 0.0;
    int recordCount = 0;
    int daysWorked = 0;
    int unreadableDays = 0;
    int workSeconds = 0;
    int overtimeSeconds = 0;
    int differenceSeconds = 0;
    RateSeconds rateSeconds{};
    std::array<int, std::size(kAllDayKinds)> daysWorkedByKind{}; // indexed by DayKind
    // Means over the days worked with a work span of each day's first
    // clock-in and last clock-out, to the nearest minute: seconds from
    // midnight of the work date, so a clock-out of a night shift counts past
    // kSecondsPerDay (02:00 as 26:00) instead of pulling the mean into the
    // morning. A second record of the same day moves neither.
    std::optional<int> averageClockIn;
    std::optional<int> averageClockOut;
};

struct WeekTotal {
    int isoYear = 0;
    int isoWeek = 0;
    PeriodTotal total;
};

// The overtime of one calendar month at all rates, counted over the part of
// the month that lies in the range (so a month cut by the range is never
// flagged by more than it holds).
struct MonthOvertime {
    int year = 0;
    int month = 0;
    int seconds = 0;           // at all rates: the sum of rateSeconds
    RateSeconds rateSeconds{}; // at each rate
    bool OverCap() const { return seconds > kMonthOvertimeCapSeconds; }
};

// The 调休 ledger and the leave of a range. Work at 200% earns time off in
// lieu minute for minute, unless the user chose that rest-day work is paid;
// work at 300% never earns; a 调休 mark spends its minutes (a whole day: the
// standard day). The balance is counted from the first record of the file,
// whatever the range, and may fall below zero.
struct LeaveTotals {
    bool restDayWorkPaid = false;              // as the rule went: rest-day work paid, or turned into 调休
    int inLieuBalanceMinutes = 0;              // at the range's last date
    std::vector<calendar::LedgerMonth> months; // each month of the range
    calendar::AnnualLeave annual;              // the whole year of the range's last date
    std::vector<calendar::LeaveMark> marks;    // in the range, in date order
    std::vector<InLieuWarning> inLieuWarnings; // the range's 调休 marks past what there is, in date order
};

struct HoursReport {
    std::vector<DayTotal> days;        // dates with records, in date order
    std::vector<WeekTotal> weeks;      // weeks with records, in date order
    std::vector<MonthOvertime> months; // months with records, in date order
    PeriodTotal total;
    LeaveTotals leave;
    std::shared_ptr<const DayKinds> kinds; // the kinds of dates the totals went by

    // The kind of any date by the calendar the totals went by.
    DayKind KindOf(DateTime date) const { return kinds ? kinds->KindOf(date) : KindOfDate(date); }
    KindSource SourceOf(DateTime date) const { return kinds ? kinds->SourceOf(date) : KindSourceOfDate(date); }
};

// Totals of the records whose work date lies in [first, last] (dates), by
// the calendar and leave given (the packaged calendar, no leave, by default).
HoursReport ComputeHours(const std::vector<WorkDay>& records, DateTime first, DateTime last, const HoursRule& rule,
                         const HoursCalendar& calendar = {});

// The ISO 8601 week of a date: weeks start on Monday; week 1 holds the
// year's first Thursday.
struct IsoWeekOfDate {
    int year = 0;
    int week = 0;
    bool operator==(const IsoWeekOfDate&) const = default;
};
IsoWeekOfDate IsoWeekOf(DateTime date);

// The first and last date of a month.
DateTime FirstOfMonth(int year, int month);
DateTime LastOfMonth(int year, int month);

} // namespace qs::reports
