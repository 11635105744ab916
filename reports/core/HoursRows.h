#pragma once
// The hours report as typed rows: one table of days, one of periods (the ISO
// weeks and the whole range), one of the kinds of dates. A row holds figures,
// dates, kinds and the texts as typed, never text made for a view: each view
// (the window, the printed report, the workbook, the command line) makes its
// cells from a row through reports/core/HoursFormat.h.
#include <optional>
#include <string>
#include <vector>

#include "reports/core/HoursTotals.h"

namespace qs::reports {

// One record of a day as its row shows it.
struct DayRowRecord {
    RecordHours hours;      // as read: the spans, or why they cannot be read
    TimeTexts typed;        // the times as typed
    std::string notes;      // its notes, as typed
    unsigned char late = 0; // entered or changed after its day (reports/core/EnteredLate.h)
};

// A date of the report: one with records, or one without (a day of leave,
// a date of a form that lists every date).
struct DayRow {
    DateTime date = 0.0;
    DayKind kind = DayKind::Workday;
    KindSource kindSource = KindSource::Law;
    bool readable = true; // false when any record's hours cannot be read
    bool worked = false;  // readable and some time given
    int workSeconds = 0;  // after the break; readable days only, as the figures below
    int overtimeSeconds = 0;
    int differenceSeconds = 0; // working days worked only
    RateSeconds rateSeconds{};
    std::optional<calendar::LeaveMark> leave;
    std::optional<InLieuWarning> inLieuOver;
    std::vector<DayRowRecord> records; // in record order; none for a date without records
};
DayRow DayRowOf(const DayTotal& day, const std::vector<WorkDay>& records);
// The notes of the report's days converted (ConvertNotes), for records read
// WithoutNotes: the rows of those days are all that show notes.
void ConvertNotesOfDays(const HoursReport& report, std::vector<WorkDay>& records);
// A date of the report's range without records: its kind, leave and warning.
DayRow DayRowOfDate(const HoursReport& report, DateTime date);

// The rows of a table of days: the dates with records or leave, or every
// date of the range.
enum class DayRowDates { RecordsOrLeave, Every };
std::vector<DayRow> DayRows(const HoursReport& report, const std::vector<WorkDay>& records, DayRowDates dates);

// An ISO week cut to the range, or the whole range.
struct PeriodRow {
    std::optional<IsoWeekOfDate> week; // none for the whole range
    PeriodTotal total;
};
PeriodRow WeekRowOf(const WeekTotal& week);
PeriodRow RangeRowOf(const PeriodTotal& total);

// The dates of a range of one kind (reports/core/DayKind.h).
struct KindRow {
    DayKind kind = DayKind::Workday;
    int dates = 0;      // of the range
    int daysWorked = 0; // readable days with some time given
    int unreadableDays = 0;
    int workSeconds = 0; // readable days only, as the figures below
    int overtimeSeconds = 0;
    int differenceSeconds = 0;
    RateSeconds rateSeconds{};
};
// One row per kind the range has, in the order of kAllDayKinds.
std::vector<KindRow> KindRows(const HoursReport& report);

// The months of a range are their MonthOvertime (reports/core/HoursTotals.h).

} // namespace qs::reports
