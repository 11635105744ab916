#pragma once
// The kind of a date for the hours reports: a workday or a day off. This is
// the one place that decides it; the chart shades what is not a workday and
// the month report shows and totals each kind. Today the kind follows the
// weekday; a calendar of holidays and moved workdays plugs in here.
#include <string>

#include "store/DateTime.h"

namespace qs::reports {

enum class DayKind { Workday, Weekend, Holiday };

DayKind KindOfDate(DateTime date);

// "工作日", "周末", "节假日".
const char* DayKindName(DayKind kind);

// "周一" … "周日".
std::string WeekdayText(DateTime date);

} // namespace qs::reports
