#include "reports/core/HoursRows.h"

#include <array>
#include <cmath>
#include <iterator>

#include "reports/core/DayKind.h"
#include "reports/core/HoursText.h"

namespace qs::reports {
namespace {

const std::string kUnreadable = "无法识别";

std::string part(const std::string& text) { return text.empty() ? "—" : text; }

// Texts of several records side by side; empty when all are empty.
std::string joined(const std::vector<std::string>& parts) {
    std::string text;
    bool any = false;
    for (const std::string& part : parts) any = any || !part.empty();
    if (!any) return {};
    if (parts.size() == 1) return parts[0];
    for (std::size_t i = 0; i < parts.size(); ++i) text += (i ? " / " : "") + part(parts[i]);
    return text;
}

const std::string& typed(const TimeTexts& texts, TimeField field) {
    switch (field) {
        case TimeField::ClockIn:
            return texts.clockIn;
        case TimeField::ClockOut:
            return texts.clockOut;
        case TimeField::OvertimeStart:
            return texts.overtimeStart;
        case TimeField::OvertimeEnd:
            return texts.overtimeEnd;
    }
    return texts.clockIn;
}

std::string clockOrEmpty(const std::optional<Span>& span, bool end) {
    return span ? ClockText(end ? span->end : span->start) : std::string();
}

std::string clockOrDash(const std::optional<int>& seconds) { return seconds ? ClockText(*seconds) : "—"; }

} // namespace

const std::vector<std::string>& DayColumns() {
    static const std::vector<std::string> columns{"上班日期", "条数",     "上班时间", "下班时间", "工作时数",
                                                  "加班开始", "加班结束", "加班时数", "与标准差", "工作备注"};
    return columns;
}

const std::vector<std::string>& PeriodColumns() {
    static const std::vector<std::string> columns{"周",       "日期",     "出勤天数", "工作时数", "加班时数",
                                                  "与标准差", "平均上班", "平均下班", "无法识别"};
    return columns;
}

std::string ProblemText(const RecordHours& hours, const TimeTexts& texts) {
    const std::string field = TimeFieldName(hours.field);
    switch (hours.problem) {
        case HoursProblem::None:
            return {};
        case HoursProblem::UnreadableTime:
            return field + "无法识别：“" + typed(texts, hours.field) + "”";
        case HoursProblem::HalfSpan:
            return field + "只填了一半";
        case HoursProblem::TooLong:
            return "从上班到加班结束超过24小时";
        case HoursProblem::Overlap:
            return "加班时间与上班时间重叠";
        case HoursProblem::EndBeforeStart:
            return hours.field == TimeField::ClockOut ? "下班时间早于上班时间" : "加班结束早于加班开始";
        case HoursProblem::SpanTooLong:
            return hours.field == TimeField::ClockOut ? "从上班到下班超过16小时" : "从加班开始到加班结束超过16小时";
    }
    return {};
}

std::vector<std::string> ReadingNotes(const RecordHours& hours, const TimeTexts& texts) {
    std::vector<std::string> notes;
    if (!hours.Readable()) return notes;
    if (hours.work && hours.workEndReread)
        notes.push_back("下班 " + texts.clockOut + " 按 " + ClockText(hours.work->end) + " 计");
    if (hours.overtime && hours.overtimeEndReread)
        notes.push_back("加班结束 " + texts.overtimeEnd + " 按 " + ClockText(hours.overtime->end) + " 计");
    if (hours.work && hours.work->Seconds() > kLongSpanSeconds) notes.push_back("从上班到下班超过12小时，请核对");
    if (hours.overtime && hours.overtime->Seconds() > kLongSpanSeconds)
        notes.push_back("从加班开始到加班结束超过12小时，请核对");
    return notes;
}

std::vector<std::string> DayRow(const DayTotal& day, const std::vector<WorkDay>& records) {
    std::vector<std::string> row(DayColumns().size());
    row[kDayDate] = DateText(day.date);
    row[kDayRecords] = std::to_string(day.records.size());
    std::vector<std::string> in, out, otStart, otEnd, notes;
    for (std::size_t i = 0; i < day.records.size(); ++i) {
        const WorkDay& record = records[day.records[i]];
        const RecordHours& hours = day.hours[i];
        if (day.readable) {
            in.push_back(clockOrEmpty(hours.work, false));
            out.push_back(clockOrEmpty(hours.work, true));
            otStart.push_back(clockOrEmpty(hours.overtime, false));
            otEnd.push_back(clockOrEmpty(hours.overtime, true));
            for (std::string& note : ReadingNotes(hours, record.times)) notes.push_back(std::move(note));
        } else {
            in.push_back(record.times.clockIn);
            out.push_back(record.times.clockOut);
            otStart.push_back(record.times.overtimeStart);
            otEnd.push_back(record.times.overtimeEnd);
            if (!hours.Readable()) notes.push_back(ProblemText(hours, record.times));
        }
        if (!record.notes.empty()) notes.push_back(record.notes);
    }
    row[kDayClockIn] = joined(in);
    row[kDayClockOut] = joined(out);
    row[kDayOvertimeStart] = joined(otStart);
    row[kDayOvertimeEnd] = joined(otEnd);
    for (std::size_t i = 0; i < notes.size(); ++i) row[kDayNotes] += (i ? "；" : "") + notes[i];
    if (!day.readable) {
        row[kDayWork] = row[kDayOvertime] = kUnreadable;
    } else {
        row[kDayWork] = HoursText(day.workSeconds);
        row[kDayOvertime] = HoursText(day.overtimeSeconds);
        if (day.worked) row[kDayDifference] = SignedHoursText(day.differenceSeconds);
    }
    return row;
}

namespace {

std::vector<std::string> periodRow(std::string caption, const PeriodTotal& total) {
    return {std::move(caption),
            DateText(total.first) + "至" + DateText(total.last),
            std::to_string(total.daysWorked),
            HoursText(total.workSeconds),
            HoursText(total.overtimeSeconds),
            SignedHoursText(total.differenceSeconds),
            clockOrDash(total.averageClockIn),
            clockOrDash(total.averageClockOut),
            std::to_string(total.unreadableDays)};
}

} // namespace

const std::vector<std::string>& KindColumns() {
    static const std::vector<std::string> columns{"类别",     "日数",     "出勤天数", "工作时数", "加班时数",
                                                  "与标准差", "无法识别", "加班150%", "加班200%", "加班300%"};
    return columns;
}

std::vector<std::vector<std::string>> KindRows(const HoursReport& report) {
    struct Sum {
        int dates = 0, worked = 0, unreadable = 0;
        int work = 0, overtime = 0, difference = 0;
        RateSeconds rates{};
    };
    std::array<Sum, std::size(kAllDayKinds)> sums{};
    const auto of = [&](DateTime date) -> Sum& { return sums[static_cast<std::size_t>(report.KindOf(date))]; };
    const DateTime first = report.total.first, last = report.total.last;
    for (DateTime date = first; date <= last; date += 1) ++of(date).dates;
    for (const DayTotal& day : report.days) {
        Sum& sum = of(day.date);
        if (!day.readable) {
            ++sum.unreadable;
            continue;
        }
        sum.worked += day.worked ? 1 : 0;
        sum.work += day.workSeconds;
        sum.overtime += day.overtimeSeconds;
        sum.difference += day.differenceSeconds;
        for (std::size_t rate = 0; rate < sum.rates.size(); ++rate) sum.rates[rate] += day.rateSeconds[rate];
    }
    std::vector<std::vector<std::string>> rows;
    for (DayKind kind : kAllDayKinds) {
        const Sum& sum = sums[static_cast<std::size_t>(kind)];
        if (sum.dates == 0) continue;
        rows.push_back({DayKindName(kind), std::to_string(sum.dates), std::to_string(sum.worked), HoursText(sum.work),
                        HoursText(sum.overtime), SignedHoursText(sum.difference), std::to_string(sum.unreadable),
                        HoursText(sum.rates[kRate150]), HoursText(sum.rates[kRate200]),
                        HoursText(sum.rates[kRate300])});
    }
    return rows;
}

std::vector<std::string> WeekRow(const WeekTotal& week) {
    return periodRow(std::to_string(week.isoYear) + "年第" + std::to_string(week.isoWeek) + "周", week.total);
}

std::vector<std::string> RangeRow(const PeriodTotal& total) { return periodRow("合计", total); }

std::string SummaryText(const PeriodTotal& total) {
    std::string text = "出勤" + std::to_string(total.daysWorked) + "天，工作" + HoursText(total.workSeconds) +
                       "小时，加班" + HoursText(total.overtimeSeconds) + "小时，与标准差" +
                       SignedHoursText(total.differenceSeconds) + "小时，平均上班" + clockOrDash(total.averageClockIn) +
                       "，平均下班" + clockOrDash(total.averageClockOut);
    if (total.unreadableDays > 0) text += "；" + std::to_string(total.unreadableDays) + "天无法识别，未计入";
    return text;
}

std::vector<std::string> DayFlags(const DayTotal& day, const std::vector<WorkDay>& records) {
    std::vector<std::string> flags;
    for (std::size_t i = 0; i < day.records.size(); ++i) {
        const TimeTexts& texts = records[day.records[i]].times;
        std::string problem = ProblemText(day.hours[i], texts);
        if (!problem.empty()) flags.push_back(std::move(problem));
        for (std::string& note : ReadingNotes(day.hours[i], texts)) flags.push_back(std::move(note));
    }
    if (day.OverDayCap()) flags.push_back("加班超过3小时");
    return flags;
}

std::vector<std::string> RangeFlags(const HoursReport& report) {
    std::vector<std::string> flags;
    for (const MonthOvertime& month : report.months)
        if (month.OverCap())
            flags.push_back(std::to_string(month.year) + "年" + std::to_string(month.month) + "月加班超过36小时");
    const std::vector<std::string> notes =
        report.kinds ? report.kinds->MissingArrangementNotes(report.total.first, report.total.last)
                     : MissingArrangementNotes(report.total.first, report.total.last);
    for (std::string note : notes) flags.push_back(std::move(note));
    return flags;
}

const std::vector<std::string>& RateColumns() {
    static const std::vector<std::string> columns{"类别", "加班150%", "加班200%", "加班300%"};
    return columns;
}

namespace {

std::vector<std::string> rateCells(std::string kind, const RateSeconds& seconds) {
    std::vector<std::string> cells{std::move(kind)};
    for (int rate : seconds) cells.push_back(HoursText(rate));
    return cells;
}

} // namespace

std::vector<std::string> RateCells(const DayTotal& day) { return rateCells(DayKindName(day.kind), day.rateSeconds); }

std::vector<std::string> RateCells(const PeriodTotal& total) { return rateCells({}, total.rateSeconds); }

const std::vector<std::string>& MonthRateColumns() {
    static const std::vector<std::string> columns{"月份", "加班150%", "加班200%", "加班300%", "提示"};
    return columns;
}

std::vector<std::string> MonthRateRow(const MonthOvertime& month) {
    std::vector<std::string> cells =
        rateCells(std::to_string(month.year) + "年" + std::to_string(month.month) + "月", month.rateSeconds);
    cells.push_back(month.OverCap() ? "超过36小时" : "");
    return cells;
}

std::string RatesText(const PeriodTotal& total) {
    std::string text = "加班按倍率：";
    for (std::size_t rate = 0; rate < total.rateSeconds.size(); ++rate)
        text += (rate ? "，" : "") + std::to_string(kRatePercents[rate]) + "% " + HoursText(total.rateSeconds[rate]) +
                "小时";
    return text;
}

} // namespace qs::reports
