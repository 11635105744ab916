#pragma once
// Writes work-log records as an Excel workbook with libxlsxwriter: a sheet
// of the records (texts as text cells, the dates and the stamp as date
// cells) and a sheet of their hours totals as the hours report shows them
// (the range and its weeks, then day by day), with column widths that fit
// Chinese text.
#include <string>
#include <vector>

#include "exchange/core/ExportRecords.h"
#include "exchange/core/ExportFile.h"
#include "reports/core/HoursTotals.h"

namespace qs::exchange {

inline constexpr const char* kRecordsSheet = "工作记录";
inline constexpr const char* kHoursSheet = "工时合计";

// The totals run over `range`; a range without bounds runs from the first
// to the last work date of the records.
// The kinds of dates (and so the rates) come from `calendar`: the calendar
// book's, as the 工时统计 window counts; the packaged calendar by default.
struct HoursSheet {
    WorkDateRange range;
    reports::HoursRule rule;
    reports::HoursCalendar calendar;
};

// `scan` receives what the pass over the records met.
Outcome WriteWorkbook(const RecordSource& records, const std::string& path, const HoursSheet& hours = {},
                      Scan* scan = nullptr);
inline Outcome WriteWorkbook(const std::vector<WorkLogValues>& records, const std::string& path) {
    return WriteWorkbook(ListedRecords(records), path);
}

} // namespace qs::exchange
