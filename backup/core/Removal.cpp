#include "backup/core/Removal.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace qs::backup {
namespace fs = std::filesystem;
namespace {

constexpr char kRemovedPrefix[] = ".pruned-";
// A backup holds files only, and so does a staged one cut short: one level
// more is kept for what no one expects there.
constexpr int kDepth = 2;
// Passes over a folder before giving up on what will not go.
constexpr int kPasses = 16;

// What follows runs in a child of a program that may have threads: system
// calls only, nothing allocated.

// Calls `visit` with the name of each entry of the folder open at `folder`
// (not "." nor ".."), pass after pass while it finds any it was asked to
// visit (`visit` says so).
template <typename Visit>
void forEachEntry(int folder, Visit visit) {
    alignas(dirent64) char buffer[8192];
    for (int pass = 0; pass < kPasses; ++pass) {
        bool found = false;
        ::lseek(folder, 0, SEEK_SET);
        ssize_t got;
        while ((got = ::getdents64(folder, buffer, sizeof buffer)) > 0)
            for (ssize_t at = 0; at < got;) {
                const auto* entry = reinterpret_cast<const dirent64*>(buffer + at);
                at += entry->d_reclen;
                const char* name = entry->d_name;
                if (std::strcmp(name, ".") != 0 && std::strcmp(name, "..") != 0 && visit(name)) found = true;
            }
        if (!found) return;
    }
}

// Removes `name` in the folder open at `folder`: a file or a link itself
// (never what it points to), a folder with what it holds, `depth` levels
// down at most.
void removeEntry(int folder, const char* name, int depth) {
    if (::unlinkat(folder, name, 0) == 0 || errno != EISDIR) return;
    const int inner = ::openat(folder, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (inner < 0) return;
    if (depth > 0)
        forEachEntry(inner, [&](const char* entry) {
            removeEntry(inner, entry, depth - 1);
            return true;
        });
    ::close(inner);
    ::unlinkat(folder, name, AT_REMOVEDIR);
}

void removeWaiting(int location) {
    forEachEntry(location, [&](const char* name) {
        if (std::strncmp(name, kRemovedPrefix, sizeof kRemovedPrefix - 1) != 0) return false;
        removeEntry(location, name, kDepth);
        return true;
    });
}

} // namespace

fs::path RemovedName(const fs::path& location, const std::string& name) { return location / (kRemovedPrefix + name); }

bool IsRemovedName(const std::string& name) { return name.starts_with(kRemovedPrefix); }

void RemoveInBackground(const fs::path& location) {
    const int folder = ::open(location.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (folder < 0) return;
    // Every remover holds the folder's lock shared while it runs (the
    // descriptor it inherits holds it): WaitForRemovals takes it whole.
    while (::flock(folder, LOCK_SH) != 0 && errno == EINTR) {
    }
    const pid_t child = ::fork();
    if (child == 0) {
        // The remover is the child's child, so that no one waits for it;
        // in a session of its own, so that the end of the caller's terminal
        // does not stop it; holding nothing open but the folder.
        const pid_t remover = ::fork();
        if (remover == 0) {
            ::setsid();
            if (folder > 0) ::close_range(0, static_cast<unsigned>(folder) - 1, 0);
            ::close_range(static_cast<unsigned>(folder) + 1, ~0U, 0);
            ::setpriority(PRIO_PROCESS, 0, 10);
        }
        if (remover <= 0) removeWaiting(folder);
        ::_exit(0);
    }
    if (child < 0) removeWaiting(folder);
    while (child > 0 && ::waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
    }
    ::close(folder);
}

void WaitForRemovals(const fs::path& location) {
    const int folder = ::open(location.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (folder < 0) return;
    while (::flock(folder, LOCK_EX) != 0 && errno == EINTR) {
    }
    ::close(folder);
}

} // namespace qs::backup
