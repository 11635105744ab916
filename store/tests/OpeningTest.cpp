// An opening checks the whole file unless the file is exactly as the
// store's last write left it; either way it finds the same records.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <cstdio>
#include <functional>
#include <iterator>
#include <numeric>

#include "store/RecordDatabase.h"
#include "store/tests/StoreTestSupport.h"

namespace qs {
namespace {

using namespace qs::testing;
namespace fs = std::filesystem;

constexpr char kPassword[] = "pw";

std::unique_ptr<RecordDatabase> open(const std::string& path, const std::string& password = kPassword) {
    std::unique_ptr<RecordDatabase> file;
    EXPECT_EQ(RecordDatabase::Open(path, password, file), 0);
    return file;
}

// A record of `size` bytes that tells itself apart by `n`.
std::string plaintext(std::size_t size, int n) {
    std::string text(size, '\0');
    text.replace(0, std::to_string(n).size(), std::to_string(n));
    return text;
}

std::string plaintext(const RecordDatabase& file, int n) { return plaintext(file.layout().recordSize(), n); }

// Every record's plaintext, in order.
std::vector<std::string> records(RecordDatabase& file) {
    std::vector<std::string> read;
    EXPECT_EQ(file.readInOrder([&](std::size_t, int code, std::string_view text) {
        EXPECT_EQ(code, 0);
        read.emplace_back(text);
        return true;
    }),
              0);
    return read;
}

void create(const std::string& path, int count) {
    std::vector<std::string> plaintexts;
    const std::size_t size = RecordLayout(SampleFields()).recordSize();
    for (int n = 1; n <= count; ++n) plaintexts.push_back(plaintext(size, n));
    ASSERT_EQ(RecordDatabase::Create(path, SampleFields(), kPassword, plaintexts), 0);
}

void sql(const std::string& path, const std::string& statement) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, statement.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
}

timespec modifiedTime(const std::string& path) {
    struct stat info;
    ::stat(path.c_str(), &info);
    return info.st_mtim;
}

void setModifiedTime(const std::string& path, timespec time) {
    const timespec times[2] = {{0, UTIME_OMIT}, time};
    ::utimensat(AT_FDCWD, path.c_str(), times, 0);
}

struct OpeningCase {
    const char* what;
    // Acts on the file `path` (three records, just created) and returns the
    // file to open.
    std::function<std::string(const std::string& path)> act;
    bool checkedWhole;
};

TEST(Opening, ChecksTheWholeFileUnlessItIsAsTheLastWriteLeftIt) {
    const auto write = [](const std::function<void(RecordDatabase&)>& change) {
        return [change](const std::string& path) {
            change(*open(path));
            return path;
        };
    };
    const OpeningCase cases[] = {
        {"just created", [](const std::string& p) { return p; }, false},
        {"a record added", write([](RecordDatabase& f) { EXPECT_EQ(f.append({plaintext(f, 4)}), 0); }), false},
        {"a record changed", write([](RecordDatabase& f) { EXPECT_EQ(f.update(1, plaintext(f, 9)), 0); }), false},
        {"a record purged", write([](RecordDatabase& f) {
             EXPECT_EQ(f.markDeleted(1), 0);
             EXPECT_EQ(f.purgeDeleted(), 0);
         }),
         false},
        {"the password changed", write([](RecordDatabase& f) { EXPECT_EQ(f.changePassword(kPassword), 0); }), false},
        {"a delete mark left without its purge", write([](RecordDatabase& f) { EXPECT_EQ(f.markDeleted(0), 0); }),
         true},
        {"a record added after a delete mark was left", write([](RecordDatabase& f) {
             EXPECT_EQ(f.markDeleted(0), 0);
             EXPECT_EQ(f.append({plaintext(f, 4)}), 0);
         }),
         true},
        // Marks left by an earlier opening mean nothing: the next write
        // clears them and is recorded.
        {"a record added in the opening after a mark was left",
         [](const std::string& p) {
             EXPECT_EQ(open(p)->markDeleted(0), 0);
             const auto file = open(p);
             EXPECT_EQ(file->append({plaintext(*file, 4)}), 0);
             return p;
         },
         false},
        {"changed by another program",
         [](const std::string& p) {
             sql(p, "DELETE FROM records WHERE id = 2");
             return p;
         },
         true},
        {"rewritten in place with the same bytes",
         [](const std::string& p) {
             std::ifstream in(p, std::ios::binary);
             const std::string bytes{std::istreambuf_iterator<char>(in), {}};
             std::ofstream(p, std::ios::binary | std::ios::in) << bytes;
             return p;
         },
         true},
        {"touched",
         [](const std::string& p) {
             ::utimensat(AT_FDCWD, p.c_str(), nullptr, 0);
             return p;
         },
         true},
        {"copied",
         [](const std::string& p) {
             fs::copy_file(p, p + ".copy");
             return p + ".copy";
         },
         true},
        {"a journal beside it",
         [](const std::string& p) {
             std::ofstream(p + "-journal", std::ios::binary) << std::string(512, '\0');
             return p;
         },
         true},
        // A file this program wrote before it kept the record of its last
        // write: it is checked until its next write.
        {"made without the record of the last write",
         [](const std::string& p) {
             sql(p, "DROP TABLE last_write");
             return p;
         },
         true},
        {"made without the record of the last write, then written",
         [](const std::string& p) {
             sql(p, "DROP TABLE last_write");
             const auto file = open(p);
             EXPECT_EQ(file->update(0, plaintext(*file, 7)), 0);
             return p;
         },
         false},
        // The recorded row ids are checked against the file's first and
        // last ids even when the times agree.
        {"row ids recorded wrongly, the time kept",
         [](const std::string& p) {
             const timespec time = modifiedTime(p);
             sql(p, "UPDATE last_write SET row_ids = substr(row_ids, 1, 8) || x'0500000000000000'");
             setModifiedTime(p, time);
             return p;
         },
         true},
    };
    for (const OpeningCase& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchFolder folder;
        const std::string path = folder.path("f.edb");
        create(path, 3);
        const std::string opened = c.act(path);
        const auto file = open(opened);
        ASSERT_TRUE(file);
        EXPECT_EQ(file->checkedWhole(), c.checkedWhole);
        // Whichever way it was opened, the records read back.
        std::vector<std::string> texts = records(*file);
        EXPECT_GE(texts.size(), 2u);
        EXPECT_EQ(texts.size(), file->recordCount());
    }
}

std::int64_t sqlInteger(const std::string& path, const std::string& query) {
    sqlite3* db = nullptr;
    sqlite3_stmt* statement = nullptr;
    std::int64_t value = 0;
    EXPECT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_prepare_v2(db, query.c_str(), -1, &statement, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    if (sqlite3_step(statement) == SQLITE_ROW) value = sqlite3_column_int64(statement, 0);
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return value;
}

// Runs of row ids as the record of the last write keeps them (first id and
// count, eight bytes each, least significant first), as an SQL blob.
struct Run {
    std::uint64_t first, count;
};
std::string runsBlob(std::initializer_list<Run> runs) {
    std::string hex = "x'";
    char byte[3];
    for (const Run& run : runs)
        for (const std::uint64_t value : {run.first, run.count})
            for (int i = 0; i < 8; ++i) {
                std::snprintf(byte, sizeof byte, "%02x", static_cast<unsigned>((value >> (8 * i)) & 0xFF));
                hex += byte;
            }
    return hex + "'";
}

constexpr std::uint64_t kMaxId = 0x7FFFFFFFFFFFFFFF;
constexpr int kReadFailed = -62;

struct ClaimCase {
    const char* what;
    const char* rows;  // SQL that changes the rows of the three records 1, 2 and 3
    std::string runs;  // the row ids the last write claims, as a blob
    bool checkedWhole; // the claim is not trusted
    std::vector<int> codes;
};

// A file whose record of the last write claims row ids it does not hold,
// with its modification time set to the recorded stamp as a crafted or
// handed-on file can have it. The claim is trusted only as far as the file
// can bear it; either way every record reads, or fails as a record, and a
// read over all of them ends.
TEST(Opening, ClaimedRowIdsAreTrustedOnlyAsFarAsTheFileBearsThem) {
    const ClaimCase cases[] = {
        {"ids 1 to 2^40 over the rows 1 and 2^40",
         "DELETE FROM records WHERE id = 2; UPDATE records SET id = 1099511627776 WHERE id = 3;",
         runsBlob({{1, 1ULL << 40}}),
         true,
         {0, kReadFailed}},
        {"every id up to the last row, more than the file has room for",
         "DELETE FROM records WHERE id = 2; UPDATE records SET id = 100000 WHERE id = 3;",
         runsBlob({{1, 100000}}),
         true,
         {0, kReadFailed}},
        {"the largest total, rows at both ends of the id range",
         "DELETE FROM records WHERE id = 2; UPDATE records SET id = 9223372036854775807 WHERE id = 3;",
         runsBlob({{1, kMaxId}}),
         true,
         {0, kReadFailed}},
        {"ids beyond the last row", "", runsBlob({{1, 5}}), true, {0, 0, 0}},
        {"a run past the largest id", "", runsBlob({{1, ~0ULL}}), true, {0, 0, 0}},
        {"overlapping runs", "", runsBlob({{1, 2}, {2, 2}}), true, {0, 0, 0}},
        {"runs out of order", "", runsBlob({{3, 1}, {1, 2}}), true, {0, 0, 0}},
        {"an empty run", "", runsBlob({{1, 3}, {5, 0}}), true, {0, 0, 0}},
        {"runs cut short", "", "x'0100000000000000'", true, {0, 0, 0}},
        {"no runs while rows are there", "", "x''", true, {0, 0, 0}},
        // Within what the file can hold, a missing row is not worth a walk
        // over every row to find: its record fails when it is read.
        {"one id more than the rows, within the file's room",
         "DELETE FROM records WHERE id = 2;",
         runsBlob({{1, 3}}),
         false,
         {0, kReadFailed, 0}},
    };
    for (const ClaimCase& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchFolder folder;
        const std::string path = folder.path("f.edb");
        create(path, 3);
        sql(path, std::string(c.rows) + "UPDATE last_write SET row_ids = " + c.runs);
        const std::int64_t stamp = sqlInteger(path, "SELECT stamp FROM last_write");
        setModifiedTime(path, {static_cast<time_t>(stamp / 1'000'000'000), static_cast<long>(stamp % 1'000'000'000)});

        const auto file = open(path);
        ASSERT_TRUE(file);
        EXPECT_EQ(file->checkedWhole(), c.checkedWhole);
        ASSERT_EQ(file->recordCount(), c.codes.size());
        std::vector<int> codes;
        EXPECT_EQ(file->readInOrder([&](std::size_t, int code, std::string_view) {
            codes.push_back(code);
            return codes.size() <= c.codes.size();
        }),
                  0);
        EXPECT_EQ(codes, c.codes);
        for (std::size_t index = 0; index < c.codes.size(); ++index) {
            std::string_view record;
            EXPECT_EQ(file->readRecord(index, record), c.codes[index]) << "record " << index + 1;
        }
    }
}

// Sparse files: a hole at the end of a file makes its size anything at no
// cost, and a header may count the hole as pages. The claim of the last
// write is borne only by the bytes the file holds on disk.
bool extendWithHole(const std::string& path, std::uint64_t bytes) {
    return ::truncate(path.c_str(), static_cast<off_t>(bytes)) == 0;
}

// Gives the file blocks on disk up to `bytes`, as written bytes would.
void extendWithBlocks(const std::string& path, std::uint64_t bytes) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    const std::uint64_t from = fs::file_size(path);
    EXPECT_EQ(::posix_fallocate(fd, static_cast<off_t>(from), static_cast<off_t>(bytes - from)), 0);
    ::close(fd);
}

// Makes the header count the file's whole size as its pages, as valid.
void countSizeAsPages(const std::string& path) {
    const std::uint64_t pages = fs::file_size(path) / 4096;
    ASSERT_EQ(sqlInteger(path, "PRAGMA page_size"), 4096);
    std::fstream file(path, std::ios::binary | std::ios::in | std::ios::out);
    char counter[4];
    file.seekg(24).read(counter, 4);
    const char count[4] = {static_cast<char>(pages >> 24), static_cast<char>(pages >> 16),
                           static_cast<char>(pages >> 8), static_cast<char>(pages)};
    file.seekp(28).write(count, 4);
    file.seekp(92).write(counter, 4);
}

std::uint64_t allocatedBytes(const std::string& path) {
    struct stat info;
    ::stat(path.c_str(), &info);
    return static_cast<std::uint64_t>(info.st_blocks) * 512;
}

// The records 1 and `lastId` (the record 3 moved there), the claim of every
// id between them, and the time of the recorded stamp.
void claimIdsUpTo(const std::string& path, std::uint64_t lastId) {
    sql(path, "DELETE FROM records WHERE id = 2; UPDATE records SET id = " + std::to_string(lastId) +
                  " WHERE id = 3; UPDATE last_write SET row_ids = " + runsBlob({{1, lastId}}));
}

void keepStamp(const std::string& path) {
    const std::int64_t stamp = sqlInteger(path, "SELECT stamp FROM last_write");
    setModifiedTime(path, {static_cast<time_t>(stamp / 1'000'000'000), static_cast<long>(stamp % 1'000'000'000)});
}

constexpr std::uint64_t kTiB = std::uint64_t{1} << 40;

struct SparseCase {
    const char* what;
    std::uint64_t lastId; // ids 1 to lastId claimed over two rows
    // Shapes the file (already holding the claim); false when the file
    // system cannot.
    std::function<bool(const std::string& path, std::uint64_t claimBytes)> shape;
    int openCode;
};

// Every shape opens at once, checked whole with the two records it holds,
// or is refused with a code: none is trusted for more records than its
// blocks can hold, and none has the structure check keep a bit for each of
// billions of pages.
TEST(Opening, SparseFilesClaimOnlyWhatTheirBlocksHold) {
    const auto hole = [](const std::string& p, std::uint64_t bytes) { return extendWithHole(p, bytes); };
    const auto holeAsPages = [](const std::string& p, std::uint64_t bytes) {
        if (!extendWithHole(p, bytes)) return false;
        countSizeAsPages(p);
        return true;
    };
    const SparseCase cases[] = {
        {"2^31-1 ids, the size made to fit by a hole", 0x7FFFFFFF, hole, 0},
        {"20 million ids, the size made to fit by a hole", 20'000'000, hole, 0},
        {"20 million ids, the header counting the hole as pages", 20'000'000, holeAsPages, -22},
        {"16 TiB of pages over a hole", 2,
         [=](const std::string& p, std::uint64_t) { return holeAsPages(p, 16 * kTiB - 2 * 4096); }, -48},
        {"a hole of 1 TiB counted as pages", 2,
         [=](const std::string& p, std::uint64_t) { return holeAsPages(p, kTiB); }, -48},
        // Blocks really given: the claim fits them, but a file holds a
        // million records at most.
        {"one id more than a file may hold, on blocks", RecordDatabase::kMaxRecords + 1,
         [](const std::string& p, std::uint64_t bytes) {
             extendWithBlocks(p, bytes);
             countSizeAsPages(p);
             return true;
         },
         -22},
    };
    for (const SparseCase& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchFolder folder;
        const std::string path = folder.path("f.edb");
        create(path, 3);
        claimIdsUpTo(path, c.lastId);
        const std::size_t recordSize = RecordLayout(SampleFields()).recordSize();
        const std::uint64_t claimBytes = fs::file_size(path) + c.lastId * recordSize;
        if (!c.shape(path, claimBytes)) {
            std::printf("skipped: the file system holds no file of that size\n");
            continue;
        }
        keepStamp(path);

        std::unique_ptr<RecordDatabase> file;
        EXPECT_EQ(RecordDatabase::Open(path, kPassword, file), c.openCode);
        if (!file) continue;
        EXPECT_TRUE(file->checkedWhole());
        EXPECT_LE(file->recordCount() * recordSize, allocatedBytes(path));
        ASSERT_EQ(file->recordCount(), 2u);
        std::vector<int> codes;
        EXPECT_EQ(file->readInOrder([&](std::size_t, int code, std::string_view) {
            codes.push_back(code);
            return codes.size() <= 2;
        }),
                  0);
        EXPECT_EQ(codes, (std::vector<int>{0, kReadFailed}));
    }
}

// A file trusted for a million records, as many as a file may hold, takes
// no more: the record after the last is numbered within an int.
TEST(Opening, AFileHoldsAMillionRecordsAtMost) {
    ScratchFolder folder;
    const std::string path = folder.path("f.edb");
    create(path, 3);
    claimIdsUpTo(path, RecordDatabase::kMaxRecords);
    const std::size_t recordSize = RecordLayout(SampleFields()).recordSize();
    ASSERT_NO_FATAL_FAILURE(extendWithBlocks(path, fs::file_size(path) + RecordDatabase::kMaxRecords * recordSize));
    countSizeAsPages(path);
    keepStamp(path);
    const auto file = open(path);
    ASSERT_TRUE(file);
    EXPECT_FALSE(file->checkedWhole());
    ASSERT_EQ(file->recordCount(), RecordDatabase::kMaxRecords);
    EXPECT_EQ(file->append({plaintext(*file, 1)}), -63);
    EXPECT_EQ(file->recordCount(), RecordDatabase::kMaxRecords);
}

// Purges at the start, in the middle and at the end, appends after them,
// and a purge of everything: after each, an opening that trusts the file
// finds the records an opening that checks it whole finds.
TEST(Opening, ATrustedOpeningFindsWhatAWholeCheckFinds) {
    ScratchFolder folder;
    const std::string path = folder.path("f.edb");
    create(path, 12);
    std::vector<std::string> expected;
    for (int n = 1; n <= 12; ++n) expected.push_back(plaintext(*open(path), n));
    const auto purge = [&](std::vector<std::size_t> indexes) {
        const auto file = open(path);
        for (std::size_t index : indexes) ASSERT_EQ(file->markDeleted(index), 0);
        ASSERT_EQ(file->purgeDeleted(), 0);
        std::sort(indexes.rbegin(), indexes.rend());
        for (std::size_t index : indexes) expected.erase(expected.begin() + static_cast<std::ptrdiff_t>(index));
    };
    const auto add = [&](int n) {
        const auto file = open(path);
        ASSERT_EQ(file->append({plaintext(*file, n), plaintext(*file, n + 1)}), 0);
        expected.push_back(plaintext(*file, n));
        expected.push_back(plaintext(*file, n + 1));
    };
    const std::function<void()> steps[] = {
        [&] { purge({0}); },
        [&] {
            purge({4, 6});
        },
        [&] { purge({expected.size() - 1}); },
        [&] { add(20); },
        [&] {
            purge({3, 4, 5});
        },
        [&] { add(30); },
        [&] {
            purge({0, 1, 2, 3});
        },
        [&] {
            std::vector<std::size_t> all(expected.size());
            std::iota(all.begin(), all.end(), 0);
            purge(all);
        },
        [&] { add(40); },
    };
    for (std::size_t step = 0; step < std::size(steps); ++step) {
        SCOPED_TRACE("step " + std::to_string(step));
        ASSERT_NO_FATAL_FAILURE(steps[step]());
        const timespec written = modifiedTime(path);
        const auto trusted = open(path);
        EXPECT_FALSE(trusted->checkedWhole());
        EXPECT_EQ(records(*trusted), expected);
        ::utimensat(AT_FDCWD, path.c_str(), nullptr, 0);
        const auto checked = open(path);
        EXPECT_TRUE(checked->checkedWhole());
        EXPECT_EQ(records(*checked), expected);
        setModifiedTime(path, written);
    }
}

} // namespace
} // namespace qs
