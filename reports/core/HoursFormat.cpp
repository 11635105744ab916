#include "reports/core/HoursFormat.h"

#include <cstdlib>

#include "reports/core/DayKind.h"
#include "reports/core/TimeText.h"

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

std::string clockOrDash(const std::optional<int>& seconds) { return seconds ? ClockText(*seconds) : "—"; }

Cell count(int value) { return {CellKind::Count, std::to_string(value), value}; }
Cell hours(int seconds) { return {CellKind::Hours, HoursText(seconds), seconds}; }
Cell signedHours(int seconds) { return {CellKind::SignedHours, SignedHoursText(seconds), seconds}; }
Cell text(std::string words) { return {CellKind::Text, std::move(words), std::nullopt}; }

// A time of day as a figure up to the end of the next day, "—" without one.
Cell clock(const std::optional<int>& seconds) {
    Cell cell{CellKind::Clock, clockOrDash(seconds), std::nullopt};
    if (seconds && *seconds >= 0 && *seconds < 2 * kSecondsPerDay) cell.value = *seconds;
    return cell;
}

// One time of each record of a day: as read on a readable day (a record
// without the span shows nothing), as typed on any other; a figure only
// for a day of one record with its span.
Cell dayTimes(const DayRow& row, TimeField field) {
    const bool overtime = field == TimeField::OvertimeStart || field == TimeField::OvertimeEnd;
    const bool end = field == TimeField::ClockOut || field == TimeField::OvertimeEnd;
    std::vector<std::string> parts;
    std::optional<int> only;
    for (const DayRowRecord& record : row.records) {
        if (!row.readable) {
            parts.push_back(typed(record.typed, field));
            continue;
        }
        const std::optional<Span>& span = overtime ? record.hours.overtime : record.hours.work;
        parts.push_back(span ? ClockText(end ? span->end : span->start) : std::string());
        if (span && row.records.size() == 1) only = end ? span->end : span->start;
    }
    Cell cell{CellKind::Clock, joined(parts), std::nullopt};
    if (only && *only >= 0 && *only < 2 * kSecondsPerDay) cell.value = *only;
    return cell;
}

std::vector<Cell> rateCells(std::string kind, const RateSeconds& seconds) {
    std::vector<Cell> cells{text(std::move(kind))};
    for (int rate : seconds) cells.push_back(hours(rate));
    return cells;
}

std::string monthText(int year, int month) { return std::to_string(year) + "年" + std::to_string(month) + "月"; }

} // namespace

std::vector<std::string> CellTexts(const std::vector<Cell>& cells) {
    std::vector<std::string> texts;
    texts.reserve(cells.size());
    for (const Cell& cell : cells) texts.push_back(cell.text);
    return texts;
}

double HoursFigure(int seconds) {
    const long long hundredths = (std::llabs(seconds) * 100LL + 1800) / 3600;
    const double figure = static_cast<double>(hundredths) / 100.0;
    return seconds < 0 && hundredths > 0 ? -figure : figure;
}

const std::vector<std::string>& DayColumns() {
    static const std::vector<std::string> columns{"上班日期", "条数",     "上班时间", "下班时间", "工作时数",
                                                  "加班开始", "加班结束", "加班时数", "与标准差", "工作备注"};
    return columns;
}

std::vector<Cell> DayCells(const DayRow& row) {
    std::vector<Cell> cells(DayColumns().size());
    cells[kDayDate] = {CellKind::Date, DateText(row.date), row.date};
    cells[kDayRecords] = count(static_cast<int>(row.records.size()));
    cells[kDayClockIn] = dayTimes(row, TimeField::ClockIn);
    cells[kDayClockOut] = dayTimes(row, TimeField::ClockOut);
    cells[kDayOvertimeStart] = dayTimes(row, TimeField::OvertimeStart);
    cells[kDayOvertimeEnd] = dayTimes(row, TimeField::OvertimeEnd);
    if (!row.readable) {
        cells[kDayWork] = cells[kDayOvertime] = {CellKind::Hours, kUnreadable, std::nullopt};
        cells[kDayDifference] = {CellKind::SignedHours, {}, std::nullopt};
    } else {
        cells[kDayWork] = hours(row.workSeconds);
        cells[kDayOvertime] = hours(row.overtimeSeconds);
        cells[kDayDifference] =
            row.worked ? signedHours(row.differenceSeconds) : Cell{CellKind::SignedHours, {}, std::nullopt};
    }
    std::string& notes = cells[kDayNotes].text;
    const auto add = [&notes](const std::string& note) { notes += (notes.empty() ? "" : "；") + note; };
    for (const DayRowRecord& record : row.records) {
        if (row.readable)
            for (const std::string& note : ReadingNotes(record.hours, record.typed)) add(note);
        else if (!record.hours.Readable())
            add(ProblemText(record.hours, record.typed));
        if (!record.notes.empty()) add(record.notes);
    }
    return cells;
}

const std::vector<std::string>& PeriodColumns() {
    static const std::vector<std::string> columns{"周",       "日期",     "出勤天数", "工作时数", "加班时数",
                                                  "与标准差", "平均上班", "平均下班", "无法识别"};
    return columns;
}

std::vector<Cell> PeriodCells(const PeriodRow& row) {
    const PeriodTotal& total = row.total;
    return {text(row.week ? std::to_string(row.week->year) + "年第" + std::to_string(row.week->week) + "周" : "合计"),
            text(DateText(total.first) + "至" + DateText(total.last)),
            count(total.daysWorked),
            hours(total.workSeconds),
            hours(total.overtimeSeconds),
            signedHours(total.differenceSeconds),
            clock(total.averageClockIn),
            clock(total.averageClockOut),
            count(total.unreadableDays)};
}

const std::vector<std::string>& KindColumns() {
    static const std::vector<std::string> columns{"类别",     "日数",     "出勤天数", "工作时数", "加班时数",
                                                  "与标准差", "无法识别", "加班150%", "加班200%", "加班300%"};
    return columns;
}

std::vector<Cell> KindCells(const KindRow& row) {
    return {text(DayKindName(row.kind)),
            count(row.dates),
            count(row.daysWorked),
            hours(row.workSeconds),
            hours(row.overtimeSeconds),
            signedHours(row.differenceSeconds),
            count(row.unreadableDays),
            hours(row.rateSeconds[kRate150]),
            hours(row.rateSeconds[kRate200]),
            hours(row.rateSeconds[kRate300])};
}

const std::vector<std::string>& RateColumns() {
    static const std::vector<std::string> columns{"类别", "加班150%", "加班200%", "加班300%"};
    return columns;
}

std::vector<Cell> RateCells(const DayRow& row) { return rateCells(DayKindName(row.kind), row.rateSeconds); }

std::vector<Cell> RateCells(const PeriodRow& row) { return rateCells({}, row.total.rateSeconds); }

const std::vector<std::string>& MonthRateColumns() {
    static const std::vector<std::string> columns{"月份", "加班150%", "加班200%", "加班300%", "提示"};
    return columns;
}

std::vector<Cell> MonthRateCells(const MonthOvertime& month) {
    std::vector<Cell> cells = rateCells(monthText(month.year, month.month), month.rateSeconds);
    cells.push_back(text(month.OverCap() ? "超过36小时" : ""));
    return cells;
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
        if (month.OverCap()) flags.push_back(monthText(month.year, month.month) + "加班超过36小时");
    const std::vector<std::string> notes =
        report.kinds ? report.kinds->MissingArrangementNotes(report.total.first, report.total.last)
                     : MissingArrangementNotes(report.total.first, report.total.last);
    for (std::string note : notes) flags.push_back(std::move(note));
    return flags;
}

std::string RatesText(const PeriodTotal& total) {
    std::string text = "加班按倍率：";
    for (std::size_t rate = 0; rate < total.rateSeconds.size(); ++rate)
        text += (rate ? "，" : "") + std::to_string(kRatePercents[rate]) + "% " + HoursText(total.rateSeconds[rate]) +
                "小时";
    return text;
}

} // namespace qs::reports
