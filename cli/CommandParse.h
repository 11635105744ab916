#pragma once
// Reading the command line: which command it names, with which options, or
// that it asks for the help or the version, or that it is wrong usage. It
// is read against the options of every command (cli/CommandOptions.h), the
// command to run found in a table of commands: every command in the whole
// command line (cli/Commands.h), the few it runs itself in `qingsong`
// (cli/CommandLine.h, RunHere).
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "cli/Arguments.h"
#include "cli/Command.h"

namespace qs::cli {

struct ParsedCommand {
    enum class End {
        Run,        // run `command`
        Elsewhere,  // run a command that the table does not hold, named `name`
        Help,       // the help: of `name`, or of everything without one; `wrongUsage` for an unknown command
        Version,    // the version
        WrongUsage, // `wrongUsage` says why
    };
    End end = End::WrongUsage;
    const Command* command = nullptr;
    std::string name;
    std::string wrongUsage;
};

// Reads `arguments` (the program's name first) with `parser`, which it
// gives every option of every command, and checks the command and its
// options.
ParsedCommand ParseCommand(Arguments& parser, const std::vector<std::string>& arguments,
                           std::span<const Command* const> table);

// Tells the version, or the wrong usage, when the arguments ask for that,
// and returns the exit code; nothing for anything else.
std::optional<int> TellVersionOrWrongUsage(const ParsedCommand& parsed);

// The arguments of main() as they were given.
std::vector<std::string> ArgumentsOf(int argc, char* argv[]);

} // namespace qs::cli
