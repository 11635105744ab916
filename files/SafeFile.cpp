/*
 * Writes a file whole through a new file. The constructor makes it, either with mkostemp beside
 * the target or exclusively under the target's own name. write(), stream() or the descriptor fill
 * it, and commit() flushes, syncs and closes it, then renames it over the target. failWith keeps
 * only the first failure, after which later steps only close. The destructor unlinks an
 * uncommitted new file. AppendDurably and RemoveUnfinished reuse the name helpers.
 */
#include "files/SafeFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "files/SyncPath.h"

namespace qs::files {
namespace {

// "a/b" gives "a", "b" gives ".", and "/b" gives "/" rather than an empty folder.
std::string folderOf(const std::string& path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string nameOf(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The new files of a target are hidden names beside it: ".<name>." and six
// characters chosen by mkstemp.
std::string temporaryPrefix(const std::string& target) { return "." + nameOf(target) + "."; }
constexpr std::size_t kUniqueLength = 6;

} // namespace

SafeFile::SafeFile(std::string target, Placement placement) : target_(std::move(target)), placement_(placement) {
    // A target ending in a slash has an empty name ("a/b/" gives ""), so it fails at Create with
    // EISDIR before anything is made.
    if (nameOf(target_).empty()) {
        failWith(Step::Create, EISDIR);
        return;
    }
    if (placement_ == Placement::InStagedFolder) {
        // A new file only (never a planted one, nor through a link), and
        // 0600 whatever the umask.
        fd_ = ::open(target_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd_ < 0 || ::fchmod(fd_, 0600) != 0) {
            failWith(Step::Create, errno);
            return;
        }
        // Here the new file is the target itself, so a destructor that runs without commit()
        // unlinks it.
        temporary_ = target_;
        return;
    }
    // mkstemp makes the file with O_EXCL and mode 0600, whatever the umask:
    // no one else can open it, and it never follows a planted link.
    std::string pattern = folderOf(target_) + "/" + temporaryPrefix(target_) + std::string(kUniqueLength, 'X');
    // For "/d/log.txt" the pattern is "/d/.log.txt.XXXXXX". mkostemp replaces the six X in place,
    // so afterwards pattern holds the real name.
    fd_ = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd_ < 0) {
        failWith(Step::Create, errno);
        return;
    }
    temporary_ = pattern;
}

SafeFile::~SafeFile() {
    // Once fdopen has wrapped fd_, fclose closes it too, so only one of the two is closed.
    if (stream_)
        std::fclose(stream_);
    else if (fd_ >= 0)
        ::close(fd_);
    if (!committed_ && !temporary_.empty()) ::unlink(temporary_.c_str());
}

std::FILE* SafeFile::stream() {
    if (!stream_ && ok()) {
        stream_ = ::fdopen(fd_, "wb");
        if (!stream_) failWith(Step::Write, errno);
    }
    return stream_;
}

// Bytes go through the stream when one exists, so they stay after what it has buffered. The raw
// loop retries EINTR and partial writes, and a write that returns zero counts as EIO.
bool SafeFile::write(std::string_view bytes) {
    if (!ok()) return false;
    if (stream_) {
        if (std::fwrite(bytes.data(), 1, bytes.size(), stream_) == bytes.size()) return true;
        failWith(Step::Write, errno ? errno : EIO);
        return false;
    }
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd_, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) {
            failWith(Step::Write, written < 0 ? errno : EIO);
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

void SafeFile::startWriteback() {
    if (!ok() || (stream_ && std::fflush(stream_) != 0)) return; // a failed flush shows again at commit()
    ::sync_file_range(fd_, 0, 0, SYNC_FILE_RANGE_WRITE);
}

// Kept as a Write failure with error() left at 0.
void SafeFile::fail(std::string message) {
    if (!ok()) return;
    step_ = Step::Write;
    message_ = std::move(message);
}

void SafeFile::failWith(Step step, int error) {
    if (!ok()) return;
    step_ = step;
    error_ = error;
}

bool SafeFile::commit() {
    if (stream_) {
        const bool flushed = std::fflush(stream_) == 0 && !std::ferror(stream_);
        if (!flushed) failWith(Step::Write, errno ? errno : EIO);
    }
    // The bytes, however they were written (by a library through the path
    // too), are those of this one file: syncing its descriptor brings them
    // all to disk.
    if (ok() && ::fsync(fd_) != 0) failWith(Step::Write, errno);
    // Closing happens even after a failure, and an fd_ below 0 (a failed constructor) counts as
    // closed. After this the destructor has only the unlink left.
    const bool closed = stream_ ? std::fclose(stream_) == 0 : fd_ < 0 || ::close(fd_) == 0;
    if (!closed) failWith(Step::Write, errno);
    stream_ = nullptr;
    fd_ = -1;
    if (!ok()) return false;
    if (placement_ == Placement::InStagedFolder) {
        committed_ = true;
        return true;
    }
    // On failure committed_ stays false, so the destructor unlinks the new file and the target
    // keeps its old content.
    if (::rename(temporary_.c_str(), target_.c_str()) != 0) {
        failWith(Step::Rename, errno);
        return false;
    }
    committed_ = true;
    SyncPath(folderOf(target_)); // the rename itself
    return true;
}

bool AppendDurably(const std::string& path, std::string_view bytes) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat info;
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        const int error = S_ISREG(info.st_mode) ? errno : EINVAL;
        ::close(fd);
        errno = error;
        return false;
    }
    std::size_t written = 0;
    int error = 0;
    while (written < bytes.size()) {
        const ssize_t step = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (step < 0 && errno == EINTR) continue;
        if (step <= 0) {
            // A write that returns zero is taken as a full disk.
            error = step < 0 ? errno : ENOSPC;
            break;
        }
        written += static_cast<std::size_t>(step);
    }
    if (error == 0 && ::fdatasync(fd) != 0) error = errno;
    // The file is cut back to its size at open. A 100-byte file that gets 40 of 60 appended bytes
    // before ENOSPC returns to 100 bytes.
    if (error != 0 && ::ftruncate(fd, info.st_size) == 0) ::fdatasync(fd);
    ::close(fd);
    errno = error;
    return error == 0;
}

void RemoveUnfinished(const std::string& target) {
    const std::string folder = folderOf(target);
    const std::string prefix = temporaryPrefix(target);
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return;
    bool removed = false;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view name = entry->d_name;
        // Only names shaped like a Beside file match. For target "log.txt" the prefix ".log.txt."
        // has nine characters, so only fifteen-character names starting with it are removed.
        if (name.size() == prefix.size() + kUniqueLength && name.starts_with(prefix))
            removed = ::unlink((folder + "/" + entry->d_name).c_str()) == 0 || removed;
    }
    ::closedir(dir);
    // The folder is synced only when at least one name was removed.
    if (removed) SyncPath(folder);
}

} // namespace qs::files
