#pragma once
// Reading work-log records from CSV in the layout the export writes: UTF-8
// with or without a byte-order mark, or GBK. Nothing here writes to a
// record file: the preview says which rows would be added and every
// problem by line and column; RecordsToAdd hands over the rows to append
// in one commit.
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "exchange/core/ExportRecords.h"

namespace qs::exchange {

// The largest file the import reads.
inline constexpr std::size_t kImportSizeLimit = 32u << 20;
// The most rows the import reads (a working day each: some 270 years).
inline constexpr std::size_t kImportRowLimit = 100000;
// Problems kept for showing; the count of the others is kept too.
inline constexpr std::size_t kProblemsKept = 1000;

struct LoadedFile {
    std::string bytes;
    std::string error; // UTF-8; empty when the file can be read as text
};

// Reads a file for import. An unreadable, empty, binary or too large file
// gives an error that says so.
LoadedFile LoadImportFile(const std::string& path);

enum class Encoding { Utf8, Gbk };
enum class EncodingGuess { Utf8, Gbk, Unclear };

// UTF-8 when the file starts with a byte-order mark or is pure ASCII;
// otherwise the one of UTF-8 and GBK that reads the whole file without a
// fault, and Unclear when both or neither do.
EncodingGuess GuessEncoding(std::string_view bytes);

struct ImportProblem {
    int line = 0;     // 1-based line of the file where the row starts
    int column = 0;   // 1-based field; 0 for the row as a whole
    std::string text; // UTF-8, with line and column
    bool rejectsRow = true;
};

enum class RowState { Add, SameWorkDate, Rejected };

struct ImportRow {
    int line = 0;
    RowState state = RowState::Add;
    WorkLogValues values; // eleven values (GBK texts); zero where unreadable
};

struct ImportPreview {
    std::string error; // the file as a whole cannot be read (UTF-8)
    std::vector<ImportRow> rows;
    std::vector<ImportProblem> problems; // the first kProblemsKept
    std::size_t problemCount = 0;        // all of them
    int rejected = 0;
    int sameWorkDate = 0;

    // Rows with a fault that keeps them out: the import stops until the
    // file is put right. Texts cut to their field do not count here.
    bool hasErrors() const { return !error.empty() || rejected > 0; }
};

// Work dates (whole days) that already have a record in the current file.
using WorkDays = std::unordered_set<std::int64_t>;
WorkDays ExistingWorkDays(RecordStore& store);

ImportPreview PreviewImport(std::string_view bytes, Encoding encoding, const WorkDays& existing);

// The rows to append, in file order: every row but the rejected ones, and
// without those whose work date already has a record when `skipSameWorkDate`.
std::vector<FieldValues> RecordsToAdd(const ImportPreview& preview, bool skipSameWorkDate);

// The first `width` bytes of a GBK text, never ending in half a character.
std::string CutGbk(std::string_view gbk, std::size_t width);

} // namespace qs::exchange
