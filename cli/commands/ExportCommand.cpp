// export: the records of a range written as 导出… writes them, to CSV, a
// workbook or a calendar; or a month's evidence package (存证包) as
// 工具 → 导出存证包… writes it, the month's report being its text here.
#include <cctype>
#include <filesystem>
#include <string>
#include <vector>

#include "cli/Command.h"
#include "cli/HoursSettings.h"
#include "cli/Invocation.h"
#include "cli/Output.h"
#include "cli/MonthSheet.h"
#include "cli/ReportLines.h"
#include "exchange/core/CsvExport.h"
#include "exchange/core/EvidenceMonth.h"
#include "exchange/core/ExportFile.h"
#include "exchange/core/IcsExport.h"
#include "exchange/core/XlsxExport.h"
#include "reports/core/HoursRows.h"
#include "reports/core/WorkLog.h"
#include "store/RecordFiles.h"
#include "store/RecordStore.h"

namespace qs::cli {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kSynopsis =
    R"(  export --format csv|xlsx|ics|evidence --output 文件 [--from YYYY-MM-DD] [--to YYYY-MM-DD]
         [--month YYYY-MM]
                         导出这段日期（默认全部）的记录；evidence 导出 --month
                         那个月的存证包（zip）（需要密码）
)";

constexpr std::string_view kAbout = R"(用法：qingsong export --format csv|xlsx|ics|evidence --output 文件 [选项]

把这段日期（默认全部）的记录导出为 CSV、Excel 工作簿或 iCalendar 文件，
和窗口中的“导出…”一样；工作簿的工时按 hours.ini 的休息和标准工时计算。
文件的扩展名跟着格式走（改了会在标准错误上说），已有的文件被替换。
--format evidence 导出 --month 那个月的存证包（zip）：这个月的工时统计（PDF）、
记录（CSV）、所用的节假日安排、加班说明、记录的修改记录（JSON）、各文件的
SHA-256 清单、清单的时间戳请求和说明。
窗口正在运行时也能用。需要登录帐号的密码。
)";

// The month's package: its report is the month sheet 工时统计 prints, drawn
// where the toolkit's widgets are (cli/MonthSheet.h).
int exportEvidence(DateTime month, const std::string& given) {
    // The extension is compared lower-cased, so report.ZIP is kept as given, while report.pdf
    // becomes report.pdf.zip.
    std::string extension = fs::path(given).extension().string();
    for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const std::string output = extension == ".zip" ? given : given + ".zip";
    if (output != given) Say("存证包是 zip 文件，已改为 " + output);
    RecordStore store;
    if (const int opened = OpenWorkLog(store)) return opened;
    reports::WorkLog log;
    // The month's sheet shows the notes of its days alone.
    if (!reports::ReadWorkLog(store, log, reports::WorkLogTexts::WithoutNotes))
        return Failure(StoreFailure("无法读取记事簿："));
    MarkLateEntriesOf(store, log);
    // Its first and last dates bound the hours, the sheet's history and the package alike.
    const exchange::WorkDateRange range = exchange::WorkDateRange::MonthOf(month);
    const reports::HoursCalendar calendar = BookCalendar();
    const reports::HoursReport report =
        reports::ComputeHours(log.records, *range.first, *range.last, HoursRuleOfFolder(), calendar);
    // Runs after ComputeHours and before the writer, so the sheet is drawn from the converted
    // notes.
    reports::ConvertNotesOfDays(report, log.records);
    // The writer is the one the windows' executable set; run reaches this only when one is set,
    // and otherwise goes on in that executable first.
    const std::string pdf = WriterOfMonthSheets()(log, report, HoursRuleOfFolder(), calendar,
                                                  reports::ReadRangeHistory(store, *range.first, *range.last));
    // An empty byte string is how the writer tells that drawing failed, so nothing is written
    // then.
    if (pdf.empty()) return Failure("无法生成这个月的工时统计 PDF");
    exchange::MonthEvidence evidence{
        month,
        {exchange::MonthStem("工时统计", month) + ".pdf", pdf, "这个月的工时统计（与打印的一样）"},
        exchange::StoreHistoryJson(store),
        CalendarBookPath(),
    };
    exchange::Scan scan;
    // scan gathers how many records went in and which could not be read; unreadable ones are told
    // on standard error but do not fail the export.
    const exchange::Outcome written = exchange::WriteMonthEvidence(store, evidence, output, &scan);
    if (!written.ok()) return Failure("导出失败：" + written.error);
    Out("已导出 " + exchange::MonthText(month) + "的存证包（" + std::to_string(scan.records) + " 条记录）到 " + output);
    if (!scan.unreadable.empty()) Say("有 " + std::to_string(scan.unreadable.size()) + " 条记录无法读取，没有导出");
    return kSucceeded;
}

int run(Invocation& cli) {
    if (const int refused = cli.lookAtFolder()) return refused;
    const Arguments& parser = cli.parser;
    // words holds the command's name first, so exactly one word means that no file was given as a
    // plain argument.
    if (cli.words.size() != 1) return WrongUsage("export 的文件用 --output 给出");
    const std::string format = parser.value("format");
    if (format != "csv" && format != "xlsx" && format != "ics" && format != "evidence")
        return WrongUsage("--format 应是 csv、xlsx、ics 或 evidence");
    if (parser.value("output").empty()) return WrongUsage("export 需要 --output 文件");
    // code is shared by MonthOption and both DateOption calls, which set it only on a bad value.
    int code = kSucceeded;
    const bool evidence = format == "evidence";
    // The evidence format takes a month and nothing else for its range; the other formats take
    // --from and --to, each optional, and refuse --month.
    if (evidence && !parser.isSet("month")) return WrongUsage("--format evidence 需要 --month YYYY-MM");
    if (!evidence && parser.isSet("month")) return WrongUsage("--month 只用于 --format evidence");
    if (evidence && (parser.isSet("from") || parser.isSet("to")))
        return WrongUsage("存证包按月导出：用 --month，不用 --from/--to");
    const std::optional<DateTime> month = MonthOption(parser, code);
    if (code != kSucceeded) return code;
    exchange::WorkDateRange range;
    range.first = DateOption(parser, "from", code);
    // --to is parsed only when --from was good, so at most one date error is told.
    if (code == kSucceeded) range.last = DateOption(parser, "to", code);
    if (code != kSucceeded) return code;
    // The two ends are compared only when both are given; a single bound leaves the range open on
    // the other side.
    if (range.first && range.last && *range.first > *range.last) return WrongUsage("--from 的日期晚于 --to 的日期");
    // format is known to be valid here, so anything other than csv or ics becomes the workbook
    // (evidence returns before chosen is used).
    const exchange::ExportFormat chosen = format == "csv"   ? exchange::ExportFormat::Csv
                                          : format == "ics" ? exchange::ExportFormat::Calendar
                                                            : exchange::ExportFormat::Workbook;
    std::error_code error;
    const std::string given = fs::absolute(parser.value("output"), error).string();
    // A path that cannot be made absolute is refused as a failure, not as wrong usage.
    if (error) return Failure("导出失败：无法确定文件的位置：" + parser.value("output"));
    // The package's month sheet is drawn where the toolkit's widgets are: the command goes on there, as given.
    if (evidence && !WriterOfMonthSheets()) return ContinueInWindowsExecutable();
    // Asked only after every usage check and the decision to continue elsewhere, so a command that
    // will not run here never prompts.
    if (const int refused = cli.checkPassword()) return refused;
    if (evidence) return exportEvidence(*month, given);

    RecordStore store;
    if (const int opened = OpenWorkLog(store)) return opened;
    // The file's extension always names what it holds, as in 导出….
    const std::string output = exchange::WithExportExtension(given, chosen);
    if (output != given) Say("文件名的扩展名与格式 " + format + " 不符，已改为 " + output);
    const exchange::StoreRecords records(store, range);
    exchange::Scan scan;
    // Only the workbook is given the hours rule and the calendar, since it works out hours; the
    // CSV and calendar files take the records alone.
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
    .options = kExportOptions,
    .synopsis = kSynopsis,
    .about = kAbout,
    .run = run,
};

} // namespace qs::cli
