#pragma once
// The chart of a month: hours per day as bars, overtime stacked on the work
// hours, and a line at the standard day.
#include <QtCharts/QChart>

#include "reports/core/HoursTotals.h"

namespace qs::reports {

// A new chart of every date from `first` to `last` (at most a few weeks:
// one bar per date) with the days of `report`; the caller owns it.
QChart* MakeHoursChart(const HoursReport& report, DateTime first, DateTime last, const HoursRule& rule);

} // namespace qs::reports
