#pragma once
// Dates of the Chinese lunar calendar, for the statutory holidays that follow
// it (除夕, 春节, 端午, 中秋). The months and their numbering come from ICU's
// Chinese calendar; the day each month begins is the day, in China (UTC+8),
// of the true new moon nearest the one ICU took, so a new moon a few minutes
// either side of midnight falls on its right day (ICU's own lunar theory is
// minutes off, which moves 春节 2027 to 7 February).
// Each month is worked out once per process and kept; callable from any
// thread.
#include <optional>

#include "calendar/core/CivilDate.h"

namespace qs::calendar {

// The date of day `day` of the ordinary (not leap) month `month` (1–12) of the
// lunar year whose first day lies in the given Gregorian year. Nothing when
// ICU cannot give the month, or the day does not exist in it.
std::optional<Date> LunarDate(int gregorianYear, int month, int day);

// 除夕: the last day of the lunar year that ends in the given Gregorian year
// (the day before 正月初一).
std::optional<Date> LunarNewYearsEve(int gregorianYear);

} // namespace qs::calendar
