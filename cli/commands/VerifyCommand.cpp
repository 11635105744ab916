// verify: the check of the work log's change history, and of the heads kept
// from it (printed on a signed month sheet); with --timestamp, the check of
// a time-stamp reply against an evidence package's manifest, which needs no
// record file.
#include <optional>
#include <string>
#include <vector>

#include "cli/Command.h"
#include "cli/Invocation.h"
#include "cli/Output.h"
#include "cli/TimestampCheck.h"
#include "history/core/Verify.h"
#include "store/RecordStore.h"

namespace qs::cli {
namespace {

const Option kOptions[] = {{"head", "hash"}, {"timestamp", "file"}};

constexpr std::string_view kSynopsis = R"(  verify [--head 哈希]…   校验修改记录：链条完好、记录与修改记录相符，并含有
                         给出的每个头（例如签字的月表上印的）
  verify --timestamp 回复.tsr manifest.sha256
                         核对时间戳服务的回复是否盖在存证包的清单上
)";

constexpr std::string_view kAbout = R"(用法：qingsong verify [--head 哈希]…
　或：qingsong verify --timestamp 回复.tsr manifest.sha256

校验记事簿的修改记录：每一条都在，没有被改动、删除或调换，每条都接着前一条
（SHA-256 链），现在的记录正是修改记录留下的样子。--head 给出以前记下的头
（月表上印的哈希，至少前 16 位），可以给多个：修改记录必须仍含有它们，
否则说明那之后修改记录被整个重写过。
完好时退出码为 0；否则为 1，并指出第一条出问题的修改记录。
窗口正在运行时也能用。不需要密码：只给出结论，不显示记录的内容。

--timestamp 核对时间戳服务对存证包清单的回复（.tsr）：是否批准、盖的是否正是
这份清单的 SHA-256、签名是否成立、由谁担保，以及盖章的时间。回复可信时退出码
为 0，否则为 1。只读这两个文件，不用记录文件，也不需要密码。
)";

int run(Invocation& cli) {
    if (cli.parser.isSet("timestamp")) {
        if (cli.parser.isSet("head")) return WrongUsage("--timestamp 不能和 --head 一起用");
        if (cli.words.size() != 2) return WrongUsage("verify --timestamp 需要回复文件和一份清单（manifest.sha256）");
        return CheckTimestampReply(Utf8(cli.parser.value("timestamp")), Utf8(cli.words[1]));
    }
    if (const int refused = cli.lookAtFolder()) return refused;
    if (cli.words.size() != 1) return WrongUsage("verify 不带别的参数");
    std::vector<std::string> heads;
    for (const QString& head : cli.parser.values("head")) {
        heads.push_back(Utf8(head));
        if (!history::IsHeadText(heads.back()))
            return WrongUsage("--head 应是修改记录的哈希（16 到 64 位十六进制数字）：" + heads.back());
    }
    if (const int refused = cli.takeFolder()) return refused;

    RecordStore store;
    if (const int opened = OpenWorkLog(store)) return opened;
    const std::optional<history::Verdict> verdict = history::Verify(store, heads);
    if (!verdict) return Failure(StoreFailure("无法读取修改记录："));
    if (verdict->broken) {
        const history::Break& broken = *verdict->broken;
        return Failure("修改记录在第 " + std::to_string(broken.entry) + " 条处不完整：" + broken.reason);
    }
    if (!verdict->missingHeads.empty())
        return Failure("修改记录中没有头 " + verdict->missingHeads.front() +
                       "：记下这个头之后，修改记录被整个重写过（或这个头不属于这个记事簿）");
    if (verdict->entries == 0) {
        Out("还没有修改记录：记事簿自有修改记录以来还没有改动过");
        return kSucceeded;
    }
    Out("修改记录完好：共 " + std::to_string(verdict->entries) + " 条，头 " + verdict->head.hash);
    for (const std::string& head : heads) Out("含有头 " + head);
    return kSucceeded;
}

} // namespace

extern const Command kVerifyCommand;
const Command kVerifyCommand{
    .name = "verify",
    .options = kOptions,
    .synopsis = kSynopsis,
    .about = kAbout,
    .run = run,
};

} // namespace qs::cli
