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

// Lock files this process holds, by path. The descriptors stay open until
// the process ends: closing one would release the guard.
std::map<std::string, int>& heldLocks() {
    static std::map<std::string, int> locks;
    return locks;
}

std::string runtimeDirectory(const std::string& name) {
    if (const char* dir = std::getenv("XDG_RUNTIME_DIR"); dir && *dir) return dir;
    // Without a runtime directory, a private folder of this user in /tmp.
    std::string dir = "/tmp/" + name + "-" + std::to_string(getuid());
    mkdir(dir.c_str(), 0700);
    return dir;
}

} // namespace

std::string InstanceLockPath(const std::string& name) {
    return runtimeDirectory(name) + "/" + name + ".lock";
}

bool AnotherInstanceRuns(const std::string& name) {
    const std::string path = InstanceLockPath(name);
    if (heldLocks().contains(path)) return false;

    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    int result;
    do {
        result = flock(fd, LOCK_EX | LOCK_NB);
    } while (result != 0 && errno == EINTR);
    if (result != 0) {
        const bool heldElsewhere = errno == EWOULDBLOCK;
        close(fd);
        return heldElsewhere;
    }
    heldLocks().emplace(path, fd);
    return false;
}

} // namespace qs
