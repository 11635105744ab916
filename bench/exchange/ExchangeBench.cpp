// Export and import of 10,000 work-log records, beside the store's own full
// read of the same file and a durable AddRecords of the same rows, measured
// in the same run (medians):
//   export to CSV      (the records read and written, the file synced)  vs
//                      ReadAll (the floor), the two taking turns, in wall
//                      and processor time; and vs the store's full read
//                      (every field of every record, record by record, as
//                      the windows read)
//   export to .xlsx and .ics
//   import of the CSV  (read, checked, appended in one durable commit)
//                      vs  the durable AddRecords alone
// and first, each in a process of its own, the memory and time of reading
// files for import as the import window reads them (loaded, encoding
// guessed, every row checked): 32 MB of commas, 32 MB of empty quoted
// fields, one field of 32 MB, a row with a note of 32 MB, and 99,999
// exported rows (read alone, and with the commit), each
// beside the file loaded alone; the peak is what the reading adds to the
// program's resident memory, and the longest step the longest stretch
// between two progress reports (how long the window waits at most).
//
//   qs_bench_exchange [folder]     (default: a new folder under /tmp)
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/Measure.h"
#include "bench/exchange/ExportedDays.h"
#include "exchange/core/CsvExport.h"
#include "exchange/core/CsvImport.h"
#include "exchange/core/IcsExport.h"
#include "exchange/core/XlsxExport.h"
#include "store/Gbk.h"
#include "store/RecordFiles.h"

namespace {

using namespace qs;
using namespace qs::exchange;
namespace fs = std::filesystem;

constexpr int kRecords = 10000;

FieldValues workDay(int n) { return bench::ExportedWorkDay(n); }

void newWorkLog(RecordStore& store, const std::string& path) {
    fs::remove(path);
    if (!CreateRecordFile(store, path, WorkLogFields(), kWorkLogAlias) ||
        !store.Open(path, kWorkLogAlias, AccessPassword())) {
        std::fprintf(stderr, "cannot create %s: %s\n", path.c_str(), LastErrorMessage().c_str());
        std::exit(1);
    }
}

void check(bool ok, const char* what) {
    if (ok) return;
    std::fprintf(stderr, "%s failed\n", what);
    std::exit(1);
}

long residentKb() {
    std::ifstream status("/proc/self/status");
    std::string key;
    long kb = 0;
    while (status >> key) {
        if (key == "VmRSS:") {
            status >> kb;
            return kb;
        }
        status.ignore(1 << 12, '\n');
    }
    return 0;
}

// What one reading of a file cost, measured in a child process.
struct Reading {
    double ms = 0;
    double cpuMs = 0;
    double longestStepMs = 0;
    long addedKb = 0; // peak resident memory above the program's before it
    bool ok = false;
};

// Runs `work` in a child process of its own, so that no memory freed by
// earlier work is reused unseen: the peak counts from the child's start.
template <typename Work>
Reading inChild(const Work& work) {
    int fds[2];
    check(::pipe(fds) == 0, "pipe");
    const pid_t child = ::fork();
    check(child >= 0, "fork");
    if (child == 0) {
        ::close(fds[0]);
        const long before = residentKb();
        std::ofstream("/proc/self/clear_refs") << "5"; // the peak starts here
        Reading reading;
        double longest = 0;
        auto last = std::chrono::steady_clock::now();
        const auto step = [&] {
            const auto now = std::chrono::steady_clock::now();
            longest = std::max(longest, std::chrono::duration<double, std::milli>(now - last).count());
            last = now;
            return true;
        };
        const auto start = std::chrono::steady_clock::now();
        const double cpu = bench::ProcessCpuMs();
        reading.ok = work(step);
        step();
        reading.cpuMs = bench::ProcessCpuMs() - cpu;
        reading.ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        reading.longestStepMs = longest;
        reading.addedKb = bench::PeakResidentKb() - before;
        check(::write(fds[1], &reading, sizeof reading) == sizeof reading, "report");
        ::_exit(0);
    }
    ::close(fds[1]);
    Reading reading;
    const bool got = ::read(fds[0], &reading, sizeof reading) == sizeof reading;
    ::close(fds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    check(got && WIFEXITED(status) && WEXITSTATUS(status) == 0, "reading in a child");
    return reading;
}

// 99,999 working days as the export writes them, written by a child so
// that the records held meanwhile leave nothing behind here.
void writeLargestFile(const std::string& path) {
    const Reading written = inChild([&](const auto&) {
        std::vector<WorkLogValues> records;
        records.reserve(kImportRowLimit - 1);
        for (int n = 1; n < static_cast<int>(kImportRowLimit); ++n) {
            const FieldValues day = workDay(n);
            WorkLogValues values;
            for (const auto& value : day) values.push_back(*value);
            records.push_back(std::move(values));
        }
        return WriteCsv(records, path).ok();
    });
    check(written.ok, "writing the largest file");
}

void writeRepeated(const std::string& path, const std::string& unit) {
    std::string bytes;
    bytes.reserve(kImportSizeLimit);
    while (bytes.size() + unit.size() <= kImportSizeLimit) bytes += unit;
    std::ofstream(path, std::ios::binary) << bytes;
}

// Reading files for import as the import window reads them.
void importReadings(const fs::path& folder) {
    struct File {
        const char* what;
        std::string path;
        bool commit;
    };
    const std::string commas = (folder / "commas.csv").string();
    const std::string quotes = (folder / "quotes.csv").string();
    const std::string field = (folder / "field.csv").string();
    const std::string largest = (folder / "largest.csv").string();
    writeRepeated(commas, ",");
    writeRepeated(quotes, "\"\",");
    std::ofstream(field, std::ios::binary) << '"' << std::string(kImportSizeLimit - 2, 'x') << '"';
    const std::string note = (folder / "note.csv").string();
    {
        const std::string front = "王小明,青松机械厂,南京,2008-03-01,2010-05-24,08:00,17:30,,,\"";
        const std::string back = "\",2010-05-24 18:02:07\r\n";
        std::string text;
        while (front.size() + text.size() + back.size() + 3 <= kImportSizeLimit) text += "记";
        std::ofstream(note, std::ios::binary) << front << text << back;
    }
    writeLargestFile(largest);
    const File files[] = {
        {"32 MB of commas", commas, false},       {"32 MB of \"\",", quotes, false},
        {"one field of 32 MB", field, false},     {"a row with a note of 32 MB", note, false},
        {"99,999 exported rows", largest, false}, {"99,999 exported rows, with the commit", largest, true}};

    std::printf("reading a file for import (each in a process of its own)\n");
    std::printf("%-40s %8s %9s %9s %9s %10s %8s\n", "", "file MB", "ms", "cpu ms", "step ms", "peak+ MB", "x file");
    for (const File& file : files) {
        const double mb = fs::file_size(file.path) / 1048576.0;
        const Reading loaded = inChild([&](const auto&) { return LoadImportFile(file.path).error.empty(); });
        const Reading read = inChild([&](const auto& step) {
            LoadedFile bytes = LoadImportFile(file.path);
            if (!bytes.error.empty()) return false;
            const Encoding encoding = GuessEncoding(bytes.bytes) == EncodingGuess::Gbk ? Encoding::Gbk : Encoding::Utf8;
            step();
            const ImportPreview preview =
                PreviewImport(bytes.bytes, encoding, {}, [&](std::size_t, std::size_t) { return step(); });
            const std::size_t adding = CountToAdd(preview, true);
            if (!file.commit) return preview.error.empty();
            step();
            RecordStore store;
            newWorkLog(store, (fs::path(file.path).parent_path() / "committed.edb").string());
            return adding > 0 && AddRowsToStore(store, preview, true);
        });
        check(loaded.ok && read.ok, file.what);
        std::printf("%-40s %8.1f %9.1f %9.1f %9s %10.1f %8.2f   (baseline: the file loaded alone)\n", "", mb, loaded.ms,
                    loaded.cpuMs, "", loaded.addedKb / 1024.0, loaded.addedKb / 1024.0 / mb);
        std::printf("%-40s %8.1f %9.1f %9.1f %9.1f %10.1f %8.2f   (goal: under 5 x file)\n", file.what, mb, read.ms,
                    read.cpuMs, read.longestStepMs, read.addedKb / 1024.0, read.addedKb / 1024.0 / mb);
    }
    std::printf("\n");
}

} // namespace

int main(int argc, char** argv) {
    const fs::path folder =
        argc > 1 ? fs::path(argv[1]) : fs::temp_directory_path() / ("qs-exchange-bench-" + std::to_string(getpid()));
    fs::create_directories(folder);
    importReadings(folder);
    const std::string source = (folder / "MRK.edb").string();

    RecordStore store;
    newWorkLog(store, source);
    std::vector<FieldValues> rows;
    for (int n = 1; n <= kRecords; ++n) rows.push_back(workDay(n));
    check(store.AddRecords(rows), "filling the work log");

    const double fullRead = bench::MedianMs(7, [&] {
        const int count = store.RecordCount();
        std::size_t sink = 0;
        for (int n = 1; n <= count; ++n) {
            store.GoTo(n);
            for (const FieldDefinition& field : WorkLogFields()) sink += store.ReadField(field.name).text.size();
        }
        check(sink > 0, "full read");
    });
    // ReadAll and the CSV export take turns, round by round, so that both
    // meet the same load; wall and processor time of each.
    std::vector<double> readWall, readCpu, csvWall, csvCpu;
    for (int round = 0; round < 9; ++round) {
        const bench::Timing read = bench::Time([&] {
            int count = 0;
            store.ReadAll([&](const RecordStore::RecordRead&) { return ++count, true; });
            check(count == kRecords, "full read");
        });
        const bench::Timing csv = bench::Time([&] {
            check(WriteCsv(StoreRecords(store, WorkDateRange::All()), (folder / "log.csv").string()).ok(), "log.csv");
        });
        readWall.push_back(read.wall);
        readCpu.push_back(read.cpu);
        csvWall.push_back(csv.wall);
        csvCpu.push_back(csv.cpu);
    }
    const double read = bench::Median(readWall);
    const double csv = bench::Median(csvWall);
    const auto exportTime = [&](const char* name, auto write, int rounds) {
        const std::string path = (folder / name).string();
        return bench::MedianMs(rounds,
                               [&] { check(write(StoreRecords(store, WorkDateRange::All()), path).ok(), name); });
    };
    const double xlsx = exportTime(
        "log.xlsx", [](const RecordSource& r, const std::string& p) { return WriteWorkbook(r, p); }, 3);
    const double ics = exportTime(
        "log.ics", [](const RecordSource& r, const std::string& p) { return WriteCalendar(r, p); }, 3);

    const std::string target = (folder / "import.edb").string();
    RecordStore importing;
    const double add = bench::MedianMs(
        3, [&] { check(importing.AddRecords(rows), "AddRecords"); },
        [&] {
            importing.Close();
            newWorkLog(importing, target);
        });
    const std::string csvPath = (folder / "log.csv").string();
    const double import = bench::MedianMs(
        3,
        [&] {
            const LoadedFile file = LoadImportFile(csvPath);
            const ImportPreview preview = PreviewImport(file.bytes, Encoding::Utf8, ExistingWorkDays(importing));
            check(!preview.hasErrors() && preview.rows.size() == kRecords, "import preview");
            check(AddRowsToStore(importing, preview, true), "import commit");
        },
        [&] {
            importing.Close();
            newWorkLog(importing, target);
        });

    std::printf("%d work-log records (CSV file %.1f MB)\n", kRecords, fs::file_size(csvPath) / 1048576.0);
    std::printf("%-44s %9s %9s %9s\n", "", "ms", "ratio", "cpu ms");
    std::printf("%-44s %9.1f %9s\n", "baseline: store full read (GoTo, ReadField)", fullRead, "1.00");
    std::printf("%-44s %9.1f %9.2f %9.1f\n", "floor: ReadAll", read, read / fullRead, bench::Median(readCpu));
    std::printf("%-44s %9.1f %9.2f %9.1f   (limit 2.00 x ReadAll: %.2f x wall, %.2f x cpu)\n",
                "export to CSV (read + write)", csv, csv / fullRead, bench::Median(csvCpu), csv / read,
                bench::Median(csvCpu) / bench::Median(readCpu));
    std::printf("%-44s %9.1f %9s   (limit 1000 ms)\n", "export to .xlsx (read + write)", xlsx, "");
    std::printf("%-44s %9.1f\n", "export to .ics (read + write)", ics);
    std::printf("%-44s %9.1f %9s\n", "baseline: durable AddRecords of the rows", add, "1.00");
    std::printf("%-44s %9.1f %9.2f   (limit 1000 ms)\n", "import of the CSV (read, check, commit)", import,
                import / add);
    if (argc <= 1) fs::remove_all(folder);
    return 0;
}
