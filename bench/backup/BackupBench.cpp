// The automatic backup at program end and the check a restore runs first,
// on a work log of 10,000 records (QS_BENCH_RECORDS sets another number), beside SQLite's own online backup of the
// same file (the copy alone, synced; the two alternate round by round, 15
// rounds) and a plain read of every record with
// SQLite's integrity check.
#include <sqlite3.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "backup/core/BackupSession.h"
#include "backup/core/Removal.h"
#include "backup/core/Snapshot.h"
#include "bench/Measure.h"
#include "files/SyncPath.h"
#include "store/Gbk.h"
#include "store/RecordFiles.h"

namespace {

namespace fs = std::filesystem;
using namespace qs;

FieldValues day(int n) {
    const auto text = [](const std::string& utf8) { return FieldValue::OfText(Gbk(utf8)); };
    return {text("工作者" + std::to_string(n % 7)),
            text("青松软件有限公司"),
            text("北京市海淀区中关村大街 27 号"),
            FieldValue::OfDateTime(MakeDateTime(2015, 3, 1)),
            FieldValue::OfDateTime(MakeDateTime(2000, 1, 1) + n),
            text("08:30"),
            text("17:30"),
            text("18:00"),
            text("20:00"),
            text("今天整理了项目文档，与客户讨论了需求变更，修复了三个问题。第 " + std::to_string(n) + " 天"),
            FieldValue::OfDateTime(MakeDateTime(2026, 1, 1))};
}

void addRecords(const fs::path& workLog, int first, int last) {
    RecordStore store;
    store.Open(workLog.string(), kWorkLogAlias, AccessPassword());
    std::vector<FieldValues> records;
    for (int n = first; n <= last; ++n) records.push_back(day(n));
    store.AddRecords(records);
    store.Close();
}

void sqliteBackup(const fs::path& from, const fs::path& to) {
    sqlite3 *source = nullptr, *copy = nullptr;
    sqlite3_open_v2(from.c_str(), &source, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_open(to.c_str(), &copy);
    sqlite3_backup* backup = sqlite3_backup_init(copy, "main", source, "main");
    sqlite3_backup_step(backup, -1);
    sqlite3_backup_finish(backup);
    sqlite3_close(copy);
    sqlite3_close(source);
    files::SyncPath(to);
}

void plainCheck(const fs::path& file) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_exec(db, "PRAGMA integrity_check", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    RecordStore store;
    store.Open(file.string(), kWorkLogAlias, AccessPassword());
    store.ReadAll([](const RecordStore::RecordRead&) { return true; });
    store.Close();
}

} // namespace

int main() {
    std::string pattern = (fs::temp_directory_path() / "qs-backup-bench-XXXXXX").string();
    if (!mkdtemp(pattern.data())) return 1;
    const fs::path folder = pattern;
    const fs::path workLog = folder / "MRK.edb";
    RecordStore store;
    CreateRecordFile(store, workLog.string(), WorkLogFields(), kWorkLogAlias);
    CreateRecordFile(store, (folder / "DLK.edb").string(), UserFields(), kUserAlias);
    const int kRecords = bench::RecordsToMeasure(10'000);
    addRecords(workLog, 1, kRecords);
    std::printf("work log: %d records, %.1f MB\n", kRecords, fs::file_size(workLog) / 1e6);

    // Each round changes the file first, as a run of the program does.
    backup::BackupSession session(folder);
    int next = kRecords + 1;
    int second = 0;
    const auto change = [&] {
        addRecords(workLog, next, next);
        ++next;
        session.connected();
    };
    // The backup and its baseline alternate round by round, so that a load
    // that comes and goes weighs on both alike.
    const fs::path plainCopy = folder / "plain-copy.edb";
    std::vector<double> ours, baseline, ratios, oursCpu, baselineCpu;
    for (int round = 0; round < 15; ++round) {
        change();
        const bench::Timing taken = bench::Time(
            [&] { session.closed(backup::MomentOf(MakeDateTime(2026, 1, 1)) + std::chrono::seconds(++second)); });
        // The pruned backup the program removes in a process of its own
        // is gone before the baseline's round, so that it weighs on neither.
        backup::WaitForRemovals(session.folder().location());
        fs::remove(plainCopy);
        const bench::Timing copied = bench::Time([&] { sqliteBackup(workLog, plainCopy); });
        ours.push_back(taken.wall);
        oursCpu.push_back(taken.cpu);
        baseline.push_back(copied.wall);
        baselineCpu.push_back(copied.cpu);
        ratios.push_back(ours.back() / baseline.back());
    }
    const double atEnd = bench::Median(ours), copyOnly = bench::Median(baseline);
    const double unchanged = bench::MedianMs(
        7, [&] { session.closed(backup::MomentOf(MakeDateTime(2026, 1, 2))); }, [&] { session.connected(); });

    const fs::path newest = session.folder().list().front().folder;
    backup::Summary read;
    const double verify = bench::MedianMs(7, [&] { backup::VerifyBackup(newest, read); });
    const double plainRead = bench::MedianMs(7, [&] { plainCheck(newest / "MRK.edb"); });

    std::printf("%-44s %10s %10s\n", (std::to_string(kRecords) + " records").c_str(), "ours ms", "baseline");
    std::printf("%-44s %10.1f %10.1f   (SQLite online backup + fsync of the work log)\n",
                "backup at program end, file changed", atEnd, copyOnly);
    std::printf("%-44s %10.2f\n", "  ratio (median of the rounds' ratios)", bench::Median(ratios));
    std::printf("%-44s %10.1f %10.1f   (processor ms of the process, threads included)\n", "  processor",
                bench::Median(oursCpu), bench::Median(baselineCpu));
    std::printf("%-44s %10.1f %10s\n", "backup at program end, nothing changed", unchanged, "");
    std::printf("%-44s %10.1f %10.1f   (integrity check + reading every record)\n", "verify a backup", verify,
                plainRead);
    std::printf("verified: %d records\n", read.recordCount.value_or(-1));
    fs::remove_all(folder);
    return 0;
}
