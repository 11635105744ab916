/*
 * Builds the calendar inputs of the hours totals: the thread's packaged day kinds, and, when a
 * calendar book exists and opens, the kinds, leave marks and overtime notes taken from it.
 */
#include "reports/core/HoursCalendar.h"

#include <filesystem>

#include "calendar/core/CalendarBook.h"

namespace qs::reports {

std::shared_ptr<const DayKinds> PackagedDayKinds() {
    // Built on first call, once per thread. DayKinds fills its caches without locking, so threads
    // never share one.
    thread_local const std::shared_ptr<const DayKinds> kinds = std::make_shared<const DayKinds>();
    return kinds;
}

HoursCalendar LoadHoursCalendar(const LeaveRule& rule, int& bookError, const std::string& path) {
    HoursCalendar loaded{PackagedDayKinds(), nullptr, rule};
    bookError = 0;
    std::error_code ec;
    // When exists fails it sets ec and returns false, so an unreachable path counts as a missing
    // book, with bookError left at 0.
    if (!std::filesystem::exists(path, ec)) return loaded;
    calendar::CalendarBook book;
    if (!book.Open(path)) {
        bookError = book.lastError();
        return loaded;
    }
    // The book's calendar (CalendarBook::MakeCalendar) made over the packaged
    // one this thread has already worked out.
    loaded.kinds = std::make_shared<const DayKinds>(*PackagedDayKinds(), book.imported(), book.handKinds(),
                                                    book.unreadableYears());
    loaded.leave = std::make_shared<const LeaveMarks>(book.leaveMarks());
    loaded.overtimeNotes = std::make_shared<const calendar::OvertimeNotes>(book.overtimeNotes());
    return loaded;
}

} // namespace qs::reports
