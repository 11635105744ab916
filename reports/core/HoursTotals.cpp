#include "reports/core/HoursTotals.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>

#include "store/CivilDate.h"

namespace qs::reports {
namespace {

long dayNumber(DateTime date) { return static_cast<long>(std::floor(date)); }

// The same of a civil date, without splitting a date-time: days from value
// zero (30 December 1899, a Saturday).
long dayNumber(CivilDate date) {
    constexpr long kDaysBeforeUnixEpoch = 25569;
    return static_cast<long>(std::chrono::sys_days{date}.time_since_epoch().count()) + kDaysBeforeUnixEpoch;
}

// The Monday on or before a day.
long mondayOf(long day) { return day - (((day - 2) % 7 + 7) % 7); }

int toMinute(double seconds) { return static_cast<int>(std::llround(seconds / 60.0)) * 60; }

// Sums of one period as they are gathered, before the means are taken.
struct Gathering {
    PeriodTotal total;
    std::int64_t clockInSum = 0;
    std::int64_t clockOutSum = 0;
    int spans = 0; // days with a work span

    void add(const DayTotal& day) {
        total.recordCount += static_cast<int>(day.records.size());
        if (!day.readable) {
            ++total.unreadableDays;
            return;
        }
        if (day.worked) {
            ++total.daysWorked;
            ++total.daysWorkedByKind[static_cast<std::size_t>(day.kind)];
        }
        total.workSeconds += day.workSeconds;
        total.overtimeSeconds += day.overtimeSeconds;
        total.differenceSeconds += day.differenceSeconds;
        for (std::size_t rate = 0; rate < day.rateSeconds.size(); ++rate)
            total.rateSeconds[rate] += day.rateSeconds[rate];
        std::optional<Span> first; // first clock-in and last clock-out of the day
        for (const RecordHours& hours : day.hours) {
            if (!hours.work) continue;
            if (!first) first = hours.work;
            first->start = std::min(first->start, hours.work->start);
            first->end = std::max(first->end, hours.work->end);
        }
        if (!first) return;
        clockInSum += first->start;
        clockOutSum += first->end;
        ++spans;
    }

    PeriodTotal finish() {
        if (spans > 0) {
            total.averageClockIn = toMinute(static_cast<double>(clockInSum) / spans);
            total.averageClockOut = toMinute(static_cast<double>(clockOutSum) / spans);
        }
        return total;
    }
};

void settle(DayTotal& day, const HoursRule& rule) {
    int work = 0;
    for (const RecordHours& hours : day.hours) {
        if (!hours.Readable()) {
            day.readable = false;
            day.worked = false;
            day.workSeconds = day.breakSeconds = day.overtimeSeconds = day.differenceSeconds = 0;
            return;
        }
        day.worked = day.worked || hours.AnyTime();
        work += hours.WorkSeconds();
        day.overtimeSeconds += hours.OvertimeSeconds();
    }
    day.breakSeconds = std::min(work, rule.breakMinutes * 60);
    day.workSeconds = work - day.breakSeconds;
    // Only a working day has a standard day to fall short of or pass.
    const int beyond = day.workSeconds + day.overtimeSeconds - rule.standardMinutes * 60;
    if (day.worked && IsWorkingDay(day.kind)) day.differenceSeconds = beyond;
    switch (day.kind) {
        case DayKind::Workday:
        case DayKind::MakeupWorkday:
            day.rateSeconds[kRate150] = std::max(0, beyond);
            break;
        case DayKind::Weekend:
        case DayKind::HolidayBreak:
            day.rateSeconds[kRate200] = day.workSeconds + day.overtimeSeconds;
            break;
        case DayKind::Holiday:
            day.rateSeconds[kRate300] = day.workSeconds + day.overtimeSeconds;
            break;
    }
}

} // namespace

bool IsSoundRule(const HoursRule& rule) {
    return rule.breakMinutes >= 0 && rule.breakMinutes <= kMaxBreakMinutes &&
           rule.standardMinutes >= kMinStandardMinutes && rule.standardMinutes <= kMaxStandardMinutes;
}

IsoWeekOfDate IsoWeekOf(DateTime date) {
    const DateTime day = std::floor(date);
    const int isoWeekday = (DayOfWeek(day) + 5) % 7 + 1; // Monday 1 … Sunday 7
    const DateTime thursday = day - isoWeekday + 4;
    const int year = YearOf(thursday);
    const int week = static_cast<int>((dayNumber(thursday) - dayNumber(MakeDateTime(year, 1, 1))) / 7) + 1;
    return {year, week};
}

DateTime FirstOfMonth(int year, int month) { return MakeDateTime(year, month, 1); }

DateTime LastOfMonth(int year, int month) {
    return month == 12 ? MakeDateTime(year + 1, 1, 1) - 1 : MakeDateTime(year, month + 1, 1) - 1;
}

namespace {

int earnedMinutes(const DayTotal& day, const LeaveRule& rule) {
    if (rule.restDayWorkPaid || !day.readable) return 0;
    return (day.rateSeconds[kRate200] + 30) / 60;
}

// The ledger of the range: what the days before it earned (only records on
// rest days need reading), what the range's days earned, and every mark.
LeaveTotals leaveTotals(const std::vector<WorkDay>& records, const std::vector<std::size_t>& before,
                        const HoursReport& report, const DayKinds& kinds, const HoursRule& rule,
                        const HoursCalendar& calendar, long from, long to) {
    std::map<calendar::Date, int> earned;
    if (!calendar.leaveRule.restDayWorkPaid) {
        DayTotal day;
        CivilDate civil{};
        const auto settleDay = [&] {
            if (day.hours.empty()) return;
            settle(day, rule);
            if (const int minutes = earnedMinutes(day, calendar.leaveRule)) earned[civil] += minutes;
        };
        for (std::size_t index : before) {
            if (!day.hours.empty() && civil != records[index].workDate) {
                settleDay();
                day = DayTotal{};
            }
            civil = records[index].workDate;
            day.kind = kinds.KindOf(civil);
            day.hours.push_back(records[index].Hours());
        }
        settleDay();
        for (const DayTotal& inRange : report.days)
            if (inRange.inLieuEarnedMinutes) earned[CivilDateOf(inRange.date)] += inRange.inLieuEarnedMinutes;
    }
    static const LeaveMarks kNoLeave;
    const LeaveMarks& marks = calendar.leave ? *calendar.leave : kNoLeave;
    const calendar::Ledger ledger(earned, marks, rule.standardMinutes);
    LeaveTotals totals;
    const calendar::Date first = CivilDateOf(static_cast<DateTime>(from)),
                         last = CivilDateOf(static_cast<DateTime>(to));
    totals.restDayWorkPaid = calendar.leaveRule.restDayWorkPaid;
    totals.inLieuBalanceMinutes = ledger.BalanceAt(last);
    totals.months = ledger.Months(first, last);
    totals.annual = ledger.AnnualLeaveOf(calendar::YearOf(last), calendar.leaveRule.annualLeaveDays);
    for (auto mark = marks.lower_bound(first); mark != marks.end() && !(last < mark->first); ++mark) {
        totals.marks.push_back(mark->second);
        if (mark->second.kind != calendar::LeaveKind::InLieu) continue;
        // What the day's own work leaves of its standard day, and the balance after it.
        InLieuWarning warning{.date = mark->first,
                              .minutes = calendar::LeaveMinutes(mark->second, rule.standardMinutes),
                              .standardMinutes = rule.standardMinutes,
                              .balanceMinutes = ledger.BalanceAt(mark->first)};
        const DateTime date = DateTimeOf(mark->first);
        const auto day = std::ranges::lower_bound(report.days, date, {}, &DayTotal::date);
        if (day != report.days.end() && day->date == date && day->readable)
            warning.workedSeconds = day->workSeconds + day->overtimeSeconds;
        warning.beyondDay = warning.minutes * 60 + warning.workedSeconds > rule.standardMinutes * 60;
        warning.belowZero = warning.balanceMinutes < 0;
        if (warning.beyondDay || warning.belowZero) totals.inLieuWarnings.push_back(warning);
    }
    return totals;
}

} // namespace

HoursReport ComputeHours(const std::vector<WorkDay>& records, DateTime first, DateTime last, const HoursRule& rule,
                         const HoursCalendar& calendar) {
    const long from = dayNumber(first);
    const long to = dayNumber(last);
    HoursReport report;
    report.kinds = calendar.kinds ? calendar.kinds : PackagedDayKinds();
    const DayKinds& kinds = *report.kinds;
    // The records of the range, and those of rest days before it (for the
    // 调休 they earned).
    std::vector<std::size_t> chosen, before;
    const bool earning = !calendar.leaveRule.restDayWorkPaid;
    for (std::size_t i = 0; i < records.size(); ++i) {
        const long day = dayNumber(records[i].workDate);
        if (day >= from && day <= to)
            chosen.push_back(i);
        else if (day < from && earning && kinds.IsRestDay(records[i].workDate))
            before.push_back(i);
    }
    const auto earlier = [&records](std::size_t a, std::size_t b) { return records[a].workDate < records[b].workDate; };
    // A log is mostly kept day by day: often there is nothing to sort.
    if (!std::is_sorted(chosen.begin(), chosen.end(), earlier)) std::stable_sort(chosen.begin(), chosen.end(), earlier);
    if (!std::is_sorted(before.begin(), before.end(), earlier)) std::stable_sort(before.begin(), before.end(), earlier);

    report.days.reserve(chosen.size());
    std::vector<CivilDate> civilDates; // of each day
    civilDates.reserve(chosen.size());
    for (std::size_t index : chosen) {
        const DateTime date = DateTimeOf(records[index].workDate);
        if (report.days.empty() || report.days.back().date != date) {
            report.days.emplace_back();
            report.days.back().date = date;
            civilDates.push_back(records[index].workDate);
        }
        report.days.back().records.push_back(index);
        report.days.back().hours.push_back(records[index].Hours());
    }

    Gathering whole;
    whole.total.first = DateOnly(first);
    whole.total.last = DateOnly(last);
    std::optional<IsoWeekOfDate> currentWeek;
    Gathering week;
    const auto closeWeek = [&] {
        if (currentWeek) report.weeks.push_back({currentWeek->year, currentWeek->week, week.finish()});
    };
    long weekMonday = 0; // of the week open
    for (std::size_t at = 0; at < report.days.size(); ++at) {
        DayTotal& day = report.days[at];
        const CivilDate civil = civilDates[at];
        day.kind = kinds.KindOf(civil);
        day.kindSource = kinds.SourceOf(civil);
        settle(day, rule);
        day.inLieuEarnedMinutes = earnedMinutes(day, calendar.leaveRule);
        if (calendar.leave) {
            const auto mark = calendar.leave->find(civil);
            if (mark != calendar.leave->end()) day.leave = mark->second;
        }
        const int year = static_cast<int>(civil.year()), month = static_cast<int>(static_cast<unsigned>(civil.month()));
        if (report.months.empty() || report.months.back().year != year || report.months.back().month != month)
            report.months.push_back({.year = year, .month = month});
        MonthOvertime& monthTotal = report.months.back();
        for (std::size_t rate = 0; rate < day.rateSeconds.size(); ++rate) {
            monthTotal.rateSeconds[rate] += day.rateSeconds[rate];
            monthTotal.seconds += day.rateSeconds[rate];
        }
        // A week is worked out once, at its first day.
        const long monday = mondayOf(dayNumber(civil));
        if (!currentWeek || monday != weekMonday) {
            closeWeek();
            currentWeek = IsoWeekOf(day.date);
            weekMonday = monday;
            // Monday to Sunday, cut to the range.
            week = {};
            week.total.first = std::max(static_cast<DateTime>(monday), whole.total.first);
            week.total.last = std::min(static_cast<DateTime>(monday + 6), whole.total.last);
        }
        week.add(day);
        whole.add(day);
    }
    closeWeek();
    report.total = whole.finish();
    report.leave = leaveTotals(records, before, report, kinds, rule, calendar, from, to);
    for (const InLieuWarning& warning : report.leave.inLieuWarnings) {
        const auto day = std::ranges::lower_bound(report.days, DateTimeOf(warning.date), {}, &DayTotal::date);
        if (day != report.days.end() && day->date == DateTimeOf(warning.date)) day->inLieuOver = warning;
    }
    return report;
}

} // namespace qs::reports
