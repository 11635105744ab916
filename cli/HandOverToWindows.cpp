// A command carried out by the windows that hold its folder, handed to them
// over their socket.
#include "cli/Invocation.h"

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "cli/HandOver.h"
#include "cli/Output.h"
#include "store/ProgramConstants.h"

namespace qs::cli {
namespace {

namespace fs = std::filesystem;

// The time the windows have to take a command up.
constexpr std::chrono::seconds kHandOverTime{10};

} // namespace

int HandOverToWindows(Invocation& cli) {
    // The command's words and options but --home and --notify, whose notice
    // is this process's to show.
    std::vector<std::string> arguments = cli.words;
    for (const Option& option : cli.command().options) {
        if (option.name == "notify" || !cli.parser.isSet(option.name)) continue;
        arguments.push_back("--" + std::string(option.name));
        if (!option.value.empty()) arguments.push_back(cli.parser.value(option.name));
    }
    std::error_code error;
    const fs::path folder = fs::weakly_canonical(cli.home(), error);
    const std::string socket =
        cli.handOverPath() ? cli.handOverPath()((error ? cli.home() : folder).string()) : std::string();
    if (socket.empty())
        return Failure(
            RunningText() +
            "。这个命令交不到窗口：找不到当前用户的运行时文件夹（XDG_RUNTIME_DIR 没有设置或不可用，/run/user/" +
            std::to_string(geteuid()) + " 也不是只属于当前用户的文件夹）");
    const HandOverResult result =
        HandOver(socket, arguments, kHandOverTime, [] { Say("正在等" + std::string(kProgramName) + "的窗口回答……"); });
    switch (result.end) {
        case HandedOver::Answered:
            Relay(result.reply);
            return result.reply.code;
        case HandedOver::NoOne:
            return Failure(RunningText());
        case HandedOver::Busy:
            return Failure(std::string(kProgramName) + "的窗口正忙着回答别的命令，" + SecondsText(kHandOverTime) +
                           "内没有空出来：这个命令没有执行，请稍后再试");
        case HandedOver::NotTaken:
            return Failure(std::string(kProgramName) + "的窗口 " + SecondsText(kHandOverTime) +
                           "内没有接手这个命令：它没有执行，请稍后再试");
        case HandedOver::Lost:
            return Failure(std::string(kProgramName) +
                           "的窗口接手了这个命令，却在回答之前关闭了：不知道它执行了没有，请用 "
                           "qingsong status 查看");
    }
    return kFailed;
}

} // namespace qs::cli
