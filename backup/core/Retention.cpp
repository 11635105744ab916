/*
 * Decides which backups survive by ranking them newest first and keeping each one that is among
 * the first kKeepNewest, or the newest of its day within the last kKeepDays days, or the newest of
 * its calendar month within the last kKeepMonths months.
 */
#include "backup/core/Retention.h"

#include <algorithm>
#include <numeric>
#include <set>

namespace qs::backup {
namespace {

using namespace std::chrono;

// Counts months from year zero, so two indices subtract to calendar months apart: January of one
// year and December of the year before differ by 1.
int monthIndex(Moment moment) {
    const year_month_day date(floor<days>(moment));
    return static_cast<int>(date.year()) * 12 + static_cast<int>(static_cast<unsigned>(date.month())) - 1;
}

} // namespace

std::vector<bool> KeptBackups(const std::vector<Moment>& takenAt, Moment now) {
    std::vector<std::size_t> newestFirst(takenAt.size());
    std::iota(newestFirst.begin(), newestFirst.end(), 0);
    // A stable sort leaves equal moments in input order, so the earlier-listed one counts as the
    // newest of its day or month.
    std::stable_sort(newestFirst.begin(), newestFirst.end(),
                     [&](std::size_t a, std::size_t b) { return takenAt[a] > takenAt[b]; });

    const local_days today = floor<days>(now);
    const int thisMonth = monthIndex(now);
    std::vector<bool> kept(takenAt.size(), false);
    std::set<long> daysSeen;
    std::set<int> monthsSeen;
    for (std::size_t rank = 0; rank < newestFirst.size(); ++rank) {
        const std::size_t i = newestFirst[rank];
        const long dayAge = (today - floor<days>(takenAt[i])).count();
        const int monthAge = thisMonth - monthIndex(takenAt[i]);
        // The first one met of a day or month is its newest.
        const bool newestOfDay = daysSeen.insert(dayAge).second;
        const bool newestOfMonth = monthsSeen.insert(monthAge).second;
        // A backup dated after `now` gets a negative age and is kept only by its rank.
        kept[i] = rank < static_cast<std::size_t>(kKeepNewest) || (newestOfDay && dayAge >= 0 && dayAge < kKeepDays) ||
                  (newestOfMonth && monthAge >= 0 && monthAge < kKeepMonths);
    }
    return kept;
}

} // namespace qs::backup
