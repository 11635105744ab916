#include "cli/ReportLines.h"

#include <string_view>

#include "reports/core/HoursFormat.h"
#include "reports/core/HoursRows.h"
#include "reports/core/HoursText.h"
#include "store/CivilDate.h"

namespace qs::cli {
namespace {

std::string csvText(std::string_view text) {
    std::string quoted = "\"";
    for (const char c : text) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    return quoted + "\"";
}

std::string joinedFlags(const std::vector<std::string>& flags) {
    std::string text;
    for (const std::string& flag : flags) text += (text.empty() ? "" : "；") + flag;
    return text;
}

} // namespace

std::vector<std::string> ReportLines(const reports::HoursReport& report, const std::vector<reports::WorkDay>& records,
                                     DateTime first, DateTime last, bool csv) {
    std::vector<std::string> lines;
    const std::string leaveLine = reports::InLieuBalanceText(report.leave.inLieuBalanceMinutes) + "　" +
                                  reports::AnnualLeaveText(report.leave.annual);
    const std::vector<std::string> rangeFlags = reports::RangeFlags(report);
    // The table of days with the kind of each date, its hours at each rate and its flags.
    const auto line = [&](const std::vector<std::string>& cells) {
        std::string text;
        for (const std::string& cell : cells)
            text += (text.empty() ? "" : csv ? "," : "\t") + (csv ? csvText(cell) : cell);
        lines.push_back(std::move(text));
    };
    if (!csv) {
        lines.push_back(IsoText(first) + " 至 " + IsoText(last) + "：" + reports::SummaryText(report.total));
        lines.push_back(reports::RatesText(report.total));
        lines.push_back(leaveLine);
        for (const std::string& flag : rangeFlags) lines.push_back(flag);
    }
    std::vector<std::string> heading = reports::DayColumns();
    for (const std::string& column : reports::RateColumns()) heading.push_back(column);
    heading.push_back("请假");
    heading.push_back("提示");
    line(heading);
    for (const reports::DayTotal& day : report.days) {
        const reports::DayRow row = reports::DayRowOf(day, records);
        std::vector<std::string> cells = reports::CellTexts(reports::DayCells(row));
        for (const reports::Cell& cell : reports::RateCells(row)) cells.push_back(cell.text);
        cells.push_back(day.leave ? reports::LeaveText(*day.leave) : std::string());
        cells.push_back(joinedFlags(reports::DayFlags(day, records)));
        line(cells);
    }
    if (csv) {
        // The totals of the range in the same columns: the hours and the rates, and the range's flags.
        std::vector<std::string> cells(reports::DayColumns().size());
        cells[reports::kDayDate] = "合计";
        cells[reports::kDayWork] = reports::HoursText(report.total.workSeconds);
        cells[reports::kDayOvertime] = reports::HoursText(report.total.overtimeSeconds);
        cells[reports::kDayDifference] = reports::SignedHoursText(report.total.differenceSeconds);
        for (const reports::Cell& cell : reports::RateCells(reports::RangeRowOf(report.total)))
            cells.push_back(cell.text);
        cells.push_back(leaveLine);
        cells.push_back(joinedFlags(rangeFlags));
        line(cells);
    }
    return lines;
}

} // namespace qs::cli
