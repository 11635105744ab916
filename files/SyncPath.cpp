/*
 * Makes renames and writes reach disk: SyncPath fsyncs a read-only descriptor of a file or folder,
 * and RenameDurably renames, then syncs the destination folder and the source folder when it
 * differs.
 */
#include "files/SyncPath.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace qs::files {

bool SyncPath(const std::filesystem::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool synced = ::fsync(fd) == 0;
    // errno is saved before close, so the caller sees fsync's error rather than close's.
    const int error = errno;
    ::close(fd);
    errno = error;
    return synced;
}

std::filesystem::path FolderOf(const std::filesystem::path& path) {
    return path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
}

bool RenameDurably(const std::filesystem::path& from, const std::filesystem::path& to) {
    if (std::rename(from.c_str(), to.c_str()) != 0) return false;
    const std::filesystem::path before = FolderOf(from), after = FolderOf(to);
    SyncPath(after);
    if (before != after) SyncPath(before);
    return true;
}

} // namespace qs::files
