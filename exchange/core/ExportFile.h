#pragma once
// An export's file, written through the program's one way of writing files
// (files/SafeFile.h), and its failures said in the program's words.
#include <string>

#include "files/SafeFile.h"

namespace qs::exchange {

struct Scan;
using files::SafeFile;

// A failure said in the program's words (UTF-8), empty for none.
struct Outcome {
    std::string error;
    bool ok() const { return error.empty(); }
};

// The formats an export writes, in the order the export dialog offers them.
enum class ExportFormat { Workbook, Csv, Calendar };

// ".xlsx", ".csv" or ".ics".
const char* ExportExtension(ExportFormat format);

// The file's extension always names the format it holds: a name with the
// format's extension (in any case) is kept, another format's extension is
// replaced and any other name gets it added ("all.csv" as a workbook is
// "all.xlsx", "all.txt" is "all.txt.xlsx", "all" is "all.xlsx").
std::string WithExportExtension(const std::string& path, ExportFormat format);

// The reason behind an errno value, in Chinese.
std::string SystemReason(int error);

// Commits the file: the outcome says why it failed.
Outcome Commit(SafeFile& file);

// Why a pass over the records wrote nothing: the store could not be read,
// or no record was met (kNothingToExport); empty when records were met.
std::string ScanProblem(const Scan& scan);

// The end of an export: a store that could not be read, or no record to
// write (kNothingToExport), leaves the target alone; else Commit().
Outcome Finish(SafeFile& file, const Scan& scan);

} // namespace qs::exchange
