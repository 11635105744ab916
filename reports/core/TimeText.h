#pragma once
// Reading the times people type into the four time fields of a work-log
// record. The fields are free text, so a reading is one of: nothing given
// (empty or blank), a time of day, or unreadable. Nothing is guessed: a text
// that could mean two different times is unreadable.
//
// Read forms (UTF-8; full-width digits, colon, full stop and spaces count as
// their plain forms; letters in any case):
//   8:30  08:30  8:30:15  8.30  0830
//   8点  8点30  8点30分  8点5分  8点半  8点钟  8点30分15秒  17时30分  17时
//   with a part of the day before them: 上午 早上 早晨 凌晨 中午 下午 傍晚 晚上
//   or am / pm / a.m. / p.m. after them: 5:30pm  5pm  下午5
//   24:00 and 晚上12点 are midnight (0:00).
// Refused: a bare number ("8", "830"), one digit after a point or colon
// ("8.5", "8:5"), "8点5" (five or fifty?), hours or minutes out of range, a
// part of the day that contradicts the hour ("上午17点"), two parts of the
// day, and anything else.
#include <string_view>

namespace qs::reports {

inline constexpr int kSecondsPerDay = 86400;

enum class TimeStatus { Empty, Read, Unreadable };

struct TimeReading {
    TimeStatus status = TimeStatus::Empty;
    int seconds = 0; // time of day when Read: 0 … 86399

    bool operator==(const TimeReading&) const = default;
};

TimeReading ReadTimeText(std::string_view utf8);

} // namespace qs::reports
