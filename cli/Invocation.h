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
#include <filesystem>
#include <optional>
#include <string>

#include <QCommandLineParser>
#include <QStringList>

#include "cli/Command.h"
#include "cli/CommandLine.h"
#include "cli/HomeFolder.h"
#include "store/DateTime.h"
#include "store/RecordStore.h"

namespace qs::cli {

class Invocation {
public:
    Invocation(const Command& command, const QCommandLineParser& parser, const TakeGuard& takeGuard,
               const HandOverPath& handOverPath);

    const QCommandLineParser& parser;
    // The words after the program's name, the command's name first.
    const QStringList words;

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

    // Hands the command to the windows that hold the folder and prints their answer.
    int handOver();

private:
    int take(const std::string& missingText);

    const Command& command_;
    const TakeGuard& takeGuard_;
    const HandOverPath& handOverPath_;
    HomeFolder folder_;
    std::filesystem::path home_;
    Guard found_ = Guard::Held;
    std::string password_;
};

// The text of a refusal while the windows hold the folder.
std::string RunningText();

// The date of an option given as YYYY-MM-DD; on a date that cannot be,
// nothing, with `code` set to the exit code of wrong usage.
std::optional<DateTime> DateOption(const QCommandLineParser& parser, const char* option, int& code);

// The first day of the month of --month given as YYYY-MM; on a month that
// cannot be, nothing, with `code` set to the exit code of wrong usage.
std::optional<DateTime> MonthOption(const QCommandLineParser& parser, int& code);

// The work-log file opened for a command. The exit code of a refusal, or 0.
int OpenWorkLog(RecordStore& store);

} // namespace qs::cli
