#pragma once
// The overtime notes of the calendar book on the cells of a month: a cell
// whose date has a note takes it, a "※" after its day of the month, and the
// note at the end of its tip.
#include "calendar/core/OvertimeNote.h"
#include "reports/core/MonthCells.h"

namespace qs::reports {

inline constexpr std::string_view kOvertimeNoteMark = "※";

void AddOvertimeNotes(MonthCells& cells, const calendar::OvertimeNotes& notes);

} // namespace qs::reports
