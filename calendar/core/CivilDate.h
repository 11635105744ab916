#pragma once
// Dates of the civil (Gregorian) calendar as the working calendar uses them:
// std::chrono's year_month_day, with day numbers for tables keyed by date.
#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace qs::calendar {

using Date = std::chrono::year_month_day;

// Days since 1 January 1970 (negative before it).
int DayNumber(Date date);
Date DateOfDayNumber(int dayNumber);

constexpr Date MakeDate(int year, int month, int day) {
    return Date{std::chrono::year{year}, std::chrono::month{static_cast<unsigned>(month)},
                std::chrono::day{static_cast<unsigned>(day)}};
}

int YearOf(Date date);
bool IsWeekend(Date date); // Saturday or Sunday

// "2026-02-17", and back; anything but a valid date in exactly that form
// (four-digit year) reads as nothing.
std::string IsoText(Date date);
std::optional<Date> DateFromIsoText(std::string_view text);

} // namespace qs::calendar
