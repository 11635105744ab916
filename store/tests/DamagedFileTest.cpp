// A damaged or altered record file never crashes the store and never reads
// as garbage: opening fails with a defined code, or a damaged record reads
// as a failure with zero values while the others read as written.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include "store/tests/StoreTestSupport.h"

namespace qs {
namespace {

using namespace qs::testing;
namespace fs = std::filesystem;

constexpr int kRecords = 3;
constexpr char kPassword[] = "pw";

std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void writeAll(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

void flipByte(const std::string& path, std::size_t offset) {
    std::string bytes = readAll(path);
    bytes.at(offset) = static_cast<char>(bytes.at(offset) ^ 0x5A);
    writeAll(path, bytes);
}

// Runs SQL on the file the way another program could.
void alter(const std::string& path, const std::string& sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
}

std::string payloadOf(const std::string& path, int rowId) {
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, "SELECT payload FROM records WHERE id = ?", -1, &stmt, nullptr);
    sqlite3_bind_int(stmt, 1, rowId);
    std::string payload;
    if (sqlite3_step(stmt) == SQLITE_ROW)
        payload.assign(static_cast<const char*>(sqlite3_column_blob(stmt, 0)), sqlite3_column_bytes(stmt, 0));
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return payload;
}

// Flips one byte in the middle of record `rowId`'s stored payload.
void flipInRecord(const std::string& path, int rowId) {
    const std::string payload = payloadOf(path, rowId);
    ASSERT_FALSE(payload.empty());
    const std::size_t at = readAll(path).find(payload);
    ASSERT_NE(at, std::string::npos);
    flipByte(path, at + payload.size() / 2);
}

// Where the records table's first page starts in the file.
std::size_t recordsPageOffset(const std::string& path) {
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db,
                       "SELECT rootpage, (SELECT page_size FROM pragma_page_size) FROM sqlite_master"
                       " WHERE name = 'records'",
                       -1, &stmt, nullptr);
    std::size_t offset = 0;
    if (sqlite3_step(stmt) == SQLITE_ROW) offset = (sqlite3_column_int64(stmt, 0) - 1) * sqlite3_column_int64(stmt, 1);
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return offset;
}

// Flips the page-type byte of the records table's first page.
void flipRecordsPageType(const std::string& path) { flipByte(path, recordsPageOffset(path)); }

// Gives the first record of the (one-page) records table a row id above the
// others, so that the table's keys are out of order. SQLite reads and writes
// such a table without complaint, and a record added to it may never be
// found again.
void putRowIdsOutOfOrder(const std::string& path) {
    const std::size_t page = recordsPageOffset(path);
    std::string bytes = readAll(path);
    ASSERT_EQ(bytes.at(page), 0x0D) << "not a table leaf page";
    const auto byteAt = [&](std::size_t at) { return static_cast<unsigned char>(bytes.at(at)); };
    // The first cell pointer, then the cell: payload size and row id, each a
    // one-byte varint for these small records.
    const std::size_t cell = page + (byteAt(page + 8) << 8 | byteAt(page + 9));
    ASSERT_LT(byteAt(cell), 0x80);
    ASSERT_EQ(byteAt(cell + 1), 1) << "the first cell is not row 1";
    bytes.at(cell + 1) = 9;
    writeAll(path, bytes);
}

struct DamageCase {
    const char* what;
    std::function<void(const std::string&)> damage;
    int openCode;
    std::vector<int> readCodes; // per record, when the file opens
};

TEST(DamagedFile, OpensWithADefinedCodeOrReadsAsAFailure) {
    const DamageCase cases[] = {
        {"untouched", [](const std::string&) {}, 0, {0, 0, 0}},
        {"cut short", [](const std::string& p) { fs::resize_file(p, fs::file_size(p) / 2); }, -48, {}},
        {"cut inside the header", [](const std::string& p) { fs::resize_file(p, 60); }, -22, {}},
        {"emptied", [](const std::string& p) { fs::resize_file(p, 0); }, -22, {}},
        {"zero-filled", [](const std::string& p) { writeAll(p, std::string(fs::file_size(p), '\0')); }, -22, {}},
        {"header magic flipped", [](const std::string& p) { flipByte(p, 3); }, -22, {}},
        {"header page size flipped", [](const std::string& p) { flipByte(p, 16); }, -22, {}},
        {"header application id flipped", [](const std::string& p) { flipByte(p, 70); }, -22, {}},
        {"records page structure flipped", flipRecordsPageType, -22, {}},
        {"row ids out of order", putRowIdsOutOfOrder, -22, {}},
        {"one byte flipped in record 2", [](const std::string& p) { flipInRecord(p, 2); }, 0, {0, -62, 0}},
        {"records 1 and 3 swapped",
         [](const std::string& p) {
             alter(p,
                   "UPDATE records SET payload = (SELECT payload FROM records WHERE id = 4 - records.id)"
                   " WHERE id IN (1, 3)");
         },
         0,
         {-62, 0, -62}},
        {"record 1 cut",
         [](const std::string& p) { alter(p, "UPDATE records SET payload = substr(payload, 1, 20) WHERE id = 1"); },
         0,
         {-62, 0, 0}},
        // Row ids are never 0 in files this store writes, but a damaged
        // file may hold any id: it must not pass for a record already read.
        {"record 1 renumbered 0",
         [](const std::string& p) { alter(p, "UPDATE records SET id = 0 WHERE id = 1"); },
         0,
         {-62, 0, 0}},
        {"record 3 emptied",
         [](const std::string& p) { alter(p, "UPDATE records SET payload = x'' WHERE id = 3"); },
         0,
         {0, 0, -62}},
        {"field list altered",
         [](const std::string& p) { alter(p, "UPDATE fields SET width = 30 WHERE position = 0"); },
         -78,
         {}},
        {"field list emptied", [](const std::string& p) { alter(p, "DELETE FROM fields"); }, -22, {}},
        {"password record removed", [](const std::string& p) { alter(p, "DELETE FROM header"); }, -22, {}},
        {"records table dropped", [](const std::string& p) { alter(p, "DROP TABLE records"); }, -22, {}},
        {"newer format", [](const std::string& p) { alter(p, "PRAGMA user_version = 2"); }, -23, {}},
        {"format version zero", [](const std::string& p) { alter(p, "PRAGMA user_version = 0"); }, -22, {}},
        {"another program's database",
         [](const std::string& p) {
             fs::remove(p);
             alter(p, "CREATE TABLE t(x); INSERT INTO t VALUES (1)");
         },
         -22,
         {}},
        {"a text file", [](const std::string& p) { writeAll(p, std::string(5000, 'T')); }, -22, {}},
        // Refused at once, before seconds of key derivation.
        {"key rounds raised to ten million",
         [](const std::string& p) { alter(p, "UPDATE header SET iterations = 10000000"); },
         -22,
         {}},
        {"key rounds lowered to one",
         [](const std::string& p) { alter(p, "UPDATE header SET iterations = 1"); },
         -22,
         {}},
        // A mark whose purge never ran means nothing to a later opening.
        {"records marked deleted",
         [](const std::string& p) { alter(p, "UPDATE records SET deleted = 1"); },
         0,
         {0, 0, 0}},
        // A crash can leave a journal with a zeroed header: nothing to play back.
        {"a spent journal beside it",
         [](const std::string& p) { writeAll(p + "-journal", std::string(512, '\0')); },
         0,
         {0, 0, 0}},
    };
    for (const DamageCase& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchFolder folder;
        const std::string path = folder.path("d.edb");
        MakeSampleFile(path, kRecords);
        {
            RecordStore setup;
            ASSERT_TRUE(setup.Open(path, "d"));
            ASSERT_TRUE(setup.SetAccessPassword(kPassword));
        }
        c.damage(path);

        RecordStore store;
        EXPECT_EQ(store.Open(path, "d", kPassword), c.openCode == 0);
        EXPECT_EQ(LastErrorCode(), c.openCode);
        if (!store.HasCurrentFile()) continue;
        EXPECT_FALSE(fs::exists(path + "-journal")) << "an open file leaves no journal behind";
        ASSERT_EQ(store.RecordCount(), kRecords);
        for (int n = 1; n <= kRecords; ++n) {
            store.GoTo(n);
            const int code = c.readCodes[n - 1];
            const FieldValue name = store.ReadField("Name");
            EXPECT_EQ(LastErrorCode(), code) << "record " << n;
            EXPECT_EQ(store.ReadField("Count"), code == 0 ? Int(n) : Int(0)) << "record " << n;
            EXPECT_EQ(name, code == 0 ? Text("record " + std::to_string(n)) : Text("")) << "record " << n;
        }
        // The whole-file read hands over the same codes and values.
        std::vector<int> readAllCodes;
        store.ReadAll([&](const RecordStore::RecordRead& read) {
            readAllCodes.push_back(read.code);
            const std::string name = "record " + std::to_string(read.recordNumber);
            EXPECT_EQ(read.values.empty() ? Text("") : read.values.at(0), read.code == 0 ? Text(name) : Text(""));
            return true;
        });
        EXPECT_EQ(readAllCodes, c.readCodes);
    }
}

TEST(DamagedFile, ADamagedRecordIsRewrittenOnlyWhole) {
    ScratchFolder folder;
    const std::string path = folder.path("d.edb");
    MakeSampleFile(path, 2);
    flipInRecord(path, 1);
    RecordStore store;
    ASSERT_TRUE(store.Open(path, "d"));
    // A partial change would have to make up the fields it cannot read.
    EXPECT_FALSE(store.WriteField("Name", Text("partial")));
    EXPECT_EQ(LastErrorCode(), -62);
    EXPECT_FALSE(store.Modify({Text("partial")}));
    EXPECT_EQ(LastErrorCode(), -62);
    // A password change cannot carry it over, so it changes nothing.
    EXPECT_FALSE(store.SetAccessPassword("new"));
    EXPECT_EQ(LastErrorCode(), -79);
    store.Close();
    ASSERT_TRUE(store.Open(path, "d"));
    // Every field given: the record is whole again.
    ASSERT_TRUE(store.Modify(SampleRecord(7)));
    store.Close();
    ASSERT_TRUE(store.Open(path, "d"));
    EXPECT_EQ(store.ReadField("Count"), Int(7));
    EXPECT_TRUE(store.SetAccessPassword("new"));
}

// Record files are their owner's alone: made so whatever the umask, and
// closed to others when the program opens one that is not.
TEST(DamagedFile, RecordFilesAreReadableByTheirOwnerAlone) {
    ScratchFolder folder;
    const std::string path = folder.path("p.edb");
    const mode_t previous = ::umask(0);
    MakeSampleFile(path, 1);
    ::umask(previous);
    EXPECT_EQ(fs::status(path).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
    fs::permissions(path,
                    fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);
    RecordStore store;
    ASSERT_TRUE(store.Open(path, "p"));
    EXPECT_EQ(fs::status(path).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
}

} // namespace
} // namespace qs
