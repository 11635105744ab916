// The ledger on its own: balances between movements and across a year's
// end, months without movement, and which marks count where.
#include <gtest/gtest.h>

#include "calendar/core/Ledger.h"

namespace qs::calendar {
namespace {

// Only the InLieu mark moves the balance: the Sick, Personal and Annual marks leave it unchanged,
// and a mark of 0 minutes counts as one whole standard day of 450 minutes.
TEST(LedgerTest, BalancesCarryAcrossMonthsAndYearsAndMayFallBelowZero) {
    const std::map<Date, int> earned{{MakeDate(2025, 12, 20), 300}, {MakeDate(2026, 2, 7), 120}};
    std::map<Date, LeaveMark> leave;
    for (const LeaveMark& mark : {LeaveMark{MakeDate(2026, 1, 5), LeaveKind::InLieu, 0, ""},
                                  LeaveMark{MakeDate(2026, 1, 6), LeaveKind::Sick, 0, ""},
                                  LeaveMark{MakeDate(2026, 1, 7), LeaveKind::Personal, 90, ""},
                                  LeaveMark{MakeDate(2026, 2, 9), LeaveKind::Annual, 120, ""},
                                  LeaveMark{MakeDate(2025, 7, 1), LeaveKind::Annual, 0, ""}})
        leave.emplace(mark.date, mark);
    const Ledger ledger(earned, leave, 450);

    // A date's balance includes that date's own movements: 300 shows on 20 December itself, 5
    // January gives 300 − 450 = −150, and after the last movement the balance stays at −30 however
    // far ahead.
    const std::pair<Date, int> balances[] = {
        {MakeDate(2025, 12, 19), 0},  {MakeDate(2025, 12, 20), 300}, {MakeDate(2026, 1, 4), 300},
        {MakeDate(2026, 1, 5), -150}, {MakeDate(2026, 2, 6), -150},  {MakeDate(2026, 2, 7), -30},
        {MakeDate(2030, 1, 1), -30},
    };
    for (const auto& [date, minutes] : balances) EXPECT_EQ(ledger.BalanceAt(date), minutes) << IsoText(date);

    // Every month touched by the range appears, as year, month, opening, earned, taken and closing
    // minutes; January reads 300 + 0 − 450 = −150, and November, before any movement, is all
    // zeros.
    EXPECT_EQ(ledger.Months(MakeDate(2025, 11, 15), MakeDate(2026, 3, 2)),
              (std::vector<LedgerMonth>{{2025, 11, 0, 0, 0, 0},
                                        {2025, 12, 0, 300, 0, 300},
                                        {2026, 1, 300, 0, 450, -150},
                                        {2026, 2, -150, 120, 0, -30},
                                        {2026, 3, -30, 0, 0, -30}}));
    // A start after the end gives no months, even when both fall in one month.
    EXPECT_TRUE(ledger.Months(MakeDate(2026, 3, 2), MakeDate(2026, 3, 1)).empty());

    // 年假 of a year only; hours by the standard day.
    EXPECT_EQ(ledger.AnnualLeaveOf(2026, 5), (AnnualLeave{2026, 120, 120.0 / 450, 5}));
    // The 0-minute Annual mark of 2025 counts as a whole day: 450 minutes, 1.0 days.
    EXPECT_EQ(ledger.AnnualLeaveOf(2025, 5), (AnnualLeave{2025, 450, 1.0, 5}));
    EXPECT_EQ(ledger.AnnualLeaveOf(2024, 7), (AnnualLeave{2024, 0, 0.0, 7}));
}

} // namespace
} // namespace qs::calendar
