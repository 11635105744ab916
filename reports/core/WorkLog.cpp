#include "reports/core/WorkLog.h"

#include <algorithm>

#include "store/Gbk.h"

namespace qs::reports {
namespace {

// Field positions of the work-log record.
enum : std::size_t {
    kName,
    kCompanyName,
    kCompanyAddress,
    kDateJoined,
    kWorkDate,
    kClockIn,
    kClockOut,
    kOvertimeStart,
    kOvertimeEnd,
    kNotes,
    kModified,
    kFieldCount
};

constexpr int kDamagedRecord = -62;

bool isText(const FieldValue& value) { return value.kind == ValueKind::Text; }

std::string utf8(const FieldValue& value) { return GbkToUtf8(value.text).text; }

bool isWorkLogRecord(const std::vector<FieldValue>& values) {
    if (values.size() != kFieldCount || values[kWorkDate].kind != ValueKind::DateTime) return false;
    for (std::size_t text : {kName, kCompanyName, kClockIn, kClockOut, kOvertimeStart, kOvertimeEnd, kNotes})
        if (!isText(values[text])) return false;
    return true;
}

// Number, work date and the four times.
void fillTimes(int recordNumber, const std::vector<FieldValue>& values, WorkRecord& record) {
    record.recordNumber = recordNumber;
    record.workDate = DateOnly(LimitDateTime(values[kWorkDate].dateTime));
    record.times = {utf8(values[kClockIn]), utf8(values[kClockOut]), utf8(values[kOvertimeStart]),
                    utf8(values[kOvertimeEnd])};
}

} // namespace

bool ToWorkRecord(int recordNumber, const std::vector<FieldValue>& values, WorkRecord& record) {
    if (!isWorkLogRecord(values)) return false;
    fillTimes(recordNumber, values, record);
    record.notes = utf8(values[kNotes]);
    record.name = utf8(values[kName]);
    record.companyName = utf8(values[kCompanyName]);
    return true;
}

void ConvertNotes(WorkRecord& record) {
    if (record.storedNotes.empty()) return;
    record.notes = GbkToUtf8(record.storedNotes).text;
    record.storedNotes.clear();
}

bool ReadWorkLog(RecordStore& store, WorkLog& log, WorkLogTexts texts) {
    log = {};
    if (store.HasCurrentFile()) log.records.reserve(static_cast<std::size_t>(std::max(0, store.RecordCount())));
    // Name and company are the same from record to record for years: their
    // texts are converted once per change, not once per record.
    std::string lastName, lastCompany;
    return store.ReadAll([&](const RecordStore::RecordRead& read) {
        WorkRecord record;
        if (read.code != 0) {
            log.unread.push_back({read.recordNumber, read.code});
        } else if (!isWorkLogRecord(read.values)) {
            log.unread.push_back({read.recordNumber, kDamagedRecord});
        } else {
            const std::vector<FieldValue>& values = read.values;
            fillTimes(read.recordNumber, values, record);
            if (texts == WorkLogTexts::All)
                record.notes = utf8(values[kNotes]);
            else
                record.storedNotes = values[kNotes].text;
            if (log.records.empty() || values[kName].text != lastName) {
                lastName = values[kName].text;
                record.name = utf8(values[kName]);
            } else {
                record.name = log.records.back().name;
            }
            if (log.records.empty() || values[kCompanyName].text != lastCompany) {
                lastCompany = values[kCompanyName].text;
                record.companyName = utf8(values[kCompanyName]);
            } else {
                record.companyName = log.records.back().companyName;
            }
            log.records.push_back(std::move(record));
        }
        return true;
    });
}

} // namespace qs::reports
