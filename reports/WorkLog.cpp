/*
 * Turns the store's raw records into a WorkLog. ReadWorkLog walks every record the store reads. A
 * record the store could not read, or whose fields fail ToWorkRecord, goes to log.unread with a
 * code; each other record goes to log.records as a WorkRecord with its text converted from GBK to
 * UTF-8.
 */
#include "reports/WorkLog.h"

#include "store/Gbk.h"

namespace qs::reports {
namespace {

// Field positions of the work-log record.
enum : std::size_t {
    // These positions index each record's values, and kFieldCount is the number of values a record
    // must have.
    kName, kCompanyName, kCompanyAddress, kDateJoined, kWorkDate,
    kClockIn, kClockOut, kOvertimeStart, kOvertimeEnd, kNotes, kModified, kFieldCount
};

// This code goes into log.unread for records that were read but whose fields have the wrong count
// or kinds.
constexpr int kDamagedRecord = -62;

bool isText(const FieldValue& value) { return value.kind == ValueKind::Text; }

std::string utf8(const FieldValue& value) { return GbkToUtf8(value.text).text; }

} // namespace

// The record is rejected when it has a count other than kFieldCount, a work date that is not a
// DateTime, or any listed field that is not text. The company address, date joined and modified
// fields are neither checked nor read.
bool ToWorkRecord(int recordNumber, const std::vector<FieldValue>& values, WorkRecord& record) {
    if (values.size() != kFieldCount || values[kWorkDate].kind != ValueKind::DateTime) return false;
    for (std::size_t text : {kName, kCompanyName, kClockIn, kClockOut, kOvertimeStart, kOvertimeEnd, kNotes})
        if (!isText(values[text])) return false;
    record.recordNumber = recordNumber;
    // The date is clamped by LimitDateTime, and then its time of day is dropped.
    record.workDate = DateOnly(LimitDateTime(values[kWorkDate].dateTime));
    record.name = utf8(values[kName]);
    record.companyName = utf8(values[kCompanyName]);
    record.times = {utf8(values[kClockIn]), utf8(values[kClockOut]),
                    utf8(values[kOvertimeStart]), utf8(values[kOvertimeEnd])};
    record.notes = utf8(values[kNotes]);
    return true;
}

bool ReadWorkLog(RecordStore& store, WorkLog& log) {
    // The log is cleared first, so a second read does not add to the first. The callback returns
    // true for every record, and the result is that of ReadAll.
    log = {};
    return store.ReadAll([&log](const RecordStore::RecordRead& read) {
        WorkRecord record;
        if (read.code != 0)
            log.unread.push_back({read.recordNumber, read.code});
        else if (!ToWorkRecord(read.recordNumber, read.values, record))
            log.unread.push_back({read.recordNumber, kDamagedRecord});
        else
            log.records.push_back(std::move(record));
        return true;
    });
}

} // namespace qs::reports
