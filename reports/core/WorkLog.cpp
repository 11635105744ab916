#include "reports/core/WorkLog.h"

#include <algorithm>

#include "store/Gbk.h"
#include "store/Vocabulary.h"

namespace qs::reports {
namespace {

namespace field = worklog::field;

bool isText(const FieldValue& value) { return value.kind == ValueKind::Text; }

std::string utf8(const FieldValue& value) { return GbkToUtf8(value.text).text; }

bool isWorkLogRecord(const std::vector<FieldValue>& values) {
    if (values.size() != field::Count || values[field::WorkDate].kind != ValueKind::DateTime) return false;
    for (std::size_t text : {field::Name, field::CompanyName, field::ClockIn, field::ClockOut, field::OvertimeStart,
                             field::OvertimeEnd, field::Notes})
        if (!isText(values[text])) return false;
    return true;
}

// Number, work date and the four times.
void fillTimes(int recordNumber, const std::vector<FieldValue>& values, WorkRecord& record) {
    record.recordNumber = recordNumber;
    record.workDate = DateOnly(LimitDateTime(values[field::WorkDate].dateTime));
    record.times = {utf8(values[field::ClockIn]), utf8(values[field::ClockOut]), utf8(values[field::OvertimeStart]),
                    utf8(values[field::OvertimeEnd])};
}

} // namespace

bool ToWorkRecord(int recordNumber, const std::vector<FieldValue>& values, WorkRecord& record) {
    if (!isWorkLogRecord(values)) return false;
    fillTimes(recordNumber, values, record);
    record.notes = utf8(values[field::Notes]);
    record.name = utf8(values[field::Name]);
    record.companyName = utf8(values[field::CompanyName]);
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
            log.unread.push_back({read.recordNumber, err::kRecordReadFailed});
        } else {
            const std::vector<FieldValue>& values = read.values;
            fillTimes(read.recordNumber, values, record);
            if (texts == WorkLogTexts::All)
                record.notes = utf8(values[field::Notes]);
            else
                record.storedNotes = values[field::Notes].text;
            if (log.records.empty() || values[field::Name].text != lastName) {
                lastName = values[field::Name].text;
                record.name = utf8(values[field::Name]);
            } else {
                record.name = log.records.back().name;
            }
            if (log.records.empty() || values[field::CompanyName].text != lastCompany) {
                lastCompany = values[field::CompanyName].text;
                record.companyName = utf8(values[field::CompanyName]);
            } else {
                record.companyName = log.records.back().companyName;
            }
            log.records.push_back(std::move(record));
        }
        return true;
    });
}

} // namespace qs::reports
