#include "cli/Invocation.h"

#include <chrono>
#include <string>

#include "backup/core/BackupFolder.h"
#include "cli/DayBackup.h"
#include "cli/FolderWait.h"
#include "cli/Output.h"
#include "store/CivilDate.h"
#include "store/ProgramConstants.h"
#include "store/RecordFiles.h"

namespace qs::cli {
namespace {

namespace fs = std::filesystem;

} // namespace

std::string SecondsText(std::chrono::seconds time) { return std::to_string(time.count()) + " 秒"; }

Invocation::Invocation(const Command& command, const Arguments& parser, const TakeGuard& takeGuard,
                       const HandOverPath& handOverPath, WindowsRun windowsRun)
    : parser(parser), words(parser.positionalArguments()), command_(command), takeGuard_(takeGuard),
      handOverPath_(handOverPath), windowsRun_(windowsRun) {}

int Invocation::lookAtFolder() {
    folder_ = LookAtHomeFolder(parser.isSet("home") ? parser.value("home") : ProgramDirectory());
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
    found_ = WaitForFolder(takeGuard_, home_.string(), kFolderWait, [this] {
        // The day's backup after a command is waited for without a word.
        if (DayBackupHoldsFolder(home_)) return;
        Say("另一个命令正在使用这个文件夹的记录，等它用完（最多 " + SecondsText(kFolderWait) + "）……");
    });
    if (found_ == Guard::AnotherCommand)
        return Failure("另一个命令使用这个文件夹的记录已超过 " + SecondsText(kFolderWait) +
                       "，还没有用完：这个命令没有执行，请稍后再试");
    // A restore cut short is finished before the files are used (the
    // windows did so at their start).
    if (found_ == Guard::Held) backup::FinishInterruptedRestore(home_);
    if (found_ == Guard::AnotherRuns && command_.refusedBesideWindows) return Failure(RunningText());
    return kSucceeded;
}

std::string RunningText() {
    return std::string(kProgramName) + "正在使用这个文件夹的记录：请在窗口中操作，或先退出程序";
}

std::optional<DateTime> DateOption(const Arguments& parser, const char* option, int& code) {
    if (!parser.isSet(option)) return std::nullopt;
    const auto date = DateTimeFromIsoText(parser.value(option));
    if (!date) code = WrongUsage("日期应写成 YYYY-MM-DD，例如 2026-03-04：" + parser.value(option));
    return date;
}

std::optional<DateTime> MonthOption(const Arguments& parser, int& code) {
    if (!parser.isSet("month")) return std::nullopt;
    const auto day = DateTimeFromIsoText(parser.value("month") + "-01");
    if (!day) code = WrongUsage("月份应写成 YYYY-MM，例如 2026-03：" + parser.value("month"));
    return day;
}

int OpenWorkLog(RecordStore& store) {
    std::error_code error;
    if (!fs::exists(WorkLogFilePath(), error)) return Failure("找不到记事簿文件：" + WorkLogFilePath());
    if (!OpenWorkLogFile(store)) return Failure(StoreFailure("无法打开记事簿："));
    return kSucceeded;
}

} // namespace qs::cli
