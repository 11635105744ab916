#include "files/Folders.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "files/SyncPath.h"

namespace qs::files {

Kind KindOf(const std::filesystem::path& path) {
    struct stat info;
    if (::fstatat(AT_FDCWD, path.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT ? Kind::Missing : Kind::SomethingElse;
    if (S_ISLNK(info.st_mode)) return Kind::Link;
    if (!S_ISDIR(info.st_mode) && !S_ISREG(info.st_mode)) return Kind::SomethingElse;
    if (info.st_uid != ::geteuid()) return Kind::OtherUsers;
    return S_ISDIR(info.st_mode) ? Kind::OwnFolder : Kind::OwnFile;
}

bool MakePrivateFolder(const std::filesystem::path& path) {
    const bool made = ::mkdir(path.c_str(), 0700) == 0;
    if (!made && errno != EEXIST) return false;
    // What is there now, opened without following a link: a link or a file
    // fails the open, a folder is checked for its owner and its mode.
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ELOOP || errno == ENOTDIR) errno = KindOf(path) == Kind::Link ? ELOOP : ENOTDIR;
        return false;
    }
    struct stat info;
    bool ok = ::fstat(fd, &info) == 0;
    if (ok && info.st_uid != ::geteuid()) {
        ok = false;
        errno = EPERM;
    }
    if (ok && (info.st_mode & 07777) != 0700) ok = ::fchmod(fd, 0700) == 0;
    if (ok && made) ok = ::fsync(fd) == 0 && SyncPath(FolderOf(path));
    const int error = errno;
    ::close(fd);
    errno = error;
    return ok;
}

} // namespace qs::files
