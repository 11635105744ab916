/*
 * Syncs a path by opening it read-only just to fsync it; the errno of a failed sync is put back
 * after the close, for the caller to report.
 */
#include "store/SyncPath.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace qs {

bool SyncPath(const std::filesystem::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool synced = ::fsync(fd) == 0;
    const int error = errno;
    ::close(fd);
    errno = error;
    return synced;
}

} // namespace qs
