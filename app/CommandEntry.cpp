// 青松记事簿: the entry users run, `qingsong`. It runs punch and status
// itself (and says its version), on the Qt-free code of the command line
// alone, so that a punch from a desktop shortcut loads only the libraries
// it uses and starts in a few milliseconds. Everything else it hands, this
// very process, to the executable qingsong-windows beside it (or at its
// place in the system layout, store/ProgramLocation.h), with the same
// arguments and the same name: without a command (or with the toolkit's
// own options) it becomes the windows; with any other command, or the help,
// the windows' executable runs the whole command line from its module
// (app/Extras.h), which also hands punch and status to windows that hold
// the folder.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "app/CommandGuard.h"
#include "cli/CommandLine.h"
#include "cli/MonthSheet.h"
#include "store/ProgramConstants.h"

int main(int argc, char* argv[]) {
    const bool command = qs::cli::WantsCommandLine(argc, argv);
    if (command)
        if (const auto done = qs::cli::RunHere(argc, argv, qs::TakeCommandGuard)) return *done;
    const std::string windows = qs::cli::ExecWindowsExecutable(argv);
    if (command)
        std::fprintf(stderr, "无法执行这个命令：无法启动 %s：%s\n", windows.c_str(), std::strerror(errno));
    else
        std::fprintf(stderr, "无法启动%s的窗口：%s：%s\n", qs::kProgramName, windows.c_str(), std::strerror(errno));
    return qs::cli::kFailed;
}
