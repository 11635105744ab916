// The backups of the command line over several days: a command that wrote
// the files takes at most one backup a day, none when the files are those of
// the newest backup; the windows' backup at close and the backup before a
// destructive change keep their own rules.
#include <gtest/gtest.h>

#include "backup/core/BackupSession.h"
#include "backup/core/tests/BackupTestFiles.h"

namespace qs::backup {
namespace {

using testing::At;
using testing::ProgramFolder;

TEST(CommandTakesBackup, OnlyWhenTheNewestBackupIsOfAnotherDay) {
    const struct {
        const char* what;
        std::optional<Moment> newest;
        Moment now;
        bool takes;
    } cases[] = {
        {"no backup yet", std::nullopt, At(2026, 3, 2, 9), true},
        {"one earlier that day", At(2026, 3, 2, 0, 0, 0), At(2026, 3, 2, 23, 59, 59), false},
        {"one later that day (the clock went back)", At(2026, 3, 2, 18), At(2026, 3, 2, 9), false},
        {"one the evening before", At(2026, 3, 1, 23, 59, 59), At(2026, 3, 2, 0, 0, 0), true},
        {"one dated in the future", At(2026, 3, 9, 9), At(2026, 3, 2, 9), true},
    };
    for (const auto& c : cases) EXPECT_EQ(CommandTakesBackup(c.newest, c.now), c.takes) << c.what;
}

// Each step is one process: a command or a run of the windows, each with a
// session of its own, on the real record files.
enum class Step {
    Punch,          // a command writes one record and ends
    PunchReplace,   // a punch with --replace: the destructive change's backup first
    Import,         // a command appends rows after the destructive change's backup
    CommandNoWrite, // a command opened the file for writing and wrote nothing
    WindowsWrite,   // the windows connect, write, and are closed
    WindowsRead,    // the windows connect and are closed without a write
};

TEST(CommandBackups, ACommandBacksUpAtMostOnceADayAndNeverTheSameFilesTwice) {
    const struct {
        Moment at;
        Step step;
        const char* backupTaken; // the new backup's name, or nullptr
    } days[] = {
        {At(2026, 3, 2, 9), Step::Punch, "20260302-090000"}, // the first backup ever
        {At(2026, 3, 2, 12), Step::Punch, nullptr},
        {At(2026, 3, 2, 18), Step::Punch, nullptr},
        {At(2026, 3, 3, 9), Step::Punch, "20260303-090000"}, // a new day
        {At(2026, 3, 3, 10), Step::Punch, nullptr},
        {At(2026, 3, 3, 12), Step::Import, "20260303-120000"}, // before it: the punch of 10:00 is kept
        {At(2026, 3, 3, 20), Step::WindowsWrite, "20260303-200000"},
        {At(2026, 3, 4, 8), Step::CommandNoWrite, nullptr},   // a new day, but the files are as backed up
        {At(2026, 3, 4, 9), Step::Import, "20260304-090000"}, // nothing to keep before it; after it, the day's backup
        {At(2026, 3, 4, 10), Step::Punch, nullptr},
        {At(2026, 3, 4, 11), Step::PunchReplace, "20260304-110000"},
        {At(2026, 3, 5, 8), Step::WindowsRead, "20260305-080000"}, // the replace's own write
        {At(2026, 3, 5, 17), Step::WindowsWrite, "20260305-170000"},
        {At(2026, 3, 5, 17, 30), Step::WindowsRead, nullptr},
        {At(2026, 3, 5, 18), Step::Punch, nullptr}, // the windows took the day's backup
        {At(2026, 3, 6, 8), Step::Punch, "20260306-080000"},
    };
    ProgramFolder program(3);
    int next = 4;
    std::vector<std::string> expected;
    for (const auto& [at, step, backupTaken] : days) {
        const std::string when = FolderNameOf(at);
        BackupSession session(program.path());
        session.connected();
        const bool command = step != Step::WindowsWrite && step != Step::WindowsRead;
        if (step == Step::Import || step == Step::PunchReplace) {
            ASSERT_TRUE(session.beforeDestructiveChange(at).outcome.ok()) << when;
        }
        if (step != Step::CommandNoWrite && step != Step::WindowsRead) {
            program.addRecords(next, next + (step == Step::Import ? 9 : 0));
            next += step == Step::Import ? 10 : 1;
        }
        // A command's backup is taken after it (by its child process) when due.
        TakeResult ended;
        if (!command)
            ended = session.closed(at);
        else if (CommandBackupDue(session.folder(), at))
            ended = session.folder().take(at);
        ASSERT_TRUE(ended.outcome.ok()) << when << ": " << ended.outcome.detail;
        if (backupTaken) expected.push_back(backupTaken);

        std::vector<std::string> names;
        for (const BackupEntry& entry : session.folder().list()) names.insert(names.begin(), entry.name);
        EXPECT_EQ(names, expected) << "after the step at " << when;
    }
    // The newest backup holds what the last punch wrote.
    Summary read;
    ASSERT_TRUE(VerifyBackup(BackupFolder(program.path()).list().front().folder, read).ok());
    EXPECT_EQ(read.recordCount, next - 1);
}

} // namespace
} // namespace qs::backup
