/*
 * Turns the hours report's rows into table cells and texts. Each Cell pairs the text shown with a
 * cell kind and, where one can be given, a number. DayCells, PeriodCells, KindCells and
 * MonthRateCells each fill one cell per name of the matching column list, in its order; DayCells
 * places its cells by the kDay indexes. DayFlags and RangeFlags gather the row and range notes:
 * reading problems, cap warnings, in-lieu warnings, late-entry marks and missing-arrangement
 * notes. SummaryText, RatesText and LeaveSummaryText write the one-line totals.
 */
#include "reports/core/HoursFormat.h"

#include <algorithm>
#include <cstdlib>

#include "reports/core/DayKind.h"
#include "reports/core/EnteredLate.h"
#include "reports/core/TimeText.h"
#include "store/CivilDate.h"

namespace qs::reports {
namespace {

const std::string kUnreadable = "无法识别";

// A dash keeps an empty record's place when several records are joined.
std::string part(const std::string& text) { return text.empty() ? "—" : text; }

// Texts of several records side by side; empty when all are empty.
std::string joined(const std::vector<std::string>& parts) {
    std::string text;
    bool any = false;
    for (const std::string& part : parts) any = any || !part.empty();
    if (!any) return {};
    // A lone record shows as it is. With several, each empty part becomes a dash, so "09:00" and
    // "" give "09:00 / —".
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
    // Reached only for a value outside the enum.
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
    // The figure is kept only for times from midnight up to the end of the next day. So a
    // clock-out at 93600 s (02:00 the next day) keeps its figure, while any other value keeps only
    // its text.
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
        // An unreadable day has no read spans, so each record shows what was typed.
        if (!row.readable) {
            parts.push_back(typed(record.typed, field));
            continue;
        }
        const std::optional<Span>& span = overtime ? record.hours.overtime : record.hours.work;
        parts.push_back(span ? ClockText(end ? span->end : span->start) : std::string());
        // Several records give no single time, so only a lone record's time becomes a figure.
        if (span && row.records.size() == 1) only = end ? span->end : span->start;
    }
    Cell cell{CellKind::Clock, joined(parts), std::nullopt};
    if (only && *only >= 0 && *only < 2 * kSecondsPerDay) cell.value = *only;
    return cell;
}

std::vector<Cell> rateCells(std::string kind, const RateSeconds& seconds) {
    std::vector<Cell> cells{text(std::move(kind))};
    // After the kind cell comes one hours cell per rate, in RateSeconds order.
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
    // Rounds to the nearest hundredth of an hour, halves away from zero: 18 s is 0.005 h and gives
    // 0.01, while 17 s gives 0. For −17 s, the test on hundredths returns 0 rather than −0.
    const long long hundredths = (std::llabs(seconds) * 100LL + 1800) / 3600;
    const double figure = static_cast<double>(hundredths) / 100.0;
    return seconds < 0 && hundredths > 0 ? -figure : figure;
}

const std::vector<std::string>& DayColumns() {
    static const std::vector<std::string> columns{
        "上班日期", "星期",     "类别",     "条数",     "上班时间", "下班时间", "工作时数", "加班开始", "加班结束",
        "加班时数", "与标准差", "加班150%", "加班200%", "加班300%", "请假",     "提示",     "工作备注"};
    return columns;
}

std::vector<Cell> DayCells(const DayRow& row) {
    // Sized by the column list so that each kDay index has a cell; any column not set below keeps
    // an empty text.
    std::vector<Cell> cells(DayColumns().size());
    cells[kDayDate] = {CellKind::Date, DateText(row.date), row.date};
    cells[kDayWeekday] = text(WeekdayText(row.date));
    cells[kDayKind] = text(DayKindName(row.kind) + std::string(row.kindSource == KindSource::Hand ? kHandMark : ""));
    if (row.leave) cells[kDayLeave] = text(LeaveText(*row.leave));
    std::string& flags = cells[kDayFlags].text;
    for (const std::string& flag : DayFlags(row)) flags += (flags.empty() ? "" : "；") + flag;
    // A day without records keeps empty texts, but its columns still get their cell kinds, so
    // every row gives a column the same kind.
    if (row.records.empty()) {
        for (int column : {kDayWork, kDayOvertime, kDayRate150, kDayRate200, kDayRate300})
            cells[column].kind = CellKind::Hours;
        cells[kDayRecords].kind = CellKind::Count;
        cells[kDayDifference].kind = CellKind::SignedHours;
        for (int column : {kDayClockIn, kDayClockOut, kDayOvertimeStart, kDayOvertimeEnd})
            cells[column].kind = CellKind::Clock;
        return cells;
    }
    cells[kDayRecords] = count(static_cast<int>(row.records.size()));
    cells[kDayClockIn] = dayTimes(row, TimeField::ClockIn);
    cells[kDayClockOut] = dayTimes(row, TimeField::ClockOut);
    cells[kDayOvertimeStart] = dayTimes(row, TimeField::OvertimeStart);
    cells[kDayOvertimeEnd] = dayTimes(row, TimeField::OvertimeEnd);
    // The difference starts empty and is filled below only for a readable, worked day of a working
    // kind.
    cells[kDayDifference] = {CellKind::SignedHours, {}, std::nullopt};
    if (!row.readable) {
        // On an unreadable day the hour columns say 无法识别 and carry no number, so they add nothing
        // as figures.
        for (int column : {kDayWork, kDayOvertime, kDayRate150, kDayRate200, kDayRate300})
            cells[column] = {CellKind::Hours, kUnreadable, std::nullopt};
    } else {
        cells[kDayWork] = hours(row.workSeconds);
        cells[kDayOvertime] = hours(row.overtimeSeconds);
        if (row.worked && IsWorkingDay(row.kind)) cells[kDayDifference] = signedHours(row.differenceSeconds);
        cells[kDayRate150] = hours(row.rateSeconds[kRate150]);
        cells[kDayRate200] = hours(row.rateSeconds[kRate200]);
        cells[kDayRate300] = hours(row.rateSeconds[kRate300]);
    }
    std::string& notes = cells[kDayNotes].text;
    for (const DayRowRecord& record : row.records)
        if (!record.notes.empty()) notes += (notes.empty() ? "" : "；") + record.notes;
    return cells;
}

std::string HandMarkNote() {
    return std::string(kHandMark) + " 类别为手动标记（月历中右键设置），不按法定节假日和节假日安排";
}

bool AnyHandMarked(const std::vector<DayRow>& rows) {
    // True as soon as one row's kind comes from a hand mark.
    return std::ranges::any_of(rows, [](const DayRow& row) { return row.kindSource == KindSource::Hand; });
}

const std::vector<std::string>& PeriodColumns() {
    static const std::vector<std::string> columns{"周",       "日期",     "类别",     "出勤天数", "工作时数",
                                                  "加班时数", "加班150%", "加班200%", "加班300%", "与标准差",
                                                  "平均上班", "平均下班", "无法识别"};
    return columns;
}

std::vector<Cell> PeriodCells(const PeriodRow& row) {
    const PeriodTotal& total = row.total;
    std::string kinds;
    // Only kinds with days worked are listed, in kAllDayKinds order, for example "工作日20天、周末2天".
    for (DayKind kind : kAllDayKinds)
        if (const int days = total.daysWorkedByKind[static_cast<std::size_t>(kind)])
            kinds += (kinds.empty() ? "" : "、") + std::string(DayKindName(kind)) + std::to_string(days) + "天";
    // A row without a week is the total row and is labelled 合计.
    return {text(row.week ? std::to_string(row.week->year) + "年第" + std::to_string(row.week->week) + "周" : "合计"),
            text(DateText(total.first) + "至" + DateText(total.last)),
            text(std::move(kinds)),
            count(total.daysWorked),
            hours(total.workSeconds),
            hours(total.overtimeSeconds),
            hours(total.rateSeconds[kRate150]),
            hours(total.rateSeconds[kRate200]),
            hours(total.rateSeconds[kRate300]),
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
    // A kind that is no working day gets an empty difference, still of the signed-hours kind, so
    // the column keeps one kind.
    return {text(DayKindName(row.kind)),
            count(row.dates),
            count(row.daysWorked),
            hours(row.workSeconds),
            hours(row.overtimeSeconds),
            IsWorkingDay(row.kind) ? signedHours(row.differenceSeconds) : Cell{CellKind::SignedHours, {}, std::nullopt},
            count(row.unreadableDays),
            hours(row.rateSeconds[kRate150]),
            hours(row.rateSeconds[kRate200]),
            hours(row.rateSeconds[kRate300])};
}

const std::vector<std::string>& MonthRateColumns() {
    static const std::vector<std::string> columns{"月份", "加班150%", "加班200%", "加班300%", "提示"};
    return columns;
}

std::vector<Cell> MonthRateCells(const MonthOvertime& month) {
    std::vector<Cell> cells = rateCells(monthText(month.year, month.month), month.rateSeconds);
    // The last column carries the 36-hour note only when the month's OverCap holds; otherwise it
    // is left empty.
    cells.push_back(text(month.OverCap() ? "超过36小时" : ""));
    return cells;
}

std::string ProblemText(const RecordHours& hours, const TimeTexts& texts) {
    // Most problem texts lead with the field's name; TooLong and Overlap concern two spans, so
    // they don't name it.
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
            // EndBeforeStart and SpanTooLong use the field to tell whether the work span or the
            // overtime span is meant.
            return hours.field == TimeField::ClockOut ? "下班时间早于上班时间" : "加班结束早于加班开始";
        case HoursProblem::SpanTooLong:
            return hours.field == TimeField::ClockOut ? "从上班到下班超过16小时" : "从加班开始到加班结束超过16小时";
    }
    return {};
}

std::vector<std::string> ReadingNotes(const RecordHours& hours, const TimeTexts& texts) {
    std::vector<std::string> notes;
    // An unreadable record gets no reading notes; its problem text stands alone.
    if (!hours.Readable()) return notes;
    if (hours.work && hours.workEndReread)
        notes.push_back("下班 " + texts.clockOut + " 按 " + ClockText(hours.work->end) + " 计");
    if (hours.overtime && hours.overtimeEndReread)
        notes.push_back("加班结束 " + texts.overtimeEnd + " 按 " + ClockText(hours.overtime->end) + " 计");
    // A span longer than kLongSpanSeconds still counts, but gets a request to check it.
    if (hours.work && hours.work->Seconds() > kLongSpanSeconds) notes.push_back("从上班到下班超过12小时，请核对");
    if (hours.overtime && hours.overtime->Seconds() > kLongSpanSeconds)
        notes.push_back("从加班开始到加班结束超过12小时，请核对");
    return notes;
}

std::string SummaryText(const PeriodTotal& total) {
    int overtime = 0;
    // The summary's overtime is the sum over all rates, the plain rate included.
    for (int seconds : total.rateSeconds) overtime += seconds;
    std::string text = "出勤" + std::to_string(total.daysWorked) + "天，工作" + HoursText(total.workSeconds) +
                       "小时，加班" + HoursText(overtime) + "小时，与标准差" +
                       SignedHoursText(total.differenceSeconds) + "小时，平均上班" + clockOrDash(total.averageClockIn) +
                       "，平均下班" + clockOrDash(total.averageClockOut);
    // Unreadable days are named as left out of the figures before them.
    if (total.unreadableDays > 0) text += "；" + std::to_string(total.unreadableDays) + "天无法识别，未计入";
    return text;
}

std::vector<std::string> DayFlags(const DayRow& row) {
    std::vector<std::string> flags;
    // Per record, its problem comes first, then its reading notes, in record order.
    for (const DayRowRecord& record : row.records) {
        std::string problem = ProblemText(record.hours, record.typed);
        if (!problem.empty()) flags.push_back(std::move(problem));
        for (std::string& note : ReadingNotes(record.hours, record.typed)) flags.push_back(std::move(note));
    }
    // The daily 150% cap is checked only on readable working days.
    if (row.readable && IsWorkingDay(row.kind) && row.rateSeconds[kRate150] > kDayOvertimeCapSeconds)
        flags.push_back("加班超过3小时");
    if (row.inLieuOver) flags.push_back(InLieuWarningText(*row.inLieuOver));
    unsigned late = 0;
    // Late marks are ORed across the day's records, so each late-entry text shows at most once per
    // day.
    for (const DayRowRecord& record : row.records) late |= record.late;
    for (std::string& text : LateEntryTexts(late)) flags.push_back(std::move(text));
    return flags;
}

std::vector<std::string> DayFlags(const DayTotal& day, const std::vector<WorkDay>& records) {
    // Builds the day's row from the total and its records, so both overloads give the same flags.
    return DayFlags(DayRowOf(day, records));
}

std::vector<std::string> RangeFlags(const HoursReport& report) {
    std::vector<std::string> flags;
    for (const MonthOvertime& month : report.months)
        if (month.OverCap()) flags.push_back(monthText(month.year, month.month) + "加班超过36小时");
    // Uses the report's own kinds when it has them, and the packaged calendar otherwise.
    const std::vector<std::string> notes =
        report.kinds ? report.kinds->MissingArrangementNotes(report.total.first, report.total.last)
                     : MissingArrangementNotes(report.total.first, report.total.last);
    for (std::string note : notes) flags.push_back(std::move(note));
    return flags;
}

std::string RatesText(const PeriodTotal& total, bool restDayWorkPaid) {
    std::string text = "加班按倍率：";
    bool first = true;
    for (std::size_t rate = 0; rate < total.rateSeconds.size(); ++rate) {
        // When rest-day work is not paid, its 200% hours go to time off in lieu. They leave the
        // rate list and are named after it, and only when there are any.
        if (rate == kRate200 && !restDayWorkPaid) continue;
        text += (first ? "" : "，") + std::to_string(kRatePercents[rate]) + "% " + HoursText(total.rateSeconds[rate]) +
                "小时";
        first = false;
    }
    if (!restDayWorkPaid && total.rateSeconds[kRate200] > 0)
        text += "；休息日加班 " + HoursText(total.rateSeconds[kRate200]) + "小时（转调休）";
    return text;
}

std::string InLieuWarningText(const InLieuWarning& warning) {
    std::string text = DateText(DateTimeOf(warning.date)) + "调休 " + TenthsOfHoursText(warning.minutes) + " 小时";
    // Without beyondDay and belowZero the text is just the date and the hours taken; each flag
    // adds its own clause.
    if (warning.beyondDay) {
        if (warning.workedSeconds > 0) text += "，当天已工作 " + HoursText(warning.workedSeconds) + " 小时";
        text += "，超过标准工时 " + TenthsOfHoursText(warning.standardMinutes) + " 小时";
    }
    if (warning.belowZero) text += "，调休后余额 " + TenthsOfHoursText(warning.balanceMinutes) + " 小时，超出余额";
    return text;
}

std::string LeaveSummaryText(const LeaveTotals& leave) {
    std::string text = InLieuBalanceText(leave.inLieuBalanceMinutes) + "　" + AnnualLeaveText(leave.annual);
    for (std::size_t i = 0; i < leave.inLieuWarnings.size(); ++i)
        text += (i ? "；" : "；调休超出：") + InLieuWarningText(leave.inLieuWarnings[i]);
    return text;
}

} // namespace qs::reports
