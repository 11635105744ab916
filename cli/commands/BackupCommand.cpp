// backup: both record files backed up now, as the windows back them up.
#include <string>

#include "backup/core/BackupFolder.h"
#include "cli/Command.h"
#include "cli/Invocation.h"
#include "cli/Output.h"
#include "store/DateTime.h"

namespace qs::cli {
namespace {

constexpr std::string_view kSynopsis = "  backup                 立即备份记录文件（需要密码）\n";

constexpr std::string_view kAbout = R"(用法：qingsong backup [选项]

立即备份两个记录文件，放进 backups/ 中以时间命名的文件夹；记录没有变化时
不另做备份。窗口正在运行时不能备份：请在窗口中操作，或先退出程序。
需要登录帐号的密码。
)";

int run(Invocation& cli) {
    // The folder is looked at before the password is asked, so a bad folder is refused without a
    // prompt; checkPassword then takes the folder, and with refusedBesideWindows set, a running
    // window stops the command there.
    if (const int refused = cli.lookAtFolder()) return refused;
    if (const int refused = cli.checkPassword()) return refused;
    backup::BackupFolder folder(cli.home());
    // The backup is named after the current moment; when the records have not changed, take
    // reports unchanged and no new folder name is printed.
    const backup::TakeResult taken = folder.take(backup::MomentOf(CurrentDateTime()));
    if (!taken.outcome.ok()) return Failure("备份失败：" + BackupProblemText(taken.outcome));
    if (taken.unchanged)
        Out("记录没有变化，最新的备份已是这些内容");
    else
        Out("已备份：" + (folder.location() / taken.name).string());
    return kSucceeded;
}

} // namespace

extern const Command kBackupCommand;
const Command kBackupCommand{
    .name = "backup",
    .options = kBackupOptions,
    .synopsis = kSynopsis,
    .about = kAbout,
    .refusedBesideWindows = true,
    .run = run,
};

} // namespace qs::cli
