// Links under backups/ are never followed: the backup folder, its dated
// folders and their files are only ever this user's real folders and files.
// Anything else is refused (NotOwn) and never pruned, changed or restored.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "backup/core/BackupFolder.h"
#include "backup/core/tests/BackupTestFiles.h"

namespace qs::backup {
namespace {

namespace fs = std::filesystem;
using testing::At;
using testing::ProgramFolder;

unsigned modeOf(const fs::path& path) {
    struct stat info;
    return ::lstat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

std::size_t entriesIn(const fs::path& folder) {
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

// Another folder full of what look like old backups, as someone else's
// files would: a backup that followed a link there would prune them.
fs::path folderOfOldBackups(const fs::path& where) {
    fs::create_directories(where);
    for (int day = 1; day <= 28; ++day) {
        const fs::path old = where / ("202001" + std::string(day < 10 ? "0" : "") + std::to_string(day) + "-120000");
        fs::create_directory(old);
        std::ofstream(old / "summary") << "fingerprint x\n";
    }
    return where;
}

TEST(BackupLinks, ABackupFolderThatIsALinkIsRefusedAndNothingIsPrunedThere) {
    ProgramFolder program(2);
    const fs::path elsewhere = folderOfOldBackups(program.path() / "elsewhere");
    fs::create_directory_symlink(elsewhere, program.path() / "backups");
    BackupFolder folder(program.path());

    EXPECT_EQ(folder.check().problem, Problem::NotOwn);
    EXPECT_TRUE(folder.list().empty());
    const TakeResult taken = folder.take(At(2026, 3, 1));
    EXPECT_EQ(taken.outcome.problem, Problem::NotOwn);
    EXPECT_EQ(folder.restore("20200101-120000", At(2026, 3, 1)).problem, Problem::NotOwn);
    EXPECT_EQ(entriesIn(elsewhere), 28u) << "nothing written or pruned through the link";
    EXPECT_EQ(program.recordCount(), 2);
}

TEST(BackupLinks, ABackupWhoseFileIsALinkIsReportedAndItsTargetUntouched) {
    for (const char* linked : {"MRK.edb", "DLK.edb", "summary"}) {
        ProgramFolder program(3);
        BackupFolder folder(program.path());
        const std::string name = folder.take(At(2026, 3, 1)).name;
        ASSERT_FALSE(name.empty());
        program.addRecords(4, 5);
        // The file moved out of the backup, readable by others, and a link
        // left in its place.
        const fs::path outside = program.path() / (std::string("outside-") + linked);
        fs::rename(folder.location() / name / linked, outside);
        ::chmod(outside.c_str(), 0644);
        fs::create_symlink(outside, folder.location() / name / linked);

        Summary read;
        EXPECT_EQ(VerifyBackup(folder.location() / name, read).problem, Problem::NotOwn) << linked;
        EXPECT_EQ(folder.restore(name, At(2026, 3, 2)).problem, Problem::NotOwn) << linked;
        EXPECT_EQ(modeOf(outside), 0644u) << linked << ": no chmod through the link";
        EXPECT_EQ(program.recordCount(), 5) << linked << ": nothing restored";
        EXPECT_TRUE(fs::is_symlink(folder.location() / name / linked)) << linked;
    }
}

TEST(BackupLinks, ADatedFolderThatIsALinkIsNoBackupAndIsNeverPruned) {
    ProgramFolder program(2);
    BackupFolder folder(program.path());
    ASSERT_TRUE(folder.take(At(2026, 3, 1)).outcome.ok());
    // A link that looks like a backup old enough to be pruned, to a folder
    // holding a real backup's files.
    const fs::path target = program.path() / "elsewhere";
    fs::copy(folder.location() / folder.list().front().name, target);
    fs::create_directory_symlink(target, folder.location() / "20200101-120000");

    EXPECT_EQ(folder.list().size(), 1u) << "the link is not listed";
    EXPECT_EQ(folder.restore("20200101-120000", At(2026, 3, 2)).problem, Problem::NotOwn);
    for (int n = 3; n <= 14; ++n) {
        program.addRecords(n, n);
        ASSERT_TRUE(folder.take(At(2026, 3, n)).outcome.ok());
    }
    EXPECT_TRUE(fs::is_symlink(folder.location() / "20200101-120000"));
    EXPECT_EQ(entriesIn(target), 3u) << "nothing removed through the link";
}

} // namespace
} // namespace qs::backup
