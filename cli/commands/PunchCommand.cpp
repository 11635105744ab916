// punch: a time into a day's record, written here, or handed to the windows
// that hold the folder; off a terminal (or with --notify) its result is shown
// as a desktop notification too.
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "backup/core/BackupSession.h"
#include "cli/Command.h"
#include "cli/DayBackup.h"
#include "cli/DesktopNotice.h"
#include "cli/Invocation.h"
#include "cli/Output.h"
#include "punch/core/Punch.h"
#include "store/CivilDate.h"
#include "store/DateTime.h"
#include "store/RecordStore.h"

namespace qs::cli {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kSynopsis = R"(  punch in               上班打卡
  punch out              下班打卡
  punch overtime-start   加班开始打卡
  punch overtime-end     加班结束打卡
      --date YYYY-MM-DD  打在这一天的记录上（默认今天）
      --at HH:MM         打这个时间（默认现在）
      --replace          替换已有的时间
      --notify           同时把结果显示为桌面通知（标准输出不是终端时总会显示）
)";

constexpr std::string_view kAbout = R"(用法：qingsong punch in|out|overtime-start|overtime-end [选项]

把现在的时间（或 --at 给出的时间）写进今天（或 --date 给出的那天）的记录；
没有这一天的记录时，按最近一条记录的姓名、公司名称、公司地址和入厂时间新加
一条。已有的时间只有加 --replace 才替换。窗口正在使用这个文件夹的记录时，
交给窗口去打。不需要密码。
)";

const std::map<std::string, punch::Kind> kPunchKinds = {
    {"in", punch::Kind::ClockIn},
    {"out", punch::Kind::ClockOut},
    {"overtime-start", punch::Kind::OvertimeStart},
    {"overtime-end", punch::Kind::OvertimeEnd},
};

const char* fieldName(punch::Kind kind) {
    switch (kind) {
        case punch::Kind::ClockIn:
            return "上班时间";
        case punch::Kind::ClockOut:
            return "下班时间";
        case punch::Kind::OvertimeStart:
            return "加班开始时间";
        case punch::Kind::OvertimeEnd:
            return "加班结束时间";
    }
    return "";
}

// The punch the arguments ask for, or the exit code of wrong usage.
std::optional<punch::Request> punchRequest(const Arguments& parser, const std::vector<std::string>& words, int& code) {
    if (words.size() != 2 || !kPunchKinds.count(words[1])) {
        code = WrongUsage("punch 后面要写 in、out、overtime-start 或 overtime-end");
        return std::nullopt;
    }
    punch::Request request;
    request.kind = kPunchKinds.at(words[1]);
    request.day = DateOption(parser, "date", code);
    if (code != kSucceeded) return std::nullopt;
    if (parser.isSet("at")) {
        request.minuteOfDay = punch::ReadMinuteText(parser.value("at"));
        if (!request.minuteOfDay) {
            code = WrongUsage("时间应写成 HH:MM，例如 08:30：" + parser.value("at"));
            return std::nullopt;
        }
    }
    request.replace = parser.isSet("replace");
    request.surface = history::Surface::CommandLine;
    return request;
}

// The texts and exit code of a punch's outcome, the same wherever it ran.
int punchResult(const punch::Request& request, const punch::Outcome& outcome) {
    const std::string day = IsoText(outcome.day);
    const std::string what = std::string(punch::KindText(request.kind)) + " " + day + " " + outcome.time;
    const std::string number = std::to_string(outcome.recordNumber);
    switch (outcome.result) {
        case punch::Result::Added:
            Out(what + "（新记录，第 " + number + " 条）");
            break;
        case punch::Result::Filled:
            Out(what + "（第 " + number + " 条记录）");
            break;
        case punch::Result::Replaced:
            Out(what + "，替换了原来的 " + outcome.existing + "（第 " + number + " 条记录）");
            break;
        case punch::Result::NeedsConfirmation:
            return Failure(day + " 已有" + fieldName(request.kind) + " " + outcome.existing + "，没有改动；要换成 " +
                           outcome.time + " 请加 --replace");
        case punch::Result::AskDay:
            return Failure(IsoText(outcome.openDay) + " 有上班时间 " + outcome.openClockIn +
                           " 而没有下班时间：这次下班打卡记在哪一天？请加 --date " + IsoText(outcome.openDay) +
                           " 或 --date " + day + " 再打一次");
        case punch::Result::Failed:
            return Failure("打卡失败：" + (outcome.code != 0 ? std::to_string(outcome.code) : std::string()) +
                           outcome.message);
    }
    return kSucceeded;
}

int punchHere(const punch::Request& request, const fs::path& home) {
    RecordStore store;
    if (const int opened = OpenWorkLog(store)) return opened;
    backup::BackupSession backups(home);
    backups.connected();
    // A time replaced can be had back from the copy taken first.
    const backup::TakeResult before =
        request.replace ? backups.beforeDestructiveChange(backup::MomentOf(CurrentDateTime())) : backup::TakeResult{};
    if (!before.outcome.ok()) Say("自动备份失败：" + BackupProblemText(before.outcome));
    const punch::Outcome outcome = punch::Punch(store, request);
    if (const int refused = punchResult(request, outcome)) return refused;
    std::fflush(stdout);
    // The file changed: the day's first change is backed up after the punch.
    store.Close();
    BackUpAfterWrite(home);
    return kSucceeded;
}

// Runs a punch and, when standard output is no terminal (a desktop key, a
// launcher, a script) or --notify asks for it, shows its result or refusal
// as a desktop notification too.
int noticeOf(const punch::Request& request, const Arguments& parser, const std::function<int()>& punchIt) {
    if (!parser.isSet("notify") && isatty(STDOUT_FILENO)) return punchIt();
    Reply told;
    int code = kSucceeded;
    {
        const GatheredOutput noticed(told, GatheredOutput::AsWell);
        code = punchIt();
    }
    std::string text = code == kSucceeded ? told.out : told.err;
    while (!text.empty() && text.back() == '\n') text.pop_back();
    ShowDesktopNotice(punch::KindText(request.kind), text);
    return code;
}

int run(Invocation& cli) {
    int code = kSucceeded;
    const auto request = punchRequest(cli.parser, cli.words, code);
    if (!request) return code;
    if (const int refused = cli.lookAtFolder()) return refused;
    return noticeOf(*request, cli.parser, [&] {
        if (const int refused = cli.takeFolder()) return refused;
        return cli.windowsHoldFolder() ? cli.handOver() : punchHere(*request, cli.home());
    });
}

int runInWindows(const Arguments& parser, const std::vector<std::string>& words, const Windows& windows) {
    int code = kSucceeded;
    const auto request = punchRequest(parser, words, code);
    return request ? punchResult(*request, windows.punch(*request)) : code;
}

} // namespace

extern const Command kPunchCommand;
const Command kPunchCommand{
    .name = "punch",
    .options = kPunchOptions,
    .synopsis = kSynopsis,
    .about = kAbout,
    .run = run,
    .runInWindows = runInWindows,
};

} // namespace qs::cli
