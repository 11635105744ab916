#include "app/InstanceGuard.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <map>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "crypto/Sha256.h"

namespace qs {
namespace {

// Locks this process holds, by path. The descriptors stay open until the
// process ends: closing one would release the guard.
std::map<std::string, int>& heldLocks() {
    static std::map<std::string, int> locks;
    return locks;
}

// A real folder (no link) of this user that no one else may enter.
bool privateFolder(const char* folder) {
    struct stat info;
    return lstat(folder, &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == geteuid() && (info.st_mode & 077) == 0;
}

} // namespace

std::string RuntimeFolderOf(const char* given, const std::string& perUserBase) {
    if (given && *given == '/' && privateFolder(given)) return given;
    const std::string perUser = perUserBase + "/" + std::to_string(geteuid());
    return privateFolder(perUser.c_str()) ? perUser : std::string();
}

std::string RuntimeFolder() { return RuntimeFolderOf(std::getenv("XDG_RUNTIME_DIR"), kPerUserRuntimeBase); }

namespace {

// The runtime directory when it may hold the guard, else empty.
std::string runtimeFolder() { return RuntimeFolder(); }

// Closes a program folder of this user to everyone else. True when the
// folder is this user's own, so that what lies in it is this user's to
// replace.
bool closeToOthers(const std::string& folder) {
    struct stat info;
    if (stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != geteuid()) return false;
    if ((info.st_mode & 077) != 0) chmod(folder.c_str(), info.st_mode & 07700);
    return true;
}

// Whether a lock file is one that no other user can open, and so lock: a
// plain file of this user, closed to others, under no other name.
bool onlyOurs(const struct stat& info) {
    return S_ISREG(info.st_mode) && info.st_uid == geteuid() && (info.st_mode & 077) == 0 && info.st_nlink == 1;
}

enum class Lock { Taken, HeldElsewhere, Impossible };

// Takes the lock file `path`. Something unfit under its name (another
// user's file, a link, a folder, a file others could open) is never
// locked; it is removed when `mayReplace` and a file of this user made in
// its place.
Lock lockFile(const std::string& path, bool mayReplace) {
    if (heldLocks().contains(path)) return Lock::Taken;
    for (int attempt = 0; attempt < 3; ++attempt) {
        // Read access is all flock() needs, and all a read-only disk gives.
        constexpr int kFlags = O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
        int fd = open(path.c_str(), kFlags | O_CREAT, 0600);
        if (fd < 0 && errno == EROFS) fd = open(path.c_str(), kFlags);
        struct stat info;
        if (fd >= 0 && fstat(fd, &info) == 0 && onlyOurs(info)) {
            int result;
            do {
                result = flock(fd, LOCK_EX | LOCK_NB);
            } while (result != 0 && errno == EINTR);
            if (result != 0) {
                const bool heldElsewhere = errno == EWOULDBLOCK;
                close(fd);
                return heldElsewhere ? Lock::HeldElsewhere : Lock::Impossible;
            }
            // A start beside this one may have replaced an unfit file just
            // now: a lock on a file that lost its name guards nothing.
            struct stat named;
            if (lstat(path.c_str(), &named) == 0 && named.st_dev == info.st_dev && named.st_ino == info.st_ino) {
                heldLocks().emplace(path, fd);
                return Lock::Taken;
            }
            close(fd);
            continue;
        }
        if (fd >= 0) {
            close(fd);
        } else {
            // Nothing there that could be made (a read-only or full folder),
            // or a fit file that could not be opened just now: left alone.
            struct stat found;
            if (lstat(path.c_str(), &found) != 0 || onlyOurs(found)) return Lock::Impossible;
        }
        if (!mayReplace || (unlink(path.c_str()) != 0 && rmdir(path.c_str()) != 0)) return Lock::Impossible;
    }
    return Lock::Impossible;
}

// The mark of the windows on the lock of their program folder: a shared
// byte-range lock (open file description lock, which the kernel keeps apart
// from the flock() of the folder lock) on its first byte, held as long as
// the lock. A command that finds the folder locked tells the windows from
// another command by it. Where the file system cannot keep it, the windows
// run unmarked, and a command takes them for another command: it waits for
// them and then says that the folder is in use, without blaming them.
void markWindows(const std::string& path) {
    const auto held = heldLocks().find(path);
    if (held == heldLocks().end()) return;
    struct flock mark {};
    mark.l_type = F_RDLCK;
    mark.l_whence = SEEK_SET;
    mark.l_start = 0;
    mark.l_len = 1;
    fcntl(held->second, F_OFD_SETLK, &mark);
}

bool markedByWindows(const std::string& path) {
    const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return false;
    struct flock probe {};
    probe.l_type = F_WRLCK;
    probe.l_whence = SEEK_SET;
    probe.l_start = 0;
    probe.l_len = 1;
    const bool marked = fcntl(fd, F_OFD_GETLK, &probe) == 0 && probe.l_type != F_UNLCK;
    close(fd);
    return marked;
}

} // namespace

std::string InstanceLockPath(const std::string& name) {
    const std::string folder = runtimeFolder();
    return folder.empty() ? std::string() : folder + "/" + name + ".lock";
}

std::string HandOverSocketPath(const std::string& name, const std::string& folder) {
    const std::string runtime = runtimeFolder();
    if (runtime.empty()) return {};
    Sha256 digest;
    digest.add(folder);
    // A short name: a socket's path has room for 107 bytes.
    return runtime + "/" + name + "-" + digest.hexDigest().substr(0, 16) + ".socket";
}

std::string FolderLockPath(const std::string& name, const std::string& folder) {
    return folder + "/." + name + ".lock";
}

namespace {

GuardResult TakeFolderLock(const std::string& name, const std::string& folder, bool folderIsOurs) {
    const std::string path = FolderLockPath(name, folder);
    if (lockFile(path, folderIsOurs) == Lock::HeldElsewhere)
        return markedByWindows(path) ? GuardResult::AnotherRuns : GuardResult::AnotherCommand;
    return GuardResult::Alone;
}

} // namespace

GuardResult TakeInstanceGuard(const std::string& name, const std::string& folder) {
    const bool folderIsOurs = closeToOthers(folder);
    if (const std::string lock = InstanceLockPath(name); !lock.empty())
        if (lockFile(lock, true) == Lock::HeldElsewhere) return GuardResult::AnotherRuns;
    // A command's short run on the folder is waited for, as commands wait
    // for each other: it is no running copy of the program.
    const auto deadline = std::chrono::steady_clock::now() + kCommandWait;
    GuardResult result = TakeFolderLock(name, folder, folderIsOurs);
    while (result == GuardResult::AnotherCommand && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        result = TakeFolderLock(name, folder, folderIsOurs);
    }
    if (result == GuardResult::Alone) markWindows(FolderLockPath(name, folder));
    return result;
}

GuardResult TakeFolderLock(const std::string& name, const std::string& folder) {
    return TakeFolderLock(name, folder, closeToOthers(folder));
}

} // namespace qs
