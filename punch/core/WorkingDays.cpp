/*
 * Works out which days before today to search for a forgotten clock-out, stepping back by the
 * working calendar, and reads the user's calendar from the calendar book when one exists.
 */
#include "punch/core/WorkingDays.h"

#include <filesystem>
#include <system_error>

#include "calendar/core/CalendarBook.h"
#include "calendar/core/DayKind.h"
#include "store/CivilDate.h"
#include "store/RecordFiles.h"

namespace qs::punch {

std::optional<DateTime> LastWorkingDayBefore(DateTime today, const calendar::WorkingCalendar& calendar) {
    const DateTime start = DateOnly(today);
    // Subtracting 1 from a DateTime steps back one whole day. From Monday 20 January 2025, the
    // first working day found is Friday 17 January.
    for (int back = 1; back <= kWorkingDaySearchDays; ++back) {
        const DateTime day = start - back;
        if (calendar::IsWorkingDay(calendar.KindOf(CivilDateOf(day)))) return day;
    }
    return std::nullopt;
}

std::vector<DateTime> DaysLeftOpenBefore(DateTime today, const calendar::WorkingCalendar& calendar) {
    const DateTime yesterday = DateOnly(today) - 1;
    const DateTime last = LastWorkingDayBefore(today, calendar).value_or(yesterday);
    std::vector<DateTime> days;
    // From that Monday the list is 19, 18 and 17 January, latest first, with the last working day
    // included.
    for (DateTime day = yesterday; day >= last; day -= 1) days.push_back(day);
    return days;
}

calendar::WorkingCalendar UsersWorkingCalendar() {
    std::error_code error;
    if (!std::filesystem::exists(CalendarBookPath(), error)) return calendar::WorkingCalendar();
    calendar::CalendarBook book;
    if (!book.Open()) return calendar::WorkingCalendar();
    return book.MakeCalendar();
}

} // namespace qs::punch
