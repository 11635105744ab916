#pragma once
// The work-log records as the hours reports read them: every record of the
// current file as a work day, read without moving the store's current
// record.
#include <vector>

#include "reports/core/WorkDay.h"
#include "store/RecordStore.h"

namespace qs::reports {

// A record that could not be read (for instance a damaged payload,
// err::kRecordReadFailed).
struct UnreadRecord {
    int recordNumber = 0;
    int code = 0;
};

struct WorkLog {
    std::vector<WorkDay> records;     // in record order
    std::vector<UnreadRecord> unread; // in record order
};

// Reads the current file of `store`, which must be a work-log file. False
// with the store's last error when no file is current; a record that cannot
// be read, or that holds values of the wrong kind (err::kRecordReadFailed), goes to
// `unread` and does not stop the read. WithoutNotes keeps every record's
// notes unconverted in `storedNotes`.
bool ReadWorkLog(RecordStore& store, WorkLog& log, WorkLogTexts texts = WorkLogTexts::All);

} // namespace qs::reports
