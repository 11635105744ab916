/*
 * For each cell whose date has an overtime note, stores the note, puts the mark after the day of
 * the month and appends the note to the tip.
 */
#include "reports/core/MonthCellNotes.h"

#include "store/CivilDate.h"

namespace qs::reports {

void AddOvertimeNotes(MonthCells& cells, const calendar::OvertimeNotes& notes) {
    for (MonthCell& cell : cells.cells) {
        const auto found = notes.find(CivilDateOf(cell.date));
        if (found == notes.end()) continue;
        cell.overtimeNote = found->second;
        if (!cell.lines.empty()) {
            // The first line starts with the day of the month.
            std::string& first = cell.lines.front();
            // A line of digits only ("15") gives npos, so the mark goes at the end: "15※".
            const std::size_t day = first.find_first_not_of("0123456789");
            first.insert(day == std::string::npos ? first.size() : day, kOvertimeNoteMark);
        }
        cell.tip += "\n加班说明：" + calendar::OvertimeNoteText(found->second);
    }
}

} // namespace qs::reports
