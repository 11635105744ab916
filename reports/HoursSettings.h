#pragma once
// The break and standard day of the hours window, remembered in a small INI
// file beside the record files. Only the hours window reads it. A missing,
// unreadable or nonsensical file (or value) gives the default of what it
// cannot supply; saving writes a whole fresh file beside it and renames it
// over the old one.
#include <QString>
#include <optional>

#include "reports/core/HoursTotals.h"

namespace qs::reports {

// ProgramDirectory()/hours.ini, worked out afresh on every call.
QString HoursSettingsPath();

HoursRule LoadHoursRule();

// False when the file could not be written; the old file is then unchanged.
bool SaveHoursRule(const HoursRule& rule);

// The 下班提醒 time, in minutes of the day (0 … 1439), kept in the same
// file; none (the default) when the reminder is off. Saving one keeps the
// other's values as they are in the file.
std::optional<int> LoadReminderMinute();
bool SaveReminderMinute(std::optional<int> minuteOfDay);

} // namespace qs::reports
