/*
 * Builds, reads back and damages the program's work-log file for tests. Sample days become GBK
 * field values that a fresh RecordStore writes in one AddRecords call, another store reads them
 * back field by field, and SQLite alters the file directly. Each store step goes through require,
 * which turns a false result into a std::runtime_error carrying the store's last error code and
 * message.
 */
#include "store/testing/SampleWorkLog.h"

#include <sqlite3.h>

#include <stdexcept>

#include "store/Gbk.h"
#include "store/RecordFiles.h"

namespace qs::testing {
namespace {

// The code and message are read right after the failed call, before any later store call can set
// another last error.
void require(bool done, const std::string& what) {
    if (!done) throw std::runtime_error(what + ": " + std::to_string(LastErrorCode()) + " " + LastErrorMessage());
}

// The store hands texts over as GBK; DayRecord holds and compares the UTF-8 text of the
// conversion.
std::string readText(RecordStore& store, const std::string& field) {
    return GbkToUtf8(store.ReadField(field).text).text;
}

} // namespace

// k % 28 keeps the day valid in every month and k % 12 cycles the months; for example k = 30 gives
// work date 2011-07-03, joined 2005-03-03 and clock-in "08:30".
DayRecord SampleDay(int k) {
    const std::string n = std::to_string(k);
    DayRecord r;
    r.name = "张三" + n;
    r.company = "青松公司" + n;
    r.address = "北京路" + n + "号";
    r.joined = MakeDateTime(2005, 3, 1 + k % 28);
    r.workDate = MakeDateTime(2011, 1 + k % 12, 1 + k % 28);
    r.clockIn = "08:" + n;
    r.clockOut = "17:" + n;
    r.overtimeStart = "18:" + n;
    r.overtimeEnd = "20:" + n;
    r.notes = "第" + n + "天的工作";
    return r;
}

FieldValues ValuesOf(const DayRecord& r, DateTime modified) {
    auto text = [](const std::string& s) { return FieldValue::OfText(Gbk(s)); };
    return {text(r.name),
            text(r.company),
            text(r.address),
            FieldValue::OfDateTime(r.joined),
            FieldValue::OfDateTime(r.workDate),
            text(r.clockIn),
            text(r.clockOut),
            text(r.overtimeStart),
            text(r.overtimeEnd),
            text(r.notes),
            FieldValue::OfDateTime(modified)};
}

// recordOf receives the numbers 1 to count in order; with count 0 the file is only created and
// opened, never filled.
void MakeWorkLogFile(int count, const std::function<FieldValues(int)>& recordOf) {
    RecordStore store;
    require(CreateRecordFile(store, WorkLogFilePath(), WorkLogFields(), kWorkLogAlias), "create the work-log file");
    require(OpenWorkLogFile(store), "open the work-log file");
    std::vector<FieldValues> records;
    records.reserve(static_cast<size_t>(count));
    for (int n = 1; n <= count; ++n) records.push_back(recordOf(n));
    if (count > 0) require(store.AddRecords(records), "fill the work-log file");
    store.Close();
}

DayRecord ReadBack(int number, int* count) {
    RecordStore store;
    require(OpenWorkLogFile(store), "open the work-log file");
    if (count != nullptr) *count = store.RecordCount();
    store.GoTo(number);
    using namespace worklog;
    DayRecord r;
    r.name = readText(store, kName);
    r.company = readText(store, kCompanyName);
    r.address = readText(store, kCompanyAddress);
    r.joined = store.ReadField(kDateJoined).dateTime;
    r.workDate = store.ReadField(kWorkDate).dateTime;
    r.clockIn = readText(store, kClockIn);
    r.clockOut = readText(store, kClockOut);
    r.overtimeStart = readText(store, kOvertimeStart);
    r.overtimeEnd = readText(store, kOvertimeEnd);
    r.notes = readText(store, kNotes);
    store.Close();
    return r;
}

// The message is copied before sqlite3_close frees the handle it belongs to; a null handle means
// sqlite3_open could not allocate one.
void AlterWorkLog(const char* sql) {
    sqlite3* db = nullptr;
    const bool opened = sqlite3_open(WorkLogFilePath().c_str(), &db) == SQLITE_OK;
    const bool done = opened && sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
    const std::string message = db != nullptr ? sqlite3_errmsg(db) : "no memory";
    sqlite3_close(db);
    if (!done) throw std::runtime_error(std::string(sql) + ": " + message);
}

} // namespace qs::testing
