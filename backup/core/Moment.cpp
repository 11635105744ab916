/*
 * Converts between date-time values and whole local seconds, and between moments and backup folder
 * names. A date-time value counts days from 30 December 1899 as a double. Folder names are checked
 * strictly before they are parsed, so any other entry in the backups folder yields no moment.
 */
#include "backup/core/Moment.h"

#include <cmath>
#include <cstdio>

namespace qs::backup {
namespace {

using namespace std::chrono;

// 30 December 1899, the day a date-time value counts from.
constexpr local_days kDateTimeEpoch = local_days(year(1899) / December / 30);

bool allDigits(const std::string& text, std::size_t from, std::size_t count) {
    for (std::size_t i = from; i < from + count; ++i)
        if (text[i] < '0' || text[i] > '9') return false;
    return true;
}

int number(const std::string& text, std::size_t from, std::size_t count) { return std::stoi(text.substr(from, count)); }

} // namespace

Moment MomentOf(DateTime value) {
    // The day count, after LimitDateTime, times 86400, rounded to the nearest second: 1.5 gives
    // 129600 s, noon of 31 December 1899.
    const auto totalSeconds = static_cast<long long>(std::llround(LimitDateTime(value) * 86400.0));
    return Moment(kDateTimeEpoch.time_since_epoch()) + seconds(totalSeconds);
}

DateTime DateTimeOf(Moment moment) {
    // The inverse, exact for whole seconds.
    return static_cast<double>((moment - Moment(kDateTimeEpoch.time_since_epoch())).count()) / 86400.0;
}

std::string FolderNameOf(Moment moment) {
    const local_days day = floor<days>(moment);
    const year_month_day date(day);
    const hh_mm_ss time(moment - day);
    char text[32];
    std::snprintf(text, sizeof text, "%04d%02u%02u-%02d%02d%02d", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                  static_cast<int>(time.hours().count()), static_cast<int>(time.minutes().count()),
                  static_cast<int>(time.seconds().count()));
    return text;
}

std::optional<Moment> MomentOfFolderName(const std::string& name) {
    // The base name is exactly 15 characters: eight digits, '-', then six digits.
    if (name.size() < 15 || name[8] != '-' || !allDigits(name, 0, 8) || !allDigits(name, 9, 6)) return std::nullopt;
    // A longer name needs '-' at position 15 and at least one digit after it: "20261212-141003-2"
    // passes, "20261212-141003-" does not.
    if (name.size() > 15 && (name[15] != '-' || name.size() == 16 || !allDigits(name, 16, name.size() - 16)))
        return std::nullopt;
    // Every field was checked to be digits above, so std::stoi here never meets a non-digit.
    const year_month_day date(year(number(name, 0, 4)), month(number(name, 4, 2)), day(number(name, 6, 2)));
    const int hour = number(name, 9, 2), minute = number(name, 11, 2), second = number(name, 13, 2);
    // date.ok() rejects days such as 30 February, which the digit checks let through.
    if (!date.ok() || hour > 23 || minute > 59 || second > 59) return std::nullopt;
    return local_days(date) + hours(hour) + minutes(minute) + seconds(second);
}

} // namespace qs::backup
