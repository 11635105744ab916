// The records of a day found through the file's index of days give exactly
// what a walk over every record gives, after each kind of write, in the
// opening that wrote and after reopening; an index the file no longer bears
// out (a write of a program that keeps no index, a password change) is never
// trusted.
#include <fcntl.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <map>
#include <set>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "store/tests/StoreTestSupport.h"

namespace qs {
namespace {

using namespace qs::testing;

constexpr std::size_t kDay = 1; // the date-time field of SampleFields()

FieldValues dayRecord(const std::string& name, DateTime day) { return {Text(name), Date(day), Int(0)}; }

// Every day's records by a walk over every record.
std::map<DateTime, std::vector<int>> walkedDays(RecordStore& store) {
    std::map<DateTime, std::vector<int>> days;
    EXPECT_TRUE(store.ReadAll([&](const RecordStore::RecordRead& read) {
        EXPECT_EQ(read.code, 0);
        days[DateOnly(read.values[kDay].dateTime)].push_back(read.recordNumber);
        return true;
    }));
    return days;
}

// Every day's records through the index, latest first.
std::map<DateTime, std::vector<int>> indexedDays(RecordStore& store) {
    std::map<DateTime, std::vector<int>> days;
    DateTime previous = kMaxDateTime + 1;
    EXPECT_TRUE(store.RecordsByDay(kDay, kMaxDateTime, [&](DateTime day, const std::vector<int>& numbers) {
        EXPECT_LT(day, previous);
        previous = day;
        days[day] = numbers;
        return true;
    }));
    return days;
}

// The index against the walk: the whole list of days, and the day of each
// probe alone (days with records, and days between and around them).
void expectIndexMatchesWalk(RecordStore& store, const std::string& when) {
    SCOPED_TRACE(when);
    const auto walked = walkedDays(store);
    EXPECT_EQ(indexedDays(store), walked);
    std::set<DateTime> probes = {-3.0, 0.0, 39999.0, 45000.0};
    for (const auto& [day, numbers] : walked) probes.insert({day - 1, day, day + 1});
    for (const DateTime day : probes) {
        std::vector<int> found{-1};
        // A time of day: days before 1899 count it down from the day.
        ASSERT_TRUE(store.RecordsOfDate(kDay, day < 0 ? day - 0.75 : day + 0.75, found)) << LastErrorCode();
        const auto expected = walked.find(day);
        EXPECT_EQ(found, expected == walked.end() ? std::vector<int>{} : expected->second) << "day " << day;
    }
}

std::int64_t modifiedTime(const std::string& path) {
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0);
    return static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec;
}

// Reopens the file and looks every day up; true when the look-up had to
// build the index again (building it writes the file).
bool reopenAndCompare(RecordStore& store, const std::string& path, const std::string& when,
                      const std::string& password = {}) {
    store.Close();
    EXPECT_TRUE(store.Open(path, "days", password)) << LastErrorCode();
    const std::int64_t before = modifiedTime(path);
    expectIndexMatchesWalk(store, when + ", reopened");
    const bool rebuilt = modifiedTime(path) != before;
    // The next write starts from an index that no look-up has read yet.
    store.Close();
    EXPECT_TRUE(store.Open(path, "days", password)) << LastErrorCode();
    return rebuilt;
}

// Runs `sql` on the file with SQLite and gives the file back the
// modification time of the stamp its last write recorded, as if this
// program's last write had left it so.
void changeBehindTheProgram(const std::string& path, const std::string& sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_stmt* stamp = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT stamp FROM last_write", -1, &stamp, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(stamp), SQLITE_ROW);
    const std::int64_t nanoseconds = sqlite3_column_int64(stamp, 0);
    sqlite3_finalize(stamp);
    sqlite3_close(db);
    const timespec times[2] = {{0, UTIME_OMIT}, {nanoseconds / 1'000'000'000, nanoseconds % 1'000'000'000}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

class NoJournal : public RecordStore::RecordJournal {
public:
    int begin(const JournalRead*, const JournalAppend&) override { return 0; }
    int record(const RecordStore::RecordChangeSeen&, const JournalAppend&) override { return 0; }
    int end(const JournalAppend&) override { return 0; }
};

TEST(DayIndex, LookUpsAfterEachKindOfWriteAreWhatAWalkFinds) {
    ScratchFolder folder;
    const std::string path = folder.path("days.edb");
    RecordStore store;
    ASSERT_TRUE(store.Create(path, SampleFields()));
    ASSERT_TRUE(store.Open(path, "days"));
    expectIndexMatchesWalk(store, "no records");
    NoJournal journal;
    // Days a block apart and more, days before 1899 (negative), several
    // records of one day, and a record's day moved across blocks.
    const std::vector<std::pair<std::string, std::function<bool()>>> steps = {
        {"import",
         [&] {
             std::vector<FieldValues> records;
             for (int n = 0; n < 40; ++n) records.push_back(dayRecord("i" + std::to_string(n), 40000 + (n % 13) * 97));
             records.push_back(dayRecord("old", -700.25));
             return store.AddRecords(records);
         }},
        {"add", [&] { return store.AddRecord(dayRecord("a", 40097.5)); }},
        {"add of a new day", [&] { return store.AddRecord(dayRecord("b", 46000)); }},
        {"modify of the day", [&] { return store.GoTo(3) && store.Modify(dayRecord("m", 30000)); }},
        {"modify of another field", [&] { return store.GoTo(4) && store.WriteField("Name", Text("renamed")); }},
        {"modify of the day by field", [&] { return store.GoTo(5) && store.WriteField("Day", Date(40000.9)); }},
        {"delete and purge",
         [&] { return store.GoTo(2) && store.Delete() && store.GoTo(9) && store.Delete() && store.PurgeDeleted(); }},
        {"purge of the last of a day",
         [&] { return store.GoTo(store.RecordCount()) && store.Delete() && store.PurgeDeleted(); }},
        {"journaled add, modify and remove",
         [&] {
             using Kind = RecordStore::RecordWrite::Kind;
             const std::vector<RecordStore::RecordWrite> writes = {
                 {Kind::Add, 0, dayRecord("w", 47000)},
                 {Kind::Modify, store.RecordIdentity(1), dayRecord("w1", 47000)},
                 {Kind::Modify, store.RecordIdentity(6), {std::nullopt, Date(-700), std::nullopt}},
                 {Kind::Remove, store.RecordIdentity(7), {}},
             };
             return store.Write(writes, journal);
         }},
        {"import beside records",
         [&] {
             return store.AddRecords({dayRecord("x", 47000), dayRecord("y", 40000)});
         }},
    };
    for (const auto& [name, step] : steps) {
        ASSERT_TRUE(step()) << name << ": " << LastErrorCode();
        expectIndexMatchesWalk(store, name);
        EXPECT_FALSE(reopenAndCompare(store, path, name)) << name << ": the index was not trusted after reopening";
    }
}

// A program that keeps no index writes the records and its stamp, and
// leaves the index as it was: that of the records before, under the stamp
// before. Made here by putting the index of a copy taken before back into
// the file and giving the file the modification time of its stamp.
TEST(DayIndex, AWriteThatDidNotKeepTheIndexMakesItUntrusted) {
    ScratchFolder folder;
    const std::string path = folder.path("days.edb");
    const std::string before = folder.path("before.edb");
    MakeSampleFile(path, 30);
    RecordStore store;
    ASSERT_TRUE(store.Open(path, "days"));
    expectIndexMatchesWalk(store, "built");
    store.Close();
    std::filesystem::copy_file(path, before);

    ASSERT_TRUE(store.Open(path, "days"));
    // Days moved, every record kept: the index before still names only
    // records the file holds, so nothing but its stamp tells it is stale.
    ASSERT_TRUE(store.GoTo(4) && store.Modify(SampleRecord(20)));
    ASSERT_TRUE(store.GoTo(7) && store.WriteField("Day", Date(50000)));
    store.Close();

    changeBehindTheProgram(
        path,
        "ATTACH '" + before + "' AS old; DELETE FROM day_index; INSERT INTO day_index SELECT * FROM old.day_index;");

    EXPECT_TRUE(reopenAndCompare(store, path, "after a write that kept no index"));
    EXPECT_FALSE(reopenAndCompare(store, path, "once built again"));
}

// A block or head that does not open (a changed byte) is never taken for
// what it says: the index is built again from the records.
TEST(DayIndex, ADamagedIndexIsBuiltAgain) {
    ScratchFolder folder;
    const std::string path = folder.path("days.edb");
    MakeSampleFile(path, 600); // three blocks of days
    for (const char* damage : {"UPDATE day_index SET payload = zeroblob(length(payload)) WHERE id != 0",
                               "UPDATE day_index SET payload = zeroblob(length(payload)) WHERE id = 0",
                               "UPDATE day_index SET payload = x'00'"}) {
        SCOPED_TRACE(damage);
        RecordStore store;
        ASSERT_TRUE(store.Open(path, "days"));
        expectIndexMatchesWalk(store, "built");
        store.Close();
        changeBehindTheProgram(path, damage);
        EXPECT_TRUE(reopenAndCompare(store, path, "damaged"));
        EXPECT_FALSE(reopenAndCompare(store, path, "built again"));
    }
}

TEST(DayIndex, APasswordChangeTakesTheIndexAlong) {
    ScratchFolder folder;
    const std::string path = folder.path("days.edb");
    MakeSampleFile(path, 12);
    RecordStore store;
    ASSERT_TRUE(store.Open(path, "days"));
    expectIndexMatchesWalk(store, "built");
    ASSERT_TRUE(store.SetAccessPassword("new password"));
    expectIndexMatchesWalk(store, "password changed");
    ASSERT_TRUE(store.AddRecord(SampleRecord(3)));
    reopenAndCompare(store, path, "password changed", "new password");
    EXPECT_FALSE(reopenAndCompare(store, path, "password changed and built", "new password"));
}

TEST(DayIndex, AFieldThatIsNotADateTimeIsRefused) {
    ScratchFolder folder;
    const std::string path = folder.path("days.edb");
    MakeSampleFile(path, 3);
    RecordStore store;
    std::vector<int> found;
    EXPECT_FALSE(store.RecordsOfDate(kDay, 40001, found));
    EXPECT_EQ(LastErrorCode(), -67);
    ASSERT_TRUE(store.Open(path, "days"));
    EXPECT_FALSE(store.RecordsOfDate(0, 40001, found));
    EXPECT_EQ(LastErrorCode(), -72);
    EXPECT_FALSE(store.RecordsOfDate(7, 40001, found));
    EXPECT_EQ(LastErrorCode(), -72);
    ASSERT_TRUE(store.RecordsOfDate(kDay, 40001, found));
    EXPECT_EQ(found, std::vector<int>{1});
}

} // namespace
} // namespace qs
