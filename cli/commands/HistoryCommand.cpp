// history: the change history of the work log, or with --calendar of the
// calendar book, as lines of text or JSON.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "cli/Command.h"
#include "cli/Invocation.h"
#include "cli/Output.h"
#include "history/core/History.h"
#include "history/core/HistoryText.h"
#include "store/CivilDate.h"
#include "store/RecordFiles.h"
#include "store/RecordStore.h"

namespace qs::cli {
namespace {

constexpr std::string_view kSynopsis =
    R"(  history [--calendar] [--from YYYY-MM-DD --to YYYY-MM-DD] [--format text|json]
                         修改记录：每次改动的时刻、来源、改了哪条记录的
                         哪些内容；--calendar 列出日历记录的（需要密码）
)";

constexpr std::string_view kAbout = R"(用法：qingsong history [选项]

记事簿的修改记录，从最早的一条起：每条的编号、时刻（带时区）、来源（录入、
打卡、补录、导入、恢复、撤销、重做）、改动的记录和上班日期，以及改动前后
的内容。给出 --from 和 --to 时只列出上班日期在这段日期内的记录的改动。
--format json 给脚本用，并给出修改记录的头（条数和最后一条的哈希）。
--calendar 列出日历记录（CAL.edb：请假、手动标记的日期类型、导入的节假日
安排、加班说明）的修改记录，--from 和 --to 这时按日历记录的日期筛选。
窗口正在运行时也能用。需要登录帐号的密码。
)";

int run(Invocation& cli) {
    if (const int refused = cli.lookAtFolder()) return refused;
    const Arguments& parser = cli.parser;
    // The command's own word is counted in words, so a size of one means no other arguments were
    // given.
    if (cli.words.size() != 1) return WrongUsage("history 不带别的参数");
    const std::string format = parser.isSet("format") ? parser.value("format") : "text";
    if (format != "text" && format != "json") return WrongUsage("--format 应是 text 或 json");
    int code = kSucceeded;
    // DateOption reports a bad date by setting code; an absent option gives no value and leaves
    // code alone, so code is checked after each call.
    const std::optional<DateTime> from = DateOption(parser, "from", code);
    if (code != kSucceeded) return code;
    const std::optional<DateTime> to = DateOption(parser, "to", code);
    if (code != kSucceeded) return code;
    // Both bounds or neither: a lone --from or --to is refused rather than read as an open-ended
    // range.
    if (from.has_value() != to.has_value()) return WrongUsage("--from 和 --to 要一起给出");
    // Only reached with both dates set; equal dates pass and give a one-day range.
    if (from && *from > *to) return WrongUsage("--from 的日期晚于 --to 的日期");
    if (const int refused = cli.checkPassword()) return refused;

    RecordStore store;
    if (parser.isSet("calendar")) {
        // The book is read, never made: a folder without one has no history of it.
        std::error_code error;
        // With the error_code overload, a failed check makes exists return false, so an unreadable
        // folder is treated like a missing book.
        if (!std::filesystem::exists(CalendarBookPath(), error)) {
            // JSON still gets an empty list and a default head, so scripts see the same shape
            // whether or not the book exists.
            Out(format == "json" ? history::HistoryJson({}, history::Head{}) : "还没有修改记录");
            return kSucceeded;
        }
        if (!store.Open(CalendarBookPath(), kCalendarBookAlias, AccessPassword()))
            return Failure(StoreFailure("无法打开日历记录："));
    } else if (const int opened = OpenWorkLog(store)) {
        return opened;
    }
    // A range filters entries by civil date; the head is always read whole.
    const std::optional<std::vector<history::Entry>> entries =
        from ? history::ReadDates(store, CivilDateOf(*from), CivilDateOf(*to)) : history::ReadAll(store);
    const std::optional<history::Head> head = history::ReadHead(store);
    // Failing to read either the entries or the head fails the command before anything is printed.
    if (!entries || !head) return Failure(StoreFailure("无法读取修改记录："));
    if (format == "json") {
        Out(history::HistoryJson(*entries, *head));
        return kSucceeded;
    }
    // Emptiness is judged by the head's count, not the filtered list, so a range with no matching
    // entries still prints the head line.
    if (head->entries == 0) {
        Out("还没有修改记录");
        return kSucceeded;
    }
    for (const history::Entry& entry : *entries) Out(history::EntryText(entry));
    Out("修改记录的头：共 " + std::to_string(head->entries) + " 条，" + head->hash);
    return kSucceeded;
}

} // namespace

// The extern declaration gives this namespace-scope const external linkage; without it the object
// would be internal to this file.
extern const Command kHistoryCommand;
const Command kHistoryCommand{
    .name = "history",
    .options = kHistoryOptions,
    .synopsis = kSynopsis,
    .about = kAbout,
    .run = run,
};

} // namespace qs::cli
