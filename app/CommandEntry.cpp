// 青松记事簿: the entry users run, `qingsong`. With a command it works on
// the record files and prints to the terminal; it links Qt Core and the
// Qt-free rooms alone, so a punch from a desktop shortcut starts in a few
// milliseconds. Without one (or with the toolkit's own options) it becomes
// the windows: the executable qingsong-windows beside it (or at its place
// in the system layout, store/ProgramLocation.h) takes over this process,
// with the same arguments and the same name.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "app/InstanceGuard.h"
#include "cli/CommandLine.h"
#include "store/ProgramConstants.h"
#include "store/ProgramLocation.h"

namespace {

// A command holds the lock of the folder it works on for its short run, the
// same lock the windows hold on their folder; it takes no per-user guard, so
// it does not count as a running copy of the windows.
qs::cli::Guard takeCommandGuard(const std::string& programFolder) {
    switch (qs::TakeFolderLock(qs::kProgramName, programFolder)) {
        case qs::GuardResult::Alone:
            return qs::cli::Guard::Held;
        case qs::GuardResult::AnotherRuns:
            return qs::cli::Guard::AnotherRuns;
        case qs::GuardResult::AnotherCommand:
            break;
    }
    return qs::cli::Guard::AnotherCommand;
}

std::string handOverPath(const std::string& programFolder) {
    return qs::HandOverSocketPath(qs::kProgramName, programFolder);
}

int startWindows(char* argv[]) {
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    const std::string windows = error ? (std::filesystem::path(".") / qs::kWindowsExecutable).string()
                                      : qs::WindowsExecutableFor(self).string();
    execv(windows.c_str(), argv);
    std::fprintf(stderr, "无法启动%s的窗口：%s：%s\n", qs::kProgramName, windows.c_str(), std::strerror(errno));
    return qs::cli::kFailed;
}

} // namespace

int main(int argc, char* argv[]) {
    if (!qs::cli::WantsCommandLine(argc, argv)) return startWindows(argv);
    return qs::cli::Run(argc, argv, takeCommandGuard, handOverPath);
}
