#pragma once
// The table of the command line's commands (cli/Command.h): the one place a
// command is registered, and the help texts made from it.
#include <span>
#include <string>
#include <string_view>

#include "cli/Command.h"

namespace qs::cli {

// Every command, in the order `qingsong --help` lists them.
std::span<const Command* const> Commands();

// The command of that name; nothing for a name the table does not hold.
const Command* FindCommand(std::string_view name);

// `qingsong --help`, and `qingsong <command> --help`.
std::string HelpText();
std::string HelpText(const Command& command);

} // namespace qs::cli
