#pragma once
// Reading the times people type into the four time fields of a work-log
// record. The fields are free text, so a reading is one of: nothing given
// (empty or blank), a time of day, or unreadable. Nothing is guessed: a text
// that could mean two different times is unreadable. Only which half of the
// day an hour from 1 to 12 with no part of the day means ("5:30": 05:30 or
// 17:30?) is left open here: it is read as written and marked, and the span
// that it ends decides (reports/core/RecordHours.h).
//
// Read forms (UTF-8; full-width digits, colon, full stop and spaces count as
// their plain forms; letters in any case):
//   8:30  08:30  8:30:15  8.30  0830
//   8点  8点30  8点30分  8点5分  8点半  8点钟  8点30分15秒  17时30分  17时
//   8点一刻 (8:15)  8点三刻 (8:45)
//   the hours and minutes also in Chinese numerals: 九点  九点半  十二点
//   两点一刻  十七点三十  九点零五  九点五分 (but not 九点五: five or fifty?)
//   with a part of the day before them: 上午 早上 早晨 早 凌晨 中午 下午 傍晚
//   晚上 晚 (早8点, 晚8点), or am / pm / a.m. / p.m. (AM8:30, pm5:30);
//   the night: 夜里 夜间 半夜 深夜 午夜 通宵 夜 (0 to 6 o'clock, or 9 to 11 in
//   the evening),
//   or am / pm / a.m. / p.m. after them: 5:30pm  5pm  下午5
//   and 次日 before all of them: the time is on the next day.
//   24:00 is the midnight that ends the day, read as 次日0:00; 晚上12点 is
//   midnight too (0:00, the night after it).
// Refused: a bare number ("8", "830"), one digit after a point or colon
// ("8.5", "8:5"), "8点5" (five or fifty?), hours or minutes out of range, a
// part of the day that contradicts the hour ("上午17点"), two parts of the
// day, and anything else.
#include <string>
#include <string_view>

namespace qs::reports {

inline constexpr int kSecondsPerDay = 86400;

enum class TimeStatus : unsigned char { Empty, Read, Unreadable };

// What a read time says besides its time of day, for placing an end that is
// earlier than its start.
enum class TimeWord : unsigned char {
    Plain,   // digits alone, a 24-hour time: "02:00", "2点"
    Morning, // 上午, 早上, 早晨, am
    NextDay, // 次日: the next day, whatever the start
    Night,   // the night after midnight: 凌晨2点, 夜里1点, 晚上12点
    Other,   // 中午, 下午, 傍晚, 晚上, pm, the night before midnight
};

struct TimeReading {
    TimeStatus status = TimeStatus::Empty;
    int seconds = 0; // time of day when Read: 0 … 86399
    TimeWord word = TimeWord::Plain;
    // The text does not say which half of the day it is: an hour from 1 to
    // 12 with no part of the day ("5:30", "9点", "十一点"). Such a time may
    // also be read twelve hours later (reports/core/RecordHours.h).
    bool eitherHalf = false;

    bool operator==(const TimeReading&) const = default;
};

TimeReading ReadTimeText(std::string_view utf8);

// How a typed time goes into a record field of `maxGbkBytes` bytes: a text
// that fits is kept as typed, readable or not. A longer text that reads as
// a time is written in its short form, which ends every span where the
// typed text would: it keeps 次日 at any hour, the night, the morning, and
// the word for the half of the day of an hour from 1 to 12 ("21:30",
// "08:30:15", "凌晨2:30", "次日6:00", "次日1330", "上午1130", "中午1230"),
// and is refused when that does not fit; a longer text that does not read
// as a time is refused, never cut. Blank text too long for the field
// becomes empty.
enum class TimeFit { Fits, Shortened, Refused };
struct FittedTime {
    TimeFit fit = TimeFit::Fits;
    std::string text; // UTF-8: what goes into the field; empty when Refused
};
FittedTime FitTimeText(std::string_view utf8, int maxGbkBytes);

} // namespace qs::reports
