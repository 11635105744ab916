#pragma once
// What both executables give the command line: the lock of the folder a
// command works on, and where the windows on a folder take commands.
#include <string>

#include "cli/CommandLine.h"

namespace qs {

// A command holds the lock of the folder it works on for its short run, the
// same lock the windows hold on their folder; it takes no per-user guard, so
// it does not count as a running copy of the windows.
cli::Guard TakeCommandGuard(const std::string& programFolder);

std::string CommandHandOverPath(const std::string& programFolder);

} // namespace qs
