#pragma once
// The break and standard day of the hours window, how rest-day work is
// repaid and the yearly 年假, remembered in a small INI file beside the
// record files, read by the one reader the command line uses too
// (reports/core/HoursIni.h). A missing, unreadable or nonsensical file (or
// value) gives the default of what it cannot supply; saving writes a whole
// fresh file beside it and renames it over the old one.
#include <QString>
#include <optional>

#include "reports/core/HoursTotals.h"

namespace qs::reports {

// ProgramDirectory()/hours.ini, worked out afresh on every call.
QString HoursSettingsPath();

HoursRule LoadHoursRule();

// False when the file could not be written; the old file is then unchanged.
bool SaveHoursRule(const HoursRule& rule);

// Whether the file gives the break or the standard day: until it does,
// 工时统计 asks for them when it opens, and a saving of the other settings
// leaves them out.
bool HoursRuleSaved();

// 休息日加班 发加班费 instead of 调休 (default: 调休), and 年假 days a year
// (default 5). Saving keeps the file's other values.
LeaveRule LoadLeaveRule();
bool SaveLeaveRule(const LeaveRule& rule);

// The 下班提醒 time, in minutes of the day (0 … 1439), kept in the same
// file; none (the default) when the reminder is off. Saving one keeps the
// other's values as they are in the file.
std::optional<int> LoadReminderMinute();
bool SaveReminderMinute(std::optional<int> minuteOfDay);

} // namespace qs::reports
