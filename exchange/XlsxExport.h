#pragma once
// Writes work-log records as an Excel workbook with libxlsxwriter: a sheet
// of the records (texts as text cells, the dates and the stamp as date
// cells) with column widths that fit Chinese text.
#include <string>
#include <vector>

#include "exchange/ExportRecords.h"
#include "exchange/SafeFile.h"

namespace qs::exchange {

inline constexpr const char* kRecordsSheet = "工作记录";

Outcome WriteWorkbook(const std::vector<WorkLogValues>& records, const std::string& path,
                      const Progress& progress = {});

} // namespace qs::exchange
