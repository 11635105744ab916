// A record file that others could read is made its owner's alone when the
// program opens it, and nobody who opened it before can stop a write: the
// program puts a private copy in its place, and whoever holds the old file
// holds only that.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "store/RecordFiles.h"
#include "store/tests/StoreTestSupport.h"

namespace qs {
namespace {

using namespace qs::testing;
namespace fs = std::filesystem;

constexpr fs::perms kOwnerOnly = fs::perms::owner_read | fs::perms::owner_write;
constexpr fs::perms kReadableByAll = kOwnerOnly | fs::perms::group_read | fs::perms::others_read;

fs::perms modeOf(const std::string& path) { return fs::status(path).permissions() & fs::perms::all; }

std::string bytesOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Another process, as a reader with its own SQLite connection: it runs
// `sql` on the file and then holds on (a read transaction keeps its read
// lock) until it is released, or leaves at once without finishing.
class OtherProcess {
public:
    enum class Then { Hold, Vanish };

    OtherProcess(const std::string& path, const char* sql, Then then) {
        int ready[2], release[2];
        if (::pipe(ready) != 0 || ::pipe(release) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(ready[0]);
            ::close(release[1]);
            sqlite3* db = nullptr;
            const int flags = then == Then::Hold ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE;
            const bool ran = sqlite3_open_v2(path.c_str(), &db, flags, nullptr) == SQLITE_OK &&
                             sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
            if (then == Then::Vanish) ::_exit(ran ? 0 : 1); // no commit, no clean-up: as a crash leaves it
            const char answer = ran ? 'y' : 'n';
            (void)!::write(ready[1], &answer, 1);
            char ignored;
            (void)!::read(release[0], &ignored, 1);
            ::_exit(0);
        }
        ::close(ready[1]);
        ::close(release[0]);
        release_ = release[1];
        char answer = 'n';
        ran_ = then == Then::Vanish ? finish() == 0 : ::read(ready[0], &answer, 1) == 1 && answer == 'y';
        ::close(ready[0]);
    }
    ~OtherProcess() { finish(); }

    bool ran() const { return ran_; }

    int finish() {
        if (release_ >= 0) ::close(release_);
        release_ = -1;
        int status = -1;
        if (pid_ > 0) ::waitpid(pid_, &status, 0);
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    pid_t pid_ = -1;
    int release_ = -1;
    bool ran_ = false;
};

struct ProgramFile {
    const char* name;
    std::vector<FieldDefinition> fields;
};

// An older file left readable by all, and another process reading it with a
// read lock held since before the program opened it: every write of the
// program still goes through, on each of its three record files.
TEST(PrivateFile, AReaderFromBeforeStopsNoWrite) {
    const ProgramFile files[] = {
        {"MRK.edb", WorkLogFields()}, {"DLK.edb", UserFields()}, {"CAL.edb", CalendarBookFields()}};
    for (const ProgramFile& file : files) {
        SCOPED_TRACE(file.name);
        ScratchFolder folder;
        const std::string path = folder.path(file.name);
        {
            RecordStore setup;
            ASSERT_TRUE(setup.Create(path, file.fields, AccessPassword(), {{}, {}})) << LastErrorCode();
        }
        fs::permissions(path, kReadableByAll);
        struct stat before;
        ASSERT_EQ(::stat(path.c_str(), &before), 0);

        OtherProcess reader(path, "BEGIN; SELECT count(*) FROM records;", OtherProcess::Then::Hold);
        ASSERT_TRUE(reader.ran());
        RecordStore store;
        ASSERT_TRUE(store.Open(path, "f", AccessPassword())) << LastErrorCode();
        EXPECT_EQ(modeOf(path), kOwnerOnly);
        EXPECT_TRUE(store.AddBlankRecord()) << LastErrorCode();
        EXPECT_TRUE(store.GoTo(1) && store.Delete() && store.PurgeDeleted()) << LastErrorCode();
        EXPECT_EQ(store.RecordCount(), 2);
        store.Close();

        // What was there before is kept whole, with its time.
        struct stat after;
        ASSERT_EQ(::stat(path.c_str(), &after), 0);
        EXPECT_NE(after.st_ino, before.st_ino) << "the file was changed in place";
        ASSERT_TRUE(store.Open(path, "f", AccessPassword())) << LastErrorCode();
        EXPECT_EQ(store.RecordCount(), 2);
        EXPECT_EQ(reader.finish(), 0);
    }
}

// The file opened again in the same process while it is open (after
// something made it readable by all): no copy takes its place under the
// first connection, whose writes would go to the file replaced.
TEST(PrivateFile, NoCopyReplacesAFileThisProcessHasOpen) {
    ScratchFolder folder;
    const std::string path = folder.path("p.edb");
    MakeSampleFile(path, 2);
    RecordStore first;
    ASSERT_TRUE(first.Open(path, "p"));
    fs::permissions(path, kReadableByAll);
    {
        RecordStore second;
        ASSERT_TRUE(second.Open(path, "p")) << LastErrorCode();
        EXPECT_EQ(modeOf(path), kOwnerOnly);
    }
    ASSERT_TRUE(first.AddRecord(SampleRecord(3))) << LastErrorCode();
    first.Close();
    ASSERT_TRUE(first.Open(path, "p"));
    EXPECT_EQ(first.RecordCount(), 3);
}

// A file readable by all with a journal that a crash left in the middle of
// a change: the copies that take their places are private, the journal is
// still played back, and the records read as they were before the change.
TEST(PrivateFile, AJournalLeftByACrashIsCopiedWithIt) {
    ScratchFolder folder;
    const std::string path = folder.path("p.edb");
    const std::string journal = path + "-journal";
    MakeSampleFile(path, 40);
    const std::string written = bytesOf(path);
    OtherProcess writer(path, "PRAGMA cache_size = 1; BEGIN; UPDATE records SET payload = randomblob(3000);",
                        OtherProcess::Then::Vanish);
    ASSERT_TRUE(writer.ran());
    ASSERT_TRUE(fs::exists(journal));
    ASSERT_NE(bytesOf(path), written) << "the change never reached the file: nothing to play back";
    fs::permissions(path, kReadableByAll);
    fs::permissions(journal, kReadableByAll);

    RecordStore store;
    ASSERT_TRUE(store.Open(path, "p")) << LastErrorCode();
    EXPECT_EQ(modeOf(path), kOwnerOnly);
    EXPECT_FALSE(fs::exists(journal));
    ASSERT_EQ(store.RecordCount(), 40);
    store.ReadAll([](const RecordStore::RecordRead& read) {
        EXPECT_EQ(read.code, 0) << "record " << read.recordNumber;
        const int n = read.recordNumber;
        EXPECT_EQ(read.values,
                  (std::vector<FieldValue>{Text("record " + std::to_string(n)), Date(40000.0 + n), Int(n)}));
        return true;
    });
    for (const auto& entry : fs::directory_iterator(folder.folder()))
        EXPECT_EQ(modeOf(entry.path().string()) & (fs::perms::group_all | fs::perms::others_all), fs::perms::none)
            << entry.path();
}

} // namespace
} // namespace qs
