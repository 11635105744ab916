#pragma once
// A day as a person types it to find or go to records: with its year
// ("2026-11-19", "2026/11/19", "2026.11.19", "2026年11月19日") or without
// ("11-19", "11/19", "11.19", "11月19日"). Spaces may stand around the
// marks; the parts may have leading zeros.
#include <QString>
#include <optional>

#include "store/DateTime.h"

namespace qs {

struct DayQuery {
    std::optional<int> year; // none when typed without one
    int month = 0;
    int day = 0;

    // Whether `date` falls on this day; a day typed without its year fits
    // that month and day of every year.
    bool fits(DateTime date) const;

    // The day at midnight, a day typed without its year taken in `year`;
    // none when that year has no such day (29 February).
    std::optional<DateTime> in(int year) const;
};

// The day `text` names, or none when it names no day of the calendar.
std::optional<DayQuery> ReadDayQuery(const QString& text);

} // namespace qs
