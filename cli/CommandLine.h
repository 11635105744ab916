#pragma once
// The command line: `qingsong <command> …` works on the record files of a
// program folder without windows and prints to the terminal. Results go to
// standard output, messages to standard error; the exit code is 0 on
// success, 1 on a failure, 2 on wrong usage.
//
// While the windows hold the folder, `punch` and `status` are handed to
// them over a local socket (cli/HandOver.h) and performed there, through the
// shared record cursor, with the same texts; `report`, `export` and
// `backups` only read, and run beside the windows; `import` and `backup`
// write where the windows write, and are refused. While another command
// holds the folder, a command waits for it (cli/FolderWait.h); a command
// that asks for a password asks before it waits.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "punch/core/Punch.h"
#include "reports/core/WorkDay.h"
#include "store/DateTime.h"

namespace qs::cli {

inline constexpr int kSucceeded = 0;
inline constexpr int kFailed = 1;
inline constexpr int kWrongUsage = 2;

// Whether the arguments ask for the command line rather than the windows:
// anything but the toolkit's own options (-platform …), which alone (or
// nothing) start the windows. An unknown option is the command line's, to be
// refused as wrong usage before any window is made.
bool WantsCommandLine(int argc, char* argv[]);

// The single-instance guard for the command's short run, taken on the
// program folder the command works on, without waiting: held, or held by
// the windows, or by another command (which the command waits for).
enum class Guard { Held, AnotherRuns, AnotherCommand };
using TakeGuard = std::function<Guard(const std::string& programFolder)>;

// Where the windows on a program folder (its canonical path) take commands;
// empty when nowhere.
using HandOverPath = std::function<std::string(const std::string& programFolder)>;

// Runs the command and returns the exit code.
int Run(int argc, char* argv[], const TakeGuard& takeGuard, const HandOverPath& handOverPath = {});

// `qingsong`'s own run of punch and status, on the Qt-free code alone, so
// that a punch loads only the libraries it uses; it tells the version and
// wrong usage as Run does. Nothing, before anything was told or touched,
// for the help and the other commands: Run answers those, in the windows'
// executable. Punch and status are carried on there too when the windows
// hold the folder, to be handed to them.
std::optional<int> RunHere(int argc, char* argv[], const TakeGuard& takeGuard);

// What a command run elsewhere prints: its exit code, standard output and
// standard error.
struct Reply {
    int code = kSucceeded;
    std::string out, err;
    bool operator==(const Reply&) const = default;
};

// What the windows do for a handed-over command, on their shared cursor.
struct Windows {
    std::function<punch::Outcome(const punch::Request&)> punch;
    // The day's record; `failed` set when the records cannot be read, and
    // `refused` given when the windows do not read them now (and why).
    std::function<std::optional<reports::WorkDay>(DateTime day, bool& failed, std::string& refused)> findDay;
};

// Runs a handed-over command (the arguments after the program's name,
// without --home) in the windows and returns what the command line prints.
Reply RunHandedOver(const std::vector<std::string>& arguments, const Windows& windows);

} // namespace qs::cli
