#pragma once
// The single-instance guard: one running copy of the program per user, and
// one process at a time on the record files of a program folder.
//
// The first instance takes two exclusive flock() locks and holds them for
// the life of the process, each on a lock file in a folder that only this
// user can write:
// - "<name>.lock" in the user's runtime directory (RuntimeFolder below),
//   never a shared place like /tmp, where another user could take the name
//   first; without a runtime directory there is no such lock;
// - ".<name>.lock" in the program folder, so that the same records are
//   never open in two processes, whatever runtime directory each was given.
//   A program folder of this user that others may enter is closed to them
//   first (mode 0700).
// A lock file counts only when it is a plain file of this user that no one
// else can open: one found otherwise (another user's, a link, a file that
// others could open and so lock) is replaced when the folder is this
// user's, and never trusted. So no other user can hold a lock that stops a
// start. The kernel drops the locks when the process ends in any way, even
// by SIGKILL, so a crashed instance never blocks the next start.
//
// The windows also mark their folder lock (a shared lock on its first byte),
// so that a command that finds the folder locked knows whether the windows
// or another command hold it.
#include <chrono>
#include <string>

namespace qs {

enum class GuardResult {
    Alone,          // this process holds the guard (or already held it)
    AnotherRuns,    // the windows of this user hold it
    AnotherCommand, // a command's short run holds the program folder's lock
};

// Where the user's runtime directory is looked for when none is given: the
// folder a desktop login makes for each user, <base>/<uid>.
inline constexpr char kPerUserRuntimeBase[] = "/run/user";

// The user's private runtime directory: $XDG_RUNTIME_DIR when it is a real
// folder of this user closed to everyone else, else the one a desktop login
// makes (/run/user/<uid>) under the same condition, so that a command run
// from cron finds the windows of a desktop session; empty when neither is.
std::string RuntimeFolder();
// The same, from `given` (XDG_RUNTIME_DIR, or null) and the base of the
// per-user folders.
std::string RuntimeFolderOf(const char* given, const std::string& perUserBase);

// The lock file that stands for `name` in the user's runtime directory;
// empty when there is no runtime directory fit to hold it.
std::string InstanceLockPath(const std::string& name);

// The lock file that stands for `name` in the program folder `folder`.
std::string FolderLockPath(const std::string& name, const std::string& folder);

// Where the windows on the program folder `folder` take commands handed to
// them (a local socket): in the user's runtime directory, under the same
// conditions as the guard's lock file there, named after the folder; empty
// when there is no runtime directory fit to hold it. `folder` is given as
// the canonical path of the folder, so both sides name it alike.
std::string HandOverSocketPath(const std::string& name, const std::string& folder);

// How long a start waits for a command that holds the program folder.
inline constexpr std::chrono::seconds kCommandWait{15};

// Takes the guard `name` and the lock of the program folder `folder`,
// waiting (up to kCommandWait) while a command holds the folder. A lock
// that cannot be taken at all (a read-only folder, a folder of another
// user) does not stop the program: better a second copy than a program that
// never starts; the other lock still keeps two copies apart where it can.
GuardResult TakeInstanceGuard(const std::string& name, const std::string& folder);

// Takes only the lock of the program folder `folder` under the guard `name`:
// a command's short run on that folder, which keeps it from the windows (and
// other commands) on the same folder without counting as a running copy.
// Does not wait: AnotherRuns when the windows hold the folder,
// AnotherCommand when another command does.
GuardResult TakeFolderLock(const std::string& name, const std::string& folder);

} // namespace qs
