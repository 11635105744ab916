#pragma once
// The chart of a range: hours as bars, the overtime at 150%, 200% and 300%
// stacked on the hours paid plainly; one bar per date for up to two months,
// per week or per month beyond (reports/core/ChartBars.h). Days whose hours
// cannot be read are drawn as hatched bars of a standard day each, labelled
// 无法识别, never as days off; on a chart of dates, weekends, holidays and
// makeup workdays are shaded behind their bars in the colours of their
// kinds, and a line marks the standard day.
#include <QtCharts/QChart>

#include "reports/core/HoursTotals.h"

QT_BEGIN_NAMESPACE
class QAreaSeries;
class QStackedBarSeries;
QT_END_NAMESPACE

namespace qs::reports {

// A new chart of every date from `first` to `last` with the days of
// `report`; the caller owns it.
QChart* MakeHoursChart(const HoursReport& report, DateTime first, DateTime last, const HoursRule& rule);

// The chart's hours: sets 正常工时, 加班150%, 加班200%, 加班300% and
// 无法识别, one value per bar.
QStackedBarSeries* HoursBars(const QChart* chart);

// The shades of a chart of dates: an area per kind of day the range has but
// the ordinary workday (named as calendar::DayKindLabel names it), as high
// as the chart over the dates of its kind, the x of a date being the index
// of its bar; none on a chart of weeks or months.
QList<QAreaSeries*> KindShades(const QChart* chart);

} // namespace qs::reports
