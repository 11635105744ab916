#pragma once
// Dates of the civil (Gregorian) calendar as the working calendar uses them:
// the store's civil dates (store/CivilDate.h, with their ISO texts and their
// conversion to and from date-times), with day numbers for tables keyed by
// date.
#include "store/CivilDate.h"

namespace qs::calendar {

using Date = CivilDate;
using qs::DateFromIsoText;
using qs::IsoText;
using qs::MakeDate;

// Days since 1 January 1970 (negative before it).
int DayNumber(Date date);
Date DateOfDayNumber(int dayNumber);

int YearOf(Date date);
bool IsWeekend(Date date); // Saturday or Sunday

} // namespace qs::calendar
