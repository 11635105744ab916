// sync: the work log and the calendar book carried between machines through
// a folder that a sync tool keeps: --folder joins it, --off leaves it, and
// without an option one exchange of each runs and says what it did.
#include <unistd.h>

#include <functional>
#include <string>

#include "cli/Command.h"
#include "cli/Invocation.h"
#include "cli/Output.h"
#include "store/RecordFiles.h"
#include "store/RecordStore.h"
#include "sync/exchange/CalendarExchange.h"
#include "sync/exchange/Exchange.h"

namespace qs::cli {
namespace {

constexpr std::string_view kSynopsis = R"(  sync [--folder 文件夹 [--name 名称] | --off]
                         在几台电脑之间同步记事簿：--folder 选择同步文件夹，
                         --off 不再同步；不带选项时同步一次（需要密码）
)";

constexpr std::string_view kAbout = R"(用法：qingsong sync [--folder 文件夹 [--name 名称] | --off]

通过一个由同步工具（网盘客户端、同步软件，或来回带的 U 盘）保持一致的文件夹，
让几台电脑上的记事簿保持一致。每台电脑只在那里写自己的一个文件，记录文件本身
不放进去；文件用登录帐号的密码加密，各台电脑要用相同的密码。

--folder 选择同步文件夹并马上同步一次；--name 给本机起个名字（如 办公室、家里，
只在第一次起名时有用，默认用电脑的主机名）。--off 不再同步（已同步的记录和修改
记录都保留）。不带选项时同步一次：合并其他电脑的修改，发布本机的修改，并列出
还没有选择的同步冲突。窗口正在运行时不能同步：请在窗口中操作，或先退出程序。
除 --off 外都需要登录帐号的密码。
)";

std::string HostName() {
    char name[256] = {};
    if (::gethostname(name, sizeof name - 1) != 0 || !sync::IsMachineName(name)) return "本机";
    std::string text(name);
    // At most 32 characters: the host name is ASCII.
    return text.size() > 32 ? text.substr(0, 32) : text;
}

std::string ConflictLine(const sync::ConflictView& conflict) {
    std::string record = conflict.recordNumber ? "第" + std::to_string(conflict.recordNumber) + "条记录"
                                               : std::string("一条已删除的记录");
    if (!conflict.workDate.empty()) record += "（" + conflict.workDate + "）";
    // A mark of the calendar book is named by its day and what it is.
    if (conflict.book == sync::kCalendarBookName) record = "日历记录 " + conflict.workDate + " " + conflict.mark;
    const auto side = [&](const std::string& machine, const std::string& moment, const sync::ConflictSide& change) {
        const std::string value = conflict.removal ? (change.value == "1" ? "删除" : "保留") : "“" + change.value + "”";
        return machine + " " + moment + " " + change.source + " " + value;
    };
    const std::string what = conflict.removal ? "删除还是保留" : "的" + conflict.field;
    return "同步冲突：" + record + what + "：" +
           side(conflict.firstMachine, conflict.firstMoment, conflict.conflict.first) + "；" +
           side(conflict.secondMachine, conflict.secondMoment, conflict.conflict.second);
}

// What one book's exchange did, after `book` ("" for the work log).
void Tell(const sync::ExchangeReport& report, const std::string& book,
          const std::function<void(const std::string&)>& tell) {
    for (const std::string& notice : report.notices) tell(book + notice);
    tell(book + "合并了其他电脑的 " + std::to_string(report.applied) + " 条修改，发布了本机的 " +
         std::to_string(report.published) + " 条修改");
    if (report.waiting)
        tell(book + "另有 " + std::to_string(report.waiting) + " 条修改在等更早的修改复制过来，下次同步时再合并");
    for (const sync::ConflictView& conflict : report.newConflicts) tell(ConflictLine(conflict));
}

// One exchange of the work log, then (when it went well) one of the
// calendar book, and what they did; `first` is the line that comes before (the folder joined). A
// failure prints no result: what there is to say goes to standard error.
int exchange(RecordStore& store, Invocation& cli, const std::string& first) {
    sync::Exchange exchange(store, cli.home(), cli.accountPassword());
    const sync::ExchangeReport report = exchange.run();
    // The book's exchange would fail as the work log's did (the folder, the
    // password): it waits for the next.
    sync::ExchangeReport book;
    if (report.outcome.ok()) book = sync::CalendarExchange(cli.home(), cli.accountPassword(), CalendarBookPath()).run();
    const sync::Outcome& failed = !report.outcome.ok() ? report.outcome : book.outcome;
    const bool ok = failed.ok();
    const auto tell = [&](const std::string& line) { ok ? Out(line) : Say(line); };
    if (!first.empty()) tell(first);
    Tell(report, "", tell);
    if (report.outcome.ok()) Tell(book, "日历记录：", tell);
    if (const std::size_t open = report.openConflicts + book.openConflicts)
        tell("还有 " + std::to_string(open) + " 处同步冲突没有选择：请在窗口中选择保留哪一个");
    if (!ok) return Failure(sync::Text(failed));
    return kSucceeded;
}

int run(Invocation& cli) {
    if (const int refused = cli.lookAtFolder()) return refused;
    const Arguments& parser = cli.parser;
    if (cli.words.size() != 1) return WrongUsage("sync 不带别的参数");
    const bool joining = parser.isSet("folder"), leaving = parser.isSet("off");
    if (joining && leaving) return WrongUsage("--folder 和 --off 不能一起用");
    if (parser.isSet("name") && !joining) return WrongUsage("--name 只和 --folder 一起用");
    const std::string name = parser.isSet("name") ? parser.value("name") : HostName();
    if (joining && !sync::IsMachineName(name)) return WrongUsage(sync::Text({sync::Problem::NoMachineName, {}}));

    if (leaving) {
        if (const int refused = cli.takeFolder()) return refused;
        const sync::Outcome left = sync::Leave(cli.home());
        if (!left.ok()) return Failure(sync::Text(left));
        Out("已停止同步：本机的记录和修改记录都保留，同步文件夹里本机的文件也留着");
        return kSucceeded;
    }
    if (const int refused = cli.checkPassword()) return refused;
    RecordStore store;
    if (const int opened = OpenWorkLog(store)) return opened;
    std::string first;
    if (joining) {
        const std::string folder = parser.value("folder");
        const sync::Outcome joined = sync::Join(store, cli.home(), folder, name, cli.accountPassword());
        if (!joined.ok()) return Failure(sync::Text(joined));
        sync::Outcome outcome;
        const std::optional<sync::SyncSettings> settings = sync::ReadSettings(cli.home(), outcome);
        first = "已选择同步文件夹 " + folder + "，本机名称：" + (settings ? settings->machine.name : name);
    }
    return exchange(store, cli, first);
}

} // namespace

extern const Command kSyncCommand;
const Command kSyncCommand{
    .name = "sync",
    .options = kSyncOptions,
    .synopsis = kSynopsis,
    .about = kAbout,
    .refusedBesideWindows = true,
    .run = run,
};

} // namespace qs::cli
