// Record store figures, each beside its floor measured in the same run on
// the same file:
// - open (10,000 and 100,000 records) against a plain open that reads the
//   header and derives the key, both as the store's last write left the
//   file and after another program wrote to it, with the shares of the
//   whole-file checks that the second opening runs;
// - the whole-file read (ReadAll) against one sequential SELECT of the
//   payloads plus their decryption;
// - purging one deleted record of 100,000 against deleting that row alone;
// - a durable AddRecord against a plain SQLite autocommit INSERT of the same
//   bytes, and peak memory with 100,000 records read.
//
//   store_bench [folder]     (default: a new folder under $TMPDIR or /tmp)
#include <sqlite3.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "bench/Measure.h"
#include "bench/PlainRecordFile.h"
#include "store/Gbk.h"
#include "store/RecordFiles.h"
#include "store/RecordStore.h"

namespace {

using namespace qs;
using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

const std::string kPassword = AccessPassword();

double cpuMilliseconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

// Wall-clock milliseconds of `work`; its processor time is added to `cpu`.
double millisecondsOf(const std::function<void()>& work, double* cpu = nullptr) {
    const double cpuStart = cpuMilliseconds();
    const auto start = Clock::now();
    work();
    const double wall = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    if (cpu) *cpu = cpuMilliseconds() - cpuStart;
    return wall;
}

// A day's record with every text field filled to about two thirds.
FieldValues workDay(int n) {
    auto text = [n](std::size_t length, const char* stem) {
        std::string t = Gbk(stem) + std::to_string(n);
        while (t.size() < length) t += t;
        return FieldValue::OfText(t.substr(0, length));
    };
    const DateTime day = 40000 + n;
    return {text(14, "张三"),
            text(66, "青松公司"),
            text(340, "北京市海淀区"),
            FieldValue::OfDateTime(39000),
            FieldValue::OfDateTime(day),
            text(5, "08:30"),
            text(5, "17:30"),
            text(5, "18:00"),
            text(5, "20:00"),
            text(340, "整理文档，开会"),
            FieldValue::OfDateTime(day + 0.6)};
}

std::size_t plaintextBytesPerRecord() {
    std::size_t bytes = 0;
    for (const FieldDefinition& field : WorkLogFields())
        bytes += field.type == FieldType::Text ? field.width : field.type == FieldType::DateTime ? 8 : 4;
    return bytes;
}

void makeWorkLogFile(const std::string& path, int count) {
    RecordStore store;
    if (!CreateRecordFile(store, path, WorkLogFields(), kWorkLogAlias)) std::exit(1);
    store.Open(path, kWorkLogAlias, kPassword);
    for (int done = 0; done < count;) {
        std::vector<FieldValues> batch;
        for (int i = 0; i < 5000 && done < count; ++i) batch.push_back(workDay(++done));
        if (!store.AddRecords(batch)) std::exit(1);
    }
}

sqlite3* openPlain(const std::string& path) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    // The store's own durability: its commits sync the folder too.
    sqlite3_exec(db, "PRAGMA journal_mode=DELETE; PRAGMA synchronous=EXTRA;", nullptr, nullptr, nullptr);
    return db;
}

// Runs one statement to its end.
void runPlain(sqlite3* db, const char* sql) {
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
    while (sqlite3_step(stmt) == SQLITE_ROW) {
    }
    sqlite3_finalize(stmt);
}

void row(const char* what, double ours, double baseline, const char* unit, const char* target) {
    std::printf("%-60s %10.2f %-3s %10.2f %-3s %6.2fx   %s\n", what, ours, unit, baseline, unit, ours / baseline,
                target);
}

void share(const char* what, double ms) { std::printf("%-60s %14s %10.2f ms\n", what, "", ms); }

std::string label(const char* what, int records) {
    char text[96];
    std::snprintf(text, sizeof text, what, records / 1000);
    return text;
}

// Opens `path` `runs` times; returns the median.
double medianOpen(const std::string& path, int runs) {
    std::vector<double> times;
    for (int run = 0; run < runs; ++run)
        times.push_back(millisecondsOf([&] {
            RecordStore store;
            if (!store.Open(path, kWorkLogAlias, kPassword)) std::exit(1);
        }));
    return qs::bench::Median(times);
}

// The opening of a file as the store's last write left it, and of the same
// file once something else has written to it (the opening then checks it
// whole), beside a plain open that reads the header and derives the key.
void benchOpen(const std::string& path, int records, const char* target) {
    std::vector<double> plain, check, rowIds;
    for (int run = 0; run < 9; ++run) {
        sqlite3* db = nullptr;
        plain.push_back(millisecondsOf([&] {
            db = qs::bench::OpenPlain(path);
            qs::bench::PlainKey(db, kPassword);
        }));
        check.push_back(millisecondsOf([&] { runPlain(db, "PRAGMA quick_check(1)"); }));
        rowIds.push_back(millisecondsOf([&] { runPlain(db, "SELECT id FROM records ORDER BY id"); }));
        sqlite3_close(db);
    }
    const double plainOpen = qs::bench::Median(plain);
    row(label("open %d,000 records as last written (plain: header + key)", records).c_str(), medianOpen(path, 9),
        plainOpen, "ms", target);

    struct stat info;
    stat(path.c_str(), &info);
    utimensat(AT_FDCWD, path.c_str(), nullptr, 0); // as any other write would
    row(label("  the same after another program wrote to it", records).c_str(), medianOpen(path, 9), plainOpen, "ms",
        "");
    share("    of it, the structure check (quick_check)", qs::bench::Median(check));
    share("    of it, the row-id scan", qs::bench::Median(rowIds));
    const timespec times[2] = {info.st_atim, info.st_mtim};
    utimensat(AT_FDCWD, path.c_str(), times, 0);
}

// Every record through ReadAll, the path of the exports and the checks,
// against the sequential SELECT plus decryption: every field copied out,
// the work date alone (what 转到 and the import's check of days need), and
// the in-place read. They take turns with the floor, round by round.
void benchFullRead(const std::string& path, int records) {
    RecordStore store;
    if (!store.Open(path, kWorkLogAlias, kPassword)) std::exit(1);
    sqlite3* db = qs::bench::OpenPlain(path);
    Sealer sealer(qs::bench::PlainKey(db, kPassword));
    const std::vector<std::size_t> workDate{store.FindField(worklog::kWorkDate)->index};
    std::size_t sink = 0;
    const auto count = [&](const RecordStore::RecordRead& read) {
        sink += read.values.size();
        return true;
    };
    const std::vector<std::pair<std::string, std::function<void()>>> reads = {
        {label("ReadAll %d,000 records, every field (plain: SELECT + decrypt)", records),
         [&] { store.ReadAll(count); }},
        {"  ReadAll of the work date alone", [&] { store.ReadAll(workDate, count); }},
        {"  ReadAllInPlace", [&] {
             store.ReadAllInPlace([&](const RecordStore::RecordInPlace& read) {
                 sink += static_cast<std::size_t>(read.recordNumber);
                 return true;
             });
         }}};
    constexpr int kRuns = 7;
    std::vector<double> plain, plainCpu(kRuns);
    std::vector<std::vector<double>> ours(reads.size()), oursCpu(reads.size(), std::vector<double>(kRuns));
    for (int run = 0; run < kRuns; ++run) {
        plain.push_back(millisecondsOf(
            [&] { qs::bench::PlainReadAll(db, sealer, [&](std::string_view plaintext) { sink += plaintext.size(); }); },
            &plainCpu[run]));
        for (std::size_t i = 0; i < reads.size(); ++i)
            ours[i].push_back(millisecondsOf(reads[i].second, &oursCpu[i][run]));
    }
    sqlite3_close(db);
    for (std::size_t i = 0; i < reads.size(); ++i) {
        row(reads[i].first.c_str(), qs::bench::Median(ours[i]), qs::bench::Median(plain), "ms",
            i == 0 ? "target <= 1.1x" : "");
        row("    processor time", qs::bench::Median(oursCpu[i]), qs::bench::Median(plainCpu), "ms", "");
    }
    if (sink == 0) std::puts("(nothing read)");
}

// One record deleted and purged, against the plain delete of one row on a
// copy of the same file.
void benchPurge(const std::string& path, const std::string& folder, int records) {
    const std::string copy = folder + "/purge-plain.edb";
    fs::copy_file(path, copy, fs::copy_options::overwrite_existing);
    RecordStore store;
    if (!store.Open(path, kWorkLogAlias, kPassword)) std::exit(1);
    sqlite3* db = qs::bench::OpenPlain(copy);
    sqlite3_stmt* remove = nullptr;
    sqlite3_prepare_v2(db, "DELETE FROM records WHERE id = ?", -1, &remove, nullptr);
    std::vector<double> ours, plain;
    for (int run = 0; run < 7; ++run) {
        const int number = records / 2 - run;
        store.GoTo(number);
        if (!store.Delete()) std::exit(1);
        ours.push_back(millisecondsOf([&] {
            if (!store.PurgeDeleted()) std::exit(1);
        }));
        plain.push_back(millisecondsOf([&] {
            sqlite3_bind_int(remove, 1, number); // a fresh file's row ids are 1 to n
            sqlite3_step(remove);
            sqlite3_reset(remove);
        }));
    }
    sqlite3_finalize(remove);
    sqlite3_close(db);
    fs::remove(copy);
    row(label("purge 1 of %d,000 records (plain: DELETE one row)", records).c_str(), qs::bench::Median(ours),
        qs::bench::Median(plain), "ms", "target <= 30 ms");
}

void benchAddRecord(const std::string& folder) {
    const std::string path = folder + "/add.edb", plainPath = folder + "/plain.db";
    RecordStore store;
    CreateRecordFile(store, path, WorkLogFields(), kWorkLogAlias);
    store.Open(path, kWorkLogAlias, kPassword);
    sqlite3* db = openPlain(plainPath);
    sqlite3_exec(db,
                 "CREATE TABLE records(id INTEGER PRIMARY KEY, deleted INTEGER NOT NULL DEFAULT 0,"
                 " payload BLOB NOT NULL)",
                 nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO records(deleted, payload) VALUES (0, ?)", -1, &insert, nullptr);
    const std::string sameBytes(plaintextBytesPerRecord() + 28, 'x'); // a sealed record's size
    std::vector<double> ours, plain;
    for (int run = 0; run < 40; ++run) { // interleaved, so both see the same disk and load
        ours.push_back(millisecondsOf([&] { store.AddRecord(workDay(run)); }));
        plain.push_back(millisecondsOf([&] {
            sqlite3_bind_blob(insert, 1, sameBytes.data(), static_cast<int>(sameBytes.size()), SQLITE_STATIC);
            sqlite3_step(insert);
            sqlite3_reset(insert);
        }));
    }
    sqlite3_finalize(insert);
    sqlite3_close(db);
    row("durable AddRecord (plain: autocommit INSERT)", qs::bench::Median(ours), qs::bench::Median(plain), "ms",
        "target <= 1.5x");
}

// Runs `work` in a child process, so that its peak memory is its own; the
// child reports through its exit status whether it went well.
void inChild(const std::function<void()>& work) {
    std::fflush(stdout);
    const pid_t child = fork();
    if (child == 0) {
        work();
        std::fflush(stdout);
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) std::exit(1);
}

void benchPeakMemory(const std::string& path) {
    constexpr int kRecords = 100'000;
    inChild([&] {
        const long before = qs::bench::PeakMemoryKb();
        RecordStore store;
        store.Open(path, kWorkLogAlias, kPassword);
        store.ReadAll([](const RecordStore::RecordRead&) { return true; });
        const double grownMb = (qs::bench::PeakMemoryKb() - before) / 1024.0;
        const double plaintextMb = kRecords * plaintextBytesPerRecord() / (1024.0 * 1024.0);
        row("peak memory, 100,000 records open and read (plain: record bytes)", grownMb, plaintextMb, "MB",
            "target <= 2.5x");
    });
}

// Other work on the machine slows both columns alike; shown for reading them.
std::string loadAverage() {
    char text[64] = "?";
    if (std::FILE* file = std::fopen("/proc/loadavg", "r")) {
        if (!std::fgets(text, sizeof text, file)) text[0] = '\0';
        std::fclose(file);
    }
    std::string average(text);
    return average.substr(0, average.find(' '));
}

} // namespace

int main(int argc, char** argv) {
    std::string folder;
    if (argc > 1) {
        folder = argv[1];
        fs::create_directories(folder);
    } else {
        std::string pattern = (fs::temp_directory_path() / "store-bench-XXXXXX").string();
        folder = mkdtemp(pattern.data());
    }
    const std::string small = folder + "/small.edb", large = folder + "/large.edb";
    inChild([&] { makeWorkLogFile(small, 10'000); });
    inChild([&] { makeWorkLogFile(large, 100'000); });
    std::printf("(medians; wall-clock unless marked; load average now: %s)\n", loadAverage().c_str());
    std::printf("%-60s %14s %14s %7s\n", "", "store", "floor", "ratio");
    benchOpen(small, 10'000, "");
    benchOpen(large, 100'000, "target <= 15 ms");
    benchFullRead(small, 10'000);
    benchFullRead(large, 100'000);
    benchPurge(large, folder, 100'000);
    benchAddRecord(folder);
    benchPeakMemory(large);
    if (argc <= 1) fs::remove_all(folder);
    return 0;
}
