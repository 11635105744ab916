#pragma once
// Sample work-log files for the tests and benchmarks of every room: the
// work-log file of the program directory, made with the access password and
// filled in one go, read back through a store of its own, and altered the
// way another program could. Qt-free, so that the store's tests use it too.
// Failures throw std::runtime_error.
#include <functional>
#include <string>

#include "store/RecordStore.h"

namespace qs::testing {

// One work-log record, its texts in UTF-8.
struct DayRecord {
    std::string name, company, address;
    DateTime joined = 0, workDate = 0;
    std::string clockIn, clockOut, overtimeStart, overtimeEnd, notes;

    bool operator==(const DayRecord&) const = default;
};

// Day k of a sample file: every text carries k ("张三k", "青松公司k"), so a
// shown record tells which one it is.
DayRecord SampleDay(int k);

// The eleven values of a record in field order, texts in GBK.
FieldValues ValuesOf(const DayRecord& record, DateTime modified);

// Makes the work-log file in the program directory holding records 1 to
// `count` as `recordOf` gives them, written together, and leaves it closed.
void MakeWorkLogFile(int count, const std::function<FieldValues(int)>& recordOf);

// Record `number` of the work-log file, read through a store of its own;
// `count` receives the number of records.
DayRecord ReadBack(int number, int* count = nullptr);

// Runs SQL on the work-log file as another program could, to damage it or
// make a write fail.
void AlterWorkLog(const char* sql);

} // namespace qs::testing
