#pragma once
// The single-instance guard: one running copy of the program per user, and
// one process at a time on the record files of a program folder.
//
// The first instance takes two exclusive flock() locks and holds them for
// the life of the process:
// - a lock file named after the program in the user's runtime directory
//   ($XDG_RUNTIME_DIR, or /tmp/<name>-<uid> when that is not set);
// - the folder that holds the record files, so that the same records are
//   never open in two processes, whatever runtime directory each was given.
// The kernel drops both when the process ends in any way, even by SIGKILL,
// so a crashed instance never blocks the next start.
#include <string>

namespace qs {

enum class GuardResult {
    Alone,       // this process holds the guard (or already held it)
    AnotherRuns, // another process holds it
    Unsafe,      // the runtime directory belongs to someone else or is open to others
};

// The lock file that stands for `name` for the current user.
std::string InstanceLockPath(const std::string& name);

// Takes the guard `name` and the lock of `recordFolder`. A lock file that
// cannot be made at all, in a folder that is safe, does not stop the
// program: better a second copy than a program that never starts; the
// folder lock still keeps two copies off the same records.
GuardResult TakeInstanceGuard(const std::string& name, const std::string& recordFolder);

} // namespace qs
