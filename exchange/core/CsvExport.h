#pragma once
// Writes work-log records as CSV: UTF-8 with a byte-order mark, a header
// row of the Chinese field names, every field quoted as RFC 4180 has it
// (commas, quotes and line breaks in notes survive), rows ended by CRLF,
// dates as YYYY-MM-DD and the stamp as YYYY-MM-DD HH:MM:SS. A text a
// spreadsheet would run as a formula goes behind an apostrophe
// (NeedsFormulaGuard in CsvLayout.h); the import takes it off again.
#include <string>
#include <vector>

#include "exchange/core/ExportRecords.h"
#include "exchange/core/ExportFile.h"

namespace qs::exchange {

// `scan` receives what the pass over the records met.
Outcome WriteCsv(const RecordSource& records, const std::string& path, Scan* scan = nullptr);
inline Outcome WriteCsv(const std::vector<WorkLogValues>& records, const std::string& path) {
    return WriteCsv(ListedRecords(records), path);
}

// The same file's bytes, in memory (a month's records, for a package).
std::string CsvBytes(const RecordSource& records, Scan* scan = nullptr);

} // namespace qs::exchange
