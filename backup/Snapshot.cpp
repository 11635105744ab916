/*
 * Takes a consistent view of an SQLite record file for backing up. open holds a read transaction
 * and, alongside it, a raw read-only descriptor of the same file. addContent hashes the file's
 * bytes through that descriptor, and copyTo writes a full copy through SQLite's online backup API
 * and then syncs it. Both need a successful open first. The destructor commits the read
 * transaction and closes both handles. Free helpers map errno and SQLite result codes to a
 * Problem, and hash or sync files by path.
 */
#include "backup/Snapshot.h"

#include <fcntl.h>
#include <nettle/sha2.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <vector>

namespace qs::backup {
namespace {

constexpr int kBusyWaitMs = 5000;

// Waits for a writer's commit in short steps: a commit holds the file for a
// moment, and long sleeps could miss the gaps between commits.
int waitBriefly(void*, int attempts) {
    // The handler is called with a rising attempt count and sleeps about 1 ms each time, so a busy
    // file is retried for roughly five seconds. Returning 0 then makes SQLite give up with
    // SQLITE_BUSY.
    if (attempts >= kBusyWaitMs) return 0;  // about 1 ms each
    sqlite3_sleep(1);
    return 1;
}

Outcome sqliteFailure(sqlite3* db, Problem problem, const std::string& what) {
    // A null handle means sqlite3_open_v2 could not even allocate one, so no SQLite message is
    // available.
    return {problem, what + ": " + (db ? sqlite3_errmsg(db) : "out of memory")};
}

} // namespace

Problem ProblemOfErrno(int error) {
    switch (error) {
    case ENOSPC:
    case EDQUOT: return Problem::DiskFull;
    case EACCES:
    case EPERM:
    case EROFS: return Problem::NotWritable;
    case ENOENT: return Problem::SourceMissing;
    }
    return Problem::WriteFailed;
}

Problem ProblemOfSqliteWrite(int rc) {
    // Masking keeps the primary result code, so an extended code such as a specific read-only
    // variant still maps by its primary code.
    switch (rc & 0xFF) {
    case SQLITE_FULL: return Problem::DiskFull;
    case SQLITE_CANTOPEN:
    case SQLITE_READONLY:
    case SQLITE_PERM: return Problem::NotWritable;
    }
    return Problem::WriteFailed;
}

Snapshot::~Snapshot() {
    if (db_) {
        sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close_v2(db_);
    }
    // pages_ stays negative when open never got a descriptor, so it is closed only if opened.
    if (pages_ >= 0) ::close(pages_);
}

Outcome Snapshot::open(const std::filesystem::path& source) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(source, ec)) return {Problem::SourceMissing, source.string()};
    pages_ = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
    // A missing file keeps its own problem; every other open error counts as unreadable.
    if (pages_ < 0) return {ProblemOfErrno(errno) == Problem::SourceMissing ? Problem::SourceMissing : Problem::SourceUnreadable, source.string()};
    // Read-write, so that a journal left by an interrupted write is rolled
    // back before anything is read; nothing is written otherwise.
    int rc = sqlite3_open_v2(source.c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr);
    if (rc != SQLITE_OK) return sqliteFailure(db_, Problem::SourceUnreadable, source.string());
    sqlite3_busy_handler(db_, waitBriefly, nullptr);
    // BEGIN alone is deferred; the SELECT performs the first read and so actually starts the read
    // transaction. That transaction is held until the destructor's COMMIT.
    rc = sqlite3_exec(db_, "BEGIN; SELECT count(*) FROM sqlite_schema;", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return sqliteFailure(db_, Problem::SourceUnreadable, source.string());
    return {};
}

Outcome Snapshot::addContent(sha256_ctx& digest) {
    // The file name comes from SQLite's handle for the main database, since the descriptor carries
    // no path.
    if (!AddPages(pages_, digest)) return {Problem::SourceUnreadable, sqlite3_db_filename(db_, "main")};
    return {};
}

Outcome Snapshot::copyTo(const std::filesystem::path& target) {
    sqlite3* copy = nullptr;
    int rc = sqlite3_open_v2(target.c_str(), &copy, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    // The copy is a scratch file until it is complete and synced below.
    if (rc == SQLITE_OK) rc = sqlite3_exec(copy, "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF;", nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK) {
        sqlite3_backup* backup = sqlite3_backup_init(copy, "main", db_, "main");
        if (!backup) {
            rc = sqlite3_errcode(copy);
        } else {
            // Passing -1 copies every page in one step; success is SQLITE_DONE. Then the finish
            // code decides. An OK step, which means pages were left over, counts as an error, and
            // any other step error is kept.
            rc = sqlite3_backup_step(backup, -1);
            const int finished = sqlite3_backup_finish(backup);
            rc = rc == SQLITE_DONE ? finished : (rc == SQLITE_OK ? SQLITE_ERROR : rc);
        }
    }
    Outcome outcome;
    if (rc != SQLITE_OK) outcome = sqliteFailure(copy, ProblemOfSqliteWrite(rc), target.string());
    sqlite3_close_v2(copy);
    // Runs only after the handle is closed, so every page has been written before the fsync.
    // SyncPath leaves the fsync's errno in place for this mapping.
    if (outcome.ok() && !SyncPath(target)) outcome = {ProblemOfErrno(errno), target.string()};
    return outcome;
}

bool AddPages(int fd, sha256_ctx& digest) {
    // The file is read in 1 MiB chunks at explicit offsets, so the descriptor's position never
    // matters.
    std::vector<std::uint8_t> buffer(1 << 20);
    bool first = true;
    ssize_t got;
    off_t offset = 0;
    while ((got = ::pread(fd, buffer.data(), buffer.size(), offset)) > 0) {
        offset += got;
        // In the first chunk, when it holds at least 100 bytes, four 4-byte fields at offsets 24,
        // 40, 92 and 96 are zeroed before hashing. Two copies that differ only there hash the
        // same.
        if (first && got >= 100)
            for (int field : {24, 40, 92, 96}) std::fill_n(buffer.begin() + field, 4, 0);
        first = false;
        sha256_update(&digest, static_cast<std::size_t>(got), buffer.data());
    }
    // True only when reading ended at end of file; a read error gives false.
    return got == 0;
}

std::string FileDigest(const std::filesystem::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return {};
    sha256_ctx digest;
    sha256_init(&digest);
    std::vector<std::uint8_t> buffer(1 << 20);
    ssize_t got;
    while ((got = ::read(fd, buffer.data(), buffer.size())) > 0) sha256_update(&digest, static_cast<std::size_t>(got), buffer.data());
    ::close(fd);
    // An empty string means the file could not be opened or read, never a digest.
    return got < 0 ? std::string() : HexDigest(digest);
}

std::string HexDigest(sha256_ctx& digest) {
    std::uint8_t bytes[SHA256_DIGEST_SIZE];
    sha256_digest(&digest, sizeof bytes, bytes);
    static const char kHex[] = "0123456789abcdef";
    std::string text;
    for (std::uint8_t byte : bytes) {
        text += kHex[byte >> 4];
        text += kHex[byte & 15];
    }
    return text;
}

bool SyncPath(const std::filesystem::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool synced = ::fsync(fd) == 0;
    // close may overwrite errno, so the fsync's error is saved and restored for the caller.
    const int error = errno;
    ::close(fd);
    errno = error;
    return synced;
}

} // namespace qs::backup
