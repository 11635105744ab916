#pragma once
// The hours report of a range as lines of text: what `qingsong report`
// prints as text or CSV, and the month's report in an evidence package.
#include <string>
#include <vector>

#include "reports/core/HoursTotals.h"
#include "reports/core/WorkDay.h"
#include "reports/core/WorkLog.h"
#include "store/DateTime.h"
#include "store/RecordStore.h"

namespace qs::cli {

// As text: the summary of `first` to `last`, the hours at each rate, 调休
// and 年假, the range's flags, then the table of days, tab-separated. As
// CSV: the table of days, every cell quoted, and a row of totals (合计).
std::vector<std::string> ReportLines(const reports::HoursReport& report, const std::vector<reports::WorkDay>& records,
                                     DateTime first, DateTime last, bool csv);

// Marks the records of `log` entered or changed after their day, as the
// change history of `store` tells (reports/core/EnteredLate.h); when the
// history cannot be read it says so on standard error and marks nothing.
void MarkLateEntriesOf(RecordStore& store, reports::WorkLog& log);

} // namespace qs::cli
