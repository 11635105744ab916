#pragma once
// The hours report of a range as lines of text: what `qingsong report`
// prints as text or CSV, and the month's report in an evidence package.
#include <string>
#include <vector>

#include "reports/core/HoursTotals.h"
#include "reports/core/WorkDay.h"
#include "store/DateTime.h"

namespace qs::cli {

// As text: the summary of `first` to `last`, the hours at each rate, 调休
// and 年假, the range's flags, then the table of days, tab-separated. As
// CSV: the table of days, every cell quoted, and a row of totals (合计).
std::vector<std::string> ReportLines(const reports::HoursReport& report, const std::vector<reports::WorkDay>& records,
                                     DateTime first, DateTime last, bool csv);

} // namespace qs::cli
