#pragma once
// Waiting for the program folder: a command that finds another command on
// its folder waits for it, a bounded time, instead of giving up at once.
#include <chrono>
#include <functional>
#include <string>

#include "cli/CommandLine.h"

namespace qs::cli {

// How long a command waits for another command on its folder: far longer
// than any command holds it (a punch, a backup, an export of 10,000 records
// take a second or less), short enough for a script.
inline constexpr std::chrono::seconds kFolderWait{15};

// Takes the folder through `takeGuard`, which does not wait, and tries again
// while another command holds it, until `bound` has passed. `onWait` runs
// once, as the first wait begins. Returns what the last try found: Held, the
// windows (which are not waited for), or another command still there.
Guard WaitForFolder(const TakeGuard& takeGuard, const std::string& folder, std::chrono::milliseconds bound,
                    const std::function<void()>& onWait);

} // namespace qs::cli
