#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

#include "backup/core/Retention.h"
#include "backup/core/tests/BackupTestFiles.h"

namespace qs::backup {
namespace {

using namespace std::chrono;
using testing::At;

TEST(BackupNames, FolderNamesRoundTripAndStrangersAreIgnored) {
    const Moment moment = At(2026, 2, 3, 4, 5, 6);
    EXPECT_EQ(FolderNameOf(moment), "20260203-040506");
    EXPECT_EQ(MomentOfFolderName("20260203-040506"), moment);
    EXPECT_EQ(MomentOfFolderName("20260203-040506-2"), moment);
    for (const char* stranger : {"", ".partial-20260203-040506", "20260230-040506", "20260203-240506",
                                 "20260203-040506-", "20260203-040506x", "2026020-3040506", "notes"})
        EXPECT_FALSE(MomentOfFolderName(stranger)) << stranger;
}

// Three and a half years of use, three backups a day, each followed by
// pruning as the program does it: what is left is exactly the newest 10, the
// newest of each of the last 30 days and the newest of each of the last 37
// months (the month under way and three years of months before it).
TEST(Retention, YearsOfDailyBackupsKeepNewestTenDailyThirtyAndAMonthForThreeYears) {
    std::vector<Moment> kept;
    const Moment first = At(2025, 12, 20, 9);
    Moment now = first;
    for (int day = 0; day < 1300; ++day) {
        for (int hour : {9, 13, 18}) {
            now = floor<days>(first) + days(day) + hours(hour);
            kept.push_back(now);
            const std::vector<bool> keep = KeptBackups(kept, now);
            std::vector<Moment> next;
            for (std::size_t i = 0; i < kept.size(); ++i)
                if (keep[i]) next.push_back(kept[i]);
            kept = next;
        }
    }
    std::sort(kept.rbegin(), kept.rend());

    std::set<Moment> expected(kept.begin(), kept.begin() + kKeepNewest);
    const local_days today = floor<days>(now);
    for (int age = 0; age < kKeepDays; ++age) expected.insert(today - days(age) + hours(18));
    const year_month_day date(today);
    for (int age = 0; age < kKeepMonths; ++age) {
        const year_month month = year_month(date.year(), date.month()) - months(age);
        const local_days lastDay(month / last);
        expected.insert(std::min(lastDay, today) + hours(18));
    }
    EXPECT_EQ(std::set<Moment>(kept.begin(), kept.end()), expected);
    EXPECT_EQ(kept.size(), expected.size());
}

TEST(Retention, FewBackupsAreAllKeptAndTheNewestOfADayWins) {
    const Moment now = At(2026, 6, 15, 12);
    // Eleven backups on one old day: only the newest of them survives the
    // newest-ten rule once ten newer ones exist.
    std::vector<Moment> taken;
    for (int minute = 0; minute < 11; ++minute) taken.push_back(At(2026, 6, 1, 8, minute));
    for (int day = 5; day < 15; ++day) taken.push_back(At(2026, 6, day, 8));
    const std::vector<bool> keep = KeptBackups(taken, now);
    for (int minute = 0; minute < 10; ++minute) EXPECT_FALSE(keep[minute]) << minute;
    EXPECT_TRUE(keep[10]);
    EXPECT_TRUE(std::all_of(keep.begin() + 11, keep.end(), [](bool k) { return k; }));
    EXPECT_EQ(KeptBackups({At(2020, 1, 1)}, now), std::vector<bool>{true});
}

// Old backups beside ten recent ones (which the newest-ten rule keeps): a
// month's newest backup stays until three whole years have passed since
// its month ended, and only the newest of its month.
TEST(Retention, AMonthsNewestBackupStaysThreeYearsAfterItsMonth) {
    const Moment now = At(2026, 12, 13, 12);
    struct Case {
        Moment takenAt;
        bool kept;
    };
    const std::vector<Case> cases = {
        {At(2023, 11, 30, 18), false}, // its month ended more than three years ago
        {At(2023, 12, 5, 9), false},   // not the newest of its month
        {At(2023, 12, 31, 23, 59), true}, {At(2024, 2, 29, 8), true},
        {At(2025, 1, 1, 0), true},                                      // alone in its month: its month's newest
        {At(2025, 11, 20, 8), false},     {At(2025, 11, 28, 17), true}, // older than a year
        {At(2026, 6, 3, 7), false},       {At(2026, 6, 30, 22), true},
        {At(2026, 11, 12, 7), false}, // older than 30 days, not its month's newest
        {At(2026, 11, 14, 7), true},  // the 30th day back, and its month's newest
    };
    std::vector<Moment> taken;
    for (const Case& c : cases) taken.push_back(c.takenAt);
    for (int day = 4; day <= 13; ++day) taken.push_back(At(2026, 12, day, 9));
    const std::vector<bool> keep = KeptBackups(taken, now);
    for (std::size_t i = 0; i < cases.size(); ++i) EXPECT_EQ(keep[i], cases[i].kept) << FolderNameOf(cases[i].takenAt);
    EXPECT_TRUE(
        std::all_of(keep.begin() + static_cast<std::ptrdiff_t>(cases.size()), keep.end(), [](bool k) { return k; }));
}

} // namespace
} // namespace qs::backup
