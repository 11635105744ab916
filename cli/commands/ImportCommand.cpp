// import: the rows of a CSV file in the export's format added as 导入… adds
// them, after a backup.
#include <cstdio>
#include <string>

#include "backup/core/BackupSession.h"
#include "cli/Command.h"
#include "cli/DayBackup.h"
#include "cli/Invocation.h"
#include "cli/Output.h"
#include "exchange/core/CsvImport.h"
#include "store/DateTime.h"
#include "store/RecordStore.h"

namespace qs::cli {
namespace {

constexpr std::string_view kSynopsis = R"(  import 文件 [--dry-run] [--encoding utf8|gbk]
                         导入导出格式的 CSV 文件，已有日期的行跳过；
                         --dry-run 只检查不写入（需要密码）
)";

constexpr std::string_view kAbout = R"(用法：qingsong import 文件 [选项]

导入导出格式的 CSV 文件，和窗口中的“导入…”一样：先列出每个问题，有错误的
文件什么也不加；已有日期的行跳过；其余的行先备份、再一次加入。看不出文件是
UTF-8 还是 GBK 时，请用 --encoding 指明。窗口正在运行时不能导入：请在窗口中
操作，或先退出程序。需要登录帐号的密码。
)";

// Usage, the file and its encoding are all checked before the password, and the password before
// the store is opened. Rows are previewed before anything is written; the backup comes before the
// rows are added, and the after-write backup comes after the store is closed.
int run(Invocation& cli) {
    if (const int refused = cli.lookAtFolder()) return refused;
    const Arguments& parser = cli.parser;
    // words[0] is the command itself and words[1] the file to import.
    if (cli.words.size() != 2) return WrongUsage("import 后面要写一个文件");
    // The value is read even when unset; it is only checked when --encoding is given.
    const std::string encodingName = parser.value("encoding");
    if (parser.isSet("encoding") && encodingName != "utf8" && encodingName != "gbk")
        return WrongUsage("--encoding 应是 utf8 或 gbk");

    // The file is loaded before the password check, so a missing or unreadable file is reported
    // without one.
    const exchange::LoadedFile file = exchange::LoadImportFile(cli.words[1]);
    if (!file.error.empty()) return Failure("无法导入：" + file.error);
    exchange::Encoding encoding = exchange::Encoding::Utf8;
    if (parser.isSet("encoding")) {
        encoding = encodingName == "gbk" ? exchange::Encoding::Gbk : exchange::Encoding::Utf8;
    } else {
        // Without --encoding the bytes decide; an Unclear guess stops with wrong usage rather than
        // picking either encoding.
        switch (exchange::GuessEncoding(file.bytes)) {
            case exchange::EncodingGuess::Utf8:
                encoding = exchange::Encoding::Utf8;
                break;
            case exchange::EncodingGuess::Gbk:
                encoding = exchange::Encoding::Gbk;
                break;
            case exchange::EncodingGuess::Unclear:
                return WrongUsage("看不出文件是 UTF-8 还是 GBK：请加 --encoding utf8 或 --encoding gbk");
        }
    }
    if (const int refused = cli.checkPassword()) return refused;
    RecordStore store;
    if (const int opened = OpenWorkLog(store)) return opened;
    // ExistingWorkDays passes the dates already stored, so rows on those dates are counted in
    // sameWorkDate and left out.
    const exchange::ImportPreview preview =
        exchange::PreviewImport(file.bytes, encoding, exchange::ExistingWorkDays(store));
    // Every problem is printed, not just the ones that block the import.
    for (const exchange::ImportProblem& problem : preview.problems) Say(problem.text);
    if (preview.hasErrors()) {
        if (!preview.error.empty()) Say(preview.error);
        return Failure("文件有错误，没有导入任何记录：请改正后再导入");
    }
    const std::size_t adding = exchange::CountToAdd(preview, true);
    const std::string skipped = std::to_string(preview.sameWorkDate);
    // A dry run stops after counting, so it takes no backup and writes nothing, though the
    // password was checked and the store opened.
    if (parser.isSet("dry-run")) {
        Out("可以导入 " + std::to_string(adding) + " 条记录，跳过 " + skipped +
            " 条已有日期的记录（试运行，没有写入）");
        return kSucceeded;
    }
    // With nothing to add, no backup is taken and the store is left unchanged.
    if (adding == 0) {
        Out("没有要导入的记录（跳过 " + skipped + " 条已有日期的记录）");
        return kSucceeded;
    }
    // A mistaken import can be undone from the copy taken first.
    backup::BackupSession backups(cli.home());
    // connected() is called on the session before a backup is taken.
    backups.connected();
    const backup::TakeResult before = backups.beforeDestructiveChange(backup::MomentOf(CurrentDateTime()));
    // A failed backup is reported but does not stop the import.
    if (!before.outcome.ok()) Say("自动备份失败：" + BackupProblemText(before.outcome));
    if (!exchange::AddRowsToStore(store, preview, true, exchange::ImportSource(cli.words[1], file.bytes)))
        return Failure(StoreFailure("导入失败，没有添加任何记录："));
    Out("已导入 " + std::to_string(adding) + " 条记录，跳过 " + skipped + " 条已有日期的记录");
    // The result line is flushed before the store is closed and the after-write backup runs.
    std::fflush(stdout);
    // The store is closed first, so the after-write backup works from the finished file.
    store.Close();
    BackUpAfterWrite(cli.home());
    return kSucceeded;
}

} // namespace

// refusedBesideWindows matches the help text: import cannot run while the window is running.
extern const Command kImportCommand;
const Command kImportCommand{
    .name = "import",
    .options = kImportOptions,
    .synopsis = kSynopsis,
    .about = kAbout,
    .refusedBesideWindows = true,
    .run = run,
};

} // namespace qs::cli
