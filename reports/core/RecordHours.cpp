#include "reports/core/RecordHours.h"

#include <algorithm>
#include <array>

namespace qs::reports {
namespace {

// A span from two readings; `end` moves to the next day when it is earlier
// than `start`. nullopt when neither is given.
std::optional<Span> spanOf(const TimeReading& start, const TimeReading& end) {
    if (start.status != TimeStatus::Read) return std::nullopt;
    Span span{start.seconds, end.seconds};
    if (span.end < span.start) span.end += kSecondsPerDay;
    return span;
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

RecordHours ReadRecordHours(const TimeTexts& texts) {
    RecordHours hours;
    const std::array<TimeReading, 4> read{ReadTimeText(texts.clockIn), ReadTimeText(texts.clockOut),
                                          ReadTimeText(texts.overtimeStart), ReadTimeText(texts.overtimeEnd)};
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
    hours.work = spanOf(read[0], read[1]);
    hours.overtime = spanOf(read[2], read[3]);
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
    }
    return hours;
}

} // namespace qs::reports
