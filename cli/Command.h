#pragma once
// One command of the command line: its name, the options it takes, its help
// and its run. Each command is a file of its own, cli/commands/<Name>Command.cpp,
// listed in the table of cli/Commands.cpp; the command line runs the
// command the table names, and refuses a name the table does not hold.
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cli/Arguments.h"
#include "cli/CommandLine.h"
#include "cli/CommandOptions.h"

namespace qs::cli {

class Invocation;

struct Command {
    std::string_view name;
    // The options it takes besides --home (cli/CommandOptions.h).
    std::span<const Option> options;
    // Its lines under 命令： in `qingsong --help`, each ending in a newline.
    std::string_view synopsis;
    // The head of `qingsong <name> --help`: its usage and what it does.
    std::string_view about;
    // Whether it writes where the windows write (the records behind their
    // list, the backups), and so is refused while they hold the folder.
    // One that only reads runs beside them; one with a run in the windows
    // is handed to them.
    bool refusedBesideWindows = false;
    // Runs the command and returns the exit code.
    int (&run)(Invocation&);
    // Runs a command handed to the windows: its words and options checked as
    // `run` checks them, then carried out on the windows' cursor. Only the
    // commands that are handed over have one.
    int (*runInWindows)(const Arguments&, const std::vector<std::string>& words, const Windows&) = nullptr;

    bool takes(std::string_view option) const {
        for (const Option& taken : options)
            if (taken.name == option) return true;
        return false;
    }
};

} // namespace qs::cli
