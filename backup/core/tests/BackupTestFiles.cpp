/*
 * Makes a scratch program folder under the system temp directory, holding a work-log file and a
 * user file created through the record store, and removes it on destruction. Most helpers open a
 * RecordStore of their own with the access password for each call. WorkDay(n) builds eleven field
 * values whose worker name, work date and notes carry n, so the records addRecords writes can be
 * told apart.
 */
#include "backup/core/tests/BackupTestFiles.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include "store/Gbk.h"
#include "store/RecordFiles.h"

namespace qs::backup::testing {
namespace fs = std::filesystem;

ProgramFolder::ProgramFolder(int records) {
    std::string pattern = (fs::temp_directory_path() / "qs-backup-XXXXXX").string();
    // mkdtemp replaces the XXXXXX in place with a unique name and creates the folder; nothing
    // later can run without it, so failure throws.
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    folder_ = pattern;
    RecordStore store;
    // EXPECT, not ASSERT, because gtest's ASSERT macros need a function returning void; a failed
    // create is reported and construction goes on.
    EXPECT_TRUE(CreateRecordFile(store, workLog().string(), WorkLogFields(), kWorkLogAlias)) << LastErrorCode();
    EXPECT_TRUE(CreateRecordFile(store, (folder_ / "DLK.edb").string(), UserFields(), kUserAlias)) << LastErrorCode();
    // Writes records 1 to `records`; zero or less leaves the work log empty.
    if (records > 0) addRecords(1, records);
}

ProgramFolder::~ProgramFolder() {
    std::error_code ignored;
    // Gives the owner full rights again first, so remove_all can enter folders a test made
    // read-only; errors go to `ignored`, so the destructor never throws.
    fs::permissions(folder_, fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::remove_all(folder_, ignored);
}

void ProgramFolder::addRecords(int first, int last) const {
    RecordStore store;
    ASSERT_TRUE(store.Open(workLog().string(), kWorkLogAlias, AccessPassword())) << LastErrorCode();
    std::vector<FieldValues> records;
    // Both ends are inclusive: addRecords(4, 13) writes ten records, and first > last writes none.
    for (int n = first; n <= last; ++n) records.push_back(WorkDay(n));
    ASSERT_TRUE(store.AddRecords(records)) << LastErrorCode();
    store.Close();
}

int ProgramFolder::recordCount() const {
    RecordStore store;
    // -1 tells a file that does not open apart from an empty one, which gives 0.
    if (!store.Open(workLog().string(), kWorkLogAlias, AccessPassword())) return -1;
    const int count = store.RecordCount();
    store.Close();
    return count;
}

void ProgramFolder::addBookRecords(int count) const {
    RecordStore store;
    // Created on the first call only, so later calls append to the same book.
    if (!fs::exists(calendarBook())) {
        ASSERT_TRUE(CreateRecordFile(store, calendarBook().string(), CalendarBookFields(), kCalendarBookAlias));
    }
    ASSERT_TRUE(store.Open(calendarBook().string(), kCalendarBookAlias, AccessPassword())) << LastErrorCode();
    std::vector<FieldValues> records;
    for (int n = 0; n < count; ++n)
        records.push_back({FieldValue::OfDateTime(WorkDateOf(n + 1)), FieldValue::OfText(Gbk("年假")),
                           FieldValue::OfInteger(0), FieldValue::OfText(""), FieldValue::OfDateTime(WorkDateOf(1))});
    ASSERT_TRUE(store.AddRecords(records)) << LastErrorCode();
}

int ProgramFolder::bookRecordCount() const {
    RecordStore store;
    if (!store.Open(calendarBook().string(), kCalendarBookAlias, AccessPassword())) return -1;
    return store.RecordCount();
}

bool ProgramFolder::filesReadWhole() const {
    for (const auto& [file, alias] : {std::pair{workLog(), kWorkLogAlias}, {folder_ / "DLK.edb", kUserAlias}}) {
        RecordStore store;
        if (!store.Open(file.string(), alias, AccessPassword())) return false;
        bool whole = true;
        store.ReadAll([&](const RecordStore::RecordRead& read) { return whole = read.code == 0; });
        store.Close();
        if (!whole) return false;
    }
    return true;
}

// n counts from 1: WorkDateOf(1) is MakeDateTime(2026, 1, 1) itself, and each higher n adds one to
// it.
DateTime WorkDateOf(int n) { return MakeDateTime(2026, 1, 1) + n - 1; }

FieldValues WorkDay(int n) {
    const auto text = [](const std::string& utf8) { return FieldValue::OfText(Gbk(utf8)); };
    return {text("工作者" + std::to_string(n)),
            text("青松公司"),
            text("北京市海淀区"),
            FieldValue::OfDateTime(MakeDateTime(2020, 3, 1)),
            FieldValue::OfDateTime(WorkDateOf(n)),
            text("08:00"),
            text("17:00"),
            text(""),
            text(""),
            text("备注" + std::to_string(n)),
            FieldValue::OfDateTime(MakeDateTime(2026, 1, 1))};
}

Moment At(int year, int month, int day, int hour, int minute, int second) {
    return MomentOf(MakeDateTime(year, month, day, hour, minute, second));
}

} // namespace qs::backup::testing
