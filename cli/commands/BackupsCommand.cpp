// backups: every backup, newest first, each checked as the restore window checks it.
#include <cstdint>
#include <cstdio>
#include <string>

#include "backup/core/BackupFolder.h"
#include "backup/core/Verification.h"
#include "cli/Command.h"
#include "cli/Invocation.h"
#include "cli/Output.h"
#include "punch/core/Punch.h"
#include "store/CivilDate.h"

namespace qs::cli {
namespace {

constexpr std::string_view kSynopsis = "  backups                列出每个备份并逐个检查（需要密码）\n";

constexpr std::string_view kAbout = R"(用法：qingsong backups [选项]

列出每个备份（最新的在前），并像恢复窗口那样逐个检查：每行是备份的名字、
记录条数、工作日期的范围、大小，以及完好还是已损坏。窗口正在运行时也能用。
需要登录帐号的密码。
)";

// Always kilobytes with one decimal: 1536 bytes give 1.5 KB, and 0 bytes give 0.0 KB.
std::string sizeText(std::uintmax_t bytes) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f KB", static_cast<double>(bytes) / 1024.0);
    return text;
}

int run(Invocation& cli) {
    if (const int refused = cli.lookAtFolder()) return refused;
    if (const int refused = cli.checkPassword()) return refused;
    const backup::BackupFolder folder(cli.home());
    const auto entries = folder.list();
    // No backups is not a failure: the command says so and exits 0.
    if (entries.empty()) {
        Out("还没有备份");
        return kSucceeded;
    }
    for (const backup::BackupEntry& entry : entries) {
        backup::Summary read;
        // Each backup is verified on its own; a damaged one is reported on its line and the loop
        // goes on, so the exit code stays 0.
        const backup::Outcome check = backup::VerifyBackup(entry.folder, read);
        std::string line = entry.name + "  ";
        // The count and the date range are printed only where verification could read them, so a
        // damaged backup's line may hold just its name, size and verdict.
        if (read.recordCount) line += "记录 " + std::to_string(*read.recordCount) + " 条  ";
        if (read.firstWorkDate && read.lastWorkDate)
            line += IsoText(*read.firstWorkDate) + " 至 " + IsoText(*read.lastWorkDate) + "  ";
        line += sizeText(entry.size) + "  ";
        line += check.ok() ? "完好" : "已损坏（" + BackupProblemText(check) + "）";
        Out(line);
    }
    return kSucceeded;
}

} // namespace

extern const Command kBackupsCommand;
const Command kBackupsCommand{
    .name = "backups",
    .options = kBackupsOptions,
    .synopsis = kSynopsis,
    .about = kAbout,
    .run = run,
};

} // namespace qs::cli
