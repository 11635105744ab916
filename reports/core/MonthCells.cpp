/*
 * Lays out one month as a grid of cells and fills each cell's short lines and its longer tip.
 * MakeMonthCells walks the month's dates beside the report's days, both in date order. It places
 * each date by row and column and pairs it with its day total, its calendar description and its
 * leave mark. describe then writes the lines and the tip from these and from the records' late
 * flags.
 */
#include "reports/core/MonthCells.h"

#include <cmath>

#include "reports/core/DayKind.h"
#include "reports/core/HoursFormat.h"
#include "reports/core/HoursText.h"
#include "store/CivilDate.h"

namespace qs::reports {
namespace {

std::string festivals(const calendar::DayDescription& kind) {
    std::string names;
    for (calendar::Festival festival : kind.statutory) {
        if (!names.empty()) names += "、";
        names += calendar::FestivalName(festival);
    }
    return names;
}

void describe(MonthCell& cell, const std::vector<WorkDay>& records) {
    std::string first = std::to_string(DayOf(cell.date));
    const std::string names = festivals(cell.kind);
    if (!names.empty()) first += " " + names;
    if (cell.kind.marked) first += " 手动标记";
    // Only a readable day can raise the flag, and the flag also pushes any leave text onto a line
    // of its own.
    if (cell.day && cell.day->readable && cell.day->OverDayCap()) {
        cell.flagged = true;
        first += " ！";
    }
    // Late marks count only inside the range, and any late record among the day's marks the whole
    // cell.
    if (cell.inRange && cell.day)
        for (std::size_t index : cell.day->records) cell.late |= records[index].late;
    if (cell.late) first += std::string(" ") + kLateCellMark;
    cell.lines.push_back(first);

    std::string kindLine = DayKindName(cell.kind.kind);
    // Festival names take the brackets ahead of a break name, so a holiday shows only its
    // festivals.
    if (!names.empty())
        kindLine += "（" + names + "）";
    else if (!cell.kind.breakName.empty())
        kindLine += "（" + cell.kind.breakName + "）";
    if (cell.kind.marked) kindLine += "，手动标记";
    cell.tip = DateText(cell.date) + " " + WeekdayText(cell.date) + "\n" + kindLine;

    if (!cell.inRange) {
        cell.tip += "\n不在统计范围内";
    } else if (cell.day) {
        const DayTotal& day = *cell.day;
        if (!day.readable) {
            cell.lines.push_back("无法识别");
        } else {
            // Work and overtime together: 28800 s + 5400 s gives "9.50小时".
            cell.lines.push_back(HoursText(day.workSeconds + day.overtimeSeconds) + "小时");
            std::string rates;
            for (std::size_t rate = 0; rate < day.rateSeconds.size(); ++rate) {
                // Only rates with time are listed: a weekend day of 9000 s gives "200% 2.50".
                if (day.rateSeconds[rate] == 0) continue;
                if (!rates.empty()) rates += " ";
                rates += std::to_string(kRatePercents[rate]) + "% " + HoursText(day.rateSeconds[rate]);
            }
            if (!rates.empty()) cell.lines.push_back(rates);
            cell.tip += "\n工作" + HoursText(day.workSeconds) + "小时，加班" + HoursText(day.overtimeSeconds) + "小时";
            if (!rates.empty()) cell.tip += "\n加班按倍率：" + rates;
        }
        for (const std::string& flag : DayFlags(day, records)) cell.tip += "\n" + flag;
    }
    if (cell.leave) {
        // Beside the day when the first line has room, so that a cell of a
        // six-week month keeps to three lines; else a line of its own.
        if (names.empty() && !cell.kind.marked && !cell.flagged && !cell.late)
            cell.lines.front() += " " + LeaveText(*cell.leave);
        else
            cell.lines.push_back(LeaveText(*cell.leave));
        cell.tip += "\n请假：" + LeaveText(*cell.leave);
    }
}

} // namespace

std::string MonthTitle(int year, int month) { return std::to_string(year) + "年" + std::to_string(month) + "月"; }

MonthCells MakeMonthCells(int year, int month, const HoursReport& report, DateTime first, DateTime last,
                          const calendar::WorkingCalendar& calendar,
                          const std::map<calendar::Date, calendar::LeaveMark>& leave,
                          const std::vector<WorkDay>& records) {
    MonthCells cells;
    cells.year = year;
    cells.month = month;
    const DateTime start = FirstOfMonth(year, month), end = LastOfMonth(year, month);
    // With lead 3, the 1st sits at row 0, column 3, and the 31st at index 33: row 4, column 5.
    const int lead = (DayOfWeek(start) + 5) % 7; // dates of the first row before the 1st
    // Cut to dates so they compare with the whole dates of the walk.
    first = DateOnly(first);
    last = DateOnly(last);
    auto day = report.days.begin();
    for (DateTime date = start; date <= end; date += 1) {
        MonthCell cell;
        cell.date = date;
        const int index = lead + DayOf(date) - 1;
        cell.row = index / 7;
        cell.column = index % 7;
        cell.inRange = date >= first && date <= last;
        cell.kind = calendar.Describe(CivilDateOf(date));
        while (day != report.days.end() && day->date < date) ++day;
        // A day outside the range gets no totals, even when the report holds it.
        if (cell.inRange && day != report.days.end() && day->date == date) cell.day = &*day;
        if (auto mark = leave.find(CivilDateOf(date)); mark != leave.end()) cell.leave = mark->second;
        describe(cell, records);
        // The last date's row decides the count: with lead 6, a 31st at index 36 gives six rows.
        cells.rows = cell.row + 1;
        cells.cells.push_back(std::move(cell));
    }
    return cells;
}

} // namespace qs::reports
