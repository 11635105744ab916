#include "store/RecordDatabase.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <set>
#include <unordered_map>
#include <utility>

#include "store/FieldList.h"
#include "store/StoreErrors.h"
#include "crypto/Sha256.h"
#include "files/SafeFile.h"
#include "files/SyncPath.h"

namespace qs {
namespace {

namespace fs = std::filesystem;

// The key-derivation rounds this program writes, and the only count it
// accepts: a header asking for more would stall every opening before the
// password could be refused.
constexpr unsigned kKeyIterations = 10000;

constexpr char kSchema[] = R"(
    CREATE TABLE header(id INTEGER PRIMARY KEY CHECK (id = 1), salt BLOB NOT NULL,
                        iterations INTEGER NOT NULL, check_value BLOB NOT NULL);
    CREATE TABLE fields(position INTEGER PRIMARY KEY, name BLOB NOT NULL,
                        type INTEGER NOT NULL, width INTEGER NOT NULL);
    CREATE TABLE records(id INTEGER PRIMARY KEY, deleted INTEGER NOT NULL DEFAULT 0,
                         payload BLOB NOT NULL);
)";

// What the program's last write left: the time it gave the file, and the
// records' row ids as runs. A file whose modification time is still that
// time has been written by nothing else since, so its opening can trust the
// row ids and skip the walk over every page (see `Open`). Files made before
// the table existed get it with their next write.
constexpr char kLastWriteTable[] = R"(
    CREATE TABLE IF NOT EXISTS last_write(id INTEGER PRIMARY KEY CHECK (id = 1), stamp INTEGER NOT NULL,
                                          row_ids BLOB NOT NULL);
)";

// The journal of entries that a room above keeps beside its changes
// (store/Journal.h), made by the first write that appends one. Its keys are
// in the clear, for finding entries by them, and bound into each entry's
// seal, so a key changed on disk makes its entry fail to open.
constexpr char kJournalTable[] = R"(
    CREATE TABLE IF NOT EXISTS journal(number INTEGER PRIMARY KEY, subject INTEGER NOT NULL,
                                       first_day INTEGER NOT NULL, last_day INTEGER NOT NULL,
                                       payload BLOB NOT NULL);
    CREATE INDEX IF NOT EXISTS journal_subject ON journal(subject);
    CREATE INDEX IF NOT EXISTS journal_days ON journal(last_day);
)";

// The index of days (store/DayIndex.h): its head as row 0, each block under
// a row id made from the key and the block's number, all sealed. Made by the
// first look-up of a day; a write of an older program leaves it as it was,
// and with it a stamp that is no longer the file's.
constexpr char kDayIndexTable[] = R"(
    CREATE TABLE IF NOT EXISTS day_index(id INTEGER PRIMARY KEY, payload BLOB NOT NULL);
)";
constexpr std::int64_t kDayIndexHeadRow = 0;

constexpr char kJournalColumns[] = "SELECT number, subject, first_day, last_day, payload FROM journal";

// Rollback journal, a sync at every commit, and a sync of the folder once
// the journal is deleted (EXTRA): without that last sync a power cut can
// bring the deleted journal back, and the next opening rolls an
// acknowledged commit back. When a write returns, it is on disk, and a
// closed record file is one file.
constexpr char kDurability[] = "PRAGMA journal_mode=DELETE; PRAGMA synchronous=EXTRA;";

// Record files and their journals are readable by their owner alone.
constexpr mode_t kFileMode = 0600;

struct DbCloser {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
using DbHandle = std::unique_ptr<sqlite3, DbCloser>;

// A prepared statement; `Query` resets it after each use.
class Statement {
public:
    Statement(sqlite3* db, const char* sql) {
        rc_ = sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt_, nullptr);
    }
    ~Statement() { sqlite3_finalize(stmt_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    int prepareResult() const { return rc_; }
    sqlite3_stmt* get() const { return stmt_; }

private:
    sqlite3_stmt* stmt_ = nullptr;
    int rc_ = SQLITE_OK;
};

class Query {
public:
    explicit Query(const Statement& statement) : stmt_(statement.get()) {}
    ~Query() {
        sqlite3_reset(stmt_);
        sqlite3_clear_bindings(stmt_);
    }
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;

    Query& bind(int index, std::int64_t value) {
        sqlite3_bind_int64(stmt_, index, value);
        return *this;
    }
    Query& bind(int index, std::string_view blob) {
        sqlite3_bind_blob64(stmt_, index, blob.data(), blob.size(), SQLITE_STATIC);
        return *this;
    }
    int step() { return sqlite3_step(stmt_); }
    std::int64_t integer(int column) const { return sqlite3_column_int64(stmt_, column); }
    std::string_view blob(int column) const {
        const void* data = sqlite3_column_blob(stmt_, column);
        return {static_cast<const char*>(data), static_cast<std::size_t>(sqlite3_column_bytes(stmt_, column))};
    }

private:
    sqlite3_stmt* stmt_;
};

// A walk over every row of the table, beside the row ids in order (see
// RecordDatabase::readInOrder): where each row id stands on the way.
class PayloadWalk {
public:
    enum class At {
        Row,     // the cursor is on the row: payload() holds it
        Missing, // the cursor passed the row id by
        Failed,  // the cursor failed or stopped rising: read the row alone
    };
    explicit PayloadWalk(const Statement& allPayloads) : cursor_(allPayloads) {}

    // Row ids must be asked for in rising order.
    At seek(std::int64_t rowId) {
        while (usable_ && (!onRow_ || rowId_ < rowId)) {
            const std::optional<std::int64_t> before = onRow_ ? std::optional(rowId_) : std::nullopt;
            onRow_ = cursor_.step() == SQLITE_ROW;
            // Each column asked of the cursor takes the connection's lock:
            // the row's id is asked once.
            if (onRow_) rowId_ = cursor_.integer(0);
            usable_ = onRow_ && (!before || rowId_ > *before);
        }
        if (!usable_) return At::Failed;
        return rowId_ == rowId ? At::Row : At::Missing;
    }
    std::string_view payload() const { return cursor_.blob(1); }

private:
    Query cursor_;
    bool usable_ = true;
    bool onRow_ = false;
    std::int64_t rowId_ = 0; // of the row the cursor is on
};

int exec(sqlite3* db, const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }

constexpr std::int64_t kNanoseconds = 1'000'000'000;

std::int64_t nanosecondsOf(const timespec& time) {
    return static_cast<std::int64_t>(time.tv_sec) * kNanoseconds + time.tv_nsec;
}

std::int64_t timeNow() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return nanosecondsOf(now);
}

// Gives the file at `path` the modification time `stamp`. When that fails
// (a file system without nanosecond times, say) the next opening finds the
// times differ and checks the whole file, as after any other change.
void setModifiedTime(const std::string& path, std::int64_t stamp) {
    const timespec times[2] = {{0, UTIME_OMIT}, {stamp / kNanoseconds, stamp % kNanoseconds}};
    ::utimensat(AT_FDCWD, path.c_str(), times, 0);
}

// Records `stamp` and the row ids `rowIds` as what this write leaves.
int writeLastWrite(sqlite3* db, std::int64_t stamp, const RowIdRuns& rowIds) {
    int rc = exec(db, kLastWriteTable);
    if (rc != SQLITE_OK) return rc;
    Statement insert(db, "INSERT OR REPLACE INTO last_write(id, stamp, row_ids) VALUES (1, ?, ?)");
    if (insert.prepareResult() != SQLITE_OK) return insert.prepareResult();
    Query query(insert);
    const std::string runs = rowIds.encode();
    query.bind(1, stamp).bind(2, std::string_view(runs));
    return query.step() == SQLITE_DONE ? SQLITE_OK : sqlite3_errcode(db);
}

// Whether a failed write was stopped by the room it may take: a full disk, a
// disk quota, or a limit on the size of the user's files (ulimit -f).
bool outOfRoom(int error) { return error == ENOSPC || error == EDQUOT || error == EFBIG; }

// The errno of the failed file call behind an SQLite I/O error on `db`.
// SQLite reads errno only once the error reaches the statement, and by then
// it may be gone (a commit's failure reaches it as 0), so the record file and
// its journal are asked too: each keeps the errno of its last failed call.
int ioErrno(sqlite3* db) {
    if (const int error = sqlite3_system_errno(db)) return error;
    int error = 0;
    if (sqlite3_file_control(db, "main", SQLITE_FCNTL_LAST_ERRNO, &error) == SQLITE_OK && error) return error;
    sqlite3_file* journal = nullptr;
    if (sqlite3_file_control(db, "main", SQLITE_FCNTL_JOURNAL_POINTER, &journal) == SQLITE_OK && journal &&
        journal->pMethods && journal->pMethods->xFileControl(journal, SQLITE_FCNTL_LAST_ERRNO, &error) == SQLITE_OK)
        return error;
    return 0;
}

// The store code for an SQLite failure on `db`; `fallback` names what failed.
// SQLite reports only ENOSPC as a full disk; a quota or a file-size limit
// comes as an I/O error and is told apart by its errno.
int codeFor(sqlite3* db, int rc, int fallback) {
    switch (rc & 0xFF) {
        case SQLITE_FULL:
            return err::kDiskFull;
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            return err::kSharingConflict;
        case SQLITE_IOERR:
            return db && outOfRoom(ioErrno(db)) ? err::kDiskFull : err::kHardwareFault;
        case SQLITE_PERM:
        case SQLITE_READONLY:
        case SQLITE_CANTOPEN:
            return err::kNoAccess;
        case SQLITE_NOMEM:
            return err::kOutOfMemory;
    }
    return fallback;
}

// Runs `statement` once for each row id, bound as its one parameter.
int runForEach(const Statement& statement, const std::vector<std::int64_t>& rowIds) {
    for (std::int64_t rowId : rowIds) {
        Query query(statement);
        query.bind(1, rowId);
        if (int rc = query.step(); rc != SQLITE_DONE)
            return codeFor(sqlite3_db_handle(statement.get()), rc, err::kRecordWriteFailed);
    }
    return err::kNone;
}

// The store code for a failed file-system call.
int codeForErrno(int error, int fallback) {
    switch (error) {
        case ENOENT:
            return err::kFileNotFound;
        case ENOTDIR:
        case EISDIR:
        case ENAMETOOLONG:
            return err::kBadPath;
        case EACCES:
        case EPERM:
        case EROFS:
            return err::kNoAccess;
        case EMFILE:
        case ENFILE:
            return err::kTooManyFiles;
        case ENOSPC:
        case EDQUOT:
        case EFBIG:
            return err::kDiskFull;
        case EIO:
            return err::kHardwareFault;
    }
    return fallback;
}

// What the check value and every record payload are bound to.
std::string checkAssociated(const std::vector<FieldDefinition>& fields, std::int64_t iterations) {
    std::string text = "qs-check";
    for (const FieldDefinition& field : fields) {
        text += field.name;
        text += '\0';
        text += std::to_string(static_cast<int>(field.type)) + ',' + std::to_string(field.width) + ';';
    }
    return text + std::to_string(iterations);
}

std::string recordAssociated(std::int64_t rowId) {
    constexpr std::string_view kPrefix = "qsrec";
    std::string text(kPrefix.size() + 8, '\0'); // short enough to stay inside the string
    kPrefix.copy(text.data(), kPrefix.size());
    for (std::size_t i = 0; i < 8; ++i) text[kPrefix.size() + i] = static_cast<char>((rowId >> (8 * i)) & 0xFF);
    return text;
}

std::string dayIndexAssociated(std::int64_t rowId) {
    std::string text = "qsday";
    for (int i = 0; i < 8; ++i) text += static_cast<char>((rowId >> (8 * i)) & 0xFF);
    return text;
}

// The associated data of an entry's seal: its place and keys, 29 bytes held
// in place (a read of the journal makes one per entry).
class JournalAssociated {
public:
    explicit JournalAssociated(const JournalEntry& entry) {
        std::size_t at = 0;
        for (char c : std::string_view("qsjrn")) bytes_[at++] = c;
        const auto put = [&](std::uint64_t value, int bytes) {
            for (int i = 0; i < bytes; ++i) bytes_[at++] = static_cast<char>((value >> (8 * i)) & 0xFF);
        };
        put(static_cast<std::uint64_t>(entry.number), 8);
        put(static_cast<std::uint64_t>(entry.subject), 8);
        put(static_cast<std::uint32_t>(entry.firstDay), 4);
        put(static_cast<std::uint32_t>(entry.lastDay), 4);
    }
    operator std::string_view() const { return {bytes_.data(), bytes_.size()}; }

private:
    std::array<char, 29> bytes_{};
};

// An entry's keys from the columns of kJournalColumns, into `entry` (its
// bytes left as they are, so a read reuses their room).
void readJournalKeys(const Query& row, JournalEntry& entry) {
    entry.number = row.integer(0);
    entry.subject = row.integer(1);
    entry.firstDay = static_cast<std::int32_t>(row.integer(2));
    entry.lastDay = static_cast<std::int32_t>(row.integer(3));
}

JournalEntry journalKeys(const Query& row) {
    JournalEntry entry;
    readJournalKeys(row, entry);
    return entry;
}

struct PasswordSeal {
    std::string salt;
    std::int64_t iterations = kKeyIterations;
    std::string check;
};

PasswordSeal makePasswordSeal(const std::string& password, const std::vector<FieldDefinition>& fields, SealKey& key) {
    PasswordSeal seal{RandomBytes(kSaltBytes), kKeyIterations, {}};
    key = DeriveKey(password, seal.salt, kKeyIterations);
    seal.check = Sealer(key).seal({}, checkAssociated(fields, seal.iterations));
    return seal;
}

int writeHeader(sqlite3* db, const PasswordSeal& seal) {
    Statement insert(db, "INSERT OR REPLACE INTO header(id, salt, iterations, check_value) VALUES (1, ?, ?, ?)");
    Query query(insert);
    query.bind(1, seal.salt).bind(2, seal.iterations).bind(3, seal.check);
    return query.step() == SQLITE_DONE ? SQLITE_OK : sqlite3_errcode(db);
}

int writeFields(sqlite3* db, const std::vector<FieldDefinition>& fields) {
    Statement insert(db, "INSERT INTO fields(position, name, type, width) VALUES (?, ?, ?, ?)");
    for (std::size_t i = 0; i < fields.size(); ++i) {
        Query query(insert);
        query.bind(1, static_cast<std::int64_t>(i)).bind(2, fields[i].name);
        query.bind(3, static_cast<std::int64_t>(fields[i].type)).bind(4, fields[i].width);
        if (query.step() != SQLITE_DONE) return sqlite3_errcode(db);
    }
    return SQLITE_OK;
}

int writeRecords(sqlite3* db, const SealKey& key, const std::vector<std::string>& plaintexts) {
    Statement insert(db, "INSERT INTO records(id, deleted, payload) VALUES (?, 0, ?)");
    Sealer sealer(key);
    for (std::size_t i = 0; i < plaintexts.size(); ++i) {
        const std::int64_t rowId = static_cast<std::int64_t>(i) + 1;
        const std::string sealed = sealer.seal(plaintexts[i], recordAssociated(rowId));
        Query query(insert);
        query.bind(1, rowId).bind(2, sealed);
        if (query.step() != SQLITE_DONE) return sqlite3_errcode(db);
    }
    return SQLITE_OK;
}

int writeNewFile(const std::string& path, const std::vector<FieldDefinition>& fields, const std::string& password,
                 const std::vector<std::string>& plaintexts) {
    // Made here with the owner's mode before SQLite opens it: SQLite gives
    // its journal the mode of the file.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, kFileMode);
    if (fd < 0) return codeForErrno(errno, err::kCreateFailed);
    ::close(fd);
    sqlite3* raw = nullptr;
    int rc = sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READWRITE, nullptr);
    DbHandle db(raw);
    if (rc != SQLITE_OK) return codeFor(db.get(), rc, err::kCreateFailed);
    const std::string marks = "PRAGMA application_id=" + std::to_string(RecordDatabase::kApplicationId) +
                              "; PRAGMA user_version=" + std::to_string(RecordDatabase::kFormatVersion) + ";";
    SealKey key;
    rc = exec(db.get(), kDurability);
    if (rc == SQLITE_OK) rc = exec(db.get(), "BEGIN");
    if (rc == SQLITE_OK) rc = exec(db.get(), marks.c_str());
    if (rc == SQLITE_OK) rc = exec(db.get(), kSchema);
    if (rc == SQLITE_OK) rc = writeHeader(db.get(), makePasswordSeal(password, fields, key));
    if (rc == SQLITE_OK) rc = writeFields(db.get(), fields);
    if (rc == SQLITE_OK) rc = writeRecords(db.get(), key, plaintexts);
    RowIdRuns rowIds;
    for (std::size_t i = 1; i <= plaintexts.size(); ++i) rowIds.push_back(static_cast<std::int64_t>(i));
    const std::int64_t stamp = timeNow();
    if (rc == SQLITE_OK) rc = writeLastWrite(db.get(), stamp, rowIds);
    if (rc == SQLITE_OK) rc = exec(db.get(), "COMMIT");
    if (rc != SQLITE_OK) return codeFor(db.get(), rc, err::kCreateFailed);
    setModifiedTime(path, stamp);
    return err::kNone;
}

void removeDatabaseFiles(const std::string& path) {
    std::error_code ignored;
    fs::remove(path, ignored);
    fs::remove(path + "-journal", ignored);
}

// Makes a rename in `directory` survive a power cut.
std::uint32_t bigEndian(const unsigned char* at, int bytes) {
    std::uint32_t value = 0;
    for (int i = 0; i < bytes; ++i) value = (value << 8) | at[i];
    return value;
}

bool hasJournal(const std::string& path) {
    struct stat info;
    return ::stat((path + "-journal").c_str(), &info) == 0 && info.st_size > 0;
}

std::string folderOf(const std::string& path) {
    const fs::path target(path);
    return target.has_parent_path() ? target.parent_path().string() : std::string(".");
}

// SQLite's lock bytes in a file (its unix locking): a reader holds a read
// lock on the shared range, and a commit needs a write lock on all of it.
constexpr off_t kSharedLockFirst = 0x40000000 + 2;
constexpr off_t kSharedLockBytes = 510;

// Copies the bytes of `from` into `to` at the same offsets, passing over
// the holes of a sparse file (so a crafted file of terabytes of holes
// costs what it holds), and gives `to` the length and modification time of
// `from`.
bool copyContent(int from, int to, const struct stat& info) {
    std::vector<char> buffer(1 << 16);
    off_t at = 0;
    while (at < info.st_size) {
        off_t data = ::lseek(from, at, SEEK_DATA);
        if (data < 0 && errno == ENXIO) break; // only a hole is left
        if (data < 0) data = at;               // no hole finding here: copy it all
        off_t end = ::lseek(from, data, SEEK_HOLE);
        if (end < 0) end = info.st_size;
        for (at = data; at < end;) {
            const ssize_t got = ::pread(from, buffer.data(), std::min<off_t>(end - at, buffer.size()), at);
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) return false;
            for (ssize_t put = 0; put < got;) {
                const ssize_t written =
                    ::pwrite(to, buffer.data() + put, static_cast<std::size_t>(got - put), at + put);
                if (written < 0 && errno == EINTR) continue;
                if (written <= 0) return false;
                put += written;
            }
            at += got;
        }
    }
    const timespec times[2] = {{0, UTIME_OMIT}, info.st_mtim};
    return ::ftruncate(to, info.st_size) == 0 && ::futimens(to, times) == 0;
}

// Puts a copy of the file open as `fd` in its place, made its owner's
// alone from the moment it exists: whoever opened the old file keeps only
// that, and no lock held on it can stand in the way of the program's
// writes. The copy keeps the modification time, so an opening trusts it as
// far as it trusted the file.
bool replaceWithPrivateCopy(const std::string& path, int fd, const struct stat& info) {
    files::SafeFile copy(path);
    if (!copy.ok() || !copyContent(fd, copy.descriptor(), info)) return false;
    return copy.commit();
}

// Whether this process has the file open other than as `fd`: another
// connection to it would go on writing to the file a copy replaced.
bool openHereElsewhere(int fd, const struct stat& info) {
    DIR* dir = ::opendir("/proc/self/fd");
    if (!dir) return true; // cannot tell: assume so
    bool found = false;
    while (const dirent* entry = ::readdir(dir)) {
        const int other = std::atoi(entry->d_name);
        struct stat otherInfo;
        if (entry->d_name[0] == '.' || other == fd || other == ::dirfd(dir) || ::fstat(other, &otherInfo) != 0)
            continue;
        found = found || (otherInfo.st_dev == info.st_dev && otherInfo.st_ino == info.st_ino);
    }
    ::closedir(dir);
    return found;
}

// The journal beside `path`, when others could read it, replaced by a
// private copy; false when it could not be.
bool keepJournalToOwner(const std::string& path) {
    const int fd = ::open((path + "-journal").c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return errno == ENOENT;
    struct stat info;
    const bool kept =
        ::fstat(fd, &info) == 0 && ((info.st_mode & 077) == 0 || replaceWithPrivateCopy(path + "-journal", fd, info));
    ::close(fd);
    return kept;
}

// A record file left readable by others (made by an older version, or
// copied in) is replaced by a private copy when the program opens it, and
// so is its journal. A chmod would not do: someone who opened the file
// while it was readable could keep a read lock on it and with that stop
// every write. The copy is made under a read lock, so that no commit
// changes the file meanwhile (-12 when one is under way). Where no copy
// can be made beside it, or this process has the file open already, the
// file is at least closed to new readers.
int keepToOwner(const std::string& path, const struct stat& info) {
    if ((info.st_mode & 077) == 0 || info.st_uid != ::geteuid()) return err::kNone;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0 && errno == ELOOP) return err::kNone; // a link: its target is not replaced through it
    if (fd < 0) return codeForErrno(errno, err::kOpenFailed);
    struct stat opened;
    struct flock lock {};
    lock.l_type = F_RDLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = kSharedLockFirst;
    lock.l_len = kSharedLockBytes;
    int code = err::kNone;
    if (::fstat(fd, &opened) != 0 || opened.st_ino != info.st_ino || opened.st_dev != info.st_dev) {
        code = err::kSharingConflict; // replaced since it was looked at
    } else if (::fcntl(fd, F_OFD_SETLK, &lock) != 0) {
        code = err::kSharingConflict;
    } else if (openHereElsewhere(fd, opened) || !keepJournalToOwner(path) ||
               !replaceWithPrivateCopy(path, fd, opened)) {
        ::fchmod(fd, opened.st_mode & 0700);
    }
    ::close(fd); // and with it the lock
    return code;
}

// What the opening learns about the file before SQLite reads it.
struct FileState {
    std::int64_t modified = 0; // nanoseconds
    bool journal = false;      // a journal lies beside it, maybe to be played back
    std::uint64_t size = 0;    // bytes, holes included
    // What the file really holds: the least of its size, the bytes of its
    // pages as its header counts them, and the bytes the file system has
    // given it. A sparse file can claim any size at no cost; its blocks
    // cannot.
    std::uint64_t held = 0;
};

// The most bytes of SQLite pages a file may have without the blocks to hold
// them. Past it the pages must be on disk, give or take what a compressing
// file system saves: the structure check keeps a bit for every page, and a
// sparse file could ask for terabytes of pages.
constexpr std::uint64_t kPagesBeyondBlocks = std::uint64_t{1} << 30;
constexpr std::uint64_t kCompressionAllowance = 64;

// Looks at the file before SQLite does: it must exist, be accessible, start
// like an SQLite database and (unless a journal will restore it) be as long
// as its header says, so a file cut short is named as such.
int checkFileBeforeOpening(const std::string& path, FileState& state) {
    struct stat info;
    if (::stat(path.c_str(), &info) != 0) return codeForErrno(errno, err::kOpenFailed);
    if (S_ISDIR(info.st_mode)) return err::kBadPath;
    if (::access(path.c_str(), R_OK | W_OK) != 0) return codeForErrno(errno, err::kNoAccess);
    const auto size = static_cast<std::uint64_t>(info.st_size);
    state = {nanosecondsOf(info.st_mtim), hasJournal(path), size, size};
    // A journal that must be played back needs a folder it can be removed
    // from; without one, SQLite's failure would read as a hardware fault.
    if (state.journal && ::access(folderOf(path).c_str(), W_OK) != 0) return err::kNoAccess;
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return codeForErrno(errno, err::kOpenFailed);
    unsigned char header[100];
    ssize_t got = ::read(fd, header, sizeof header);
    ::close(fd);
    if (got != static_cast<ssize_t>(sizeof header)) return err::kNotRecordFile;
    if (std::memcmp(header, "SQLite format 3", 16) != 0) return err::kNotRecordFile;
    const bool sizeValid = std::memcmp(header + 24, header + 92, 4) == 0;
    const std::uint32_t pageSizeField = bigEndian(header + 16, 2);
    const std::uint64_t pageSize = pageSizeField == 1 ? 65536 : pageSizeField;
    if (pageSize < 512 || (pageSize & (pageSize - 1)) != 0) return err::kNotRecordFile;
    const std::uint64_t pageCount = bigEndian(header + 28, 4);
    if (sizeValid && !state.journal && size < pageSize * pageCount) return err::kFileSizeWrong;
    // SQLite takes the header's count when it is valid, else the size.
    const std::uint64_t pageBytes = sizeValid && pageCount > 0 ? std::min(pageSize * pageCount, size) : size;
    const auto blocks = static_cast<std::uint64_t>(info.st_blocks) * 512;
    if (pageBytes > kPagesBeyondBlocks && pageBytes / kCompressionAllowance > blocks) return err::kFileSizeWrong;
    state.held = std::min(pageBytes, blocks);
    return keepToOwner(path, info);
}

int readPragma(sqlite3* db, const char* sql, std::int64_t& value) {
    Statement pragma(db, sql);
    if (pragma.prepareResult() != SQLITE_OK) return pragma.prepareResult();
    Query query(pragma);
    int rc = query.step();
    if (rc != SQLITE_ROW) return rc == SQLITE_DONE ? SQLITE_CORRUPT : rc;
    value = query.integer(0);
    return SQLITE_OK;
}

// The application id and format version.
int checkMarks(sqlite3* db) {
    std::int64_t applicationId = 0, version = 0;
    int rc = readPragma(db, "PRAGMA application_id", applicationId);
    if (rc == SQLITE_OK) rc = readPragma(db, "PRAGMA user_version", version);
    if (rc != SQLITE_OK) return codeFor(db, rc, err::kNotRecordFile);
    if (applicationId != RecordDatabase::kApplicationId || version < 1) return err::kNotRecordFile;
    if (version > RecordDatabase::kFormatVersion) return err::kVersionTooNew;
    return err::kNone;
}

// Whether the file's page structure holds together. SQLite reports most
// damage when it meets it, but a tree with keys out of order reads and
// writes without complaint, and a record added to it can be lost from
// view at once: such a file is refused before anything is written to it.
int checkStructure(sqlite3* db) {
    Statement check(db, "PRAGMA quick_check(1)");
    if (check.prepareResult() != SQLITE_OK) return codeFor(db, check.prepareResult(), err::kNotRecordFile);
    Query query(check);
    const int rc = query.step();
    if (rc != SQLITE_ROW) return codeFor(db, rc, err::kNotRecordFile);
    return query.blob(0) == "ok" ? err::kNone : err::kNotRecordFile;
}

bool readPasswordSeal(sqlite3* db, PasswordSeal& seal) {
    Statement select(db, "SELECT salt, iterations, check_value FROM header WHERE id = 1");
    if (select.prepareResult() != SQLITE_OK) return false;
    Query query(select);
    if (query.step() != SQLITE_ROW) return false;
    seal = {std::string(query.blob(0)), query.integer(1), std::string(query.blob(2))};
    return seal.salt.size() == kSaltBytes && seal.iterations == kKeyIterations;
}

bool readFields(sqlite3* db, std::vector<FieldDefinition>& fields) {
    Statement select(db, "SELECT name, type, width FROM fields ORDER BY position");
    if (select.prepareResult() != SQLITE_OK) return false;
    Query query(select);
    int rc;
    while ((rc = query.step()) == SQLITE_ROW) {
        const std::int64_t width = query.integer(2);
        fields.push_back({std::string(query.blob(0)), static_cast<FieldType>(query.integer(1)),
                          static_cast<int>(std::clamp<std::int64_t>(width, 0, kMaxTextWidth + 1))});
    }
    return rc == SQLITE_DONE && CheckFieldList(fields) == err::kNone;
}

struct LastWrite {
    std::int64_t stamp = 0;
    std::string rowIds;
};

// What the program's last write left, when the file has it.
std::optional<LastWrite> readLastWrite(sqlite3* db) {
    Statement select(db, "SELECT stamp, row_ids FROM last_write WHERE id = 1");
    if (select.prepareResult() != SQLITE_OK) return std::nullopt;
    Query query(select);
    if (query.step() != SQLITE_ROW) return std::nullopt;
    return LastWrite{query.integer(0), std::string(query.blob(1))};
}

// A journal that is no longer hot (a crash can leave one with a zeroed
// header) is removed, so that a closed program leaves the record file
// alone. Safe only while no other connection writes: the reserved lock of
// an immediate transaction says so, and while it is held no one can start.
void removeSpentJournal(sqlite3* db, const std::string& path) {
    const std::string journal = path + "-journal";
    struct stat info;
    if (::stat(journal.c_str(), &info) != 0) return;
    if (exec(db, "BEGIN IMMEDIATE") != SQLITE_OK) return;
    if (::unlink(journal.c_str()) == 0) files::SyncPath(folderOf(path));
    exec(db, "COMMIT");
}

} // namespace

struct RecordDatabase::Statements {
    explicit Statements(sqlite3* db)
        : selectPayload(db, "SELECT payload FROM records WHERE id = ?"),
          nextId(db, "SELECT coalesce(max(id), 0) + 1 FROM records"),
          insert(db, "INSERT INTO records(id, deleted, payload) VALUES (?, 0, ?)"),
          updatePayload(db, "UPDATE records SET payload = ?2 WHERE id = ?1"),
          markDeleted(db, "UPDATE records SET deleted = 1 WHERE id = ?"),
          unmark(db, "UPDATE records SET deleted = 0 WHERE id = ?"), remove(db, "DELETE FROM records WHERE id = ?"),
          allIds(db, "SELECT id, deleted FROM records ORDER BY id"),
          readAhead(db, "SELECT id, payload FROM records WHERE id >= ? ORDER BY id LIMIT 32"),
          allPayloads(db, "SELECT id, payload FROM records ORDER BY id"),
          idRange(db, "SELECT (SELECT min(id) FROM records), (SELECT max(id) FROM records)") {}

    int prepareResult() const {
        for (const Statement* s : {&selectPayload, &nextId, &insert, &updatePayload, &markDeleted, &unmark, &remove,
                                   &allIds, &readAhead, &allPayloads, &idRange})
            if (s->prepareResult() != SQLITE_OK) return s->prepareResult();
        return SQLITE_OK;
    }

    Statement selectPayload, nextId, insert, updatePayload, markDeleted, unmark, remove, allIds, readAhead, allPayloads,
        idRange;
};

int RecordDatabase::Create(const std::string& path, const std::vector<FieldDefinition>& fields,
                           const std::string& password, const std::vector<std::string>& plaintexts) {
    const fs::path target(path);
    const fs::path directory = target.has_parent_path() ? target.parent_path() : fs::path(".");
    std::error_code ec;
    if (!fs::is_directory(directory, ec) || fs::is_directory(target, ec)) return err::kBadPath;
    // The new file is made beside the old one and takes its name only when
    // complete, so a failure or crash on the way leaves the old file alone.
    const std::string temporary = path + ".new";
    removeDatabaseFiles(temporary);
    if (int code = writeNewFile(temporary, fields, password, plaintexts)) {
        removeDatabaseFiles(temporary);
        return code;
    }
    // A journal left by the old file must never be played onto the new one.
    fs::remove(path + "-journal", ec);
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        const int code = codeForErrno(errno, err::kCreateFailed);
        removeDatabaseFiles(temporary);
        return code;
    }
    files::SyncPath(directory);
    return err::kNone;
}

// A file is checked whole (its page structure, and every row id read) unless
// it is exactly as this program's last write left it: no journal beside it,
// and its modification time still the one that write gave it, to the
// nanosecond. Any later write to the file, by SQLite or by anything that
// changes bytes in place, sets a new modification time; a file copied in or
// restored has the time of the copy. Damage that no write made (a failing
// disk) is what SQLite's own page checks meet as it reads, as before.
int RecordDatabase::Open(const std::string& path, const std::string& password,
                         std::unique_ptr<RecordDatabase>& opened) {
    FileState state;
    if (int code = checkFileBeforeOpening(path, state)) return code;
    sqlite3* raw = nullptr;
    int rc = sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READWRITE, nullptr);
    DbHandle db(raw);
    if (rc != SQLITE_OK) return codeFor(db.get(), rc, err::kOpenFailed);
    if (int code = checkMarks(db.get())) return code;
    std::optional<LastWrite> lastWrite = readLastWrite(db.get());
    if (lastWrite && (state.journal || lastWrite->stamp != state.modified)) lastWrite.reset();
    if (!lastWrite)
        if (int code = checkStructure(db.get())) return code;
    if ((rc = exec(db.get(), kDurability)) != SQLITE_OK) return codeFor(db.get(), rc, err::kOpenFailed);

    PasswordSeal seal;
    std::vector<FieldDefinition> fields;
    if (!readPasswordSeal(db.get(), seal) || !readFields(db.get(), fields)) return err::kNotRecordFile;
    SealKey key = DeriveKey(password, seal.salt, static_cast<unsigned>(seal.iterations));
    std::string nothing;
    if (!Sealer(key).unseal(seal.check, checkAssociated(fields, seal.iterations), nothing)) return err::kWrongPassword;

    std::unique_ptr<RecordDatabase> file(new RecordDatabase(db.release(), path, RecordLayout(std::move(fields)), key));
    if ((rc = file->statements_->prepareResult()) != SQLITE_OK) return codeFor(file->db_, rc, err::kNotRecordFile);
    file->checkedWhole_ = !lastWrite || !file->adoptRowIds(lastWrite->rowIds, state.held);
    if (file->checkedWhole_) {
        if (lastWrite)
            if (int code = checkStructure(file->db_)) return code;
        if (int code = file->loadRowIds()) return code;
    } else {
        file->readDayIndexHead(lastWrite->stamp);
    }
    removeSpentJournal(file->db_, path);
    opened = std::move(file);
    return err::kNone;
}

namespace {

std::string dayBlockSecretOf(const SealKey& key) {
    Sha256 hash;
    hash.add(key.data(), key.size());
    hash.add("qs-day-blocks");
    return hash.hexDigest();
}

} // namespace

RecordDatabase::RecordDatabase(sqlite3* db, std::string path, RecordLayout layout, SealKey key)
    : db_(db), path_(std::move(path)), layout_(std::move(layout)), sealer_(key),
      statements_(std::make_unique<Statements>(db)), dayBlockSecret_(dayBlockSecretOf(key)) {}

RecordDatabase::~RecordDatabase() {
    statements_.reset();
    sqlite3_close_v2(db_);
}

// The row ids the last write recorded, when they agree with what the file
// tells without a walk over its rows: its first and last ids (one look-up
// each), and the bytes it really holds (its pages that are on disk, not the
// holes of a sparse file). Every record's sealed payload takes at least its
// plaintext's bytes of those, so more records than fit there are claimed
// by no write of this program. A claim that passes is finite and within
// what the file holds: a read over all records costs what reading the file
// costs, and a claimed record that is not there reads as a failed record.
bool RecordDatabase::adoptRowIds(std::string_view recorded, std::uint64_t heldBytes) {
    std::optional<RowIdRuns> runs = RowIdRuns::decode(recorded);
    if (!runs) return false;
    const std::uint64_t fitting = heldBytes / std::max<std::size_t>(layout_.recordSize(), 1);
    if (runs->size() > std::min<std::uint64_t>(fitting, kMaxRecords)) return false;
    Query query(statements_->idRange);
    if (query.step() != SQLITE_ROW) return false;
    const bool none = sqlite3_column_type(statements_->idRange.get(), 0) == SQLITE_NULL;
    if (none ? !runs->empty() : runs->empty() || query.integer(0) != runs->front() || query.integer(1) != runs->back())
        return false;
    rowIds_ = std::move(*runs);
    return true;
}

int RecordDatabase::loadRowIds() {
    rowIds_.clear();
    cachedRowId_.reset();
    readAhead_.clear();
    staleMarks_.clear();
    Query query(statements_->allIds);
    int rc;
    while ((rc = query.step()) == SQLITE_ROW) {
        if (!rowIds_.empty() && query.integer(0) <= rowIds_.back()) return err::kNotRecordFile;
        if (rowIds_.size() == kMaxRecords) return err::kFileSizeWrong;
        rowIds_.push_back(query.integer(0));
        if (query.integer(1) != 0) staleMarks_.push_back(query.integer(0));
    }
    return rc == SQLITE_DONE ? err::kNone : codeFor(db_, rc, err::kNotRecordFile);
}

void RecordDatabase::forgetRead(std::int64_t rowId) {
    readAhead_.erase(rowId);
    if (cachedRowId_ == rowId) cachedRowId_.reset();
}

int RecordDatabase::readRecord(std::size_t index, std::string_view& plaintext) {
    const std::int64_t rowId = rowIds_.at(index);
    if (rowId != cachedRowId_) {
        cachedRowId_.reset();
        const std::string* sealed = sealedPayload(rowId);
        if (!sealed) return err::kRecordReadFailed;
        if (int code = unsealRecord(rowId, *sealed, cachedPlaintext_)) return code;
        cachedRowId_ = rowId;
    }
    plaintext = cachedPlaintext_;
    return err::kNone;
}

int RecordDatabase::unsealRecord(std::int64_t rowId, std::string_view sealed, std::string& plaintext) {
    if (!sealer_.unseal(sealed, recordAssociated(rowId), plaintext)) return err::kRecordReadFailed;
    return plaintext.size() == layout_.recordSize() ? err::kNone : err::kFieldReadFailed;
}

// The cursor walks the table beside the row ids: a row id the cursor passes
// by is a record that cannot be read. Once the cursor fails (a damaged page)
// the rest is read record by record, so damage costs speed, never records
// that the single reads would still find. A cursor whose ids stop rising
// has failed too: in a damaged tree that names one page from several places
// it would go round the same rows, for as long as the tree is wide to the
// power of its depth.
int RecordDatabase::readInOrder(const std::function<bool(std::size_t, int, std::string_view)>& visit) {
    if (sqlite3_stmt_busy(statements_->allPayloads.get())) {
        // A read inside another one's visit: the cursor is taken.
        for (std::size_t index = 0; index < rowIds_.size(); ++index) {
            std::string_view record;
            const int code = readRecord(index, record);
            if (!visit(index, code, record)) break;
        }
        return err::kNone;
    }
    PayloadWalk walk(statements_->allPayloads);
    std::string plaintext;
    for (std::size_t index = 0; index < rowIds_.size(); ++index) {
        const std::int64_t rowId = rowIds_.at(index);
        int code = err::kRecordReadFailed;
        std::string_view record;
        switch (walk.seek(rowId)) {
            case PayloadWalk::At::Failed:
                code = readRecord(index, record);
                break;
            case PayloadWalk::At::Missing:
                break;
            case PayloadWalk::At::Row:
                code = unsealRecord(rowId, walk.payload(), plaintext);
                record = plaintext;
                break;
        }
        if (!visit(index, code, code == err::kNone ? record : std::string_view())) break;
    }
    return err::kNone;
}

int RecordDatabase::peekInOrder(std::size_t offset, std::size_t length,
                                const std::function<bool(std::size_t, std::string_view)>& visit) {
    std::string bytes;
    const auto peekOne = [&](std::size_t index, std::string_view sealed) {
        return !sealer_.peek(sealed, offset, length, bytes) || visit(index, bytes);
    };
    const auto peekAlone = [&](std::size_t index) {
        const std::string* sealed = sealedPayload(rowIds_.at(index));
        return sealed == nullptr || peekOne(index, *sealed);
    };
    if (sqlite3_stmt_busy(statements_->allPayloads.get())) {
        for (std::size_t index = 0; index < rowIds_.size(); ++index)
            if (!peekAlone(index)) break;
        return err::kNone;
    }
    // As readInOrder walks: a cursor that fails or stops rising hands over
    // to reads of one record at a time.
    PayloadWalk walk(statements_->allPayloads);
    for (std::size_t index = 0; index < rowIds_.size(); ++index) {
        bool goOn = true;
        switch (walk.seek(rowIds_.at(index))) {
            case PayloadWalk::At::Failed:
                goOn = peekAlone(index);
                break;
            case PayloadWalk::At::Missing:
                break;
            case PayloadWalk::At::Row:
                goOn = peekOne(index, walk.payload());
                break;
        }
        if (!goOn) break;
    }
    return err::kNone;
}

// Records are mostly read one after another, so each query fetches the
// sealed payloads of the next few records too: one lock and one look-up of
// the file instead of one per record. Every write empties the window.
const std::string* RecordDatabase::sealedPayload(std::int64_t rowId) {
    auto found = readAhead_.find(rowId);
    if (found != readAhead_.end()) return &found->second;
    readAhead_.clear();
    Query query(statements_->readAhead);
    query.bind(1, rowId);
    while (query.step() == SQLITE_ROW) readAhead_.emplace(query.integer(0), query.blob(1));
    found = readAhead_.find(rowId);
    return found != readAhead_.end() ? &found->second : nullptr;
}

int RecordDatabase::runInTransaction(const auto& work) {
    readAhead_.clear();
    int rc = exec(db_, "BEGIN IMMEDIATE");
    if (rc != SQLITE_OK) return codeFor(db_, rc, err::kRecordWriteFailed);
    int code = work();
    if (code == err::kNone && (rc = exec(db_, "COMMIT")) != SQLITE_OK) code = codeFor(db_, rc, err::kRecordWriteFailed);
    if (code != err::kNone) exec(db_, "ROLLBACK");
    return code;
}

// Runs `work(rowIds)` in one transaction; `rowIds` starts as the file's row
// ids and `work` leaves in it the ids the file holds once it commits. Marks
// left by an earlier opening are cleared on the way: they mean nothing. The
// transaction records the row ids with a new stamp, and the file is given
// the stamp as its modification time once the commit is on disk; not while
// this opening's delete marks wait for their purge, since an opening must
// find marks by walking the rows.
//
// The work tells the index of days of each record it writes (noteDays); the
// index goes with the write, under the same stamp.
int RecordDatabase::writeInTransaction(const auto& work) {
    RowIdRuns after = rowIds_;
    const bool recorded = markedRowIds_.empty();
    const std::int64_t stamp = timeNow();
    dayChanges_.clear();
    dayChangeUnknown_ = false;
    DayIndexState days;
    const int code = runInTransaction([&] {
        int result = work(after);
        if (result == err::kNone) result = runForEach(statements_->unmark, staleMarks_);
        if (result == err::kNone) result = writeDayIndex(stamp, days);
        if (result != err::kNone || !recorded) return result;
        const int rc = writeLastWrite(db_, stamp, after);
        return rc == SQLITE_OK ? static_cast<int>(err::kNone) : codeFor(db_, rc, err::kRecordWriteFailed);
    });
    dayChanges_.clear();
    if (code != err::kNone) return code;
    days_ = std::move(days);
    rowIds_ = std::move(after);
    staleMarks_.clear();
    if (recorded) setModifiedTime(path_, stamp);
    return err::kNone;
}

int RecordDatabase::append(const std::vector<std::string>& plaintexts) {
    return append(plaintexts.size(), [&](std::size_t index, std::string& plaintext) {
        plaintext = plaintexts[index];
        return static_cast<int>(err::kNone);
    });
}

int RecordDatabase::append(std::size_t count,
                           const std::function<int(std::size_t index, std::string& plaintext)>& produce) {
    if (count == 0) return err::kNone;
    if (count > kMaxRecords - rowIds_.size()) return err::kRecordWriteFailed;
    std::string plaintext;
    int code = writeInTransaction([&](RowIdRuns& rowIds) {
        std::int64_t rowId = 0;
        if (int code = nextRowId(rowId)) return code;
        for (std::size_t index = 0; index < count; ++index) {
            if (int produced = produce(index, plaintext)) return produced;
            Query insert(statements_->insert);
            const std::string sealed = sealer_.seal(plaintext, recordAssociated(rowId));
            insert.bind(1, rowId).bind(2, sealed);
            int rc = insert.step();
            if (rc != SQLITE_DONE) return codeFor(db_, rc, err::kRecordWriteFailed);
            noteDays(rowId, std::nullopt, &plaintext);
            rowIds.push_back(rowId++);
        }
        return static_cast<int>(err::kNone);
    });
    if (code != err::kNone) return code;
    cachedRowId_ = rowIds_.back();
    cachedPlaintext_ = std::move(plaintext);
    return err::kNone;
}

int RecordDatabase::update(std::size_t index, const std::string& plaintext) {
    const std::int64_t rowId = rowIds_.at(index);
    const std::string sealed = sealer_.seal(plaintext, recordAssociated(rowId));
    int code = writeInTransaction([&](RowIdRuns&) {
        if (days_.trusted) {
            const std::optional<DayNumber> before = storedDay(rowId);
            dayChangeUnknown_ = dayChangeUnknown_ || !before;
            noteDays(rowId, before, &plaintext);
        }
        Query query(statements_->updatePayload);
        query.bind(1, rowId).bind(2, sealed);
        int rc = query.step();
        if (rc != SQLITE_DONE) return codeFor(db_, rc, err::kRecordWriteFailed);
        return sqlite3_changes(db_) == 1 ? static_cast<int>(err::kNone) : err::kRecordWriteFailed;
    });
    if (code != err::kNone) return code;
    cachedRowId_ = rowId;
    cachedPlaintext_ = plaintext;
    return err::kNone;
}

bool RecordDatabase::journalExists() {
    Statement exists(db_, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'journal'");
    Query query(exists);
    return query.step() == SQLITE_ROW;
}

// The row id of the next record: past every record's, and past every row id
// the journal names, so that no record takes the identity of one removed.
int RecordDatabase::nextRowId(std::int64_t& rowId) {
    const bool journal = journalExists();
    Statement next(db_, journal ? "SELECT max(coalesce((SELECT max(id) FROM records), 0), "
                                  "coalesce((SELECT max(subject) FROM journal), 0)) + 1"
                                : "SELECT coalesce(max(id), 0) + 1 FROM records");
    Query query(next);
    if (query.step() != SQLITE_ROW) return codeFor(db_, sqlite3_errcode(db_), err::kRecordWriteFailed);
    rowId = query.integer(0);
    return err::kNone;
}

int RecordDatabase::write(std::size_t count, const std::function<int(std::size_t index, Step& step)>& produce,
                          StepJournal& journal) {
    std::vector<std::int64_t> removed;
    const int code = writeInTransaction([&](RowIdRuns& rowIds) {
        int rc = exec(db_, kJournalTable);
        if (rc != SQLITE_OK) return codeFor(db_, rc, err::kRecordWriteFailed);
        Statement lastEntry(db_,
                            "SELECT number, subject, first_day, last_day, payload FROM journal "
                            "ORDER BY number DESC LIMIT 1");
        Statement insertEntry(db_,
                              "INSERT INTO journal(number, subject, first_day, last_day, payload) "
                              "VALUES (?, ?, ?, ?, ?)");
        if (lastEntry.prepareResult() != SQLITE_OK || insertEntry.prepareResult() != SQLITE_OK)
            return codeFor(db_, sqlite3_errcode(db_), err::kRecordWriteFailed);
        std::optional<JournalRead> last;
        {
            Query query(lastEntry);
            if ((rc = query.step()) == SQLITE_ROW) {
                last.emplace(JournalRead{journalKeys(query), err::kNone});
                if (!sealer_.unseal(query.blob(4), JournalAssociated(last->entry), last->entry.bytes))
                    last->code = err::kRecordReadFailed;
            } else if (rc != SQLITE_DONE) {
                return codeFor(db_, rc, err::kRecordWriteFailed);
            }
        }
        std::int64_t expected = last ? last->entry.number + 1 : 1;
        const JournalAppend append = [&](const JournalEntry& entry) {
            if (entry.number != expected) return static_cast<int>(err::kRecordWriteFailed);
            const std::string sealed = sealer_.seal(entry.bytes, JournalAssociated(entry));
            Query insert(insertEntry);
            insert.bind(1, entry.number).bind(2, entry.subject).bind(3, std::int64_t{entry.firstDay});
            insert.bind(4, std::int64_t{entry.lastDay}).bind(5, std::string_view(sealed));
            const int inserted = insert.step();
            if (inserted != SQLITE_DONE) return codeFor(db_, inserted, err::kRecordWriteFailed);
            ++expected;
            return static_cast<int>(err::kNone);
        };
        if (int result = journal.begin(last ? &*last : nullptr, append)) return result;

        std::int64_t next = 0;
        if (int result = nextRowId(next)) return result;
        Step step;
        std::string before;
        // The records this write has modified so far, as their last step
        // left them (moved here once the journal has seen it): a later step
        // on one of them starts from these bytes, and each is written to
        // the file once, after the last step, however many steps modified
        // it. Only modifications are kept, so that a write of many new
        // records (an import) holds no more than it did.
        std::unordered_map<std::int64_t, std::string> written;
        for (std::size_t index = 0; index < count; ++index) {
            step = Step();
            if (int produced = produce(index, step)) return produced;
            StepDone done{step.kind, step.rowId, 0, nullptr, nullptr};
            if (step.kind == Step::Kind::Append) {
                if (rowIds.size() >= kMaxRecords) return err::kRecordWriteFailed;
                done.rowId = next++;
                const std::string sealed = sealer_.seal(step.plaintext, recordAssociated(done.rowId));
                Query insert(statements_->insert);
                insert.bind(1, done.rowId).bind(2, sealed);
                if ((rc = insert.step()) != SQLITE_DONE) return codeFor(db_, rc, err::kRecordWriteFailed);
                rowIds.push_back(done.rowId);
                done.index = rowIds.size() - 1;
                done.after = &step.plaintext;
                noteDays(done.rowId, std::nullopt, &step.plaintext);
            } else {
                const std::optional<std::size_t> at = rowIds.indexOf(step.rowId);
                if (!at) return err::kNoCurrentRecord;
                done.index = *at;
                // Inside the transaction the select sees what the earlier
                // steps wrote: a record they appended or updated.
                int readCode = err::kRecordReadFailed;
                if (const auto kept = written.find(step.rowId); kept != written.end()) {
                    before.swap(kept->second);
                    done.beforeWritten = true;
                    readCode = before.size() == layout_.recordSize() ? static_cast<int>(err::kNone)
                                                                     : static_cast<int>(err::kFieldReadFailed);
                } else {
                    Query select(statements_->selectPayload);
                    select.bind(1, step.rowId);
                    if (select.step() == SQLITE_ROW) readCode = unsealRecord(step.rowId, select.blob(0), before);
                }
                if (readCode == err::kNone) done.before = &before;
                if (step.kind == Step::Kind::Update && step.edit)
                    if (int edited = step.edit(done.before, readCode, step.plaintext)) return edited;
                std::optional<DayNumber> dayBefore;
                if (days_.trusted) {
                    dayBefore = done.before ? dayOf(before) : storedDay(step.rowId);
                    dayChangeUnknown_ = dayChangeUnknown_ || !dayBefore;
                }
                noteDays(step.rowId, dayBefore, step.kind == Step::Kind::Update ? &step.plaintext : nullptr);
                if (step.kind == Step::Kind::Update) {
                    done.after = &step.plaintext;
                    // What the reads hold of the record is stale now.
                    forgetRead(step.rowId);
                } else {
                    Query remove(statements_->remove);
                    remove.bind(1, step.rowId);
                    if ((rc = remove.step()) != SQLITE_DONE) return codeFor(db_, rc, err::kRecordWriteFailed);
                    rowIds.erase({step.rowId});
                    removed.push_back(step.rowId);
                    written.erase(step.rowId);
                }
            }
            if (int result = journal.step(done, append)) return result;
            if (step.kind == Step::Kind::Update) written[done.rowId] = std::move(step.plaintext);
        }
        if (int result = updateRecords(written)) return result;
        return journal.end(append);
    });
    // Reads inside the write (the record a modification starts from) may
    // have read ahead the payloads it has just replaced.
    readAhead_.clear();
    cachedRowId_.reset();
    if (code != err::kNone) return code;
    std::erase_if(markedRowIds_, [&](std::int64_t rowId) {
        return std::find(removed.begin(), removed.end(), rowId) != removed.end();
    });
    return err::kNone;
}

// Inside a write's transaction: each record of `plaintexts` (by row id,
// every one held by the file) sealed and written, in row-id order.
int RecordDatabase::updateRecords(const std::unordered_map<std::int64_t, std::string>& plaintexts) {
    std::vector<std::int64_t> rowIds;
    rowIds.reserve(plaintexts.size());
    for (const auto& [rowId, plaintext] : plaintexts) rowIds.push_back(rowId);
    std::sort(rowIds.begin(), rowIds.end());
    for (const std::int64_t rowId : rowIds) {
        const std::string sealed = sealer_.seal(plaintexts.at(rowId), recordAssociated(rowId));
        Query update(statements_->updatePayload);
        update.bind(1, rowId).bind(2, sealed);
        if (const int rc = update.step(); rc != SQLITE_DONE) return codeFor(db_, rc, err::kRecordWriteFailed);
        if (sqlite3_changes(db_) != 1) return err::kRecordWriteFailed;
    }
    return err::kNone;
}

int RecordDatabase::readJournal(const JournalQuery& query, const std::function<bool(const JournalRead&)>& visit) {
    readAhead_.clear();
    if (!journalExists()) return err::kNone;
    std::string sql = std::string(kJournalColumns) + " WHERE number >= ?1";
    if (query.subject != 0) sql += " AND subject = ?2";
    if (query.fromDay != 0 || query.toDay != 0) sql += " AND last_day >= ?3 AND first_day <= ?4 AND last_day != 0";
    sql += query.lastOnly      ? " ORDER BY number DESC LIMIT 1"
           : query.newestFirst ? " ORDER BY number DESC"
                               : " ORDER BY number";
    Statement select(db_, sql.c_str());
    if (select.prepareResult() != SQLITE_OK) return codeFor(db_, select.prepareResult(), err::kRecordReadFailed);
    Query rows(select);
    rows.bind(1, query.fromNumber).bind(2, query.subject);
    rows.bind(3, std::int64_t{query.fromDay}).bind(4, std::int64_t{query.toDay});
    JournalRead read;
    int rc;
    while ((rc = rows.step()) == SQLITE_ROW) {
        readJournalKeys(rows, read.entry);
        read.code = sealer_.unseal(rows.blob(4), JournalAssociated(read.entry), read.entry.bytes)
                        ? static_cast<int>(err::kNone)
                        : static_cast<int>(err::kRecordReadFailed);
        if (!visit(read)) return err::kNone;
    }
    return rc == SQLITE_DONE ? static_cast<int>(err::kNone) : codeFor(db_, rc, err::kRecordReadFailed);
}

// Inside changePassword's transaction: every entry sealed again under the
// new key, so that the history goes with the records.
int RecordDatabase::resealJournal(Sealer& newSealer) {
    if (!journalExists()) return err::kNone;
    Statement select(db_, kJournalColumns);
    Statement update(db_, "UPDATE journal SET payload = ?2 WHERE number = ?1");
    Query rows(select);
    std::string plaintext;
    int rc;
    while ((rc = rows.step()) == SQLITE_ROW) {
        const JournalEntry keys = journalKeys(rows);
        if (!sealer_.unseal(rows.blob(4), JournalAssociated(keys), plaintext)) return err::kPasswordRewriteFailed;
        const std::string sealed = newSealer.seal(plaintext, JournalAssociated(keys));
        Query change(update);
        change.bind(1, keys.number).bind(2, std::string_view(sealed));
        if (change.step() != SQLITE_DONE) return err::kPasswordRewriteFailed;
    }
    return rc == SQLITE_DONE ? static_cast<int>(err::kNone) : static_cast<int>(err::kPasswordRewriteFailed);
}

int RecordDatabase::markDeleted(std::size_t index) {
    const std::int64_t rowId = rowIds_.at(index);
    Query query(statements_->markDeleted);
    query.bind(1, rowId);
    int rc = query.step();
    if (rc != SQLITE_DONE) return codeFor(db_, rc, err::kRecordWriteFailed);
    if (sqlite3_changes(db_) != 1) return err::kRecordWriteFailed;
    if (std::find(markedRowIds_.begin(), markedRowIds_.end(), rowId) == markedRowIds_.end())
        markedRowIds_.push_back(rowId);
    return err::kNone;
}

// Removes the records marked since the opening and clears every other mark,
// in one transaction. When it fails, the marks of this opening turn stale
// as well: the records stay, and the next purge clears their marks.
int RecordDatabase::purgeDeleted() {
    if (markedRowIds_.empty() && staleMarks_.empty()) return err::kNone;
    const std::vector<std::int64_t> marked = std::exchange(markedRowIds_, {});
    const int code = writeInTransaction([&](RowIdRuns& rowIds) {
        for (const std::int64_t rowId : marked) {
            if (!days_.trusted) break;
            const std::optional<DayNumber> before = storedDay(rowId);
            dayChangeUnknown_ = dayChangeUnknown_ || !before;
            noteDays(rowId, before, nullptr);
        }
        rowIds.erase(marked);
        return runForEach(statements_->remove, marked);
    });
    if (code != err::kNone) {
        staleMarks_.insert(staleMarks_.end(), marked.begin(), marked.end());
        runInTransaction([&] { return runForEach(statements_->unmark, marked); });
        return code;
    }
    cachedRowId_.reset();
    return err::kNone;
}

int RecordDatabase::changePassword(const std::string& password) {
    SealKey newKey;
    const PasswordSeal seal = makePasswordSeal(password, layout_.fields(), newKey);
    Sealer newSealer(newKey);
    int code = writeInTransaction([&](RowIdRuns&) {
        // The index goes: it is sealed under the old key. The next look-up
        // builds it again.
        dayChangeUnknown_ = true;
        std::string plaintext;
        bool resealed = true;
        rowIds_.forEach([&](std::size_t, std::int64_t rowId) {
            Query select(statements_->selectPayload);
            select.bind(1, rowId);
            resealed =
                select.step() == SQLITE_ROW && sealer_.unseal(select.blob(0), recordAssociated(rowId), plaintext);
            if (!resealed) return false;
            const std::string sealed = newSealer.seal(plaintext, recordAssociated(rowId));
            Query update(statements_->updatePayload);
            update.bind(1, rowId).bind(2, sealed);
            resealed = update.step() == SQLITE_DONE;
            return resealed;
        });
        if (!resealed) return err::kPasswordRewriteFailed;
        if (int code = resealJournal(newSealer)) return code;
        return writeHeader(db_, seal) == SQLITE_OK ? err::kNone : err::kPasswordRewriteFailed;
    });
    if (code != err::kNone) return err::kPasswordRewriteFailed;
    sealer_ = newSealer;
    dayBlockSecret_ = dayBlockSecretOf(newKey);
    return err::kNone;
}

// The index of days.
//
// Trusted at an opening only when the whole file is: the file is as this
// program's last write left it, and the index's head carries that write's
// stamp. A write that keeps the index writes its blocks and head with the
// stamp of the write, in the write's transaction; a write that cannot keep it
// (a record whose day before cannot be told) removes it there, and a write of
// a program that knows no index leaves a head whose stamp is not the file's.
// An untrusted index is built again from the records at the next look-up.

void RecordDatabase::readDayIndexHead(std::int64_t stamp) {
    Statement select(db_, "SELECT payload FROM day_index WHERE id = 0");
    if (select.prepareResult() != SQLITE_OK) return; // no index yet
    Query query(select);
    if (query.step() != SQLITE_ROW) return;
    std::string bytes;
    if (!sealer_.unseal(query.blob(0), dayIndexAssociated(kDayIndexHeadRow), bytes)) return;
    std::optional<DayIndexHead> head = DayIndexHead::decode(bytes);
    if (!head || head->stamp != stamp || head->field >= layout_.fieldCount() ||
        layout_.fields()[head->field].type != FieldType::DateTime)
        return;
    days_ = DayIndexState{true, false, std::move(*head), {}};
}

std::int64_t RecordDatabase::dayBlockRowId(std::int32_t number) const {
    Sha256 hash;
    hash.add(dayBlockSecret_);
    hash.add(std::to_string(number));
    // Fifteen hexadecimal digits: a positive row id, never the head's 0.
    return std::max<std::int64_t>(std::stoll(hash.hexDigest().substr(0, 15), nullptr, 16), 1);
}

// The block from what this opening holds, else from the file; null when it
// cannot be read or is not the block it should be.
const DayBlock* RecordDatabase::dayBlock(std::int32_t number) {
    if (const auto held = days_.blocks.find(number); held != days_.blocks.end()) return &held->second;
    const std::int64_t rowId = dayBlockRowId(number);
    Statement select(db_, "SELECT payload FROM day_index WHERE id = ?");
    if (select.prepareResult() != SQLITE_OK) return nullptr;
    Query query(select);
    query.bind(1, rowId);
    if (query.step() != SQLITE_ROW) return nullptr;
    std::string bytes;
    if (!sealer_.unseal(query.blob(0), dayIndexAssociated(rowId), bytes)) return nullptr;
    std::optional<DayBlock> block = DayBlock::decode(bytes, number);
    if (!block || block->empty()) return nullptr;
    return &days_.blocks.emplace(number, std::move(*block)).first->second;
}

// Every record's day from a first look at its field, as peekInOrder gives
// it; then the index is put in the file with a write of its own. When that
// write fails the index stays trusted here and goes with the next write.
int RecordDatabase::buildDayIndex(std::size_t field) {
    DayIndexState built{true, true, {0, static_cast<std::uint32_t>(field), {}}, {}};
    const int code =
        peekInOrder(layout_.offset(field), sizeof(std::uint64_t), [&](std::size_t index, std::string_view bytes) {
            const DayNumber day = DayNumberOf(RecordLayout::dateTimeOfBytes(bytes));
            built.blocks[DayBlockOf(day)].add(day, rowIds_.at(index));
            return true;
        });
    if (code != err::kNone) return code;
    for (const auto& block : built.blocks) built.head.blocks.insert(block.first);
    days_ = std::move(built);
    writeInTransaction([](RowIdRuns&) { return static_cast<int>(err::kNone); });
    return err::kNone;
}

int RecordDatabase::visitDays(std::size_t field, DateTime latest, DateTime earliest,
                              const std::function<bool(DayNumber, const std::vector<std::size_t>&)>& visit) {
    readAhead_.clear();
    bool built = false;
    if (!daysIndexed(field)) {
        if (int code = buildDayIndex(field)) return code;
        built = true;
    }
    const DayNumber from = DayNumberOf(latest), to = DayNumberOf(earliest);
    std::vector<std::size_t> indexes;
    std::int32_t number = DayBlockOf(from);
    for (bool more = true; more;) {
        // The next block that holds days, at or below `number`.
        const auto next = days_.head.blocks.upper_bound(number);
        if (next == days_.head.blocks.begin()) break;
        const std::int32_t current = *std::prev(next);
        if (current < DayBlockOf(to)) break;
        const DayBlock* block = dayBlock(current);
        bool whole = block != nullptr;
        std::vector<std::pair<DayNumber, std::vector<std::size_t>>> days;
        if (block) {
            for (auto day = block->days.rbegin(); whole && day != block->days.rend(); ++day) {
                if (day->first > from || day->first < to) continue;
                indexes.clear();
                for (const std::int64_t rowId : day->second) {
                    const std::optional<std::size_t> index = rowIds_.indexOf(rowId);
                    whole = whole && index.has_value();
                    if (index) indexes.push_back(*index);
                }
                days.emplace_back(day->first, indexes);
            }
        }
        if (!whole) {
            // An index the file does not bear out: built again from the
            // records, once, and the block looked at again.
            if (built) return err::kRecordReadFailed;
            days_ = {};
            if (int code = buildDayIndex(field)) return code;
            built = true;
            continue;
        }
        for (const auto& [day, found] : days)
            if (!visit(day, found)) return err::kNone;
        more = current > std::numeric_limits<std::int32_t>::min();
        if (more) number = current - 1;
    }
    return err::kNone;
}

std::optional<DayNumber> RecordDatabase::dayOf(std::string_view plaintext) const {
    if (plaintext.size() != layout_.recordSize()) return std::nullopt;
    return DayNumberOf(layout_.dateTime(plaintext, days_.head.field));
}

// The day of the record as stored, from a first look at its field as the
// index was built from; nothing when its payload is missing or too short.
std::optional<DayNumber> RecordDatabase::storedDay(std::int64_t rowId) {
    Query select(statements_->selectPayload);
    select.bind(1, rowId);
    std::string bytes;
    if (select.step() != SQLITE_ROW ||
        !sealer_.peek(select.blob(0), layout_.offset(days_.head.field), sizeof(std::uint64_t), bytes))
        return std::nullopt;
    return DayNumberOf(RecordLayout::dateTimeOfBytes(bytes));
}

// Tells the index of a record written: `before` its day before (nothing for
// one added), `after` its plaintext after (null for one removed). A record
// whose day before cannot be told makes the write remove the index.
void RecordDatabase::noteDays(std::int64_t rowId, std::optional<DayNumber> before, const std::string* after) {
    if (!days_.trusted) return;
    dayChanges_.push_back({rowId, before, after ? dayOf(*after) : std::nullopt});
}

// Inside a write's transaction: the write's changes of days put into the
// blocks they touch, which are written with the head and `stamp`; `kept`
// receives the index as it is once the write commits. An index that no
// longer fits the records is removed from the file instead.
int RecordDatabase::writeDayIndex(std::int64_t stamp, DayIndexState& kept) {
    kept = {};
    if (!days_.trusted) return err::kNone;
    const auto failed = [&](int rc) { return codeFor(db_, rc, err::kRecordWriteFailed); };
    int rc = exec(db_, kDayIndexTable);
    if (rc != SQLITE_OK) return failed(rc);
    kept = days_;
    kept.head.stamp = stamp;
    std::set<std::int32_t> touched;
    bool fits = !dayChangeUnknown_;
    const auto blockFor = [&](DayNumber day) -> DayBlock* {
        const std::int32_t number = DayBlockOf(day);
        if (!kept.blocks.contains(number) && kept.head.blocks.contains(number)) {
            const DayBlock* stored = dayBlock(number);
            if (!stored) return nullptr;
            kept.blocks.emplace(number, *stored);
        }
        touched.insert(number);
        return &kept.blocks[number];
    };
    for (const DayChange& change : dayChanges_) {
        if (!fits) break;
        if (change.before) {
            DayBlock* block = blockFor(*change.before);
            fits = block && block->remove(*change.before, change.rowId);
        }
        if (fits && change.after) blockFor(*change.after)->add(*change.after, change.rowId);
    }
    if (!fits) {
        kept = {};
        rc = exec(db_, "DELETE FROM day_index");
        return rc == SQLITE_OK ? static_cast<int>(err::kNone) : failed(rc);
    }
    if (kept.unwritten) {
        if ((rc = exec(db_, "DELETE FROM day_index")) != SQLITE_OK) return failed(rc);
        for (const auto& block : kept.blocks) touched.insert(block.first);
        kept.unwritten = false;
    }
    Statement put(db_, "INSERT OR REPLACE INTO day_index(id, payload) VALUES (?, ?)");
    Statement remove(db_, "DELETE FROM day_index WHERE id = ?");
    if (put.prepareResult() != SQLITE_OK || remove.prepareResult() != SQLITE_OK) return failed(sqlite3_errcode(db_));
    const auto write = [&](std::int64_t rowId, const std::string& bytes) {
        const std::string sealed = sealer_.seal(bytes, dayIndexAssociated(rowId));
        Query query(put);
        query.bind(1, rowId).bind(2, std::string_view(sealed));
        return query.step() == SQLITE_DONE ? SQLITE_OK : sqlite3_errcode(db_);
    };
    for (const std::int32_t number : touched) {
        const std::int64_t rowId = dayBlockRowId(number);
        const auto block = kept.blocks.find(number);
        if (block->second.empty()) {
            kept.blocks.erase(block);
            kept.head.blocks.erase(number);
            Query query(remove);
            query.bind(1, rowId);
            rc = query.step() == SQLITE_DONE ? SQLITE_OK : sqlite3_errcode(db_);
        } else {
            kept.head.blocks.insert(number);
            rc = write(rowId, block->second.encode(number));
        }
        if (rc != SQLITE_OK) return failed(rc);
    }
    rc = write(kDayIndexHeadRow, kept.head.encode());
    return rc == SQLITE_OK ? static_cast<int>(err::kNone) : failed(rc);
}

void RecordDatabase::flush() { sqlite3_db_cacheflush(db_); }

} // namespace qs
