// The commands `qingsong` runs itself, without the rest of the command line
// and its libraries: punch and status (and the version). Everything else,
// and these where the windows are to carry them out, the windows'
// executable runs whole (app/CommandEntry.cpp).
#include <exception>
#include <optional>
#include <string>

#include "cli/Arguments.h"
#include "cli/Command.h"
#include "cli/CommandLine.h"
#include "cli/CommandParse.h"
#include "cli/Invocation.h"
#include "cli/MonthSheet.h"
#include "cli/Output.h"

namespace qs::cli {

extern const Command kPunchCommand;
extern const Command kStatusCommand;

namespace {

const Command* const kQuickCommands[] = {&kPunchCommand, &kStatusCommand};

// The windows hold the folder: the windows' executable runs the command
// again from the start, and hands it to them. Nothing was done here but
// looking at the folder.
int continueForWindows(Invocation&) { return ContinueInWindowsExecutable("无法把命令交给窗口"); }

std::optional<int> runHere(int argc, char* argv[], const TakeGuard& takeGuard) {
    KeepArguments(argv);
    Arguments parser;
    const ParsedCommand parsed = ParseCommand(parser, ArgumentsOf(argc, argv), kQuickCommands);
    if (const auto told = TellVersionOrWrongUsage(parsed)) return told;
    // The help, and the other commands, are the whole command line's.
    if (parsed.end != ParsedCommand::End::Run) return std::nullopt;
    const HandOverPath noHandOver;
    Invocation invocation(*parsed.command, parser, takeGuard, noHandOver, continueForWindows);
    return parsed.command->run(invocation);
}

} // namespace

std::optional<int> RunHere(int argc, char* argv[], const TakeGuard& takeGuard) {
    try {
        return runHere(argc, argv, takeGuard);
    } catch (const std::exception& error) {
        return Failure(std::string("意外的错误：") + error.what());
    }
}

} // namespace qs::cli
