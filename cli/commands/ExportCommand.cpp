// export: the records of a range written as 导出… writes them, to CSV, a
// workbook or a calendar.
#include <filesystem>
#include <string>

#include "cli/Command.h"
#include "cli/HoursSettings.h"
#include "cli/Invocation.h"
#include "cli/Output.h"
#include "exchange/core/CsvExport.h"
#include "exchange/core/ExportFile.h"
#include "exchange/core/IcsExport.h"
#include "exchange/core/XlsxExport.h"
#include "store/RecordStore.h"

namespace qs::cli {
namespace {

namespace fs = std::filesystem;

const Option kOptions[] = {
    {"password-stdin", ""}, {"format", "format"}, {"output", "file"}, {"from", "date"}, {"to", "date"},
};

constexpr std::string_view kSynopsis =
    R"(  export --format csv|xlsx|ics --output 文件 [--from YYYY-MM-DD] [--to YYYY-MM-DD]
                         导出这段日期（默认全部）的记录（需要密码）
)";

constexpr std::string_view kAbout = R"(用法：qingsong export --format csv|xlsx|ics --output 文件 [选项]

把这段日期（默认全部）的记录导出为 CSV、Excel 工作簿或 iCalendar 文件，
和窗口中的“导出…”一样；工作簿的工时按 hours.ini 的休息和标准工时计算。
文件的扩展名跟着格式走（改了会在标准错误上说），已有的文件被替换。
窗口正在运行时也能用。需要登录帐号的密码。
)";

int run(Invocation& cli) {
    if (const int refused = cli.lookAtFolder()) return refused;
    const QCommandLineParser& parser = cli.parser;
    if (cli.words.size() != 1) return WrongUsage("export 的文件用 --output 给出");
    const std::string format = Utf8(parser.value("format"));
    if (format != "csv" && format != "xlsx" && format != "ics") return WrongUsage("--format 应是 csv、xlsx 或 ics");
    if (parser.value("output").isEmpty()) return WrongUsage("export 需要 --output 文件");
    int code = kSucceeded;
    exchange::WorkDateRange range;
    range.first = DateOption(parser, "from", code);
    if (code == kSucceeded) range.last = DateOption(parser, "to", code);
    if (code != kSucceeded) return code;
    if (range.first && range.last && *range.first > *range.last) return WrongUsage("--from 的日期晚于 --to 的日期");
    const exchange::ExportFormat chosen = format == "csv"   ? exchange::ExportFormat::Csv
                                          : format == "ics" ? exchange::ExportFormat::Calendar
                                                            : exchange::ExportFormat::Workbook;
    std::error_code error;
    const std::string given = fs::absolute(Utf8(parser.value("output")), error).string();
    if (error) return Failure("导出失败：无法确定文件的位置：" + Utf8(parser.value("output")));
    if (const int refused = cli.checkPassword()) return refused;

    RecordStore store;
    if (const int opened = OpenWorkLog(store)) return opened;
    // The file's extension always names what it holds, as in 导出….
    const std::string output = exchange::WithExportExtension(given, chosen);
    if (output != given) Say("文件名的扩展名与格式 " + format + " 不符，已改为 " + output);
    const exchange::StoreRecords records(store, range);
    exchange::Scan scan;
    const exchange::Outcome written =
        chosen == exchange::ExportFormat::Csv ? exchange::WriteCsv(records, output, &scan)
        : chosen == exchange::ExportFormat::Calendar
            ? exchange::WriteCalendar(records, output, &scan)
            : exchange::WriteWorkbook(records, output, {range, HoursRuleOfFolder(), BookCalendar()}, &scan);
    if (!written.ok()) return Failure("导出失败：" + written.error);
    Out("已导出 " + std::to_string(scan.records) + " 条记录到 " + output);
    if (!scan.unreadable.empty()) Say("有 " + std::to_string(scan.unreadable.size()) + " 条记录无法读取，没有导出");
    return kSucceeded;
}

} // namespace

extern const Command kExportCommand;
const Command kExportCommand{
    .name = "export",
    .options = kOptions,
    .synopsis = kSynopsis,
    .about = kAbout,
    .run = run,
};

} // namespace qs::cli
