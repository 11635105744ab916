/*
 * Implements the work-date range and the two record sources. StoreRecords passes the store's
 * records through ReadAll, lists unreadable ones in the Scan and hands those in range to the
 * visitor. ListedRecords hands every record it holds.
 */
#include "exchange/core/ExportRecords.h"

namespace qs::exchange {

WorkDateRange WorkDateRange::MonthOf(DateTime day) {
    const int year = YearOf(day);
    const int month = qs::MonthOf(day);
    const DateTime first = MakeDateTime(year, month, 1);
    // December rolls over to January 1 of the next year.
    const DateTime next = month == 12 ? MakeDateTime(year + 1, 1, 1) : MakeDateTime(year, month + 1, 1);
    return {first, next - 1};
}

bool WorkDateRange::holds(DateTime workDate) const {
    // Only the date part is compared, so any time on the range's last day still falls inside it.
    const DateTime day = DateOnly(LimitDateTime(workDate));
    return (!first || day >= *first) && (!last || day <= *last);
}

Scan StoreRecords::forEach(const Visit& visit) const {
    Scan scan;
    const int total = store_.RecordCount();
    const bool read = store_.ReadAll([&](const RecordStore::RecordRead& record) {
        if (record.code != 0 || record.values.size() < column::Count) {
            scan.unreadable.push_back(record.recordNumber);
        } else if (range_.holds(record.values[column::WorkDate].dateTime)) {
            visit(record.values);
            ++scan.records;
        }
        // Progress is reported every 500 records and at the last one, not per record.
        if (progress_ && (record.recordNumber % 500 == 0 || record.recordNumber == total))
            progress_(record.recordNumber, total);
        return true;
    });
    // Records visited before the read failed stay counted in the scan.
    if (!read) scan.code = LastErrorCode();
    return scan;
}

Scan ListedRecords::forEach(const Visit& visit) const {
    for (const WorkLogValues& record : records_) visit(record);
    // Every record is handed over: none unreadable, error code 0.
    return {static_cast<int>(records_.size()), {}, 0};
}

} // namespace qs::exchange
