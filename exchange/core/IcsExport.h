#pragma once
// Writes work-log records as an iCalendar file with libical: one event per
// record on its work date, from clock-in to clock-out where both read as
// times and otherwise for the whole day; overtime as an event of its own;
// the notes as the description. UIDs follow from the work date, so that a
// calendar that imports the file again updates its events instead of
// doubling them.
#include <string>
#include <vector>

#include "exchange/core/ExportRecords.h"
#include "exchange/core/ExportFile.h"

namespace qs::exchange {

// `scan` receives what the pass over the records met.
Outcome WriteCalendar(const RecordSource& records, const std::string& path, Scan* scan = nullptr);
inline Outcome WriteCalendar(const std::vector<WorkLogValues>& records, const std::string& path) {
    return WriteCalendar(ListedRecords(records), path);
}

} // namespace qs::exchange
