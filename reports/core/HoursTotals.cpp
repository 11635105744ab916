#include "reports/core/HoursTotals.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "store/CivilDate.h"

namespace qs::reports {
namespace {

// Days from value zero (30 December 1899, a Saturday) to 1 January 1970.
constexpr long kDaysBeforeUnixEpoch = 25569;

// The day number of a date: days from value zero.
long dayNumber(DateTime date) { return static_cast<long>(std::floor(date)); }

// The same of a civil date, without splitting a date-time.
long dayNumber(CivilDate date) {
    return static_cast<long>(std::chrono::sys_days{date}.time_since_epoch().count()) + kDaysBeforeUnixEpoch;
}

// The civil date of a day number.
CivilDate civilDateOfDay(long day) {
    return CivilDate{std::chrono::sys_days{std::chrono::days{day - kDaysBeforeUnixEpoch}}};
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

    void add(const DayTotal& day, const std::vector<WorkDay>& records) {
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
        for (std::size_t index : day.records) {
            const RecordHours& hours = records[index].Hours();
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

void settle(DayTotal& day, const std::vector<WorkDay>& records, const HoursRule& rule) {
    int work = 0;
    for (std::size_t index : day.records) {
        const RecordHours& hours = records[index].Hours();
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
    // The week is the year's that holds its Thursday.
    const long thursday = mondayOf(dayNumber(date)) + 3;
    const CivilDate civil = civilDateOfDay(thursday);
    const long january1 = dayNumber(CivilDate{civil.year(), std::chrono::January, std::chrono::day{1}});
    return {static_cast<int>(civil.year()), static_cast<int>((thursday - january1) / 7) + 1};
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

// A record of the range and its day number, as the totals take them in date
// order.
struct Dated {
    long day;
    std::size_t index;
};

// The totals of a range as its records come in date order: each day is
// settled when the next one starts, and goes into its month, its week and
// the range's totals at once, so the days are walked only while they are
// made.
class RangeTotals {
public:
    RangeTotals(HoursReport& report, const std::vector<WorkDay>& records, const HoursRule& rule,
                const HoursCalendar& calendar, DateTime first, DateTime last)
        : report_(report), records_(records), kinds_(*report.kinds), rule_(rule), calendar_(calendar) {
        whole_.total.first = DateOnly(first);
        whole_.total.last = DateOnly(last);
        if (calendar.leave) mark_ = calendar.leave->lower_bound(CivilDateOf(whole_.total.first));
    }
    RangeTotals(const RangeTotals&) = delete;
    RangeTotals& operator=(const RangeTotals&) = delete;

    // The next record in date order (a date never earlier than the last).
    void add(std::size_t index, long day) {
        if (!open_ || day != openDay_) {
            close();
            open_ = true;
            openDay_ = day;
            openDate_ = records_[index].workDate;
            DayTotal& total = report_.days.emplace_back();
            total.date = static_cast<DateTime>(day);
        }
        DayTotal& total = report_.days.back();
        total.records.push_back(index);
    }

    // The 调休 each day of the range earned, in date order.
    void finish(std::map<calendar::Date, int>& earned) {
        close();
        closeWeek();
        report_.total = whole_.finish();
        earned.insert(earned_.begin(), earned_.end());
    }

private:
    void close() {
        if (!open_) return;
        open_ = false;
        DayTotal& day = report_.days.back();
        const CivilDate civil = openDate_;
        day.kind = kinds_.KindOf(civil);
        day.kindSource = kinds_.SourceOf(civil);
        settle(day, records_, rule_);
        day.inLieuEarnedMinutes = earnedMinutes(day, calendar_.leaveRule);
        if (day.inLieuEarnedMinutes) earned_.emplace_back(civil, day.inLieuEarnedMinutes);
        if (calendar_.leave) {
            // The marks are walked beside the days, both in date order.
            while (mark_ != calendar_.leave->end() && mark_->first < civil) ++mark_;
            if (mark_ != calendar_.leave->end() && mark_->first == civil) day.leave = mark_->second;
        }
        const int year = static_cast<int>(civil.year()), month = static_cast<int>(static_cast<unsigned>(civil.month()));
        if (report_.months.empty() || report_.months.back().year != year || report_.months.back().month != month)
            report_.months.push_back({.year = year, .month = month});
        MonthOvertime& monthTotal = report_.months.back();
        for (std::size_t rate = 0; rate < day.rateSeconds.size(); ++rate) {
            monthTotal.rateSeconds[rate] += day.rateSeconds[rate];
            monthTotal.seconds += day.rateSeconds[rate];
        }
        // A week is worked out once, at its first day.
        const long monday = mondayOf(openDay_);
        if (!week_ || monday != weekMonday_) {
            closeWeek();
            week_ = IsoWeekOf(day.date);
            weekMonday_ = monday;
            // Monday to Sunday, cut to the range.
            weekTotals_ = {};
            weekTotals_.total.first = std::max(static_cast<DateTime>(monday), whole_.total.first);
            weekTotals_.total.last = std::min(static_cast<DateTime>(monday + 6), whole_.total.last);
        }
        weekTotals_.add(day, records_);
        whole_.add(day, records_);
    }

    void closeWeek() {
        if (week_) report_.weeks.push_back({week_->year, week_->week, weekTotals_.finish()});
        week_.reset();
    }

    HoursReport& report_;
    const std::vector<WorkDay>& records_;
    const DayKinds& kinds_;
    const HoursRule& rule_;
    const HoursCalendar& calendar_;
    bool open_ = false; // a day is being gathered
    long openDay_ = 0;
    CivilDate openDate_{};
    LeaveMarks::const_iterator mark_; // with leave marks: the first not before the last day closed
    std::optional<IsoWeekOfDate> week_;
    long weekMonday_ = 0; // of the week open
    Gathering weekTotals_, whole_;
    std::vector<std::pair<calendar::Date, int>> earned_;
};

// A record's work date and hours, which lie at its start, asked for from
// memory before they are read: the records are walked far apart (each
// keeps its texts beside them), more than the processor foresees.
constexpr std::size_t kAhead = 8;
void prefetch(const WorkDay& record) {
    // The record number, the work date and the hours: at most three lines of 64 bytes.
    constexpr std::size_t kHead = sizeof(int) + sizeof(CivilDate) + sizeof(std::optional<RecordHours>);
    static_assert(kHead <= 128);
    const char* at = reinterpret_cast<const char*>(&record);
    __builtin_prefetch(at);
    __builtin_prefetch(at + 64);
    __builtin_prefetch(at + kHead - 1);
}

// The ledger of the range: what the days before it earned (only records on
// rest days need reading; `before` in date order), what the range's days
// earned, and every mark.
LeaveTotals leaveTotals(const std::vector<WorkDay>& records, const std::vector<Dated>& before,
                        std::map<calendar::Date, int>& earned, const HoursReport& report, const DayKinds& kinds,
                        const HoursRule& rule, const HoursCalendar& calendar, long from, long to) {
    if (!calendar.leaveRule.restDayWorkPaid) {
        DayTotal day;
        CivilDate civil{};
        const auto settleDay = [&] {
            if (day.records.empty()) return;
            settle(day, records, rule);
            if (const int minutes = earnedMinutes(day, calendar.leaveRule)) earned[civil] += minutes;
        };
        for (const Dated& record : before) {
            if (!day.records.empty() && civil != records[record.index].workDate) {
                settleDay();
                day = DayTotal{};
            }
            civil = records[record.index].workDate;
            day.kind = kinds.KindOf(civil);
            day.records.push_back(record.index);
        }
        settleDay();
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
    // No more days than records or than dates in the range.
    const std::size_t mostDays =
        static_cast<std::size_t>(std::clamp(to - from + 1, 0L, static_cast<long>(records.size())));
    report.days.reserve(mostDays);
    report.weeks.reserve(std::min(mostDays, static_cast<std::size_t>(std::max(0L, (to - from) / 7 + 2))));

    // One walk over the records: those of the range, and those of rest days
    // before it (for the 调休 they earned). A log is mostly kept day by day,
    // so its records mostly come in date order: then the totals are made as
    // the walk goes, and the records are not walked again.
    std::optional<RangeTotals> totals;
    totals.emplace(report, records, rule, calendar, first, last);
    std::vector<Dated> chosen, before;
    const bool earning = !calendar.leaveRule.restDayWorkPaid;
    bool inOrder = true;
    for (std::size_t i = 0; i < records.size(); ++i) {
        if (i + kAhead < records.size()) prefetch(records[i + kAhead]);
        const long day = dayNumber(records[i].workDate);
        if (day >= from && day <= to) {
            inOrder = inOrder && (chosen.empty() || chosen.back().day <= day);
            chosen.push_back({day, i});
            if (inOrder) totals->add(i, day);
        } else if (day < from && earning && kinds.IsRestDay(records[i].workDate)) {
            before.push_back({day, i});
        }
    }
    const auto byDay = [](const Dated& a, const Dated& b) { return a.day < b.day; };
    if (!inOrder) {
        // Made again from the records in date order, those of a date in record order.
        report.days.clear();
        report.weeks.clear();
        report.months.clear();
        std::stable_sort(chosen.begin(), chosen.end(), byDay);
        totals.emplace(report, records, rule, calendar, first, last);
        for (const Dated& record : chosen) totals->add(record.index, record.day);
    }
    if (!std::is_sorted(before.begin(), before.end(), byDay)) std::stable_sort(before.begin(), before.end(), byDay);
    std::map<calendar::Date, int> earned;
    totals->finish(earned);
    report.leave = leaveTotals(records, before, earned, report, kinds, rule, calendar, from, to);
    for (const InLieuWarning& warning : report.leave.inLieuWarnings) {
        const auto day = std::ranges::lower_bound(report.days, DateTimeOf(warning.date), {}, &DayTotal::date);
        if (day != report.days.end() && day->date == DateTimeOf(warning.date)) day->inLieuOver = warning;
    }
    return report;
}

} // namespace qs::reports
