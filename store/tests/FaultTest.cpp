// Faults from outside the store: a disk that fills up, a folder that turns
// read-only, a record file replaced or deleted while it is open, a kill in
// the middle of a purge. Each write either happens whole and is reported
// done, or fails with a code and changes nothing; the file opens afterwards
// with everything that was acknowledged.
//
// The faults are made in forked children (a file-size limit, a private
// mount namespace), so the test process itself is never limited.
#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <set>
#include <sstream>

#include "store/tests/StoreTestSupport.h"

namespace qs {
namespace {

using namespace qs::testing;
namespace fs = std::filesystem;

// What a file holds as far as a user can see: the Count of each record in
// order (a record of SampleRecord(n) has Name "record n" and Count n), and
// which records are marked deleted, which only a purge shows.
struct Contents {
    std::vector<int> counts;
    std::vector<bool> deleted;
    std::string password;
    bool operator==(const Contents&) const = default;
};

Contents sampleContents(int count) {
    Contents contents;
    for (int n = 1; n <= count; ++n) contents.counts.push_back(n);
    contents.deleted.assign(count, false);
    return contents;
}

std::string describe(const std::vector<int>& counts) {
    std::string text;
    for (int count : counts) text += std::to_string(count) + " ";
    return text;
}

// The counts the store reads, or "unreadable" with the first failure.
std::string readCounts(RecordStore& store) {
    std::vector<int> counts;
    const int total = store.RecordCount();
    for (int n = 1; n <= total; ++n) {
        store.GoTo(n);
        const FieldValue count = store.ReadField("Count");
        if (LastErrorCode() != 0)
            return "unreadable record " + std::to_string(n) + ": " + std::to_string(LastErrorCode());
        if (store.ReadField("Name") != Text("record " + std::to_string(count.integer)))
            return "record " + std::to_string(n) + " reads as another";
        counts.push_back(count.integer);
    }
    return describe(counts);
}

std::string readCounts(const std::string& path, const std::string& password) {
    RecordStore store;
    if (!store.Open(path, "f", password)) return "does not open: " + std::to_string(LastErrorCode());
    return readCounts(store);
}

// Marks the given records deleted in this opening of the file, ready for
// its purge.
bool markDeleted(RecordStore& store, const Contents& contents) {
    for (std::size_t i = 0; i < contents.deleted.size(); ++i) {
        if (!contents.deleted[i]) continue;
        store.GoTo(static_cast<int>(i) + 1);
        if (!store.Delete()) return false;
    }
    return true;
}

// A forked child's report: the text it wrote, and whether it ran to its end.
struct ChildReport {
    std::string text;
    bool finished = false;
};

// Runs `work` in a forked child; its result is the child's report. The child
// leaves with _exit, so nothing of the test process runs twice.
ChildReport inChild(const std::function<std::string()>& work) {
    int ends[2];
    if (::pipe(ends) != 0) return {"no pipe", false};
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(ends[0]);
        const std::string text = work();
        for (std::size_t done = 0; done < text.size();) {
            const ssize_t n = ::write(ends[1], text.data() + done, text.size() - done);
            if (n <= 0) _exit(3);
            done += static_cast<std::size_t>(n);
        }
        _exit(0);
    }
    ::close(ends[1]);
    ChildReport report;
    char buffer[4096];
    for (ssize_t n; (n = ::read(ends[0], buffer, sizeof buffer)) > 0;)
        report.text.append(buffer, static_cast<std::size_t>(n));
    ::close(ends[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    report.finished = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return report;
}

// The outcome of a write, then what the same store reads afterwards.
std::string outcomeAndCounts(bool done, RecordStore& store) {
    const std::string outcome = done ? "done" : "failed " + std::to_string(LastErrorCode());
    return outcome + "\n" + readCounts(store);
}

// One write, and what it does to the contents when it is done.
struct Write {
    const char* what;
    std::function<bool(RecordStore&)> run;
    std::function<void(Contents&)> apply;
};

const std::vector<Write>& writes() {
    static const std::vector<Write> all = {
        {"add", [](RecordStore& s) { return s.AddRecord(SampleRecord(1001)); },
         [](Contents& c) { c.counts.push_back(1001), c.deleted.push_back(false); }},
        {"add many",
         [](RecordStore& s) {
             std::vector<FieldValues> records;
             for (int count = 2001; count <= 2300; ++count) records.push_back(SampleRecord(count));
             return s.AddRecords(records);
         },
         [](Contents& c) {
             for (int count = 2001; count <= 2300; ++count) c.counts.push_back(count), c.deleted.push_back(false);
         }},
        {"add many, made one at a time",
         [](RecordStore& s) {
             return s.AddRecords(300, [](std::size_t index, FieldValues& values) {
                 values = SampleRecord(4001 + static_cast<int>(index));
                 return true;
             });
         },
         [](Contents& c) {
             for (int count = 4001; count <= 4300; ++count) c.counts.push_back(count), c.deleted.push_back(false);
         }},
        {"modify", [](RecordStore& s) { return s.GoTo(3) && s.Modify(SampleRecord(3003)); },
         [](Contents& c) { c.counts[2] = 3003; }},
        {"purge", [](RecordStore& s) { return s.PurgeDeleted(); },
         [](Contents& c) {
             Contents kept{{}, {}, c.password};
             for (std::size_t i = 0; i < c.counts.size(); ++i)
                 if (!c.deleted[i]) kept.counts.push_back(c.counts[i]), kept.deleted.push_back(false);
             c = kept;
         }},
        {"password", [](RecordStore& s) { return s.SetAccessPassword("new"); },
         [](Contents& c) { c.password = "new"; }},
    };
    return all;
}

// The start of every file-size test: 60 records, every fifth marked deleted.
Contents limitFixture() {
    Contents contents = sampleContents(60);
    for (std::size_t i = 1; i < contents.deleted.size(); i += 5) contents.deleted[i] = true;
    return contents;
}

// How far the record file and its journal may grow, from the file's size
// before the write. Below that size even a write in place fails, and then
// so may the rollback: the same store may read nothing more, but never
// garbage, and the next opening restores the file from its journal.
struct SizeLimit {
    std::int64_t beyondFile; // RLIM_INFINITY when negative
    bool inPlaceWritesWork() const { return beyondFile >= 0 || beyondFile == kNoLimit; }
    static constexpr std::int64_t kNoLimit = -1;
};

rlim_t limitFor(SizeLimit limit, std::uintmax_t fileSize) {
    if (limit.beyondFile == SizeLimit::kNoLimit) return RLIM_INFINITY;
    return static_cast<rlim_t>(std::max<std::int64_t>(0, static_cast<std::int64_t>(fileSize) + limit.beyondFile));
}

// Runs the write in a child whose files may not grow beyond the limit (the
// disk is full for it), then checks the file from outside.
void writeUnderSizeLimit(const Write& write, SizeLimit sizeLimit, std::set<std::string>& outcomes) {
    ScratchFolder folder;
    const std::string path = folder.path("full.edb");
    const Contents before = limitFixture();
    MakeSampleFile(path, static_cast<int>(before.counts.size()));
    Contents after = before;
    write.apply(after);
    const rlim_t limit = limitFor(sizeLimit, fs::file_size(path));
    SCOPED_TRACE(std::string(write.what) + " with files limited to " + std::to_string(limit) + " bytes, the file " +
                 std::to_string(fs::file_size(path)));

    const ChildReport report = inChild([&] {
        RecordStore store;
        if (!store.Open(path, "f")) return "does not open " + std::to_string(LastErrorCode());
        if (!markDeleted(store, before)) return "cannot mark " + std::to_string(LastErrorCode());
        ::signal(SIGXFSZ, SIG_IGN);
        const rlimit limited{limit, limit};
        ::setrlimit(RLIMIT_FSIZE, &limited);
        const bool done = write.run(store);
        return outcomeAndCounts(done, store);
    });
    ASSERT_TRUE(report.finished) << report.text;
    std::istringstream lines(report.text);
    std::string outcome, inSession;
    std::getline(lines, outcome);
    std::getline(lines, inSession);
    outcomes.insert(outcome);

    const bool done = outcome == "done";
    const Contents& expected = done ? after : before;
    // A limit met by a short write and one met by a write that fails
    // outright (EFBIG, which SQLite reports as a write fault) are both a
    // full disk, never a hardware fault.
    const std::set<std::string> failures = write.what == std::string("password") ? std::set<std::string>{"failed -79"}
                                                                                 : std::set<std::string>{"failed -14"};
    EXPECT_TRUE(done || failures.count(outcome)) << outcome;
    // The store that failed still reads what the file holds ...
    const bool readsNothingMore = !sizeLimit.inPlaceWritesWork() && inSession.rfind("unreadable", 0) == 0;
    EXPECT_TRUE(readsNothingMore || inSession == describe(expected.counts)) << inSession;
    // ... and the file opens afterwards with all of it.
    EXPECT_EQ(readCounts(path, expected.password), describe(expected.counts));
}

TEST(Fault, AFullDiskFailsAWriteWholeAndLosesNothing) {
    // From a disk that fails every write, through one that is full (the file
    // can be rewritten but not grow; the journal gets the same room), to
    // room for part of the write and room for all of it.
    const SizeLimit limits[] = {{-1'000'000},         {-4096}, {0}, {600}, {4096}, {9000}, {32768}, {131072},
                                {SizeLimit::kNoLimit}};
    for (const Write& write : writes()) {
        std::set<std::string> outcomes;
        for (SizeLimit limit : limits) writeUnderSizeLimit(write, limit, outcomes);
        // Each write failed at some limit and succeeded without one.
        EXPECT_EQ(outcomes.count("done"), 1u) << write.what;
        EXPECT_GE(outcomes.size(), 2u) << write.what;
    }
}

// Opens the file of three records and marks the third deleted, so that a
// purge has something to write.
bool openWithThirdDeleted(RecordStore& store, const std::string& path) {
    return store.Open(path, "f") && store.GoTo(3) && store.Delete();
}

// Writes that reach the disk, each reported as "<what> <code>", the code 0
// when the store says it is done.
std::string tryEveryWrite(RecordStore& store) {
    std::string report;
    const auto note = [&](const char* what, bool) {
        report += std::string(what) + " " + std::to_string(LastErrorCode()) + "\n";
    };
    note("add", store.AddRecord(SampleRecord(1001)));
    note("modify", store.GoTo(1) && store.Modify(SampleRecord(3001)));
    note("delete", store.GoTo(2) && store.Delete());
    note("purge", store.PurgeDeleted());
    note("password", store.SetAccessPassword("new"));
    return report;
}

std::string allWritesFailWith(int code, int passwordCode) {
    const std::string c = std::to_string(code);
    return "add " + c + "\nmodify " + c + "\ndelete " + c + "\npurge " + c + "\npassword " +
           std::to_string(passwordCode) + "\n";
}

bool writeFile(const char* path, const std::string& text) {
    std::ofstream out(path);
    out << text;
    return static_cast<bool>(out.flush());
}

// Gives the calling process a mount namespace of its own, in which mounts
// stay private: directly where it may, else inside a user namespace. False
// where the system allows neither.
bool enterPrivateMountNamespace() {
    if (::unshare(CLONE_NEWNS) != 0) {
        const uid_t uid = ::getuid();
        const gid_t gid = ::getgid();
        if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) return false;
        writeFile("/proc/self/setgroups", "deny");
        if (!writeFile("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") ||
            !writeFile("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1"))
            return false;
    }
    return ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
}

// Makes `folder` read-only for the calling process alone: bound onto itself
// read-only in a private mount namespace.
bool makeFolderReadOnly(const std::string& folder) {
    return enterPrivateMountNamespace() && ::mount(folder.c_str(), folder.c_str(), nullptr, MS_BIND, nullptr) == 0 &&
           ::mount(nullptr, folder.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) == 0;
}

// Puts a small, empty file system of `bytes` over `folder`, privately.
bool mountSmallDisk(const std::string& folder, std::size_t bytes) {
    const std::string options = "size=" + std::to_string(bytes);
    return enterPrivateMountNamespace() && ::mount("tmpfs", folder.c_str(), "tmpfs", 0, options.c_str()) == 0;
}

// A real disk running full, where the size limits above only stand in for
// one: appending goes on until the disk is full, and then fails with the
// disk-full code, keeping every record it acknowledged.
TEST(Fault, AppendingToAFullDiskFailsWithDiskFullAndKeepsWhatWasAcknowledged) {
    ScratchFolder scratch;
    const std::string folder = scratch.path("disk");
    fs::create_directory(folder);
    const ChildReport report = inChild([&] {
        if (!mountSmallDisk(folder, 96 * 1024)) return std::string("skip");
        const std::string path = folder + "/full.edb";
        MakeSampleFile(path, 1);
        RecordStore store;
        if (!store.Open(path, "f")) return "does not open " + std::to_string(LastErrorCode());
        int acknowledged = 1;
        while (acknowledged < 10000 && store.AddRecord(SampleRecord(acknowledged + 1))) ++acknowledged;
        const int code = LastErrorCode();
        store.Close();
        std::string expected;
        for (int n = 1; n <= acknowledged; ++n) expected += std::to_string(n) + " ";
        const std::string reopened = readCounts(path, "");
        return "failed " + std::to_string(code) +
               (reopened == expected ? ", all acknowledged kept" : ", reads " + reopened);
    });
    ASSERT_TRUE(report.finished) << report.text;
    if (report.text == "skip") GTEST_SKIP() << "no private mount namespace to mount a small disk in";
    EXPECT_EQ(report.text, "failed -14, all acknowledged kept");
}

TEST(Fault, AFolderThatTurnsReadOnlyRefusesWritesAndKeepsTheRecords) {
    ScratchFolder scratch;
    const std::string path = scratch.path("ro.edb");
    MakeSampleFile(path, 3);
    const std::string folder = fs::path(path).parent_path().string();

    // The folder turns read-only while the file is open; then a second
    // start finds it read-only.
    const ChildReport report = inChild([&] {
        RecordStore store;
        if (!openWithThirdDeleted(store, path)) return "does not open " + std::to_string(LastErrorCode());
        if (!makeFolderReadOnly(folder)) return std::string("skip");
        std::string text = tryEveryWrite(store) + readCounts(store) + "\n";
        store.Close();
        RecordStore later;
        later.Open(path, "f");
        text += "open " + std::to_string(LastErrorCode()) + "\n";
        later.Create(scratch.path("new.edb"), SampleFields());
        return text + "create " + std::to_string(LastErrorCode()) + "\n";
    });
    ASSERT_TRUE(report.finished) << report.text;
    // Tests run as root here, and a folder's mode bits do not stop root.
    if (report.text == "skip") GTEST_SKIP() << "no private mount namespace to make a folder read-only in";
    EXPECT_EQ(report.text, allWritesFailWith(-6, -79) + "1 2 3 \nopen -6\ncreate -6\n");
    EXPECT_EQ(readCounts(path, ""), "1 2 3 ");
}

// What happens to the record file behind the store's back.
struct Replacement {
    const char* what;
    std::function<void(const std::string& path)> replace;
    int writeCode; // what every later write fails with
};

// SQLite notices a database file renamed or unlinked under it and refuses to
// write (-6); a file overwritten in place no longer reads as a database.

void overwriteWithGarbage(const std::string& path) { std::ofstream(path, std::ios::trunc) << std::string(5000, 'G'); }

// Another program's SQLite database takes the record file's name.
void replaceWithOtherDatabase(const std::string& path) {
    const std::string other = path + ".other";
    sqlite3* db = nullptr;
    sqlite3_open(other.c_str(), &db);
    sqlite3_exec(db, "CREATE TABLE t(x); INSERT INTO t VALUES (42)", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    fs::rename(other, path);
}

std::string fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

TEST(Fault, ARecordFileReplacedWhileOpenFailsTheNextWritesAndIsLeftAlone) {
    const Replacement replacements[] = {
        {"overwritten with garbage", overwriteWithGarbage, -63},
        {"replaced by another program's database", replaceWithOtherDatabase, -6},
        {"deleted", [](const std::string& p) { fs::remove(p); }, -6},
    };
    for (const Replacement& r : replacements) {
        SCOPED_TRACE(r.what);
        ScratchFolder folder;
        const std::string path = folder.path("r.edb");
        MakeSampleFile(path, 3);
        RecordStore store;
        ASSERT_TRUE(openWithThirdDeleted(store, path));
        ASSERT_EQ(readCounts(store), "1 2 3 ");
        r.replace(path);
        const std::string replaced = fileBytes(path);

        EXPECT_EQ(tryEveryWrite(store), allWritesFailWith(r.writeCode, -79));
        // Reading may still find what was read before, or fail; never garbage.
        const std::string counts = readCounts(store);
        EXPECT_TRUE(counts == "1 2 3 " || counts.rfind("unreadable", 0) == 0) << counts;
        store.Close();
        // What is there now belongs to someone else: it is left as it is.
        EXPECT_EQ(fs::exists(path), !replaced.empty());
        EXPECT_EQ(fileBytes(path), replaced);
        EXPECT_FALSE(fs::exists(path + "-journal"));
    }
}

std::string countsFrom(int first, int last, int step) {
    std::vector<int> counts;
    for (int n = first; n <= last; n += step) counts.push_back(n);
    return describe(counts);
}

// Leaves a hot journal beside `path`: a writer that changed pages of the
// file (its cache is too small to hold them) dies before its commit.
void leaveHotJournal(const std::string& path) {
    const ChildReport report = inChild([&] {
        sqlite3* db = nullptr;
        sqlite3_open(path.c_str(), &db);
        sqlite3_exec(db, "PRAGMA cache_size = 1; BEGIN; UPDATE records SET payload = zeroblob(length(payload));",
                     nullptr, nullptr, nullptr);
        _exit(0);
        return std::string();
    });
    ASSERT_TRUE(fs::exists(path + "-journal"));
}

// A hot journal in a folder the user may not write to cannot be played
// back: the file cannot be accessed (not a hardware fault), and it opens with
// all its records once the folder can be written again. (Root passes any
// folder's mode: then the opening runs as another user who owns the files.)
TEST(Fault, AHotJournalInAReadOnlyFolderIsNoAccess) {
    ScratchFolder scratch;
    const std::string path = scratch.path("hot.edb");
    const std::string folder = fs::path(path).parent_path().string();
    MakeSampleFile(path, 60);
    leaveHotJournal(path);
    const ChildReport report = inChild([&] {
        if (::getuid() == 0) {
            constexpr uid_t kNobody = 65534;
            if (::chown(path.c_str(), kNobody, kNobody) != 0 ||
                ::chown((path + "-journal").c_str(), kNobody, kNobody) != 0 || ::chmod(folder.c_str(), 0755) != 0 ||
                ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)
                return std::string("skip");
        } else if (::chmod(folder.c_str(), 0555) != 0) {
            return std::string("skip");
        }
        RecordStore store;
        store.Open(path, "f");
        return "open " + std::to_string(LastErrorCode());
    });
    fs::permissions(folder, fs::perms::owner_all);
    if (report.text == "skip") GTEST_SKIP() << "cannot make the folder read-only for the opening";
    EXPECT_EQ(report.text, "open -6");
    EXPECT_EQ(readCounts(path, ""), countsFrom(1, 60, 1));
    EXPECT_FALSE(fs::exists(path + "-journal"));
}

// A purge that fails (here the disk is full for it) after its delete was
// done: the window reports the delete as failed, so the record must stay,
// also through the next delete of another record, and through a reopening.
TEST(Fault, ARecordWhosePurgeFailedSurvivesTheNextDelete) {
    ScratchFolder folder;
    const std::string path = folder.path("purge.edb");
    MakeSampleFile(path, 4);
    const ChildReport report = inChild([&] {
        RecordStore store;
        if (!store.Open(path, "f") || !store.GoTo(2) || !store.Delete()) return std::string("cannot delete");
        ::signal(SIGXFSZ, SIG_IGN);
        const rlimit full{0, RLIM_INFINITY}, lifted{RLIM_INFINITY, RLIM_INFINITY};
        ::setrlimit(RLIMIT_FSIZE, &full);
        std::string text = store.PurgeDeleted() ? "purge done\n" : "purge failed\n";
        ::setrlimit(RLIMIT_FSIZE, &lifted);
        text += readCounts(store) + "\n";
        const bool deleted = store.GoTo(4) && store.Delete() && store.PurgeDeleted();
        return text + "next delete " + std::to_string(deleted ? 0 : LastErrorCode()) + "\n" + readCounts(store) + "\n";
    });
    ASSERT_TRUE(report.finished) << report.text;
    EXPECT_EQ(report.text, "purge failed\n1 2 3 4 \nnext delete 0\n1 2 3 \n");
    EXPECT_EQ(readCounts(path, ""), "1 2 3 ");
}

} // namespace
} // namespace qs
