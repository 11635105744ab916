// The workbook export (导出… to .xlsx, `qingsong export --format xlsx`) of
// 1,000, 10,000 and 100,000 work-log records, read from the file and
// written with its hours sheet, beside its floor in the same run, the two
// taking turns: the store's full read (ReadAll) handing every record to
// libxlsxwriter, which writes its eleven values as they are (texts
// converted to UTF-8, the dates as date cells) into a sheet of its own, in
// the library's default mode, as the export uses it. (Its low-memory mode
// writes rows to a temporary file whose failed writes it never reports: a
// full disk would give a workbook cut short, told as written.)
//
//   qs_bench_xlsx [records...]     (default: 1000 10000 100000)
#include <xlsxwriter.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/Measure.h"
#include "bench/exchange/ExportedDays.h"
#include "exchange/core/XlsxExport.h"
#include "store/Gbk.h"
#include "store/RecordFiles.h"
#include "store/testing/SampleWorkLog.h"
#include "store/testing/ScratchFolder.h"

namespace {

using namespace qs;

void check(bool ok, const char* what) {
    if (ok) return;
    std::fprintf(stderr, "%s failed\n", what);
    std::exit(1);
}

// The floor: every record read whole and its values written as they are.
void plainWorkbook(RecordStore& store, const std::string& path) {
    lxw_workbook* book = workbook_new(path.c_str());
    check(book != nullptr, "workbook");
    lxw_worksheet* sheet = workbook_add_worksheet(book, "records");
    lxw_format* date = workbook_add_format(book);
    format_set_num_format(date, "yyyy-mm-dd");
    lxw_row_t row = 0;
    std::string utf8;
    check(store.ReadAll([&](const RecordStore::RecordRead& read) {
        for (std::size_t i = 0; i < read.values.size(); ++i) {
            const FieldValue& value = read.values[i];
            if (value.kind == ValueKind::DateTime) {
                const DateTimeParts parts = PartsOf(value.dateTime);
                lxw_datetime when{parts.year, parts.month,  parts.day,
                                  parts.hour, parts.minute, static_cast<double>(parts.second)};
                worksheet_write_datetime(sheet, row, static_cast<lxw_col_t>(i), &when, date);
            } else {
                utf8 = GbkToUtf8(value.text).text;
                worksheet_write_string(sheet, row, static_cast<lxw_col_t>(i), utf8.c_str(), nullptr);
            }
        }
        ++row;
        return true;
    }),
          "full read");
    check(workbook_close(book) == LXW_NO_ERROR, "plain workbook");
}

} // namespace

int main(int argc, char** argv) {
    std::vector<int> sizes;
    for (int i = 1; i < argc; ++i) sizes.push_back(std::atoi(argv[i]));
    if (sizes.empty()) sizes = {1000, 10000, 100000};
    std::printf("%-10s %-34s %9s %9s %9s\n", "records", "", "wall ms", "cpu ms", "x floor");
    for (int records : sizes) {
        qs::testing::ScratchFolder folder;
        SetProgramDirectory(folder.folder());
        qs::testing::MakeWorkLogFile(records, bench::ExportedWorkDay);
        RecordStore store;
        check(OpenWorkLogFile(store), "open");
        const std::string exported = folder.folder() + "/log.xlsx", plain = folder.folder() + "/plain.xlsx";
        const int rounds = records >= 100000 ? 3 : 7;
        std::vector<double> exportWall, exportCpu, floorWall, floorCpu;
        for (int round = 0; round < rounds; ++round) {
            const bench::Timing floor = bench::Time([&] { plainWorkbook(store, plain); });
            const bench::Timing book = bench::Time([&] {
                check(exchange::WriteWorkbook(exchange::StoreRecords(store, exchange::WorkDateRange::All()), exported)
                          .ok(),
                      "export");
            });
            floorWall.push_back(floor.wall);
            floorCpu.push_back(floor.cpu);
            exportWall.push_back(book.wall);
            exportCpu.push_back(book.cpu);
        }
        std::printf("%-10d %-34s %9.1f %9.1f %9.2f   %s\n", records, "export to .xlsx (read + write)",
                    bench::Median(exportWall), bench::Median(exportCpu),
                    bench::Median(exportCpu) / bench::Median(floorCpu), records == 10000 ? "(under 500 ms)" : "");
        std::printf("%-10s %-34s %9.1f %9.1f %9s   %.1f MB beside %.1f MB\n", "", "  floor: ReadAll + the values plain",
                    bench::Median(floorWall), bench::Median(floorCpu), "1.00",
                    std::filesystem::file_size(exported) / 1e6, std::filesystem::file_size(plain) / 1e6);
        store.Close();
    }
    return 0;
}
