// status: a day's record, read here, or by the windows that hold the folder.
#include <optional>
#include <string>
#include <vector>

#include "cli/Command.h"
#include "cli/Invocation.h"
#include "cli/Output.h"
#include "punch/core/Punch.h"
#include "reports/core/WorkDay.h"
#include "store/CivilDate.h"
#include "store/DateTime.h"
#include "store/RecordStore.h"

namespace qs::cli {
namespace {

constexpr std::string_view kSynopsis = R"(  status [--date YYYY-MM-DD]
                         今天（或这一天）的记录
)";

constexpr std::string_view kAbout = R"(用法：qingsong status [选项]

显示今天（或 --date 给出的那天）的记录：它是第几条，上班、下班、加班开始和
加班结束的时间。窗口正在使用这个文件夹的记录时，交给窗口去读。不需要密码。
)";

// Only the command word is allowed. The day defaults to the date part of now.
std::optional<DateTime> statusDay(const Arguments& parser, const std::vector<std::string>& words, int& code) {
    if (words.size() != 1) {
        code = WrongUsage("status 不带别的参数");
        return std::nullopt;
    }
    // A bad --date sets code, and the defaulted day is then discarded by the next check.
    const DateTime day = DateOption(parser, "date", code).value_or(DateOnly(CurrentDateTime()));
    if (code != kSucceeded) return std::nullopt;
    return day;
}

// The texts of a day's record, the same wherever it was read.
int statusResult(DateTime day, const std::optional<reports::WorkDay>& found, bool failed,
                 const std::string& refused = {}) {
    // A refusal text from the windows is checked first, then a read failure. For a run here,
    // refused is empty.
    if (!refused.empty()) return Failure("无法读取记事簿：" + refused);
    if (failed) return Failure(StoreFailure("无法读取记事簿："));
    const std::string date = IsoText(day);
    // A day without a record is a success, not a failure.
    if (!found) {
        Out(date + " 没有记录");
        return kSucceeded;
    }
    const reports::TimeTexts& times = found->times;
    Out(date + "（第 " + std::to_string(found->recordNumber) + " 条记录）");
    Out(std::string("上班时间 ") + times.clockIn);
    Out(std::string("下班时间 ") + times.clockOut);
    Out(std::string("加班开始 ") + times.overtimeStart);
    Out(std::string("加班结束 ") + times.overtimeEnd);
    return kSucceeded;
}

// Usage is checked before the folder is looked at and taken. If the windows hold the folder the
// request is handed over; otherwise the day is read here, with no password check.
int run(Invocation& cli) {
    int code = kSucceeded;
    const auto day = statusDay(cli.parser, cli.words, code);
    if (!day) return code;
    if (const int refused = cli.lookAtFolder()) return refused;
    if (const int refused = cli.takeFolder()) return refused;
    if (cli.windowsHoldFolder()) return cli.handOver();
    RecordStore store;
    if (const int opened = OpenWorkLog(store)) return opened;
    bool failed = false;
    const auto found = punch::FindDay(store, *day, &failed);
    return statusResult(*day, found, failed);
}

// Parses the same way and formats through the same statusResult, so the output does not depend on
// where the day was read.
int runInWindows(const Arguments& parser, const std::vector<std::string>& words, const Windows& windows) {
    int code = kSucceeded;
    const auto day = statusDay(parser, words, code);
    if (!day) return code;
    bool failed = false;
    std::string refused;
    const auto found = windows.findDay(*day, failed, refused);
    return statusResult(*day, found, failed, refused);
}

} // namespace

// The extern declaration gives the const object external linkage.
extern const Command kStatusCommand;
const Command kStatusCommand{
    .name = "status",
    .options = kStatusOptions,
    .synopsis = kSynopsis,
    .about = kAbout,
    .run = run,
    .runInWindows = runInWindows,
};

} // namespace qs::cli
