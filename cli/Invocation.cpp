#include "cli/Invocation.h"

#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "accounts/core/PasswordDigest.h"
#include "backup/core/BackupFolder.h"
#include "cli/FolderWait.h"
#include "cli/HandOver.h"
#include "cli/Output.h"
#include "punch/core/Punch.h"
#include "store/CivilDate.h"
#include "store/Gbk.h"
#include "store/ProgramConstants.h"
#include "store/RecordFiles.h"

namespace qs::cli {
namespace {

namespace fs = std::filesystem;

std::string seconds(std::chrono::seconds time) { return std::to_string(time.count()) + " 秒"; }

// The windows, and the time they have to take a command up.
constexpr std::chrono::seconds kHandOverTime{10};

// One line typed at the terminal without echo, or read from standard input.
std::optional<std::string> readPassword(bool fromStdin) {
    const bool terminal = isatty(STDIN_FILENO);
    if (!fromStdin && !terminal) return std::nullopt;
    termios saved{};
    const bool hide = !fromStdin && tcgetattr(STDIN_FILENO, &saved) == 0;
    if (!fromStdin) std::fputs("密码：", stderr);
    if (hide) {
        termios quiet = saved;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
    }
    std::string line;
    const bool read = static_cast<bool>(std::getline(std::cin, line));
    if (hide) {
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
        std::fputs("\n", stderr);
    }
    if (!read && line.empty()) return std::string();
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
}

} // namespace

Invocation::Invocation(const Command& command, const QCommandLineParser& parser, const TakeGuard& takeGuard,
                       const HandOverPath& handOverPath)
    : parser(parser), words(parser.positionalArguments()), command_(command), takeGuard_(takeGuard),
      handOverPath_(handOverPath) {}

int Invocation::lookAtFolder() {
    folder_ = LookAtHomeFolder(parser.isSet("home") ? Utf8(parser.value("home")) : ProgramDirectory());
    if (!folder_.usable()) return Failure(folder_.refusal);
    home_ = folder_.path;
    SetProgramDirectory(folder_.path);
    return kSucceeded;
}

int Invocation::takeFolder() { return take("找不到记事簿文件：" + WorkLogFilePath()); }

int Invocation::take(const std::string& missingText) {
    // A folder without the record files is no program folder: it is neither
    // locked nor closed to others, and there is nothing to do.
    if (!folder_.holdsRecords) return Failure(missingText);
    found_ = WaitForFolder(takeGuard_, home_.string(), kFolderWait, [] {
        Say("另一个命令正在使用这个文件夹的记录，等它用完（最多 " + seconds(kFolderWait) + "）……");
    });
    if (found_ == Guard::AnotherCommand)
        return Failure("另一个命令使用这个文件夹的记录已超过 " + seconds(kFolderWait) +
                       "，还没有用完：这个命令没有执行，请稍后再试");
    // A restore cut short is finished before the files are used (the
    // windows did so at their start).
    if (found_ == Guard::Held) backup::FinishInterruptedRestore(home_);
    if (found_ == Guard::AnotherRuns && command_.refusedBesideWindows) return Failure(RunningText());
    return kSucceeded;
}

int Invocation::checkPassword() {
    const auto password = readPassword(parser.isSet("password-stdin"));
    if (!password) return WrongUsage("这个命令需要密码：请在终端运行，或加 --password-stdin 从标准输入读取");
    // Asked first, so that no other command waits on the prompt.
    if (const int refused = take("找不到用户文件：" + UserFilePath())) return refused;
    std::error_code error;
    if (!fs::exists(UserFilePath(), error)) return Failure("找不到用户文件：" + UserFilePath());
    RecordStore store;
    if (!OpenUserFile(store)) return Failure(StoreFailure("用户数据库无法打开："));
    const FieldValue stored = store.ReadField(user::kPassword);
    if (LastErrorCode() != 0 || stored.kind != ValueKind::Text) return Failure(StoreFailure("用户数据库无法读取："));
    SetSaltMaterial(Gbk(kCreditText));
    const bool matches = PasswordDigest(Utf8ToGbk(*password).text) == stored.text;
    ReleaseSaltMaterial();
    store.Close();
    if (!matches) return Failure("密码错误");
    password_ = *password;
    return kSucceeded;
}

int Invocation::handOver() {
    // The command's words and options but --home and --notify, whose notice
    // is this process's to show.
    std::vector<std::string> arguments;
    for (const QString& word : words) arguments.push_back(Utf8(word));
    for (const Option& option : command_.options) {
        if (option.name == "notify" || !parser.isSet(QString::fromUtf8(option.name))) continue;
        arguments.push_back("--" + std::string(option.name));
        if (!option.value.empty()) arguments.push_back(Utf8(parser.value(QString::fromUtf8(option.name))));
    }
    std::error_code error;
    const fs::path folder = fs::weakly_canonical(home_, error);
    const std::string socket = handOverPath_ ? handOverPath_((error ? home_ : folder).string()) : std::string();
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
            return Failure(std::string(kProgramName) + "的窗口正忙着回答别的命令，" + seconds(kHandOverTime) +
                           "内没有空出来：这个命令没有执行，请稍后再试");
        case HandedOver::NotTaken:
            return Failure(std::string(kProgramName) + "的窗口 " + seconds(kHandOverTime) +
                           "内没有接手这个命令：它没有执行，请稍后再试");
        case HandedOver::Lost:
            return Failure(std::string(kProgramName) +
                           "的窗口接手了这个命令，却在回答之前关闭了：不知道它执行了没有，请用 "
                           "qingsong status 查看");
    }
    return kFailed;
}

std::string RunningText() {
    return std::string(kProgramName) + "正在使用这个文件夹的记录：请在窗口中操作，或先退出程序";
}

std::optional<DateTime> DateOption(const QCommandLineParser& parser, const char* option, int& code) {
    if (!parser.isSet(option)) return std::nullopt;
    const auto date = DateTimeFromIsoText(Utf8(parser.value(option)));
    if (!date) code = WrongUsage("日期应写成 YYYY-MM-DD，例如 2026-03-04：" + Utf8(parser.value(option)));
    return date;
}

std::optional<DateTime> MonthOption(const QCommandLineParser& parser, int& code) {
    if (!parser.isSet("month")) return std::nullopt;
    const auto day = DateTimeFromIsoText(Utf8(parser.value("month")) + "-01");
    if (!day) code = WrongUsage("月份应写成 YYYY-MM，例如 2026-03：" + Utf8(parser.value("month")));
    return day;
}

int OpenWorkLog(RecordStore& store) {
    std::error_code error;
    if (!fs::exists(WorkLogFilePath(), error)) return Failure("找不到记事簿文件：" + WorkLogFilePath());
    if (!OpenWorkLogFile(store)) return Failure(StoreFailure("无法打开记事簿："));
    return kSucceeded;
}

} // namespace qs::cli
