#include "app/InstanceGuard.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <map>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qs {
namespace {

// Locks this process holds, by path. The descriptors stay open until the
// process ends: closing one would release the guard.
std::map<std::string, int>& heldLocks() {
    static std::map<std::string, int> locks;
    return locks;
}

// The folder of the lock file. Without a runtime directory, a private folder
// of this user in /tmp, which anyone could have made first: it is used only
// when it is a real folder (no link), owned by this user and closed to others.
bool lockFolder(const std::string& name, std::string& folder) {
    // The runtime directory the session made is the user's own and closed
    // to others' writes; the folder made here is closed to others entirely.
    mode_t notForOthers = 022;
    if (const char* dir = std::getenv("XDG_RUNTIME_DIR"); dir && *dir) {
        folder = dir;
    } else {
        folder = "/tmp/" + name + "-" + std::to_string(getuid());
        mkdir(folder.c_str(), 0700);
        notForOthers = 077;
    }
    struct stat info;
    if (lstat(folder.c_str(), &info) != 0) return errno == ENOENT; // nothing to lock in: no guard, but no threat
    return S_ISDIR(info.st_mode) && info.st_uid == getuid() && (info.st_mode & notForOthers) == 0;
}

enum class Lock { Taken, HeldElsewhere, Impossible };

Lock lockExclusively(const std::string& path, int flags) {
    if (heldLocks().contains(path)) return Lock::Taken;
    const int fd = open(path.c_str(), flags | O_CLOEXEC, 0600);
    if (fd < 0) return Lock::Impossible;
    int result;
    do {
        result = flock(fd, LOCK_EX | LOCK_NB);
    } while (result != 0 && errno == EINTR);
    if (result != 0) {
        const bool heldElsewhere = errno == EWOULDBLOCK;
        close(fd);
        return heldElsewhere ? Lock::HeldElsewhere : Lock::Impossible;
    }
    heldLocks().emplace(path, fd);
    return Lock::Taken;
}

} // namespace

std::string InstanceLockPath(const std::string& name) {
    std::string folder;
    lockFolder(name, folder);
    return folder + "/" + name + ".lock";
}

GuardResult TakeInstanceGuard(const std::string& name, const std::string& recordFolder) {
    std::string folder;
    if (!lockFolder(name, folder)) return GuardResult::Unsafe;
    const std::string lockFile = folder + "/" + name + ".lock";
    if (lockExclusively(lockFile, O_RDWR | O_CREAT | O_NOFOLLOW) == Lock::HeldElsewhere)
        return GuardResult::AnotherRuns;
    // The record folder itself is locked: no file of its own is left behind.
    if (lockExclusively(recordFolder, O_RDONLY | O_DIRECTORY) == Lock::HeldElsewhere) return GuardResult::AnotherRuns;
    return GuardResult::Alone;
}

} // namespace qs
