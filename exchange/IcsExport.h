#pragma once
// Writes work-log records as an iCalendar file with libical: one event per
// record on its work date, from clock-in to clock-out where both read as
// times and otherwise for the whole day; overtime as an event of its own;
// the notes as the description. UIDs follow from the work date, so that a
// calendar that imports the file again updates its events instead of
// doubling them.
#include <string>
#include <vector>

#include "exchange/ExportRecords.h"
#include "exchange/SafeFile.h"

namespace qs::exchange {

Outcome WriteCalendar(const std::vector<WorkLogValues>& records, const std::string& path,
                      const Progress& progress = {});

} // namespace qs::exchange
