#pragma once
// The change history of a range of dates as the printed month shows it: the
// entries of the records dated in the range, and the head of the whole
// history at the moment they were read, which a signed sheet fixes.
#include <optional>
#include <vector>

#include "history/core/Entry.h"
#include "history/core/History.h"
#include "store/DateTime.h"
#include "store/RecordStore.h"

namespace qs::reports {

struct RangeHistory {
    history::Head head;
    // The entries of the records whose work date, before or after the
    // change, lies in the range, oldest first.
    std::vector<history::Entry> entries;
};

// Reads it from `store`'s current file. Nothing when the file keeps no
// history yet, or when it cannot be read (LastErrorCode()).
std::optional<RangeHistory> ReadRangeHistory(RecordStore& store, DateTime first, DateTime last);

} // namespace qs::reports
