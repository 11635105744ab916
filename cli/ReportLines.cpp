/*
 * Builds a range's hours report as lines, either as tab-separated text after summary, rate, leave
 * and flag lines, or as CSV with every cell quoted and a closing row of totals. The day rows and
 * their cells come from the reports functions, and this file joins them. It also marks records
 * entered late, telling a failure without stopping the report.
 */
#include "cli/ReportLines.h"

#include <string_view>

#include "cli/Output.h"
#include "reports/core/EnteredLate.h"
#include "reports/core/HoursFormat.h"
#include "reports/core/HoursRows.h"
#include "reports/core/HoursText.h"
#include "store/CivilDate.h"

namespace qs::cli {
namespace {

// Doubles each quote inside the cell and wraps the whole cell in quotes, so a,"b becomes "a,""b".
std::string csvText(std::string_view text) {
    std::string quoted = "\"";
    for (const char c : text) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    return quoted + "\"";
}

std::string joinedFlags(const std::vector<std::string>& flags) {
    std::string text;
    // Puts a separator only between flags: {"x","y"} gives x；y, and an empty list gives an empty
    // text.
    for (const std::string& flag : flags) text += (text.empty() ? "" : "；") + flag;
    return text;
}

} // namespace

std::vector<std::string> ReportLines(const reports::HoursReport& report, const std::vector<reports::WorkDay>& records,
                                     DateTime first, DateTime last, bool csv) {
    std::vector<std::string> lines;
    const std::string leaveLine = reports::LeaveSummaryText(report.leave);
    const std::vector<std::string> rangeFlags = reports::RangeFlags(report);
    // The table of days as every face shows it: the kind of each date, its hours at each rate, its leave and its
    // flags; the dates of leave without records too.
    const auto line = [&](const std::vector<std::string>& cells) {
        std::string text;
        for (const std::string& cell : cells)
            text += (text.empty() ? "" : csv ? "," : "\t") + (csv ? csvText(cell) : cell);
        lines.push_back(std::move(text));
    };
    if (!csv) {
        lines.push_back(IsoText(first) + " 至 " + IsoText(last) + "：" + reports::SummaryText(report.total));
        lines.push_back(reports::RatesText(report.total, report.leave.restDayWorkPaid));
        lines.push_back(leaveLine);
        for (const std::string& flag : rangeFlags) lines.push_back(flag);
    }
    line(reports::DayColumns());
    const std::vector<reports::DayRow> rows = reports::DayRows(report, records, reports::DayRowDates::RecordsOrLeave);
    for (const reports::DayRow& row : rows) line(reports::CellTexts(reports::DayCells(row)));
    if (csv) {
        // The totals of the range in the same columns: the hours and the rates, and the range's flags.
        std::vector<std::string> cells(reports::DayColumns().size());
        cells[reports::kDayDate] = "合计";
        cells[reports::kDayWork] = reports::HoursText(report.total.workSeconds);
        cells[reports::kDayOvertime] = reports::HoursText(report.total.overtimeSeconds);
        cells[reports::kDayDifference] = reports::SignedHoursText(report.total.differenceSeconds);
        const reports::RateSeconds& rates = report.total.rateSeconds;
        cells[reports::kDayRate150] = reports::HoursText(rates[reports::kRate150]);
        cells[reports::kDayRate200] = reports::HoursText(rates[reports::kRate200]);
        cells[reports::kDayRate300] = reports::HoursText(rates[reports::kRate300]);
        cells[reports::kDayLeave] = leaveLine;
        cells[reports::kDayFlags] = joinedFlags(rangeFlags);
        line(cells);
    } else if (reports::AnyHandMarked(rows)) {
        lines.push_back(reports::HandMarkNote());
    }
    return lines;
}

void MarkLateEntriesOf(RecordStore& store, reports::WorkLog& log) {
    // Returns nothing either way, so the caller's report still goes on when the change history
    // cannot be read.
    if (!reports::MarkLateEntries(store, log)) Say(StoreFailure("无法读取修改记录，没有标出事后录入和事后修改："));
}

} // namespace qs::cli
