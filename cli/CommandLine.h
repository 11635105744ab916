#pragma once
// The command line: `qingsong <command> …` works on the record files of a
// program folder without windows and prints to the terminal. Results go to
// standard output, messages to standard error; the exit code is 0 on
// success, 1 on a failure, 2 on wrong usage.
#include <functional>
#include <string>

namespace qs::cli {

inline constexpr int kSucceeded = 0;
inline constexpr int kFailed = 1;
inline constexpr int kWrongUsage = 2;

// Whether the arguments ask for the command line rather than the windows:
// a first argument that is a word, or one of the command line's own options.
// The toolkit's options (-platform …) still start the windows.
bool WantsCommandLine(int argc, char* argv[]);

// The single-instance guard for the command's short run, taken on the
// program folder the command works on.
enum class Guard { Held, AnotherRuns };
using TakeGuard = std::function<Guard(const std::string& programFolder)>;

// Runs the command and returns the exit code. Makes its own
// QCoreApplication.
int Run(int argc, char* argv[], const TakeGuard& takeGuard);

} // namespace qs::cli
