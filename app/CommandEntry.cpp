// 青松记事簿: the entry users run, `qingsong`. With a command it works on
// the record files and prints to the terminal; it links Qt Core and the
// Qt-free rooms alone, so a punch from a desktop shortcut starts in a few
// milliseconds. Without one (or with the toolkit's own options) it becomes
// the windows: the executable qingsong-windows beside it (or at its place
// in the system layout, store/ProgramLocation.h) takes over this process,
// with the same arguments and the same name. It does so too for a command
// that draws with the toolkit's widgets (report --format pdf), which it
// runs as this one would (app/MonthSheetCommand.h).
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "app/CommandGuard.h"
#include "cli/CommandLine.h"
#include "cli/MonthSheet.h"
#include "store/ProgramConstants.h"

namespace {

int startWindows(char* argv[]) {
    const std::string windows = qs::cli::ExecWindowsExecutable(argv);
    std::fprintf(stderr, "无法启动%s的窗口：%s：%s\n", qs::kProgramName, windows.c_str(), std::strerror(errno));
    return qs::cli::kFailed;
}

} // namespace

int main(int argc, char* argv[]) {
    if (!qs::cli::WantsCommandLine(argc, argv)) return startWindows(argv);
    return qs::cli::Run(argc, argv, qs::TakeCommandGuard, qs::CommandHandOverPath);
}
