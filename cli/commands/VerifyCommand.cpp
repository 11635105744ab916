// verify: the check of the change histories of the work log and of the
// calendar book, and of the heads kept from the work log's (printed on a
// signed month sheet); with --timestamp, the check of
// a time-stamp reply against an evidence package's manifest, which needs no
// record file.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "cli/Command.h"
#include "cli/Invocation.h"
#include "cli/Output.h"
#include "cli/TimestampCheck.h"
#include "history/core/Verify.h"
#include "store/RecordFiles.h"
#include "store/RecordStore.h"

namespace qs::cli {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kSynopsis = R"(  verify [--head 哈希]…   校验记事簿和日历记录的修改记录：链条完好、记录与
                         修改记录相符，并含有给出的每个头（例如签字的月表
                         上印的）
  verify --timestamp 回复.tsr manifest.sha256
                         核对时间戳服务的回复是否盖在存证包的清单上
)";

constexpr std::string_view kAbout = R"(用法：qingsong verify [--head 哈希]…
　或：qingsong verify --timestamp 回复.tsr manifest.sha256

校验记事簿（MRK.edb）和日历记录（CAL.edb）各自的修改记录：每一条都在，没有
被改动、删除或调换，每条都接着前一条（SHA-256 链），现在的记录正是修改记录
留下的样子。两个文件的结论都列出。--head 给出以前记下的记事簿的头（月表上印
的哈希，至少前 16 位），可以给多个：修改记录必须仍含有它们，否则说明那之后
修改记录被整个重写过。
两个文件都完好时退出码为 0；否则为 1，并指出是哪个文件、第一条出问题的修改
记录。
窗口正在运行时也能用。不需要密码：只给出结论，不显示记录的内容。

--timestamp 核对时间戳服务对存证包清单的回复（.tsr）：是否批准、盖的是否正是
这份清单的 SHA-256、签名是否成立、由谁担保，以及盖章的时间。回复可信时退出码
为 0，否则为 1。只读这两个文件，不用记录文件，也不需要密码。
)";

// One file's verdict, told in lines that name the file.
struct Told {
    std::vector<std::string> lines;
    bool intact = true;
};

Told told(const std::string& file, const std::optional<history::Verdict>& verdict,
          const std::vector<std::string>& heads, const std::string& noEntries) {
    const std::string name = file + "：";
    if (!verdict) return {{StoreFailure(name + "无法读取修改记录：")}, false};
    if (verdict->broken) {
        const history::Break& broken = *verdict->broken;
        return {{name + "修改记录在第 " + std::to_string(broken.entry) + " 条处不完整：" + broken.reason}, false};
    }
    if (!verdict->missingHeads.empty())
        return {{name + "修改记录中没有头 " + verdict->missingHeads.front() +
                 "：记下这个头之后，修改记录被整个重写过（或这个头不属于这个记事簿）"},
                false};
    if (verdict->entries == 0) return {{name + noEntries}, true};
    Told intact{{name + "修改记录完好：共 " + std::to_string(verdict->entries) + " 条，头 " + verdict->head.hash},
                true};
    for (const std::string& head : heads) intact.lines.push_back("含有头 " + head);
    return intact;
}

// The calendar book's verdict. A folder without a book has nothing of it
// to check; the book is read, never made.
Told calendarBookTold() {
    const std::string file = "日历记录 " + fs::path(CalendarBookPath()).filename().string();
    std::error_code error;
    if (!fs::exists(CalendarBookPath(), error)) return {{file + "：还没有这个文件，没有要校验的修改记录"}, true};
    RecordStore book;
    if (!book.Open(CalendarBookPath(), kCalendarBookAlias, AccessPassword()))
        return {{StoreFailure(file + "：无法打开：")}, false};
    return told(file, history::Verify(book), {}, "还没有修改记录：日历记录自有修改记录以来还没有改动过");
}

int run(Invocation& cli) {
    if (cli.parser.isSet("timestamp")) {
        if (cli.parser.isSet("head")) return WrongUsage("--timestamp 不能和 --head 一起用");
        if (cli.words.size() != 2) return WrongUsage("verify --timestamp 需要回复文件和一份清单（manifest.sha256）");
        return CheckTimestampReply(cli.parser.value("timestamp"), cli.words[1]);
    }
    if (const int refused = cli.lookAtFolder()) return refused;
    if (cli.words.size() != 1) return WrongUsage("verify 不带别的参数");
    std::vector<std::string> heads;
    for (const std::string& head : cli.parser.values("head")) {
        heads.push_back(head);
        if (!history::IsHeadText(heads.back()))
            return WrongUsage("--head 应是修改记录的哈希（16 到 64 位十六进制数字）：" + heads.back());
    }
    if (const int refused = cli.takeFolder()) return refused;

    RecordStore store;
    if (const int opened = OpenWorkLog(store)) return opened;
    // Both files are checked and both verdicts told, whichever breaks.
    const Told workLog =
        told("记事簿 " + fs::path(WorkLogFilePath()).filename().string(), history::Verify(store, heads), heads,
             "还没有修改记录：记事簿自有修改记录以来还没有改动过");
    const Told calendarBook = calendarBookTold();
    const bool intact = workLog.intact && calendarBook.intact;
    for (const Told* file : {&workLog, &calendarBook})
        for (const std::string& line : file->lines) intact ? Out(line) : Say(line);
    return intact ? kSucceeded : kFailed;
}

} // namespace

extern const Command kVerifyCommand;
const Command kVerifyCommand{
    .name = "verify",
    .options = kVerifyOptions,
    .synopsis = kSynopsis,
    .about = kAbout,
    .run = run,
};

} // namespace qs::cli
