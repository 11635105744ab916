/*
 * Holds the process-wide month-sheet writer and the kept arguments, and replaces the process with
 * the windows' executable when a command needs that executable. KeepArguments must run before
 * ContinueInWindowsExecutable, or the continuation fails at once without trying any executable.
 */
#include "cli/MonthSheet.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "cli/CommandLine.h"
#include "cli/Output.h"
#include "store/ProgramLocation.h"

namespace qs::cli {
namespace {

// A function-local static, so the writer exists before any caller sets or reads it, whatever the
// order of static initialisation.
MonthSheetWriter& writer() {
    static MonthSheetWriter set;
    return set;
}

char** keptArguments = nullptr;

} // namespace

void SetMonthSheetWriter(MonthSheetWriter sheetWriter) { writer() = std::move(sheetWriter); }

const MonthSheetWriter& WriterOfMonthSheets() { return writer(); }

void KeepArguments(char* argv[]) { keptArguments = argv; }

std::string ExecWindowsExecutable(char* argv[]) {
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    const std::string windows =
        error ? (std::filesystem::path(".") / kWindowsExecutable).string() : WindowsExecutableFor(self).string();
    // stdio buffers do not survive execv, so text already printed but not yet flushed would be
    // lost when the process image is replaced.
    std::fflush(stdout);
    std::fflush(stderr);
    execv(windows.c_str(), argv);
    return windows;
}

int ContinueInWindowsExecutable(const std::string& failure) {
    if (!keptArguments) return Failure(failure + "：没有画表的程序");
    const std::string windows = ExecWindowsExecutable(keptArguments);
    return Failure(failure + "：无法启动" + windows + "：" + std::strerror(errno));
}

} // namespace qs::cli
