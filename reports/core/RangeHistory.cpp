/*
 * Returns nothing when the history head is missing or records no entries, and otherwise reads the
 * entries between the civil dates of first and last.
 */
#include "reports/core/RangeHistory.h"

#include "store/CivilDate.h"

namespace qs::reports {

std::optional<RangeHistory> ReadRangeHistory(RecordStore& store, DateTime first, DateTime last) {
    const std::optional<history::Head> head = history::ReadHead(store);
    if (!head || head->entries == 0) return std::nullopt;
    std::optional<std::vector<history::Entry>> entries =
        history::ReadDates(store, CivilDateOf(first), CivilDateOf(last));
    if (!entries) return std::nullopt;
    return RangeHistory{*head, std::move(*entries)};
}

} // namespace qs::reports
