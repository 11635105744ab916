#pragma once
// A year's holiday breaks, as the 节假日 window lists them: each break's
// name, its days off and the weekend days worked for it.
#include <string>
#include <vector>

#include "calendar/core/Arrangement.h"
#include "calendar/core/CivilDate.h"
#include "calendar/core/StatutoryDays.h"
#include "calendar/core/WorkingCalendar.h"

namespace qs::calendar {

struct Break {
    std::string name;           // the break's name ("春节"), or the festival's without an arrangement
    std::vector<Date> daysOff;  // in date order
    std::vector<Date> workdays; // in date order; none without an arrangement
    bool unarranged = false;    // statutory days the year's arrangement leaves out
    bool operator==(const Break&) const = default;
};

// The breaks of `year`, only its own dates counted.
//
// With the year's arrangement: every date it names (the weekend days it
// fills in included), grouped by the break's name; a date more than 40 days
// after the last date of the break of its name begins another break of that
// name, so that 元旦 in January and the next 元旦 begun in December are two.
//
// Without one: the statutory days, one break for each run of the same
// festival in date order. With one that leaves out a statutory day (a file
// without 中秋), that day too, as such a break marked `unarranged`: the
// calendar counts it a holiday all the same.
//
// In the order of their first days off; breaks with none (a next year's
// break with only workdays in this year) come last, in their own order. The
// user's marks make no break.
std::vector<Break> BreaksOf(const WorkingCalendar& calendar, int year);

// The statutory days of `year` that `arrangement` does not give as days off,
// in date order: the breaks a file left out. None when it does not cover
// the year.
std::vector<StatutoryDay> UnarrangedStatutoryDays(const Arrangement& arrangement, int year);

} // namespace qs::calendar
