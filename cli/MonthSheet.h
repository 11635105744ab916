#pragma once
// The month sheet of `qingsong report --format pdf`: the printed report of
// 工时统计, the very document its 导出PDF… writes, from the same totals. It
// is drawn with the toolkit's widgets, which `qingsong` (without Qt) does
// not load: the windows' executable sets the writer when it runs the
// command line, to which `qingsong` hands every command but punch and
// status whole, before the command has looked at anything.
#include <functional>
#include <optional>
#include <string>

#include "reports/core/HoursCalendar.h"
#include "reports/core/HoursTotals.h"
#include "reports/core/RangeHistory.h"
#include "reports/core/WorkLog.h"

namespace qs::cli {

// Draws the sheet of `report` as a PDF, with the range's 加班说明 of
// `calendar` and the range's change history with its head (none without a
// history): its bytes, empty when it could not be drawn. The command that
// asked writes them (report) or packs them (the evidence package).
using MonthSheetWriter = std::function<std::string(
    const reports::WorkLog& log, const reports::HoursReport& report, const reports::HoursRule& rule,
    const reports::HoursCalendar& calendar, const std::optional<reports::RangeHistory>& history)>;

void SetMonthSheetWriter(MonthSheetWriter writer);
// The writer set, or an empty one.
const MonthSheetWriter& WriterOfMonthSheets();

// Becomes the windows' executable beside this one (or at its place in the
// system layout), with the arguments the command line was given; returns
// only when it cannot, with the exit code of the failure it has told after
// `failure`.
int ContinueInWindowsExecutable(const std::string& failure = "无法写出工时表");

// Becomes the windows' executable with `argv`; returns its path when it
// cannot (errno says why).
std::string ExecWindowsExecutable(char* argv[]);

// The arguments ContinueInWindowsExecutable passes on, kept by Run.
void KeepArguments(char* argv[]);

} // namespace qs::cli
