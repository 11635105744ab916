#pragma once
// A holiday arrangement read from an iCalendar file (.ics), the form the
// common Chinese holiday calendars are published in: all-day events, one
// per day or one per run of days (DTEND is the day after the last), whose
// summary says what the days are: "春节 休", "春节（休）", "国庆节 假期" are
// days off, "春节 补班", "春节（班）", "上班" are workdays. The break's name
// is the summary without that word. Events whose summary says neither (a
// festival that is no day off, say) are left out.
#include <string>
#include <string_view>

#include "calendar/core/Arrangement.h"

namespace qs::calendar {

// Refuses, with the problem in Chinese, a text that is not a calendar, one
// larger than kMaxArrangementBytes, nested too deep or of too many lines
// (all checked before it is parsed, on the lines unfolded), an event of days off
// or workdays that repeats (RRULE) or whose dates are wrong, a date that is
// both a day off and a workday, a calendar with no day off at all, and what
// ArrangementProblem refuses (a break's name that is not UTF-8, say).
// Read by the reader the program gives (below); without one, or when it
// cannot be had, the text is refused with the reason.
ArrangementParse ParseArrangementIcs(std::string_view ics, std::string_view source);

// The reader itself, on libical, in a library of its own (qs_calendar_ics),
// so that a program may keep libical out of its start and load the reader
// when the first such file is read. A program linking
// qs_calendar_ics_linked has it given at its start.
ArrangementParse ReadArrangementIcs(std::string_view ics, std::string_view source);

using ArrangementIcsReader = ArrangementParse (*)(std::string_view ics, std::string_view source);
// Where ParseArrangementIcs finds the reader: the reader, or nullptr with
// the reason in `error`. Asked again at each file after a failure.
using ArrangementIcsReaderSource = ArrangementIcsReader (*)(std::string& error);
void SetArrangementIcsReaderSource(ArrangementIcsReaderSource source);

// Events of days off or workdays longer than this are refused: no holiday
// break lasts a month.
inline constexpr int kMaxIcsEventDays = 31;

} // namespace qs::calendar
