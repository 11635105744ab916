/*
 * Writes a file whole or not at all. The constructor reserves a hidden temporary file beside the
 * target with mode 0600, stream() opens it on first use, and commit() flushes, syncs, renames it
 * over the target and syncs the folder. The destructor removes the temporary file unless the
 * rename succeeded. The first failure recorded in outcome_ sticks, and after it stream() and
 * commit() write nothing.
 */
#include "exchange/core/SafeFile.h"

#include "exchange/core/ExportRecords.h"
#include "store/Gbk.h"
#include "store/SyncPath.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace qs::exchange {
namespace {

// "out.csv" gives ".", "/out.csv" gives "/", and "d/out.csv" gives "d".
std::string folderOf(const std::string& path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// A path ending in '/' gives an empty name, which the constructor refuses.
std::string nameOf(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace

std::string SystemReason(int error) {
    switch (error) {
        case EACCES:
        case EPERM:
            return "没有写入权限";
        case ENOSPC:
            return "磁盘空间不够";
        case EDQUOT:
            return "磁盘配额已用完";
        case EROFS:
            return "文件系统只读";
        case ENOENT:
        case ENOTDIR:
            return "文件夹不存在";
        case EISDIR:
            return "目标是一个文件夹";
        case ENAMETOOLONG:
            return "文件名太长";
        case EIO:
            return "磁盘读写错误";
        case EMFILE:
        case ENFILE:
            return "打开的文件过多";
        default:
            return std::string("系统错误 ") + std::to_string(error) + "（" + std::strerror(error) + "）";
    }
}

SafeFile::SafeFile(std::string target) : target_(std::move(target)) {
    if (nameOf(target_).empty()) {
        outcome_.error = "没有给出文件名";
        return;
    }
    // A hidden name in the target's folder, unique by mkstemp.
    std::string pattern = folderOf(target_) + "/." + nameOf(target_) + ".XXXXXX";
    // mkstemp rewrites the XXXXXX of `pattern` in place: "d/out.csv" reserves something like
    // "d/.out.csv.a1B2c3", and `pattern` then holds that name.
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0) {
        failWith("无法在目标文件夹中写入", errno);
        return;
    }
    // An export holds the work log itself: readable by its owner alone, as
    // the record files are, whatever the umask or an older file's mode.
    if (::fchmod(fd, 0600) != 0) {
        // errno is saved before close and unlink can change it.
        const int error = errno;
        ::close(fd);
        ::unlink(pattern.c_str());
        failWith("无法在目标文件夹中写入", error);
        return;
    }
    ::close(fd);
    temporary_ = pattern;
}

SafeFile::~SafeFile() {
    if (stream_) std::fclose(stream_);
    // Also runs after a failed commit, so a failure never leaves the temporary file behind.
    if (!committed_ && !temporary_.empty()) ::unlink(temporary_.c_str());
}

std::FILE* SafeFile::stream() {
    // The file is opened once, by path, since the descriptor from mkstemp was closed. Once the
    // object has failed, this returns null.
    if (!stream_ && ok()) {
        stream_ = std::fopen(temporary_.c_str(), "wb");
        if (!stream_) failWith("无法写入", errno);
    }
    return stream_;
}

void SafeFile::startWriteback() {
    // sync_file_range only starts writeback, without waiting, and its result is ignored.
    if (!stream_ || std::fflush(stream_) != 0) return; // a failed flush shows again at commit()
    ::sync_file_range(::fileno(stream_), 0, 0, SYNC_FILE_RANGE_WRITE);
}

void SafeFile::fail(std::string error) {
    // A later failure never overwrites the first one.
    if (outcome_.ok()) outcome_.error = std::move(error);
}

void SafeFile::failWith(const char* step, int error) {
    fail(std::string(step) + "“" + target_ + "”：" + SystemReason(error));
}

Outcome SafeFile::commit() {
    if (stream_) {
        const bool written = std::fflush(stream_) == 0 && !std::ferror(stream_);
        // errno is taken before fclose can change it. If the flush failed, that value is reported,
        // otherwise the one fclose leaves.
        const int error = errno;
        const bool closed = std::fclose(stream_) == 0;
        stream_ = nullptr;
        if (!written || !closed) failWith("无法写入", written ? errno : error);
    }
    if (!ok()) return outcome_;
    // The content must be on disk before the rename makes the target name point at it.
    if (!SyncPath(temporary_)) {
        failWith("无法写入", errno);
        return outcome_;
    }
    if (::rename(temporary_.c_str(), target_.c_str()) != 0) {
        failWith("无法替换", errno);
        return outcome_;
    }
    committed_ = true;
    // The folder sync's result is ignored: the rename has already happened, and the outcome stays
    // a success.
    SyncPath(folderOf(target_)); // the rename itself
    return outcome_;
}

Outcome SafeFile::finish(const Scan& scan) {
    // Same checks as ScanProblem: a store error is reported first, then an empty pass.
    if (scan.code != 0)
        fail("无法读取记录：" + std::to_string(scan.code) + GbkToUtf8(StoreError(scan.code)).text);
    else if (scan.records == 0)
        fail(kNothingToExport);
    return commit();
}

} // namespace qs::exchange
