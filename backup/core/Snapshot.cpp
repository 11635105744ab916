#include "backup/core/Snapshot.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

#include "crypto/Sha256.h"
#include "files/SafeFile.h"

namespace qs::backup {
namespace {

constexpr int kBusyWaitMs = 5000;

// Header fields that SQLite's online backup sets afresh in the copy: the
// change counter, the schema cookie, and the two version numbers.
constexpr int kChangedFields[] = {24, 40, 92, 96};

constexpr std::size_t kHeaderSize = 100;
constexpr std::size_t kChunk = 1 << 20;

// A FileDigest taken in as the file is read from its start, in chunks.
class Digest {
public:
    // Takes the next chunk; the header fields of the first are kept apart
    // and zeroed in `data` itself.
    void add(std::uint8_t* data, std::size_t size) {
        if (first_ && size >= kHeaderSize)
            for (int field : kChangedFields) {
                fields_.append(reinterpret_cast<const char*>(data) + field, 4);
                std::fill_n(data + field, 4, 0);
            }
        first_ = false;
        pages_.add(data, size);
    }

    std::string text() { return text(fields_); }

    // The digest with the header fields `fields` in place of those taken in.
    std::string text(const std::string& fields) {
        static const char kHex[] = "0123456789abcdef";
        std::string text = pages_.hexDigest() + "-";
        for (unsigned char byte : fields) {
            text += kHex[byte >> 4];
            text += kHex[byte & 15];
        }
        return text;
    }

private:
    Sha256 pages_;
    std::string fields_;
    bool first_ = true;
};

// The header fields of a first chunk, before they are masked.
std::string headerFields(const std::uint8_t* data, std::size_t size) {
    std::string fields;
    if (size >= kHeaderSize)
        for (int field : kChangedFields) fields.append(reinterpret_cast<const char*>(data) + field, 4);
    return fields;
}

// The digest of the file's pages read through `pages`, and its size.
bool hashPages(int pages, Digest& digest, off_t& size) {
    std::vector<std::uint8_t> buffer(kChunk);
    size = 0;
    ssize_t got;
    while ((got = ::pread(pages, buffer.data(), buffer.size(), size)) != 0) {
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return false;
        digest.add(buffer.data(), static_cast<std::size_t>(got));
        size += got;
    }
    return true;
}

// Whether `copy` holds the pages of the file read through `pages`; its own
// header fields (those a backup changes) and its size given, and its bytes
// taken into `hashed` as they are read, when there is one.
bool sameAs(int pages, const std::filesystem::path& copy, std::string& fields, off_t& size, Digest* hashed = nullptr) {
    const int fd = ::open(copy.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return false;
    std::vector<std::uint8_t> ours(kChunk), theirs(kChunk);
    bool same = true;
    size = 0;
    ssize_t got;
    while (same && (got = ::read(fd, theirs.data(), theirs.size())) != 0) {
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) break;
        const std::size_t length = static_cast<std::size_t>(got);
        same = ::pread(pages, ours.data(), length, size) == got;
        if (size == 0) fields = headerFields(theirs.data(), length);
        if (hashed) hashed->add(theirs.data(), length);
        if (same && size == 0 && length >= kHeaderSize) {
            for (int field : kChangedFields) {
                std::fill_n(ours.begin() + field, 4, 0);
                std::fill_n(theirs.begin() + field, 4, 0);
            }
        }
        same = same && std::memcmp(ours.data(), theirs.data(), length) == 0;
        size += got;
    }
    ::close(fd);
    return same && got == 0 && size > 0;
}

// Waits for a writer's commit in short steps: a commit holds the file for a
// moment, and long sleeps could miss the gaps between commits.
int waitBriefly(void*, int attempts) {
    if (attempts >= kBusyWaitMs) return 0; // about 1 ms each
    sqlite3_sleep(1);
    return 1;
}

Outcome sqliteFailure(sqlite3* db, Problem problem, const std::string& what) {
    return {problem, what + ": " + (db ? sqlite3_errmsg(db) : "out of memory")};
}

} // namespace

Problem ProblemOfErrno(int error) {
    switch (error) {
        case ENOSPC:
        case EDQUOT:
            return Problem::DiskFull;
        case EACCES:
        case EPERM:
        case EROFS:
            return Problem::NotWritable;
        case ENOENT:
            return Problem::SourceMissing;
    }
    return Problem::WriteFailed;
}

Problem ProblemOfSqliteWrite(int rc) {
    switch (rc & 0xFF) {
        case SQLITE_FULL:
            return Problem::DiskFull;
        case SQLITE_CANTOPEN:
        case SQLITE_READONLY:
        case SQLITE_PERM:
            return Problem::NotWritable;
    }
    return Problem::WriteFailed;
}

Snapshot::~Snapshot() {
    if (db_) {
        sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close_v2(db_);
    }
    if (pages_ >= 0) ::close(pages_);
}

Outcome Snapshot::open(const std::filesystem::path& source) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(source, ec)) return {Problem::SourceMissing, source.string()};
    pages_ = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
    if (pages_ < 0)
        return {ProblemOfErrno(errno) == Problem::SourceMissing ? Problem::SourceMissing : Problem::SourceUnreadable,
                source.string()};
    // Read-write, so that a journal left by an interrupted write is rolled
    // back before anything is read; nothing is written otherwise.
    int rc = sqlite3_open_v2(source.c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr);
    if (rc != SQLITE_OK) return sqliteFailure(db_, Problem::SourceUnreadable, source.string());
    sqlite3_busy_handler(db_, waitBriefly, nullptr);
    rc = sqlite3_exec(db_, "BEGIN; SELECT count(*) FROM sqlite_schema;", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return sqliteFailure(db_, Problem::SourceUnreadable, source.string());
    return {};
}

std::string Snapshot::identity() const {
    struct stat info;
    std::uint8_t counter[4] = {};
    if (::fstat(pages_, &info) != 0 || ::pread(pages_, counter, sizeof counter, 24) != sizeof counter) return {};
    return std::to_string(info.st_size) + ":" + std::to_string(info.st_mtim.tv_sec) + "." +
           std::to_string(info.st_mtim.tv_nsec) + ":" +
           std::to_string(counter[0] << 24 | counter[1] << 16 | counter[2] << 8 | counter[3]);
}

std::string Snapshot::digestOfCopy(const std::filesystem::path& copy) const {
    Digest digest;
    std::string fields;
    off_t size = 0;
    return sameAs(pages_, copy, fields, size, &digest) ? digest.text() : std::string();
}

Outcome Snapshot::backUpTo(const std::filesystem::path& target, files::Placement placement, std::string& digest) {
    Digest pages;
    off_t hashedSize = 0;
    bool hashed = false;
    // Both only read the file, which the read transaction keeps as it is.
    std::thread hashing([&] { hashed = hashPages(pages_, pages, hashedSize); });
    Outcome outcome = copyTo(target, placement);
    hashing.join();
    if (!outcome.ok()) return outcome;
    std::string fields;
    off_t copiedSize = 0;
    const bool same = sameAs(pages_, target, fields, copiedSize);
    if (same && hashed && copiedSize == hashedSize) {
        digest = pages.text(fields);
    } else {
        // A copy of another length than the file (pages past the end that
        // SQLite does not copy): hashed as it is read back.
        digest = same ? digestOfCopy(target) : std::string();
    }
    if (digest.empty()) return {Problem::WriteFailed, target.filename().string() + ": the copy differs"};
    return {};
}

Outcome Snapshot::copyTo(const std::filesystem::path& target, files::Placement placement) {
    // SQLite writes into the new file the facility made (empty, 0600): an
    // empty file is an empty database to it.
    files::SafeFile file(target.string(), placement);
    if (!file.ok()) return {ProblemOfErrno(file.error()), target.string()};
    sqlite3* copy = nullptr;
    int rc = sqlite3_open_v2(file.temporaryPath().c_str(), &copy, SQLITE_OPEN_READWRITE, nullptr);
    // The copy is a scratch file until it is complete and synced below.
    if (rc == SQLITE_OK)
        rc = sqlite3_exec(copy, "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF;", nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK) {
        sqlite3_backup* backup = sqlite3_backup_init(copy, "main", db_, "main");
        if (!backup) {
            rc = sqlite3_errcode(copy);
        } else {
            rc = sqlite3_backup_step(backup, -1);
            const int finished = sqlite3_backup_finish(backup);
            rc = rc == SQLITE_DONE ? finished : (rc == SQLITE_OK ? SQLITE_ERROR : rc);
        }
    }
    Outcome outcome;
    if (rc != SQLITE_OK) outcome = sqliteFailure(copy, ProblemOfSqliteWrite(rc), target.string());
    sqlite3_close_v2(copy);
    if (!outcome.ok()) return outcome;
    if (!file.commit()) return {ProblemOfErrno(file.error() ? file.error() : EIO), target.string()};
    return {};
}

std::string FileDigest(const std::filesystem::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return {};
    Digest digest;
    std::vector<std::uint8_t> buffer(kChunk);
    ssize_t got;
    while ((got = ::read(fd, buffer.data(), buffer.size())) != 0) {
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) break;
        digest.add(buffer.data(), static_cast<std::size_t>(got));
    }
    ::close(fd);
    if (got < 0) return {};
    return digest.text();
}

std::string PagesPart(const std::string& fileDigest) { return fileDigest.substr(0, fileDigest.find('-')); }

} // namespace qs::backup
