#include "reports/core/RecordHours.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <string_view>
#include <unordered_map>

namespace qs::reports {
namespace {

// Whether an end earlier than its start may be taken for the next day.
bool endsNextDay(const TimeReading& start, const TimeReading& end) {
    switch (end.word) {
        case TimeWord::NextDay:
        case TimeWord::Night:
        case TimeWord::Morning:
            return true;
        case TimeWord::Plain:
            return start.seconds >= kEveningSeconds && end.seconds < 12 * 3600;
        case TimeWord::Other:
            return false;
    }
    return false;
}

// A span from two given readings: `end` moves to the next day when it says
// 次日; an end earlier than `start` takes its first reading after the start
// when it does not say which half of the day it is, and moves to the next
// day when it may be taken for the next day; nullopt when it may not.
// `reread` tells whether the end was read otherwise than as written, beyond
// the next morning of an evening start.
std::optional<Span> spanOf(const TimeReading& start, const TimeReading& end, bool& reread) {
    constexpr int kHalfDay = kSecondsPerDay / 2;
    Span span{start.seconds, end.seconds};
    reread = false;
    if (end.word == TimeWord::NextDay) {
        span.end += kSecondsPerDay;
    } else if (span.end < span.start && end.eitherHalf) {
        const bool laterHalf = span.end + kHalfDay > span.start;
        span.end += laterHalf ? kHalfDay : kSecondsPerDay;
        reread = laterHalf || !endsNextDay(start, end);
    } else if (span.end < span.start && endsNextDay(start, end)) {
        span.end += kSecondsPerDay;
    }
    if (span.end < span.start) return std::nullopt;
    return span;
}

// The span two readings make on their own, whatever the rest of the record.
std::optional<Span> spanAlone(const TimeReading& start, const TimeReading& end) {
    if (start.status != TimeStatus::Read || end.status != TimeStatus::Read) return std::nullopt;
    bool reread = false;
    const std::optional<Span> span = spanOf(start, end, reread);
    if (!span || span->Seconds() > kMaxSpanSeconds) return std::nullopt;
    return span;
}

// The readings of the texts met so far on this thread: a work log types the
// same few times over and over, so each text is read once. Kept small: a
// log of every possible time would start it again.
struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
};

TimeReading readOnce(const std::string& text) {
    if (text.empty()) return {};
    constexpr std::size_t kMostKept = 4096;
    thread_local std::unordered_map<std::string, TimeReading, TextHash, std::equal_to<>> read;
    const auto found = read.find(std::string_view(text));
    if (found != read.end()) return found->second;
    if (read.size() >= kMostKept) read.clear();
    return read.emplace(text, ReadTimeText(text)).first->second;
}

Span shifted(Span span, int by) { return {span.start + by, span.end + by}; }

int lengthOfDay(const Span& a, const Span& b) { return std::max(a.end, b.end) - std::min(a.start, b.start); }

} // namespace

const char* TimeFieldName(TimeField field) {
    switch (field) {
        case TimeField::ClockIn:
            return "上班时间";
        case TimeField::ClockOut:
            return "下班时间";
        case TimeField::OvertimeStart:
            return "加班开始";
        case TimeField::OvertimeEnd:
            return "加班结束";
    }
    return "";
}

namespace {

RecordHours readRecordHours(const TimeTexts& texts) {
    RecordHours hours;
    const std::array<TimeReading, 4> read{readOnce(texts.clockIn), readOnce(texts.clockOut),
                                          readOnce(texts.overtimeStart), readOnce(texts.overtimeEnd)};
    hours.readings = read;
    hours.workAlone = spanAlone(read[0], read[1]);
    hours.overtimeAlone = spanAlone(read[2], read[3]);
    for (int i = 0; i < 4; ++i) {
        if (read[i].status == TimeStatus::Unreadable) {
            hours.problem = HoursProblem::UnreadableTime;
            hours.field = static_cast<TimeField>(i);
            return hours;
        }
    }
    for (int pair = 0; pair < 4; pair += 2) {
        const bool startGiven = read[pair].status == TimeStatus::Read;
        const bool endGiven = read[pair + 1].status == TimeStatus::Read;
        if (startGiven != endGiven) {
            hours.problem = HoursProblem::HalfSpan;
            hours.field = static_cast<TimeField>(startGiven ? pair : pair + 1);
            return hours;
        }
    }
    for (int pair = 0; pair < 4; pair += 2) {
        if (read[pair].status != TimeStatus::Read) continue;
        bool reread = false;
        const std::optional<Span> span = spanOf(read[pair], read[pair + 1], reread);
        if (!span || span->Seconds() > kMaxSpanSeconds) {
            hours.problem = span ? HoursProblem::SpanTooLong : HoursProblem::EndBeforeStart;
            hours.field = static_cast<TimeField>(pair + 1);
            return hours;
        }
        (pair == 0 ? hours.work : hours.overtime) = span;
        (pair == 0 ? hours.workEndReread : hours.overtimeEndReread) = reread;
    }
    if (hours.work && hours.overtime) {
        const Span later = shifted(*hours.overtime, kSecondsPerDay);
        if (lengthOfDay(*hours.work, later) < lengthOfDay(*hours.work, *hours.overtime)) hours.overtime = later;
        if (lengthOfDay(*hours.work, *hours.overtime) >= kSecondsPerDay) {
            hours.problem = HoursProblem::TooLong;
            hours.field = TimeField::OvertimeEnd;
        } else if (hours.overtime->start < hours.work->end && hours.work->start < hours.overtime->end) {
            hours.problem = HoursProblem::Overlap;
            hours.field = TimeField::OvertimeStart;
        }
    }
    if (hours.problem != HoursProblem::None) {
        hours.work.reset();
        hours.overtime.reset();
        hours.workEndReread = hours.overtimeEndReread = false;
    }
    return hours;
}

} // namespace

// A log types the same few days over and over (the same clock-in and
// clock-out, the same overtime): the hours of each set of four texts met on
// this thread are kept, so that most records cost one look-up. Kept small,
// as the readings of single texts are.
RecordHours ReadRecordHours(const TimeTexts& texts) {
    constexpr std::size_t kMostKept = 4096;
    thread_local std::unordered_map<std::string, RecordHours, TextHash, std::equal_to<>> known;
    thread_local std::string key;
    key.clear();
    // Each text with its length before it, so that no two sets share a key.
    for (const std::string* text : {&texts.clockIn, &texts.clockOut, &texts.overtimeStart, &texts.overtimeEnd}) {
        const auto length = static_cast<std::uint32_t>(text->size());
        key.append(reinterpret_cast<const char*>(&length), sizeof length);
        key += *text;
    }
    const auto found = known.find(std::string_view(key));
    if (found != known.end()) return found->second;
    if (known.size() >= kMostKept) known.clear();
    return known.emplace(key, readRecordHours(texts)).first->second;
}

} // namespace qs::reports
