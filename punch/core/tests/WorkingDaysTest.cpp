// The day the forgotten clock-out question asks about, across weekends,
// holiday breaks and the weekend days worked in their place.
#include <gtest/gtest.h>

#include <optional>

#include "calendar/core/CivilDate.h"
#include "calendar/core/DayKind.h"
#include "calendar/core/WorkingCalendar.h"
#include "punch/core/Punch.h"
#include "punch/core/WorkingDays.h"
#include "store/CivilDate.h"

namespace qs::punch {
namespace {

TEST(LastWorkingDay, FollowsThePackagedCalendar) {
    const calendar::WorkingCalendar packaged;
    struct Case {
        const char* today;
        const char* expected;
    };
    const Case cases[] = {
        {"2025-01-22", "2025-01-21"}, // Wednesday: the Tuesday before
        {"2025-01-20", "2025-01-17"}, // Monday: the Friday, over the weekend
        {"2025-01-27", "2025-01-26"}, // Monday before 春节: the Sunday worked in its place
        {"2025-02-05", "2025-01-27"}, // first day back: over the whole break of 28 Jan – 4 Feb
        {"2025-02-09", "2025-02-08"}, // Sunday: the Saturday worked after the break
        {"2025-02-10", "2025-02-08"}, // Monday: still that Saturday
        {"2024-10-08", "2024-09-30"}, // after 国庆节 2024 (1–7 Oct off)
        {"2024-10-13", "2024-10-12"}, // Sunday after the Saturday worked on 12 Oct
        {"2025-05-06", "2025-04-30"}, // after 劳动节 2025 (1–5 May off)
        {"2025-04-28", "2025-04-27"}, // Monday after the Sunday worked on 27 Apr
    };
    for (const Case& c : cases) {
        const auto today = DateTimeFromIsoText(c.today);
        ASSERT_TRUE(today) << c.today;
        const auto found = LastWorkingDayBefore(*today + 0.6, packaged); // any time of the day
        ASSERT_TRUE(found) << c.today;
        EXPECT_EQ(IsoText(*found), c.expected) << c.today;
    }
}

TEST(LastWorkingDay, TheUsersMarksWinAndTheSearchIsBounded) {
    calendar::WorkingCalendar marked;
    // A Friday marked as a day off and a Saturday marked as worked.
    marked.SetMark(calendar::MakeDate(2025, 1, 17), calendar::DayKind::HolidayBreak);
    EXPECT_EQ(IsoText(*LastWorkingDayBefore(*DateTimeFromIsoText("2025-01-20"), marked)), "2025-01-16");
    marked.SetMark(calendar::MakeDate(2025, 1, 18), calendar::DayKind::MakeupWorkday);
    EXPECT_EQ(IsoText(*LastWorkingDayBefore(*DateTimeFromIsoText("2025-01-20"), marked)), "2025-01-18");

    // Nothing but days off for longer than the search: no day to ask about.
    calendar::WorkingCalendar resting;
    const DateTime today = *DateTimeFromIsoText("2025-03-10");
    for (int back = 1; back <= kWorkingDaySearchDays; ++back) {
        const DateTime day = today - back;
        resting.SetMark(CivilDateOf(day), calendar::DayKind::HolidayBreak);
    }
    EXPECT_EQ(LastWorkingDayBefore(today, resting), std::nullopt);
}

} // namespace
} // namespace qs::punch
