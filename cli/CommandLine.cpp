#include "cli/CommandLine.h"

#include <exception>
#include <string>
#include <vector>

#include "cli/Arguments.h"
#include "cli/Command.h"
#include "cli/CommandParse.h"
#include "cli/Commands.h"
#include "cli/Invocation.h"
#include "cli/MonthSheet.h"
#include "cli/Output.h"

namespace qs::cli {
namespace {

void printHelp(const std::string& help) { Out(help.substr(0, help.size() - 1)); }

// What the arguments ask for when that is all (help, version, wrong usage):
// told, and its exit code; nothing when `parsed.command` is to be run.
std::optional<int> answered(const ParsedCommand& parsed) {
    if (const auto told = TellVersionOrWrongUsage(parsed)) return told;
    switch (parsed.end) {
        case ParsedCommand::End::Run:
            return std::nullopt;
        case ParsedCommand::End::Elsewhere:
            // Every command is in the table: a command named but not in it
            // is a command of the table of options left out of the table.
            return Failure("意外的错误：没有命令 " + parsed.name);
        case ParsedCommand::End::Help:
            if (!parsed.wrongUsage.empty()) return WrongUsage(parsed.wrongUsage);
            if (parsed.name.empty()) {
                printHelp(HelpText());
            } else {
                printHelp(HelpText(*FindCommand(parsed.name)));
            }
            return kSucceeded;
        case ParsedCommand::End::Version:
        case ParsedCommand::End::WrongUsage:
            break;
    }
    return kFailed;
}

int runHandedOver(const std::vector<std::string>& handed, const Windows& windows) {
    std::vector<std::string> arguments{"qingsong"};
    arguments.insert(arguments.end(), handed.begin(), handed.end());
    Arguments parser;
    const ParsedCommand parsed = ParseCommand(parser, arguments, Commands());
    if (const auto done = answered(parsed)) return *done;
    if (parser.isSet("home")) return WrongUsage("交给正在运行的程序的命令不带 --home");
    if (!parsed.command->runInWindows) return Failure("正在运行的程序只接手 punch 和 status 命令");
    return parsed.command->runInWindows(parser, parser.positionalArguments(), windows);
}

int runCommand(int argc, char* argv[], const TakeGuard& takeGuard, const HandOverPath& handOverPath) {
    KeepArguments(argv);
    Arguments parser;
    const ParsedCommand parsed = ParseCommand(parser, ArgumentsOf(argc, argv), Commands());
    if (const auto done = answered(parsed)) return *done;
    Invocation invocation(*parsed.command, parser, takeGuard, handOverPath, HandOverToWindows);
    return parsed.command->run(invocation);
}

} // namespace

int Run(int argc, char* argv[], const TakeGuard& takeGuard, const HandOverPath& handOverPath) {
    // Nothing the command line calls should throw; should anything still,
    // it is told as a failure, never left to end the process.
    try {
        return runCommand(argc, argv, takeGuard, handOverPath);
    } catch (const std::exception& error) {
        return Failure(std::string("意外的错误：") + error.what());
    }
}

Reply RunHandedOver(const std::vector<std::string>& arguments, const Windows& windows) {
    Reply reply;
    const GatheredOutput captured(reply, GatheredOutput::Instead);
    reply.code = runHandedOver(arguments, windows);
    return reply;
}

} // namespace qs::cli
