#pragma once
// A holiday arrangement read from an iCalendar file (.ics), the form the
// common Chinese holiday calendars are published in: all-day events, one
// per day or one per run of days (DTEND is the day after the last), whose
// summary says what the days are: "春节 休", "春节（休）", "国庆节 假期" are
// days off, "春节 补班", "春节（班）", "上班" are workdays. The break's name
// is the summary without that word. Events whose summary says neither (a
// festival that is no day off, say) are left out.
#include <string_view>

#include "calendar/core/Arrangement.h"

namespace qs::calendar {

// Refuses, with the problem in Chinese, a text that is not a calendar, one
// larger than kMaxArrangementBytes, nested too deep or of too many lines
// (all checked before it is parsed, on the lines unfolded), an event of days off
// or workdays that repeats (RRULE) or whose dates are wrong, a date that is
// both a day off and a workday, a calendar with no day off at all, and what
// ArrangementProblem refuses (a break's name that is not UTF-8, say).
ArrangementParse ParseArrangementIcs(std::string_view ics, std::string_view source);

// Events of days off or workdays longer than this are refused: no holiday
// break lasts a month.
inline constexpr int kMaxIcsEventDays = 31;

} // namespace qs::calendar
