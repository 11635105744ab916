#pragma once
// Work-log files of sample records for the window tests and benchmarks.
// Record n tells itself apart by its name (工作者n), company, address,
// work date (24 May 2010 plus n - 1 days) and notes (备注n).
#include <QString>

#include "store/RecordStore.h"

namespace qs::testing {

QString SampleName(int n);
QString SampleNotes(int n);
DateTime SampleWorkDate(int n);
DateTime SampleDateJoined(int n);
FieldValues SampleWorkLogRecord(int n);

// Creates the work-log file in the program directory with records 1 to
// `count`, written together, and opens it in the shared store: it is the
// current file, on its first record.
void OpenSampleWorkLog(int count);

} // namespace qs::testing
