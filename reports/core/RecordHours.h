#pragma once
// The hours of one record: its work span (clock-in to clock-out) and its
// overtime span, placed on one time line that starts at midnight of the
// record's work date.
//
// An end that does not say which half of the day it is (an hour from 1 to
// 12 with no part of the day: "5:30", "10点", "十一点") is taken at its first
// reading after the start: as written, when that is not earlier than the
// start; else twelve hours later, when that is later than the start ("8:00"
// to "5:30" is 17:30, "晚上6点" to "10点" is 22:00); else the next day ("20:00"
// to "8:00", "22:00" to "6点"). An end earlier than its start that says the
// next day, the night or the morning (次日, 凌晨, 夜里, 上午, 早上 …) falls
// on the next day; a 24-hour time before noon (00:30) does when the span
// began in the evening (17:00 or later). Any other end earlier than its
// start is refused, as is a span over 16 hours. An end read otherwise than as
// written (twelve hours later, or the next day after a start before the
// evening) is marked, and so is a span over 12 hours: the reports show both
// as flags of the day. Overtime goes where it keeps the whole day shortest,
// before or after the work span. A day that would still last 24 hours or
// more from its first to its last time, or whose overtime overlaps its work,
// is refused rather than guessed.
#include <array>
#include <optional>
#include <string>

#include "reports/core/TimeText.h"

namespace qs::reports {

// The four time texts of a record, as typed (UTF-8).
struct TimeTexts {
    std::string clockIn;
    std::string clockOut;
    std::string overtimeStart;
    std::string overtimeEnd;
};

enum class TimeField : unsigned char { ClockIn, ClockOut, OvertimeStart, OvertimeEnd };

// Seconds from midnight of the work date; `end` passes kSecondsPerDay when
// the span ends on the next day, and `start` may too (overtime after a night
// shift).
struct Span {
    int start = 0;
    int end = 0;
    int Seconds() const { return end - start; }
    bool operator==(const Span&) const = default;
};

enum class HoursProblem : unsigned char {
    None,
    UnreadableTime, // `field` cannot be read
    HalfSpan,       // `field` is given but the other end of its span is not
    TooLong,        // from first to last time the day lasts 24 hours or more
    Overlap,        // the overtime lies partly within the work span (counted twice?)
    EndBeforeStart, // `field` (an end) is earlier than its start and says nothing of the next day
    SpanTooLong,    // the span ending at `field` lasts over kMaxSpanSeconds
};

inline constexpr int kMaxSpanSeconds = 16 * 3600;
inline constexpr int kLongSpanSeconds = 12 * 3600; // a longer span is flagged for review
inline constexpr int kEveningSeconds = 17 * 3600;  // a span starting then may end the next morning

struct RecordHours {
    HoursProblem problem = HoursProblem::None;
    TimeField field = TimeField::ClockIn; // the field the problem is about
    std::optional<Span> work;             // both clock-in and clock-out given
    std::optional<Span> overtime;         // both overtime start and end given
    // The end of the span was read otherwise than as written ("5:30" as
    // 17:30): the span's end is the reading taken.
    bool workEndReread = false;
    bool overtimeEndReread = false;
    // Each span as its two times make it on their own, whatever the rest of
    // the record (as `work` and `overtime` read when the other span is
    // empty): for showing a span that reads when the record does not.
    std::optional<Span> workAlone;
    std::optional<Span> overtimeAlone;
    // The four times as read, indexed by TimeField.
    std::array<TimeReading, 4> readings{};

    bool Readable() const { return problem == HoursProblem::None; }
    int WorkSeconds() const { return work ? work->Seconds() : 0; }
    int OvertimeSeconds() const { return overtime ? overtime->Seconds() : 0; }
    // Whether any time at all is given (a readable record with none is a day
    // without hours, for instance a note only).
    bool AnyTime() const { return work.has_value() || overtime.has_value(); }
};

RecordHours ReadRecordHours(const TimeTexts& texts);

// The text of a field as it appears in the record, for messages:
// "上班时间", "下班时间", "加班开始", "加班结束".
const char* TimeFieldName(TimeField field);

} // namespace qs::reports
