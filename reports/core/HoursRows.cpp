/*
 * Builds the typed rows of an HoursReport. DayRowOf copies a day's totals and pulls its records
 * out of the shared `records` vector by index. DayRowOfDate fills a date that has no records from
 * the report's kind, leave marks and in-lieu warnings. DayRows walks the report's days and leave
 * marks together, both assumed in date order, to produce the table of days. KindRows sums the days
 * by kind.
 */
#include "reports/core/HoursRows.h"

#include <algorithm>
#include <array>
#include <iterator>

#include "reports/core/DayKind.h"
#include "store/CivilDate.h"

namespace qs::reports {

DayRow DayRowOf(const DayTotal& day, const std::vector<WorkDay>& records) {
    DayRow row;
    row.date = day.date;
    row.kind = day.kind;
    row.kindSource = day.kindSource;
    row.leave = day.leave;
    row.inLieuOver = day.inLieuOver;
    row.readable = day.readable;
    row.worked = day.worked;
    row.workSeconds = day.workSeconds;
    row.overtimeSeconds = day.overtimeSeconds;
    row.differenceSeconds = day.differenceSeconds;
    row.rateSeconds = day.rateSeconds;
    row.records.reserve(day.records.size());
    // `day.records` holds indices into `records`, so `records` must be the same vector the report
    // was built from.
    for (std::size_t index : day.records) {
        const WorkDay& record = records[index];
        row.records.push_back({record.Hours(), record.times, record.notes, record.late});
    }
    return row;
}

void ConvertNotesOfDays(const HoursReport& report, std::vector<WorkDay>& records) {
    for (const DayTotal& day : report.days)
        for (std::size_t index : day.records) ConvertNotes(records[index]);
}

DayRow DayRowOfDate(const HoursReport& report, DateTime date) {
    DayRow row;
    row.date = date;
    row.kind = report.KindOf(date);
    row.kindSource = report.SourceOf(date);
    const calendar::Date civil = CivilDateOf(date);
    // Only the first leave mark and the first warning on a civil date are taken.
    const auto mark = std::ranges::find(report.leave.marks, civil, &calendar::LeaveMark::date);
    if (mark != report.leave.marks.end()) row.leave = *mark;
    const auto warning = std::ranges::find(report.leave.inLieuWarnings, civil, &InLieuWarning::date);
    if (warning != report.leave.inLieuWarnings.end()) row.inLieuOver = *warning;
    return row;
}

std::vector<DayRow> DayRows(const HoursReport& report, const std::vector<WorkDay>& records, DayRowDates dates) {
    std::vector<DayRow> rows;
    auto day = report.days.begin();
    auto mark = report.leave.marks.begin();
    // Consumes leave marks strictly before `end`, giving each one a row without records. The
    // shared `mark` iterator keeps each mark from being visited twice.
    const auto addUpTo = [&](DateTime end) { // the dates before `end` without records
        for (; mark != report.leave.marks.end() && DateTimeOf(mark->date) < end; ++mark)
            if (dates == DayRowDates::RecordsOrLeave) rows.push_back(DayRowOfDate(report, DateTimeOf(mark->date)));
    };
    if (dates == DayRowDates::Every) {
        // Each date of the range gets one row. Days with records are taken from `report.days` in
        // order, which assumes those days are sorted by date and lie within the range.
        for (DateTime date = report.total.first; date <= report.total.last; date += 1) {
            if (day != report.days.end() && day->date == date)
                rows.push_back(DayRowOf(*day++, records));
            else
                rows.push_back(DayRowOfDate(report, date));
        }
        return rows;
    }
    for (; day != report.days.end(); ++day) {
        addUpTo(day->date);
        // A mark on a date that has records is skipped: that day's own row already carries its
        // leave. With marks on dates 3 and 5 and records on date 5, the rows are 3 (leave only),
        // then 5.
        if (mark != report.leave.marks.end() && DateTimeOf(mark->date) == day->date) ++mark;
        rows.push_back(DayRowOf(*day, records));
    }
    // Picks up the marks after the last day with records, up to and including the range's last
    // date. Marks past the range get no row.
    addUpTo(report.total.last + 1);
    return rows;
}

PeriodRow WeekRowOf(const WeekTotal& week) { return {IsoWeekOfDate{week.isoYear, week.isoWeek}, week.total}; }

PeriodRow RangeRowOf(const PeriodTotal& total) { return {std::nullopt, total}; }

std::vector<KindRow> KindRows(const HoursReport& report) {
    // One sum per kind, indexed by the kind's enum value, so the table assumes kAllDayKinds covers
    // every value in order.
    std::array<KindRow, std::size(kAllDayKinds)> sums{};
    const auto of = [&](DateTime date) -> KindRow& { return sums[static_cast<std::size_t>(report.KindOf(date))]; };
    const DateTime first = report.total.first, last = report.total.last;
    for (DateTime date = first; date <= last; date += 1) ++of(date).dates;
    for (const DayTotal& day : report.days) {
        KindRow& sum = of(day.date);
        // An unreadable day is counted, but its figures are left out of every sum.
        if (!day.readable) {
            ++sum.unreadableDays;
            continue;
        }
        sum.daysWorked += day.worked ? 1 : 0;
        sum.workSeconds += day.workSeconds;
        sum.overtimeSeconds += day.overtimeSeconds;
        sum.differenceSeconds += day.differenceSeconds;
        for (std::size_t rate = 0; rate < sum.rateSeconds.size(); ++rate)
            sum.rateSeconds[rate] += day.rateSeconds[rate];
    }
    std::vector<KindRow> rows;
    for (DayKind kind : kAllDayKinds) {
        KindRow& sum = sums[static_cast<std::size_t>(kind)];
        // A kind that has no date in the range gets no row.
        if (sum.dates == 0) continue;
        sum.kind = kind;
        rows.push_back(sum);
    }
    return rows;
}

} // namespace qs::reports
