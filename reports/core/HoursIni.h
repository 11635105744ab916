#pragma once
// hours.ini, the small settings file of the hours window beside the record
// files: the break and standard day, how rest-day work is repaid, the yearly
// 年假 and the 下班提醒 time. The one reader of the file, for the windows and
// the command line alike, and the text a saving writes.
//
// The file is read as a person may have edited it: "[section]" lines,
// "key=value" lines with spaces around either side, a value in double
// quotes, comments from ";" or "#" (whole lines, or after a value), CRLF
// line ends and a UTF-8 byte-order mark. A key given twice counts as its
// last line. A value that is missing, not a whole number, or out of its
// range gives that value's default; unknown sections and keys are passed
// over.
#include <optional>
#include <string>
#include <string_view>

#include "reports/core/HoursCalendar.h"
#include "reports/core/HoursTotals.h"

namespace qs::reports {

struct HoursSettings {
    HoursRule hours;
    LeaveRule leave;
    std::optional<int> reminderMinute; // 0 … 1439; none when the reminder is off

    bool operator==(const HoursSettings&) const = default;
};

// ProgramDirectory()/hours.ini, worked out afresh on every call.
std::string HoursIniPath();

// The settings a text of the file gives.
HoursSettings ReadHoursIni(std::string_view text);

// The settings of the file at `path`, read afresh: the defaults when there
// is no file or it cannot be read.
HoursSettings LoadHoursIni(const std::string& path);

// Whether a text gives the break or the standard day (a readable value of
// either in [hours]), and whether the file at `path` does: until one is
// given, 工时统计 asks for them when it opens.
bool HoursRuleGiven(std::string_view text);
bool HoursRuleInFile(const std::string& path);

// The whole text a saving writes: [hours] unless `withHours` is false (a
// saving of other settings before the break and standard day were given),
// [reminder] when the reminder is on, [leave] when it differs from the
// defaults.
std::string HoursIniText(const HoursSettings& settings, bool withHours = true);

} // namespace qs::reports
