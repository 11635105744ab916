// Pruned backups leave the list when the backup that pruned them returns,
// and a process of their own removes their files afterwards: the caller
// killed at once, or a removal cut short, changes neither which backups
// are listed nor what the others hold.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>

#include "backup/core/BackupFolder.h"
#include "backup/core/Removal.h"
#include "backup/core/Retention.h"
#include "backup/core/tests/BackupTestFiles.h"

namespace qs::backup {
namespace {

namespace fs = std::filesystem;
using testing::At;
using testing::ProgramFolder;

std::vector<std::string> namesOf(const std::vector<BackupEntry>& entries) {
    std::vector<std::string> names;
    for (const BackupEntry& entry : entries) names.push_back(entry.name);
    return names;
}

std::vector<std::string> hiddenIn(const fs::path& folder) {
    std::vector<std::string> hidden;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder))
        if (entry.path().filename().string().starts_with(".")) hidden.push_back(entry.path().filename().string());
    return hidden;
}

void expectEveryBackupVerifies(const BackupFolder& folder) {
    for (const BackupEntry& entry : folder.list()) {
        Summary read;
        const Outcome verified = VerifyBackup(entry.folder, read);
        EXPECT_TRUE(verified.ok()) << entry.name << " " << verified.detail;
    }
}

TEST(Removal, APrunedBackupLeavesTheListAtOnceAndItsFilesGoEvenWhenTheCallerIsKilled) {
    ProgramFolder program(1);
    BackupFolder folder(program.path());
    for (int n = 1; n <= kKeepNewest; ++n) {
        program.addRecords(n + 1, n + 1);
        ASSERT_TRUE(folder.take(At(2026, 1, 1, 12, 0, n)).outcome.ok());
    }
    const std::vector<std::string> before = namesOf(folder.list());
    ASSERT_EQ(before.size(), static_cast<std::size_t>(kKeepNewest));
    program.addRecords(kKeepNewest + 2, kKeepNewest + 2);

    // The backup that prunes the oldest, in a process killed as soon as it
    // returns.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const TakeResult taken = folder.take(At(2026, 1, 1, 12, 1));
        if (!taken.outcome.ok() || taken.name.empty()) _exit(1);
        raise(SIGKILL);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the backup failed";

    std::vector<std::string> expected(before.begin(), before.end() - 1);
    expected.insert(expected.begin(), "20260101-120100");
    EXPECT_EQ(namesOf(folder.list()), expected);
    WaitForRemovals(folder.location());
    EXPECT_EQ(hiddenIn(folder.location()), std::vector<std::string>{});
    EXPECT_FALSE(fs::exists(folder.location() / before.back()));
    // The user file of each backup is a link to one copy: removing the
    // pruned backup's name for it left the others' whole.
    expectEveryBackupVerifies(folder);
}

// What a remover killed half way, or a backup cut short while staged,
// leaves: hidden folders, never listed, removed by the next backup's
// removal; a link among them is removed itself, never followed.
TEST(Removal, WhatARemovalOrABackupCutShortLeftIsRemovedNextTimeAndNoLinkIsFollowed) {
    ProgramFolder program(2);
    BackupFolder folder(program.path());
    ASSERT_TRUE(folder.take(At(2026, 1, 1, 9)).outcome.ok());
    const fs::path outside = program.path() / "outside";
    fs::create_directory(outside);
    std::ofstream(outside / "keep.txt") << "not a backup's";

    const fs::path backups = folder.location();
    fs::create_directories(backups / ".pruned-20251201-090000" / "deeper");
    fs::copy_file(program.workLog(), backups / ".pruned-20251201-090000" / "MRK.edb");
    std::ofstream(backups / ".pruned-20251201-090000" / "deeper" / "x") << "x";
    fs::create_symlink(outside / "keep.txt", backups / ".pruned-20251201-090000" / "link-to-file");
    fs::create_directory_symlink(outside, backups / ".pruned-20251201-090000" / "link-to-folder");
    fs::create_directory_symlink(outside, backups / ".pruned-20251202-090000");
    fs::create_directory(backups / ".partial-20251203-090000");
    std::ofstream(backups / ".partial-20251203-090000" / "MRK.edb") << "half a copy";
    EXPECT_EQ(folder.list().size(), 1u) << "nothing hidden is listed";

    program.addRecords(3, 3);
    ASSERT_TRUE(folder.take(At(2026, 1, 1, 10)).outcome.ok());
    WaitForRemovals(backups);
    EXPECT_EQ(hiddenIn(backups), std::vector<std::string>{});
    EXPECT_EQ(folder.list().size(), 2u);
    EXPECT_TRUE(fs::is_regular_file(outside / "keep.txt")) << "nothing removed through a link";
    expectEveryBackupVerifies(folder);
}

} // namespace
} // namespace qs::backup
