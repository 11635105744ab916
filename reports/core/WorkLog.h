#pragma once
// The work-log records as the hours reports read them: every record of the
// current file, read without moving the store's current record, its texts
// turned into UTF-8.
#include <string>
#include <vector>

#include "reports/core/RecordHours.h"
#include "store/DateTime.h"
#include "store/RecordStore.h"

namespace qs::reports {

struct WorkRecord {
    int recordNumber = 0;
    DateTime workDate = 0.0; // date only
    std::string name;        // UTF-8, as the remaining texts
    std::string companyName;
    TimeTexts times;
    std::string notes;
    // A read WithoutNotes keeps the notes here as stored (GBK) and leaves
    // `notes` empty until ConvertNotes.
    std::string storedNotes;
};

// A record that could not be read (for instance a damaged payload,
// err::kRecordReadFailed).
struct UnreadRecord {
    int recordNumber = 0;
    int code = 0;
};

struct WorkLog {
    std::vector<WorkRecord> records;  // in record order
    std::vector<UnreadRecord> unread; // in record order
};

// Which texts a read turns into UTF-8. Totals need the dates and times
// alone; the notes, the longest texts, cost most to convert.
enum class WorkLogTexts { All, WithoutNotes };

// Reads the current file of `store`, which must be a work-log file. False
// with the store's last error when no file is current; a record that cannot
// be read, or that holds values of the wrong kind (err::kRecordReadFailed), goes to
// `unread` and does not stop the read. WithoutNotes keeps every record's
// notes unconverted in `storedNotes`.
bool ReadWorkLog(RecordStore& store, WorkLog& log, WorkLogTexts texts = WorkLogTexts::All);

// Turns the stored notes of a record read WithoutNotes into `notes`; does
// nothing for a record whose notes are converted already.
void ConvertNotes(WorkRecord& record);

// One record from the values of a work-log record in field order; false when
// they are not the work-log fields.
bool ToWorkRecord(int recordNumber, const std::vector<FieldValue>& values, WorkRecord& record);

} // namespace qs::reports
