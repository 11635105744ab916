#pragma once
// Where a command's texts go: results to standard output, messages to
// standard error; while a command handed over runs in the windows, into its
// reply instead; and while a punch is to be shown as a desktop notice, into
// that notice as well.
#include <string>

#include "backup/core/Problem.h"
#include "cli/CommandLine.h"

namespace qs::cli {

// A result, and a message, each a line.
void Out(const std::string& text);
void Say(const std::string& text);

// The message, and the exit code of a failure or of wrong usage.
int Failure(const std::string& text);
int WrongUsage(const std::string& text);

// A reply from the windows, printed as it came.
void Relay(const Reply& reply);

// While it lives, what commands print goes into `reply`: instead of the
// terminal (the reply of a command handed over), or as well (what a desktop
// notice shows).
class GatheredOutput {
public:
    enum Kind { Instead, AsWell };
    GatheredOutput(Reply& reply, Kind kind);
    ~GatheredOutput();
    GatheredOutput(const GatheredOutput&) = delete;
    GatheredOutput& operator=(const GatheredOutput&) = delete;

private:
    Reply*& gathering_;
};

// The store's failure after a prefix: the code in decimal, then its message.
std::string StoreFailure(const std::string& prefix);

// Why a backup could not be taken or read.
std::string BackupProblemText(const backup::Outcome& outcome);

} // namespace qs::cli
