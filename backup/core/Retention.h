#pragma once
// Which backups to keep: the newest 10, the newest of each of the last 30
// days, and the newest of each calendar month for three years after that
// month ends (the month under way and the 36 before it). Everything else
// may go once a newer backup has been written and verified.
#include <vector>

#include "backup/core/Moment.h"

namespace qs::backup {

inline constexpr int kKeepNewest = 10;
inline constexpr int kKeepDays = 30;
inline constexpr int kKeepMonths = 37;

// For each backup (any order), whether it is kept at `now`. The day and the
// month of `now` count as the first of their 30 and 37.
std::vector<bool> KeptBackups(const std::vector<Moment>& takenAt, Moment now);

} // namespace qs::backup
