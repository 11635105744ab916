/*
 * Checks the text forms of hours, signed hours, clock times and dates. Hours take two decimals,
 * and a signed figure takes a plus only when it is above zero. Seconds appear only when they are
 * not zero, and a time past 24 hours gets a next-day prefix.
 */
#include <gtest/gtest.h>

#include "reports/core/HoursText.h"
#include "store/DateTime.h"

namespace qs::reports {
namespace {

TEST(HoursTextTest, HoursAndClockTexts) {
    EXPECT_EQ(HoursText(30600), "8.50");
    EXPECT_EQ(HoursText(0), "0.00");
    EXPECT_EQ(HoursText(1200), "0.33"); // 20 minutes
    EXPECT_EQ(HoursText(18), "0.01");   // half a hundredth rounds up
    EXPECT_EQ(HoursText(17), "0.00");
    EXPECT_EQ(HoursText(-1800), "-0.50");
    EXPECT_EQ(HoursText(36000000), "10000.00");
    EXPECT_EQ(SignedHoursText(5400), "+1.50");
    EXPECT_EQ(SignedHoursText(-900), "-0.25");
    // 10 seconds rounds to 0.00, and a zero takes no sign.
    EXPECT_EQ(SignedHoursText(10), "0.00");
    EXPECT_EQ(ClockText(8 * 3600 + 30 * 60), "08:30");
    EXPECT_EQ(ClockText(8 * 3600 + 30 * 60 + 15), "08:30:15");
    EXPECT_EQ(ClockText(86400 + 6 * 3600), "次日06:00");
    EXPECT_EQ(DateText(MakeDateTime(2026, 3, 5)), "2026年3月5日");
}

} // namespace
} // namespace qs::reports
