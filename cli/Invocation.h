#pragma once
// What a command's run is given: its words and options, and the program
// folder it works on, which the run looks at and takes when it is ready.
//
// Wrong usage is told before the folder is looked at. The folder is taken
// once the command is sure to run (a command that asks for a password asks
// first, so that no other command waits on the prompt), waiting while
// another command holds it. The windows are not waited for: punch and status
// are handed to them, what only reads runs beside them, and what writes
// where they write is refused.
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "cli/Arguments.h"
#include "cli/Command.h"
#include "cli/CommandLine.h"
#include "cli/HomeFolder.h"
#include "store/DateTime.h"
#include "store/RecordStore.h"

namespace qs::cli {

class Invocation;

// What carries a command out in the windows that hold the folder: the hand-over
// to them (HandOverToWindows), or, where the process holds only the commands
// it runs itself (RunHere in cli/CommandLine.h), the windows' executable, which
// runs the command line whole.
using WindowsRun = int (*)(Invocation& invocation);

class Invocation {
public:
    Invocation(const Command& command, const Arguments& parser, const TakeGuard& takeGuard,
               const HandOverPath& handOverPath, WindowsRun windowsRun);

    const Arguments& parser;
    // The words after the program's name, the command's name first.
    const std::vector<std::string> words;

    // Looks at the folder (--home, or the executable's) and makes it the
    // program's. The exit code of a refusal, or 0.
    int lookAtFolder();
    const std::filesystem::path& home() const { return home_; }

    // Takes the folder the command works on the work log of. The exit code
    // of a refusal, or 0.
    int takeFolder();
    // Whether the windows hold the folder, once it is taken.
    bool windowsHoldFolder() const { return found_ == Guard::AnotherRuns; }

    // Asks for the password (or reads it with --password-stdin), takes the
    // folder, and checks the password as the login window does. The exit
    // code of a refusal, or 0.
    int checkPassword();
    // The password checkPassword took (the account's), for a command that
    // derives a key from it.
    const std::string& accountPassword() const { return password_; }

    // Has the command carried out by the windows that hold the folder, and
    // prints their answer.
    int handOver() { return windowsRun_(*this); }
    const Command& command() const { return command_; }
    const HandOverPath& handOverPath() const { return handOverPath_; }

private:
    int take(const std::string& missingText);

    const Command& command_;
    const TakeGuard& takeGuard_;
    const HandOverPath& handOverPath_;
    const WindowsRun windowsRun_;
    HomeFolder folder_;
    std::filesystem::path home_;
    Guard found_ = Guard::Held;
    std::string password_;
};

// Hands the command to the windows that hold the folder over their socket
// (cli/HandOver.h) and prints their answer.
int HandOverToWindows(Invocation& invocation);

// "15 秒".
std::string SecondsText(std::chrono::seconds time);

// The text of a refusal while the windows hold the folder.
std::string RunningText();

// The date of an option given as YYYY-MM-DD; on a date that cannot be,
// nothing, with `code` set to the exit code of wrong usage.
std::optional<DateTime> DateOption(const Arguments& parser, const char* option, int& code);

// The first day of the month of --month given as YYYY-MM; on a month that
// cannot be, nothing, with `code` set to the exit code of wrong usage.
std::optional<DateTime> MonthOption(const Arguments& parser, int& code);

// The work-log file opened for a command. The exit code of a refusal, or 0.
int OpenWorkLog(RecordStore& store);

} // namespace qs::cli
