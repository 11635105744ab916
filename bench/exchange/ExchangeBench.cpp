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
//
//   qs_bench_exchange [folder]     (default: a new folder under /tmp)
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/Measure.h"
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

// A working day with its texts filled as people fill them: times that read,
// a company and address, and notes of a line or two.
FieldValues workDay(int n) {
    const auto text = [](const std::string& utf8) { return FieldValue::OfText(Gbk(utf8)); };
    const DateTime day = MakeDateTime(2000, 1, 1) + n;
    std::string notes = "整理文档，开会讨论第" + std::to_string(n) + "号订单，\"检修\"二号车床";
    if (n % 3 == 0) notes += "\n下午培训新员工，整理仓库，核对账目";
    return {text("张三丰"),
            text("青松机械制造有限公司"),
            text("江苏省南京市江宁区科学园青松路" + std::to_string(n % 300) + "号"),
            FieldValue::OfDateTime(MakeDateTime(1998, 3, 1)),
            FieldValue::OfDateTime(day),
            text("08:30"),
            text("17:30"),
            text(n % 4 ? "" : "18:00"),
            text(n % 4 ? "" : "20:30"),
            text(notes),
            FieldValue::OfDateTime(day + 0.75)};
}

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

} // namespace

int main(int argc, char** argv) {
    const fs::path folder =
        argc > 1 ? fs::path(argv[1]) : fs::temp_directory_path() / ("qs-exchange-bench-" + std::to_string(getpid()));
    fs::create_directories(folder);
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
            check(importing.AddRecords(RecordsToAdd(preview, true)), "import commit");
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
