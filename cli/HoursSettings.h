#pragma once
// What 工时统计 keeps in hours.ini beside the record files, read for the
// commands that compute hours (export's workbook, report).
#include "reports/core/HoursCalendar.h"
#include "reports/core/HoursTotals.h"

namespace qs::cli {

// The break and standard day of 工时统计; the defaults without them.
reports::HoursRule HoursRuleOfFolder();

// The calendar book's kinds of dates and leave, read, never made: without
// one, the packaged calendar and no leave; one that cannot be read is said.
reports::HoursCalendar BookCalendar();

} // namespace qs::cli
