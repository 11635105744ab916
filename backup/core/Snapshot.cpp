#include "backup/core/Snapshot.h"

#include <fcntl.h>
#include <sys/mman.h>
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
// Pages SQLite copies between two hand-overs to the disk (4 MiB of 4 KiB pages).
constexpr int kPagesPerStep = 1024;

// A FileDigest taken in as the file is read from its start, in pieces.
class Digest {
public:
    // Takes the next piece; the header fields of the first are kept apart
    // and hashed as zeros.
    void add(const std::uint8_t* data, std::size_t size) {
        if (first_ && size >= kHeaderSize) {
            std::uint8_t header[kHeaderSize];
            std::copy_n(data, kHeaderSize, header);
            takeFieldsOf(header);
            for (int field : kChangedFields) std::fill_n(header + field, 4, 0);
            pages_.add(header, kHeaderSize);
            data += kHeaderSize;
            size -= kHeaderSize;
        }
        first_ = false;
        pages_.add(data, size);
    }

    // The fields of `header` in place of those taken: the digest of a file
    // whose pages are those added and whose header fields are these.
    void takeFieldsOf(const std::uint8_t* header) {
        fields_.clear();
        for (int field : kChangedFields) fields_.append(reinterpret_cast<const char*>(header) + field, 4);
    }

    std::string text() {
        static const char kHex[] = "0123456789abcdef";
        std::string text = pages_.hexDigest() + "-";
        for (unsigned char byte : fields_) {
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

// Whether `size` bytes of a copy at `offset` are those of the file; in the
// header, the fields a backup sets afresh are left out.
bool samePiece(const std::uint8_t* copy, const std::uint8_t* file, std::size_t size, std::size_t offset) {
    std::size_t from = 0;
    if (offset == 0 && size >= kHeaderSize) {
        std::size_t at = 0;
        for (int field : kChangedFields) {
            if (std::memcmp(copy + at, file + at, field - at) != 0) return false;
            at = field + 4;
        }
        if (std::memcmp(copy + at, file + at, kHeaderSize - at) != 0) return false;
        from = kHeaderSize;
    }
    return std::memcmp(copy + from, file + from, size - from) == 0;
}

// A file mapped for reading, whole; empty when it cannot be.
class Mapping {
public:
    explicit Mapping(int fd) {
        struct stat info {};
        if (::fstat(fd, &info) != 0 || info.st_size <= 0) return;
        void* mapped = ::mmap(nullptr, static_cast<std::size_t>(info.st_size), PROT_READ, MAP_SHARED, fd, 0);
        if (mapped == MAP_FAILED) return;
        data_ = static_cast<const std::uint8_t*>(mapped);
        size_ = static_cast<std::size_t>(info.st_size);
        ::madvise(mapped, size_, MADV_SEQUENTIAL);
    }
    ~Mapping() {
        if (data_) ::munmap(const_cast<std::uint8_t*>(data_), size_);
    }
    Mapping(const Mapping&) = delete;
    Mapping& operator=(const Mapping&) = delete;

    const std::uint8_t* data() const { return data_; }
    std::size_t size() const { return size_; }

private:
    const std::uint8_t* data_ = nullptr;
    std::size_t size_ = 0;
};

// Whether bytes `from` to `to` of the copy are the file's, read from their
// pages in memory (the header fields a backup sets afresh aside).
bool sameBytes(const Mapping& copy, const Mapping& file, std::size_t from, std::size_t to) {
    if (copy.size() < to || file.size() < to) return false;
    for (std::size_t offset = from; offset < to; offset += kChunk)
        if (!samePiece(copy.data() + offset, file.data() + offset, std::min(kChunk, to - offset), offset)) return false;
    return true;
}

// Waits for a writer's commit in short steps: a commit holds the file for a
// moment, and long sleeps could miss the gaps between commits.
int waitBriefly(void*, int attempts) {
    if (attempts >= kBusyWaitMs) return 0; // about 1 ms each
    sqlite3_sleep(1);
    return 1;
}

// A number a pragma gives (page_count, page_size); 0 when it gives none.
sqlite3_int64 pragmaNumber(sqlite3* db, const std::string& pragma) {
    sqlite3_stmt* statement = nullptr;
    sqlite3_int64 number = 0;
    if (sqlite3_prepare_v2(db, ("PRAGMA " + pragma).c_str(), -1, &statement, nullptr) == SQLITE_OK &&
        sqlite3_step(statement) == SQLITE_ROW)
        number = sqlite3_column_int64(statement, 0);
    sqlite3_finalize(statement);
    return number;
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
    // The copy reads the pages through a mapping of the file, not a read
    // call each.
    rc = sqlite3_exec(db_, "PRAGMA mmap_size=2147418112; BEGIN; SELECT count(*) FROM sqlite_schema;", nullptr, nullptr,
                      nullptr);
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

Outcome Snapshot::backUpTo(const std::filesystem::path& target, files::Placement placement, std::string& digest) {
    const std::string before = identity();
    // The pages the read transaction keeps, hashed on a thread of their own
    // while SQLite copies them, for the digest of the copy once the copy is
    // found to hold them.
    const Mapping file(pages_);
    const std::size_t size = static_cast<std::size_t>(pragmaNumber(db_, "page_count") * pragmaNumber(db_, "page_size"));
    if (!file.data() || size < kHeaderSize || size > file.size())
        return {Problem::WriteFailed, target.filename().string() + ": the copy differs"};
    Digest pages;
    std::jthread hashing([&](std::stop_token stop) {
        for (std::size_t offset = 0; offset < size && !stop.stop_requested(); offset += kChunk)
            pages.add(file.data() + offset, std::min(kChunk, size - offset));
    });

    // SQLite writes into the new file the facility made (empty, 0600): an
    // empty file is an empty database to it.
    files::SafeFile out(target.string(), placement);
    if (!out.ok()) return {ProblemOfErrno(out.error()), target.string()};
    sqlite3* copy = nullptr;
    int rc = sqlite3_open_v2(out.temporaryPath().c_str(), &copy, SQLITE_OPEN_READWRITE, nullptr);
    // The copy is a scratch file until it is complete, checked and synced.
    if (rc == SQLITE_OK)
        rc = sqlite3_exec(copy, "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF;", nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK) {
        sqlite3_backup* backup = sqlite3_backup_init(copy, "main", db_, "main");
        if (!backup) {
            rc = sqlite3_errcode(copy);
        } else {
            // Some pages at a time, each batch handed to the disk as the
            // next is copied; the read transaction keeps the file as it is
            // between the steps.
            while ((rc = sqlite3_backup_step(backup, kPagesPerStep)) == SQLITE_OK) out.startWriteback();
            const int finished = sqlite3_backup_finish(backup);
            rc = rc == SQLITE_DONE ? finished : rc;
        }
    }
    Outcome outcome;
    if (rc != SQLITE_OK) outcome = sqliteFailure(copy, ProblemOfSqliteWrite(rc), target.string());
    sqlite3_close_v2(copy);
    if (!outcome.ok()) return outcome;
    // The copy, read back once from its pages in memory, is compared with
    // the file while the disk takes it and it is synced.
    out.startWriteback();
    const Mapping written(out.descriptor());
    bool synced = false;
    std::jthread syncing([&] { synced = out.commit(); });
    // In two halves, one on each core when both are free.
    const std::size_t half = size / 2 / kChunk * kChunk;
    bool secondHalfSame = false;
    std::jthread comparing([&] { secondHalfSame = sameBytes(written, file, half, size); });
    const bool same = written.size() == size && sameBytes(written, file, 0, half);
    comparing.join();
    hashing.join();
    syncing.join();
    if (!same || !secondHalfSame) return {Problem::WriteFailed, target.filename().string() + ": the copy differs"};
    if (!synced) return {ProblemOfErrno(out.error() ? out.error() : EIO), target.string()};
    if (identity() == before) {
        // Nothing wrote to the file while it was copied (SQLite's locks
        // keep any writer of ours waiting): the pages hashed are those
        // compared.
        pages.takeFieldsOf(written.data());
        digest = pages.text();
        return {};
    }
    // The file's times or header moved while it was copied: a writer of
    // ours gives the file the stamp of its write once its commit is done,
    // outside SQLite's locks, and something else may have written in place.
    // The pages hashed may then not be those the copy holds, so the digest
    // is taken from the copy itself.
    Digest own;
    for (std::size_t offset = 0; offset < size; offset += kChunk)
        own.add(written.data() + offset, std::min(kChunk, size - offset));
    digest = own.text();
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
