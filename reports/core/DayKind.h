#pragma once
// The kind of a date for the hours reports, from the working calendar (the
// statutory holidays of any year and the packaged holiday arrangements).
// This is the one place that decides it; the chart shades what is not a
// working day, the month report shows and totals each kind, and the
// overtime rates follow it.
#include <string>
#include <string_view>
#include <vector>

#include "calendar/core/DayKind.h"
#include "store/DateTime.h"

namespace qs::reports {

// The working calendar's kinds, its machine names and its working days.
using calendar::DayKind;
using calendar::IsWorkingDay;
using calendar::kAllDayKinds;

DayKind KindOfDate(DateTime date);

// "工作日", "周末", "法定节假日", "节假日休息", "调休上班".
const char* DayKindName(DayKind kind);

// "workday", "weekend", "holiday", "holiday_break", "makeup_workday".
inline std::string_view DayKindMachineName(DayKind kind) { return calendar::MachineName(kind); }

// "周一" … "周日".
std::string WeekdayText(DateTime date);

// "2027 年的节假日安排尚未载入", one for each year of [first, last] (dates)
// whose holiday arrangement is not known; its statutory days still count.
std::vector<std::string> MissingArrangementNotes(DateTime first, DateTime last);

} // namespace qs::reports
