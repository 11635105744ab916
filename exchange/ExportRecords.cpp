/*
 * Builds work-date ranges and gathers the store's records whose work date falls in one.
 * CollectRecords walks every record with ReadAll and never stops early. It notes the number of any
 * record that has an error code or fewer than column::Count values, and keeps the values of the
 * others that the range holds.
 */
#include "exchange/ExportRecords.h"

#include <cmath>

namespace qs::exchange {

WorkDateRange WorkDateRange::MonthOf(DateTime day) {
    const int year = YearOf(day);
    const int month = qs::MonthOf(day);
    const DateTime first = MakeDateTime(year, month, 1);
    // For December the next month is January of the following year.
    const DateTime next = month == 12 ? MakeDateTime(year + 1, 1, 1) : MakeDateTime(year, month + 1, 1);
    return {first, next - 1};
}

bool WorkDateRange::holds(DateTime workDate) const {
    const DateTime day = DateOnly(LimitDateTime(workDate));
    return (!first || day >= *first) && (!last || day <= *last);
}

CollectedRecords CollectRecords(RecordStore& store, const WorkDateRange& range) {
    CollectedRecords collected;
    const bool read = store.ReadAll([&](const RecordStore::RecordRead& record) {
        if (record.code != 0 || record.values.size() < column::Count) {
            collected.unreadable.push_back(record.recordNumber);
            return true;
        }
        if (range.holds(record.values[column::WorkDate].dateTime)) collected.records.push_back(record.values);
        return true;
    });
    if (!read) collected.code = LastErrorCode();
    return collected;
}

} // namespace qs::exchange
