// The one way of writing a file: whole or not at all, its owner's alone
// from the moment it exists whatever the umask, and private folders that
// never follow a link.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include "files/Folders.h"
#include "files/SafeFile.h"

namespace qs::files {
namespace {

namespace fs = std::filesystem;

// A fresh folder for one test, removed with what it holds.
class ScratchFolder {
public:
    // mkdtemp fills in the X's of `pattern` in place and makes the folder owner-only; on failure
    // folder_ stays empty.
    ScratchFolder() {
        std::string pattern = (fs::temp_directory_path() / "qs-files-XXXXXX").string();
        folder_ = ::mkdtemp(pattern.data()) ? pattern : std::string();
    }
    ~ScratchFolder() {
        // The error_code overload keeps the destructor from throwing when removal fails.
        std::error_code ec;
        fs::remove_all(folder_, ec);
    }
    std::string path(const std::string& name) const { return folder_ + "/" + name; }
    std::string folder() const { return folder_; }

private:
    std::string folder_;
};

std::string readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeText(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// lstat reports a link itself rather than its target; masking with 07777 keeps permission, set-id
// and sticky bits and drops the file type, and 0 stands for a path that cannot be examined.
unsigned modeOf(const std::string& path) {
    struct stat info;
    return ::lstat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

std::vector<std::string> namesIn(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename());
    // Sorted, so comparisons with expected lists do not depend on directory order.
    std::sort(names.begin(), names.end());
    return names;
}

// Sets the umask for one test and puts the old one back.
class Umask {
public:
    // umask returns the previous mask, which the destructor puts back even when an assertion ends
    // the test early.
    explicit Umask(mode_t mask) : old_(::umask(mask)) {}
    ~Umask() { ::umask(old_); }

private:
    mode_t old_;
};

// Each Way writes through a different handle of SafeFile: its write, its stdio stream, its raw
// descriptor, or the temporary file's path opened anew; each must end in the same committed
// result.
struct Way {
    const char* name;
    std::function<void(SafeFile&, const std::string&)> write;
};
const Way kWays[] = {
    {"write", [](SafeFile& file, const std::string& text) { file.write(text); }},
    {"stream", [](SafeFile& file, const std::string& text) { std::fputs(text.c_str(), file.stream()); }},
    {"descriptor",
     [](SafeFile& file, const std::string& text) {
         // An ASSERT in the lambda returns only from the lambda, so a short write is reported and
         // the test still goes on to commit.
         ASSERT_EQ(::write(file.descriptor(), text.data(), text.size()), static_cast<ssize_t>(text.size()));
     }},
    {"path", [](SafeFile& file, const std::string& text) { writeText(file.temporaryPath(), text); }},
};

TEST(SafeFile, EachWayOfWritingReplacesTheTargetWholeAndOwnerOnly) {
    // Both the usual 022 and a permissive 0 are tried, so a 0600 result cannot come from the
    // umask.
    for (const mode_t mask : {022, 0}) {
        const Umask umask(mask);
        for (const Way& way : kWays) {
            ScratchFolder folder;
            const std::string target = folder.path("report.txt");
            writeText(target, "older content");
            ::chmod(target.c_str(), 0644);
            SafeFile file(target);
            ASSERT_TRUE(file.ok()) << way.name;
            // Checked before any write: the temporary file must be private from the moment it
            // exists.
            EXPECT_EQ(modeOf(file.temporaryPath()), 0600u) << way.name << " before a byte is written";
            way.write(file, "new content");
            EXPECT_EQ(readText(target), "older content") << way.name << ": the target is as it was until commit";
            ASSERT_TRUE(file.commit()) << way.name;
            EXPECT_EQ(readText(target), "new content") << way.name;
            EXPECT_EQ(modeOf(target), 0600u) << way.name << " under umask " << mask;
            // Only the target remains, so commit leaves no temporary file behind.
            EXPECT_EQ(namesIn(folder.folder()), std::vector<std::string>{"report.txt"}) << way.name;
        }
    }
}

TEST(SafeFile, AFailureLeavesTheOlderFileAndNothingBesideIt) {
    ScratchFolder folder;
    const std::string target = folder.path("kept.txt");
    writeText(target, "older content");
    {
        SafeFile file(target);
        file.write("half of it");
        // fail() records the Write step and the message, so commit refuses to rename.
        file.fail("the writer gave up");
        EXPECT_FALSE(file.commit());
        EXPECT_EQ(file.failedStep(), Step::Write);
        EXPECT_EQ(file.message(), "the writer gave up");
    }
    {
        // Destroying an uncommitted SafeFile removes its temporary file; the listing at the end
        // checks this.
        SafeFile file(target);
        file.write("never committed");
    } // destroyed without commit(), as on an exception
    {
        // A target in a missing folder fails at creation with ENOENT, and every later call reports
        // failure.
        SafeFile file(folder.path("no such folder/x.txt"));
        EXPECT_FALSE(file.ok());
        EXPECT_EQ(file.failedStep(), Step::Create);
        EXPECT_EQ(file.error(), ENOENT);
        EXPECT_FALSE(file.write("x"));
        EXPECT_FALSE(file.commit());
    }
    {
        // A folder in the target's place: the rename fails, nothing is left.
        fs::create_directory(folder.path("a folder"));
        // Renaming a file over a folder fails, so the failure is reported at the Rename step and
        // the temporary file is removed.
        SafeFile file(folder.path("a folder"));
        file.write("x");
        EXPECT_FALSE(file.commit());
        EXPECT_EQ(file.failedStep(), Step::Rename);
    }
    EXPECT_EQ(readText(target), "older content");
    // Only the entries made by the test itself remain: none of the four SafeFiles left anything.
    EXPECT_EQ(namesIn(folder.folder()), (std::vector<std::string>{"a folder", "kept.txt"}));
}

TEST(SafeFile, RemoveUnfinishedTakesOnlyTheTargetsLeftovers) {
    ScratchFolder folder;
    const std::string target = folder.path("MRK.edb");
    writeText(target, "records");
    // Only the dot, target name, dot and six-character form counts as this target's leftover; the
    // longer suffix and the restoring file are kept.
    writeText(folder.path(".MRK.edb.a1b2c3"), "killed half way");
    writeText(folder.path(".MRK.edb.restoring.a1b2c3"), "another target's");
    writeText(folder.path(".MRK.edb.toolong1"), "not one of ours");
    RemoveUnfinished(target);
    EXPECT_EQ(namesIn(folder.folder()),
              (std::vector<std::string>{".MRK.edb.restoring.a1b2c3", ".MRK.edb.toolong1", "MRK.edb"}));
}

// In a folder being staged, a file is made under its own name: a new one
// only (never one already there, nor through a link), owner-only whatever
// the umask, and gone unless committed.
TEST(SafeFile, InAStagedFolderAFileIsNewUnderItsOwnNameAndGoneUnlessCommitted) {
    ScratchFolder folder;
    // The old umask is put back after the first block; under a mask of 0 the file must still come
    // out 0600.
    const mode_t umask = ::umask(0);
    {
        SafeFile file(folder.path("summary"), Placement::InStagedFolder);
        ASSERT_TRUE(file.ok());
        // With this placement the file is written under its final name, with no temporary beside
        // it.
        EXPECT_EQ(file.temporaryPath(), folder.path("summary"));
        file.write("content");
        EXPECT_TRUE(file.commit());
    }
    ::umask(umask);
    EXPECT_EQ(readText(folder.path("summary")), "content");
    EXPECT_EQ(modeOf(folder.path("summary")), 0600u);
    EXPECT_EQ(namesIn(folder.folder()), std::vector<std::string>{"summary"});

    // A second creation of the same name fails with EEXIST and leaves the committed content alone.
    SafeFile again(folder.path("summary"), Placement::InStagedFolder);
    EXPECT_EQ(again.failedStep(), Step::Create);
    EXPECT_EQ(again.error(), EEXIST);
    EXPECT_FALSE(again.commit());
    EXPECT_EQ(readText(folder.path("summary")), "content");

    writeText(folder.path("elsewhere"), "theirs");
    ASSERT_EQ(::symlink(folder.path("elsewhere").c_str(), folder.path("link").c_str()), 0);
    // A link in the name's place is refused, and the file it points to is not written.
    EXPECT_FALSE(SafeFile(folder.path("link"), Placement::InStagedFolder).ok());
    EXPECT_EQ(readText(folder.path("elsewhere")), "theirs");

    { SafeFile dropped(folder.path("dropped"), Placement::InStagedFolder); }
    EXPECT_FALSE(fs::exists(folder.path("dropped")));
}

// A log that grows in place: appended and synced, never through a link, and
// cut back to its size before when the append fails part way.
TEST(SafeFile, AppendDurablyGrowsAFileWholeOrLeavesItAsItWas) {
    ScratchFolder scratch;
    const std::string log = scratch.path("log");
    writeText(log, "head;");
    ASSERT_TRUE(AppendDurably(log, "one;"));
    ASSERT_TRUE(AppendDurably(log, "two;"));
    EXPECT_EQ(readText(log), "head;one;two;");

    EXPECT_FALSE(AppendDurably(scratch.path("missing"), "x"));
    EXPECT_EQ(errno, ENOENT);
    EXPECT_FALSE(fs::exists(scratch.path("missing"))) << "appending never makes a file";
    fs::create_symlink(log, scratch.path("link"));
    EXPECT_FALSE(AppendDurably(scratch.path("link"), "x"));
    EXPECT_EQ(readText(log), "head;one;two;") << "nor writes through a link";

    // SIGXFSZ is ignored so that going past RLIMIT_FSIZE makes the write fail with EFBIG instead
    // of ending the process.
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    struct sigaction old {};
    ::sigaction(SIGXFSZ, &ignore, &old);
    rlimit saved{};
    ::getrlimit(RLIMIT_FSIZE, &saved);
    // The log holds 13 bytes, so under a 20-byte limit at most 7 of the 32 appended bytes fit,
    // leaving a partial append to be cut back.
    rlimit limit{20, saved.rlim_max};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    const bool appended = AppendDurably(log, "a longer part that does not fit;");
    // Copied before setrlimit and sigaction can change errno.
    const int error = errno;
    ::setrlimit(RLIMIT_FSIZE, &saved);
    ::sigaction(SIGXFSZ, &old, nullptr);
    EXPECT_FALSE(appended);
    EXPECT_EQ(error, EFBIG);
    EXPECT_EQ(readText(log), "head;one;two;") << "no part of a failed append is left";
}

TEST(Folders, APrivateFolderIsTheOwnersAloneAndNeverALink) {
    // With umask 0, the 0700 modes checked below come from MakePrivateFolder itself.
    const Umask umask(0);
    ScratchFolder folder;
    const std::string elsewhere = folder.path("elsewhere");
    fs::create_directory(elsewhere);
    ::chmod(elsewhere.c_str(), 0755);
    fs::create_directory_symlink(elsewhere, folder.path("link"));
    writeText(folder.path("file"), "");
    fs::create_directory(folder.path("loose"));
    ::chmod(folder.path("loose").c_str(), 0777);

    struct Case {
        const char* name;
        bool made;
        int error;
    };
    const Case cases[] = {{"new", true, 0}, {"loose", true, 0}, {"link", false, ELOOP}, {"file", false, ENOTDIR}};
    for (const Case& c : cases) {
        // Cleared so that a stale errno cannot pass the check.
        errno = 0;
        EXPECT_EQ(MakePrivateFolder(folder.path(c.name)), c.made) << c.name;
        if (c.made) {
            EXPECT_EQ(modeOf(folder.path(c.name)), 0700u) << c.name;
        } else {
            EXPECT_EQ(errno, c.error) << c.name;
        }
    }
    EXPECT_EQ(modeOf(elsewhere), 0755u) << "a link's target is never changed";
    EXPECT_EQ(KindOf(folder.path("link")), Kind::Link);
    EXPECT_EQ(KindOf(folder.path("new")), Kind::OwnFolder);
    EXPECT_EQ(KindOf(folder.path("file")), Kind::OwnFile);
    EXPECT_EQ(KindOf(folder.path("missing")), Kind::Missing);
    // /dev/null is a character device: neither file, folder nor link.
    EXPECT_EQ(KindOf("/dev/null"), Kind::SomethingElse);
    // The root folder belongs to root, so only a non-root user sees it as another user's.
    if (::geteuid() != 0) {
        EXPECT_EQ(KindOf("/"), Kind::OtherUsers);
    }
}

} // namespace
} // namespace qs::files
