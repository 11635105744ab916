#pragma once
// The records an export writes: those of the current file whose work date
// lies in a range, read in file order without moving the shared cursor.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "store/RecordStore.h"

namespace qs::exchange {

// One work-log record: its eleven values in field order, texts as GBK.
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

struct CollectedRecords {
    std::vector<WorkLogValues> records;
    std::vector<int> unreadable;  // numbers of records that could not be read
    int code = 0;                 // the store's error when nothing could be read
};

CollectedRecords CollectRecords(RecordStore& store, const WorkDateRange& range);

// Field indexes of a work-log record.
namespace column {
enum : int {
    Name, CompanyName, CompanyAddress, DateJoined, WorkDate,
    ClockIn, ClockOut, OvertimeStart, OvertimeEnd, Notes, Modified, Count
};
} // namespace column

// Reports progress as work is done; `total` is fixed for one export.
using Progress = std::function<void(int done, int total)>;

} // namespace qs::exchange
