#pragma once
// Civil dates (the proleptic Gregorian calendar, std::chrono's
// year_month_day), the one conversion between them and the date-time values
// the store keeps, and the one reader and writer of their ISO text
// ("2026-02-17").
#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "store/DateTime.h"

namespace qs {

using CivilDate = std::chrono::year_month_day;

constexpr CivilDate MakeDate(int year, int month, int day) {
    return CivilDate{std::chrono::year{year}, std::chrono::month{static_cast<unsigned>(month)},
                     std::chrono::day{static_cast<unsigned>(day)}};
}

// The date a value falls on: the value limited to the store's range and
// rounded to the second, as YearOf, MonthOf and DayOf split it.
CivilDate CivilDateOf(DateTime value);
// Midnight at the start of a valid date.
DateTime DateTimeOf(CivilDate date);
// Whether a valid date lies within the store's range (1 January 100 to
// 31 December 9999), so that DateTimeOf stands for it.
bool InDateTimeRange(CivilDate date);

// "2026-02-17": the year in four digits (years 0 to 9999), month and day in
// two. PutIsoText writes its kIsoDateSize characters at `out`, no '\0'.
inline constexpr std::size_t kIsoDateSize = 10;
void PutIsoText(CivilDate date, char* out);
std::string IsoText(CivilDate date);
std::string IsoText(DateTime value); // the date the value falls on

// How a date is written when read.
enum class IsoDateForm {
    Exact, // "2026-02-17" only
    Loose, // as spreadsheet programs save it too: year of one to four digits,
           // month and day of one or two, '/' as well as '-' between them
};

// Reads a date of the calendar at the front of `text` and takes it off;
// nothing, with `text` as it was, when there is none.
std::optional<CivilDate> TakeIsoDate(std::string_view& text, IsoDateForm form);
// The date a whole text names in the exact form; anything else (another
// form, characters before or after, a day the month does not have) reads
// as nothing.
std::optional<CivilDate> DateFromIsoText(std::string_view text);
// The same as the midnight it starts with, for a date in the store's range.
std::optional<DateTime> DateTimeFromIsoText(std::string_view text);

} // namespace qs
