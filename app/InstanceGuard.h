#pragma once
// The single-instance guard: one running copy of the program per user.
//
// The first instance takes an exclusive flock() on a lock file named after
// the program in the user's runtime directory ($XDG_RUNTIME_DIR, or
// /tmp/<name>-<uid> when that is not set) and holds it for the life of the
// process. The kernel drops the lock when the process ends in any way, even
// by SIGKILL, so a crashed instance never blocks the next start.
#include <string>

namespace qs {

// The lock file that stands for `name` for the current user.
std::string InstanceLockPath(const std::string& name);

// True when another process holds the guard `name`; otherwise this process
// takes it (or already holds it) and keeps it until it ends. When the lock
// file cannot be made at all the answer is false: better a second copy than
// a program that never starts.
bool AnotherInstanceRuns(const std::string& name);

} // namespace qs
