// Writes the fuzzer's seed files, made the way the program makes its own
// record files: an empty work-log file, one with a few working days (Chinese
// texts, a deleted-marked day), one of many pages, and a user file with its one account.
//
//   make_fuzz_seeds <folder>
#include <cstdio>
#include <filesystem>
#include <string>

#include "store/Gbk.h"
#include "store/RecordFiles.h"
#include "store/RecordStore.h"
#include "store/Vocabulary.h"

namespace {

using qs::FieldValue;

// Prints the failing step with the store's last error code and its message converted from GBK to
// UTF-8, and returns false so it can end an `a || fail(path)` chain.
bool fail(const std::string& what) {
    std::fprintf(stderr, "make_fuzz_seeds: %s: %d %s\n", what.c_str(), qs::LastErrorCode(),
                 qs::GbkToUtf8(qs::LastErrorMessage()).text.c_str());
    return false;
}

// Eleven values in work-log field order; the Chinese texts are converted to GBK, and the last
// value is the given day plus 0.75.
qs::FieldValues workingDay(const char* notes, qs::DateTime day) {
    return {FieldValue::OfText(qs::Gbk("李青松")),
            FieldValue::OfText(qs::Gbk("松林机械厂")),
            FieldValue::OfText(qs::Gbk("北京市海淀区")),
            FieldValue::OfDateTime(39000),
            FieldValue::OfDateTime(day),
            FieldValue::OfText("08:30"),
            FieldValue::OfText("17:30"),
            FieldValue::OfText("18:00"),
            FieldValue::OfText("20:15"),
            FieldValue::OfText(qs::Gbk(notes)),
            FieldValue::OfDateTime(day + 0.75)};
}

bool makeEmptyWorkLog(qs::RecordStore& store, const std::string& path) {
    return qs::CreateRecordFile(store, path, qs::WorkLogFields(), qs::kWorkLogAlias) || fail(path);
}

bool makeWorkLogWithDays(qs::RecordStore& store, const std::string& path) {
    if (!makeEmptyWorkLog(store, path)) return false;
    if (!store.Open(path, qs::kWorkLogAlias, qs::AccessPassword())) return fail(path);
    // The && chain stops at the first failed step; GoTo(2) then Delete marks the second of the
    // three days deleted.
    bool done = store.AddRecord(workingDay("装配第一批零件", 40734)) &&
                store.AddRecord(workingDay("检修车床", 40735)) &&
                store.AddRecord(workingDay("盘点仓库，整理工具", 40736)) && store.GoTo(2) && store.Delete();
    // Close runs whether or not the writes succeeded, so the same store can be used for the next
    // seed.
    store.Close();
    return done || fail(path);
}

// Enough days for many pages, long notes, and marks left by deletes whose
// purge never ran.
bool makeWorkLogOfManyPages(qs::RecordStore& store, const std::string& path) {
    if (!makeEmptyWorkLog(store, path)) return false;
    if (!store.Open(path, qs::kWorkLogAlias, qs::AccessPassword())) return fail(path);
    std::vector<qs::FieldValues> days;
    for (int day = 0; day < 48; ++day) {
        qs::FieldValues values = workingDay("检修车床，更换轴承，清理切屑并记录设备运行情况。", 40700 + day);
        // Each day's notes get day × 9 extra 'x' characters, from none on the first day to 423 on
        // the last.
        values[qs::worklog::field::Notes] =
            FieldValue::OfText(qs::Gbk("检修车床，更换轴承，清理切屑并记录设备运行情况。") + std::string(day * 9, 'x'));
        days.push_back(values);
    }
    bool done = store.AddRecords(days);
    // Marks records 5, 16, 27 and 38 deleted; the next step, 49, is past the last record.
    for (int n = 5; done && n <= 48; n += 11) done = store.GoTo(n) && store.Delete();
    store.Close();
    return done || fail(path);
}

bool makeUserFile(qs::RecordStore& store, const std::string& path) {
    if (!qs::CreateRecordFile(store, path, qs::UserFields(), qs::kUserAlias)) return fail(path);
    if (!store.Open(path, qs::kUserAlias, qs::AccessPassword())) return fail(path);
    // The one account: a name, a 30-character text and the integer 1.
    bool done = store.AddRecord(
        {FieldValue::OfText("rowan"), FieldValue::OfText("0123456789ABCDEFGHIJKLMNOPQRST"), FieldValue::OfInteger(1)});
    store.Close();
    return done || fail(path);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_fuzz_seeds <folder>\n");
        // 2 for wrong usage; 1 below when a seed could not be made.
        return 2;
    }
    const std::filesystem::path folder(argv[1]);
    std::filesystem::create_directories(folder);
    // One store serves every seed, since each maker closes it before returning.
    qs::RecordStore store;
    // The && chain stops at the first seed that fails, after fail() has printed why.
    const bool made = makeEmptyWorkLog(store, (folder / "worklog-empty.edb").string()) &&
                      makeWorkLogWithDays(store, (folder / "worklog-days.edb").string()) &&
                      makeWorkLogOfManyPages(store, (folder / "worklog-many-pages.edb").string()) &&
                      makeUserFile(store, (folder / "user.edb").string());
    return made ? 0 : 1;
}
