#pragma once
// The records an export writes: those of the current file whose work date
// lies in a range, handed one at a time to a writer straight from the
// store's read (in file order, the shared cursor left where it was), or
// from records already in memory.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "store/RecordStore.h"
#include "store/Vocabulary.h"

namespace qs::exchange {

// One work-log record: its eleven values in field order, texts as GBK, as
// the store reads it. The workbook and the calendar decode it into a
// reports::WorkDay; the CSV converts its texts straight into the rows.
using WorkLogValues = std::vector<FieldValue>;

// Work dates from `first` to `last`, both days included; no bounds means
// every record.
struct WorkDateRange {
    std::optional<DateTime> first;
    std::optional<DateTime> last;

    static WorkDateRange All() { return {}; }
    // The calendar month that holds `day`.
    static WorkDateRange MonthOf(DateTime day);
    bool holds(DateTime workDate) const;
};

// Columns of every export and of the import: the work-log record's fields,
// at the store's positions.
namespace column = worklog::field;

// Reports progress as work is done; `total` is fixed for one export.
using Progress = std::function<void(int done, int total)>;

// What one pass over the records met.
struct Scan {
    int records = 0;             // handed to the writer
    std::vector<int> unreadable; // numbers of records that could not be read
    int code = 0;                // the store's error when the file could not be read
};

class RecordSource {
public:
    using Visit = std::function<void(const WorkLogValues&)>;
    virtual ~RecordSource() = default;
    virtual Scan forEach(const Visit& visit) const = 0;
};

// The records of the store's current file in `range`; nothing is copied.
// Progress counts the records of the file as they pass.
class StoreRecords final : public RecordSource {
public:
    StoreRecords(RecordStore& store, WorkDateRange range, Progress progress = {})
        : store_(store), range_(range), progress_(std::move(progress)) {}
    Scan forEach(const Visit& visit) const override;

private:
    RecordStore& store_;
    WorkDateRange range_;
    Progress progress_;
};

// Records in memory, all of them.
class ListedRecords final : public RecordSource {
public:
    explicit ListedRecords(const std::vector<WorkLogValues>& records) : records_(records) {}
    Scan forEach(const Visit& visit) const override;

private:
    const std::vector<WorkLogValues>& records_;
};

// The text of an export that found nothing to write (no file is written).
inline constexpr const char* kNothingToExport = "所选日期范围内没有记录，没有导出。";

} // namespace qs::exchange
