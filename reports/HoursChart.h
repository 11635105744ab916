#pragma once
// The chart of a range: hours as bars, overtime stacked on the work hours;
// one bar per date for up to two months, per week or per month beyond
// (reports/core/ChartBars.h). Days whose hours cannot be read are drawn as
// hatched bars of a standard day each, labelled 无法识别, never as days off;
// days off are shaded behind their bars; a line marks the standard day on a
// chart of dates.
#include <QtCharts/QChart>

#include "reports/core/HoursTotals.h"

QT_BEGIN_NAMESPACE
class QStackedBarSeries;
QT_END_NAMESPACE

namespace qs::reports {

// A new chart of every date from `first` to `last` with the days of
// `report`; the caller owns it.
QChart* MakeHoursChart(const HoursReport& report, DateTime first, DateTime last, const HoursRule& rule);

// The chart's hours: sets 工作时数, 加班时数 and 无法识别, one value per bar.
QStackedBarSeries* HoursBars(const QChart* chart);

} // namespace qs::reports
