#pragma once
// A month's evidence package (存证包): the month's report as given (the
// printed PDF from the windows, its text from the command line), the month's
// records as the CSV export writes them, the holiday arrangement of that
// year the hours were counted with, the month's 加班说明 and the month's
// history entries once a history is kept; with the manifest, the time-stamp
// request and the guide of history/evidence/EvidencePackage.h, written as
// one zip.
#include <functional>
#include <optional>
#include <string>

#include "exchange/core/ExportFile.h"
#include "exchange/core/ExportRecords.h"
#include "history/evidence/EvidencePackage.h"
#include "store/DateTime.h"

namespace qs::exchange {

// The month's history entries as JSON, for dates `first` to `last`; nothing
// when no history is kept.
using HistoryJson = std::function<std::optional<std::string>(DateTime first, DateTime last)>;

// The history of `store`'s current file for a package: the entries of the
// records whose work date lies in the month (before or after a change) with
// the head, as `qingsong history --format json` gives them
// (history/core/HistoryText.h); nothing while the file keeps no history, or
// when it cannot be read. `store` must outlive the hook.
HistoryJson StoreHistoryJson(RecordStore& store);

struct MonthEvidence {
    DateTime month = 0;           // any day of the month
    evidence::PackedFile report;  // the month's report, named and described by its maker
    HistoryJson history;          // empty: no history file in the package
    std::string calendarBookPath; // read, never made; the packaged calendar and no 加班说明 without it
};

// "工时统计-2026年12月" and the like: the stem of the package's file names.
std::string MonthStem(const char* what, DateTime month);

// "2026 年 12 月".
std::string MonthText(DateTime month);

// The year's holiday arrangement the hours were counted with: the packaged
// one with the imported years of the calendar book over it (the compact
// text of calendar/core/Arrangement.h, which reads it back), and the dates
// marked by hand, as comment lines.
std::string YearCalendarText(int year, const std::string& calendarBookPath);

// Steps of the writing, for a progress bar: 0 … kEvidenceSteps.
inline constexpr int kEvidenceSteps = 4;

// Writes the package of the store's current file at `path`. A month
// without records writes nothing (kNothingToExport); `scan` says what the
// pass over the records met. The month's 加班说明 go in as the JSON of
// calendar/core/OvertimeNote.h (an empty list for a month without any); a
// calendar book that cannot be read gives none, as its arrangement file
// then says.
Outcome WriteMonthEvidence(RecordStore& store, const MonthEvidence& month, const std::string& path,
                           Scan* scan = nullptr, const Progress& progress = {});

} // namespace qs::exchange
