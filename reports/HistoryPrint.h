#pragma once
// The change history at the end of the printed hours report: a section
// 修改记录 with the entries of the range's records (编号, 时刻, 来源, 记录,
// and each field with its value before and after), or, when there are more
// than a sheet should hold, their number and where to read them (工具 →
// 修改记录…, `qingsong history --from … --to …`). Nothing without a history.
#include <QString>
#include <cstddef>
#include <optional>

#include "reports/HoursPrint.h"
#include "reports/core/RangeHistory.h"

namespace qs::reports {

// The most entries a printed report lists one by one.
inline constexpr std::size_t kMostPrintedEntries = 40;

QString HistoryHtml(const RangeHistory& history, DateTime first, DateTime last);

// Gives the printed report the history of its range and the head it was
// read with (drawn below the lines to sign); nothing without a history.
void AddPrintedHistory(PrintedHours& printed, std::optional<RangeHistory> history);

} // namespace qs::reports
