#pragma once
// Reading work-log records from CSV in the layout the export writes: UTF-8
// with or without a byte-order mark, or GBK. Nothing here writes to a
// record file: the preview says which rows would be added and every
// problem by line and column; RecordsToAdd hands over the rows to append
// in one commit.
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "exchange/core/ExportRecords.h"
#include "history/core/Entry.h"

namespace qs::exchange {

// The largest file the import reads.
inline constexpr std::size_t kImportSizeLimit = 32u << 20;
// The most rows the import reads (a working day each: some 270 years); a
// header row and empty lines do not count.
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

// The eleven values of a row, held in little room: the eight texts (GBK)
// one after another in one string, the three dates beside them. A file of
// many short rows takes about as much memory again as the file itself.
class RowValues {
public:
    // Field `field` (column::…) as the store takes it; an empty text or
    // the zero date where nothing was read.
    FieldValue operator[](int field) const;
    std::string_view text(int field) const; // a text field
    DateTime date(int field) const;         // a date field

    // Texts are set in field order; a text field passed over stays empty.
    void setText(int field, std::string_view gbk);
    void setDate(int field, DateTime value);
    void shrink() { texts_.shrink_to_fit(); }

private:
    std::string texts_;
    std::array<std::uint16_t, 8> ends_{}; // where each text ends in texts_
    std::uint8_t textsSet_ = 0;           // texts set so far, in field order
    std::array<DateTime, 3> dates_{};
};

struct ImportRow {
    int line = 0;
    RowState state = RowState::Add;
    RowValues values; // zero where unreadable
};

struct ImportPreview {
    std::string error; // the file as a whole cannot be read (UTF-8)
    std::vector<ImportRow> rows;
    std::vector<ImportProblem> problems; // the first kProblemsKept
    std::size_t problemCount = 0;        // all of them
    int rejected = 0;
    int sameWorkDate = 0;
    bool cancelled = false; // the reader asked to stop; `error` says so

    // Rows with a fault that keeps them out: the import stops until the
    // file is put right. Texts cut to their field do not count here.
    bool hasErrors() const { return !error.empty() || rejected > 0; }
};

// Work dates (whole days) that already have a record in the current file.
using WorkDays = std::unordered_set<std::int64_t>;
WorkDays ExistingWorkDays(RecordStore& store);

// Told how many of the file's bytes have been read, now and then while a
// file is read (about every megabyte); returns false to stop reading.
using ImportProgress = std::function<bool(std::size_t done, std::size_t total)>;

// What an import of the file would do. A row is read up to its eleventh
// field: one with more is refused at the first field beyond, and the rest
// of it is passed over without being kept. A file of more than
// kImportRowLimit rows is refused once the row after the last one allowed
// turns up.
ImportPreview PreviewImport(std::string_view bytes, Encoding encoding, const WorkDays& existing,
                            const ImportProgress& progress = {});

// The rows to append, in file order: every row but the rejected ones, and
// without those whose work date already has a record when `skipSameWorkDate`.
std::vector<FieldValues> RecordsToAdd(const ImportPreview& preview, bool skipSameWorkDate);
// How many rows RecordsToAdd gives, without making them.
std::size_t CountToAdd(const ImportPreview& preview, bool skipSameWorkDate);
// Appends the rows RecordsToAdd gives to the store's current file in one
// commit, all or none, making each record from its row only when its turn
// comes: the import holds one record at a time, not all of them. The
// store's code says why it failed.
// The rows are one change of the history, an entry per record, each with
// `source` (the file's name and SHA-256, ImportSource) and the stamp its
// row gave.
bool AddRowsToStore(RecordStore& store, const ImportPreview& preview, bool skipSameWorkDate,
                    const history::Source& source = history::Source(history::SourceKind::Imported));

// The source of an import of the file at `path` holding `bytes`: 导入 with
// the file's name and its SHA-256.
history::Source ImportSource(const std::string& path, std::string_view bytes);

// The first `width` bytes of a GBK text, never ending in half a character.
std::string CutGbk(std::string_view gbk, std::size_t width);

} // namespace qs::exchange
