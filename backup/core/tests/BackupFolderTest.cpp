#include <fcntl.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <functional>

#include "backup/core/BackupSession.h"
#include "backup/core/Retention.h"
#include "backup/core/tests/BackupTestFiles.h"
#include "history/core/History.h"
#include "history/core/Verify.h"
#include "store/RecordFiles.h"

namespace qs::backup {
namespace {

namespace fs = std::filesystem;
using testing::At;
using testing::ProgramFolder;
using testing::WorkDateOf;

void alterOneByte(const fs::path& file, std::uintmax_t offset) {
    std::fstream stream(file, std::ios::in | std::ios::out | std::ios::binary);
    stream.seekg(static_cast<std::streamoff>(offset));
    const char byte = static_cast<char>(stream.get());
    stream.seekp(static_cast<std::streamoff>(offset));
    stream.put(static_cast<char>(byte ^ 0x01));
}

TEST(BackupFolder, ABackupHoldsBothFilesWithTheirSummaryAndVerifies) {
    ProgramFolder program(5);
    BackupFolder folder(program.path());
    const TakeResult taken = folder.take(At(2026, 3, 4, 10, 11, 12));
    ASSERT_TRUE(taken.outcome.ok()) << taken.outcome.detail;
    EXPECT_EQ(taken.name, "20260304-101112");

    const std::vector<BackupEntry> entries = folder.list();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].folder, program.path() / "backups" / "20260304-101112");
    EXPECT_EQ(entries[0].size,
              fs::file_size(entries[0].folder / "MRK.edb") + fs::file_size(entries[0].folder / "DLK.edb"));
    Summary read;
    ASSERT_TRUE(VerifyBackup(entries[0].folder, read).ok());
    EXPECT_EQ(read.recordCount, 5);
    EXPECT_EQ(read.firstWorkDate, WorkDateOf(1));
    EXPECT_EQ(read.lastWorkDate, WorkDateOf(5));
    ASSERT_TRUE(entries[0].summary);
    // Nothing but the finished backup is left in the folder.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.location()), fs::directory_iterator()), 1);
}

TEST(BackupFolder, TheSameContentIsNeverBackedUpTwiceInARow) {
    ProgramFolder program(2);
    BackupFolder folder(program.path());
    ASSERT_TRUE(folder.take(At(2026, 3, 4, 10)).outcome.ok());
    const TakeResult again = folder.take(At(2026, 3, 4, 11));
    EXPECT_TRUE(again.outcome.ok());
    EXPECT_TRUE(again.unchanged);
    EXPECT_EQ(folder.list().size(), 1u);

    program.addRecords(3, 3);
    const TakeResult changed = folder.take(At(2026, 3, 4, 12));
    EXPECT_FALSE(changed.unchanged);
    EXPECT_EQ(folder.list().size(), 2u);
    // Two backups within one second get names of their own.
    program.addRecords(4, 4);
    EXPECT_EQ(folder.take(At(2026, 3, 4, 12)).name, "20260304-120000-2");
}

// The moments of one run: before the first destructive change of each
// connection, and when the file is closed after being open.
TEST(BackupSession, TakesBeforeTheFirstDestructiveChangeAndAtCloseOnlyWhenChanged) {
    ProgramFolder program(2);
    BackupSession session(program.path());
    auto count = [&] { return session.folder().list().size(); };

    EXPECT_TRUE(session.beforeDestructiveChange(At(2026, 1, 1, 8)).unchanged); // not connected
    EXPECT_TRUE(session.closed(At(2026, 1, 1, 8)).unchanged);
    EXPECT_EQ(count(), 0u);

    session.connected();
    EXPECT_FALSE(session.beforeDestructiveChange(At(2026, 1, 1, 9)).unchanged);
    EXPECT_EQ(count(), 1u);
    program.addRecords(3, 3); // what the delete changed
    EXPECT_TRUE(session.beforeDestructiveChange(At(2026, 1, 1, 9, 1)).unchanged);
    EXPECT_EQ(count(), 1u);
    EXPECT_FALSE(session.closed(At(2026, 1, 1, 9, 2)).unchanged);
    EXPECT_EQ(count(), 2u);

    // Connecting again without changes: neither moment writes the same
    // content a second time.
    session.connected();
    EXPECT_TRUE(session.beforeDestructiveChange(At(2026, 1, 1, 10)).unchanged);
    EXPECT_TRUE(session.closed(At(2026, 1, 1, 10, 1)).unchanged);
    EXPECT_EQ(count(), 2u);
}

TEST(BackupFolder, AFailedBackupLeavesNothingBehindAndTheFilesAlone) {
    ProgramFolder program(2);
    { std::ofstream blocker(program.path() / "backups"); } // a file where the folder should be
    BackupFolder folder(program.path());
    const TakeResult taken = folder.take(At(2026, 1, 1));
    EXPECT_FALSE(taken.outcome.ok());
    EXPECT_TRUE(folder.list().empty());
    EXPECT_EQ(program.recordCount(), 2);

    fs::remove(program.path() / "backups");
    fs::remove(program.workLog());
    EXPECT_EQ(folder.take(At(2026, 1, 1)).outcome.problem, Problem::SourceMissing);
}

// A writer in another process commits record after record while backups
// are taken: each backup is one whole committed state.
TEST(BackupFolder, ABackupTakenWhileWritesAreInFlightIsWhole) {
    ProgramFolder program(1);
    const pid_t writer = fork();
    ASSERT_GE(writer, 0);
    if (writer == 0) {
        RecordStore store;
        if (!store.Open(program.workLog().string(), kWorkLogAlias, AccessPassword())) _exit(1);
        // Record n is added only after record n - 1 was, so a whole state
        // of n records ends with work day n.
        for (int n = 2;;) {
            if (store.AddRecord(testing::WorkDay(n))) ++n;
            usleep(500);
        }
    }
    BackupFolder folder(program.path());
    int taken = 0;
    for (int second = 0; taken < 4 && second < 300; ++second) {
        const TakeResult result = folder.take(At(2026, 1, 1, 9, 0, 0) + std::chrono::seconds(second));
        EXPECT_TRUE(result.outcome.ok()) << result.outcome.detail;
        taken += result.outcome.ok() && !result.unchanged;
        usleep(10000);
    }
    // A transaction open in this process, not committed, is not in a backup.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(program.workLog().c_str(), &db), SQLITE_OK);
    kill(writer, SIGKILL);
    waitpid(writer, nullptr, 0);
    sqlite3_busy_timeout(db, 5000);
    ASSERT_EQ(sqlite3_exec(db, "BEGIN IMMEDIATE; INSERT INTO records(deleted, payload) VALUES (0, x'00');", nullptr,
                           nullptr, nullptr),
              SQLITE_OK);
    const TakeResult during = folder.take(At(2026, 1, 1, 9, 1));
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    EXPECT_TRUE(during.outcome.ok()) << during.outcome.detail;

    EXPECT_GE(taken, 4);
    for (const BackupEntry& entry : folder.list()) {
        Summary read;
        const Outcome verified = VerifyBackup(entry.folder, read);
        EXPECT_TRUE(verified.ok()) << entry.name << " " << verified.detail;
        EXPECT_GE(read.recordCount.value_or(0), 1);
        EXPECT_EQ(read.lastWorkDate, WorkDateOf(read.recordCount.value_or(0))) << entry.name;
    }
}

// Another process writes a byte of the work log in place, outside SQLite's
// locks, while backups are taken: a backup is refused, or its summary
// gives the digest of the bytes it holds, never of the bytes read before.
TEST(BackupFolder, AFileWrittenInPlaceWhileItIsCopiedIsRefusedOrVerifies) {
    ProgramFolder program(400);
    const pid_t writer = fork();
    ASSERT_GE(writer, 0);
    if (writer == 0) {
        // A header byte SQLite leaves alone (reserved, read by no one).
        const int fd = open(program.workLog().c_str(), O_WRONLY);
        for (unsigned char byte = 1;; byte ^= 1) {
            if (pwrite(fd, &byte, 1, 72) != 1) _exit(1);
            usleep(50);
        }
    }
    BackupFolder folder(program.path());
    for (int second = 0; second < 12; ++second) {
        const TakeResult taken = folder.take(At(2026, 1, 1, 9, 0, second));
        if (!taken.outcome.ok()) {
            EXPECT_EQ(taken.outcome.problem, Problem::WriteFailed) << taken.outcome.detail;
            continue;
        }
        if (taken.unchanged) continue; // the bytes of the newest backup again: nothing new was written
        Summary read;
        const Outcome verified = VerifyBackup(folder.location() / taken.name, read);
        EXPECT_TRUE(verified.ok()) << taken.name << " " << verified.detail;
    }
    kill(writer, SIGKILL);
    waitpid(writer, nullptr, 0);

    // Once the writer is gone the files are backed up (unless the newest
    // backup already holds them).
    const TakeResult after = folder.take(At(2026, 1, 1, 10));
    ASSERT_TRUE(after.outcome.ok()) << after.outcome.detail;
    ASSERT_FALSE(folder.list().empty());
    Summary read;
    EXPECT_TRUE(VerifyBackup(folder.list().front().folder, read).ok());
}

TEST(Restore, ABackupWithOneAlteredByteIsRefusedAndNothingIsReplaced) {
    ProgramFolder program(4);
    BackupFolder folder(program.path());
    const std::string name = folder.take(At(2026, 1, 1)).name;
    program.addRecords(5, 6);
    const fs::path copy = folder.location() / name / "MRK.edb";
    alterOneByte(copy, fs::file_size(copy) - 100);

    Summary read;
    EXPECT_EQ(VerifyBackup(folder.location() / name, read).problem, Problem::Damaged);
    EXPECT_EQ(folder.restore(name, At(2026, 1, 2)).problem, Problem::Damaged);
    EXPECT_EQ(program.recordCount(), 6);
    EXPECT_EQ(folder.list().size(), 1u);
}

// A failed check says what it found, for the restore window to tell.
TEST(Restore, TheCheckOfADamagedBackupSaysWhatItFound) {
    using Kind = Finding::Kind;
    const struct {
        const char* damage;
        std::function<void(const fs::path&)> make;
        Kind kind;
        std::string file;
    } cases[] = {
        {"no summary", [](const fs::path& backup) { fs::remove(backup / "summary"); }, Kind::NoSummary, ""},
        {"an altered byte", [](const fs::path& backup) { alterOneByte(backup / "MRK.edb", 3000); }, Kind::FileChanged,
         "MRK.edb"},
        {"a missing user file", [](const fs::path& backup) { fs::remove(backup / "DLK.edb"); }, Kind::FileChanged,
         "DLK.edb"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.damage);
        ProgramFolder program(3);
        BackupFolder folder(program.path());
        const fs::path backup = folder.location() / folder.take(At(2026, 1, 1)).name;
        c.make(backup);
        Summary read;
        const Finding finding = FindingOf(VerifyBackup(backup, read));
        EXPECT_EQ(finding.kind, c.kind);
        EXPECT_EQ(finding.file, c.file);
    }
    // What the deeper checks report, read back as they word it.
    const struct {
        const char* detail;
        Kind kind;
        int number;
    } details[] = {
        {"MRK.edb: integrity", Kind::FailsIntegrity, 0},
        {"MRK.edb: -78", Kind::DoesNotOpen, -78},
        {"MRK.edb: record 12", Kind::RecordUnreadable, 12},
    };
    for (const auto& d : details) {
        const Finding finding = FindingOf({Problem::Damaged, d.detail});
        EXPECT_EQ(finding.kind, d.kind) << d.detail;
        EXPECT_EQ(finding.file, "MRK.edb") << d.detail;
        EXPECT_EQ(finding.number, d.number) << d.detail;
    }
    EXPECT_EQ(FindingOf({Problem::DiskFull, "MRK.edb: record 12"}).kind, Kind::None);
}

TEST(Restore, AGoodBackupReplacesTheFilesAndTheReplacedOnesAreKept) {
    ProgramFolder program(4);
    BackupFolder folder(program.path());
    const std::string name = folder.take(At(2026, 1, 1)).name;
    program.addRecords(5, 9);

    ASSERT_TRUE(folder.restore(name, At(2026, 1, 2)).ok());
    EXPECT_EQ(program.recordCount(), 4);
    EXPECT_TRUE(program.filesReadWhole());
    const std::vector<BackupEntry> entries = folder.list();
    ASSERT_EQ(entries.size(), 2u);
    Summary kept;
    ASSERT_TRUE(VerifyBackup(entries[0].folder, kept).ok());
    EXPECT_EQ(kept.recordCount, 9);
    for (const char* leftover : {"MRK.edb.restoring", "DLK.edb.restoring", ".restore-ready"})
        EXPECT_FALSE(fs::exists(program.path() / leftover)) << leftover;

    // Back to the later state, from the backup the restore kept.
    ASSERT_TRUE(folder.restore(entries[0].name, At(2026, 1, 3)).ok());
    EXPECT_EQ(program.recordCount(), 9);
}

TEST(Restore, AMissingOrDamagedWorkLogIsReplacedAndWhatWasThereIsKept) {
    ProgramFolder program(3);
    BackupFolder folder(program.path());
    const std::string name = folder.take(At(2026, 1, 1)).name;

    fs::remove(program.workLog());
    ASSERT_TRUE(folder.restore(name, At(2026, 1, 2)).ok());
    EXPECT_EQ(program.recordCount(), 3);

    {
        std::ofstream garbage(program.workLog(), std::ios::trunc);
        garbage << "not a record file";
    }
    ASSERT_TRUE(folder.restore(name, At(2026, 1, 3)).ok());
    EXPECT_EQ(program.recordCount(), 3);
    // The damaged file was kept byte for byte, and shows as damaged.
    const BackupEntry newest = folder.list().front();
    std::ifstream keptCopy(newest.folder / "MRK.edb");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(keptCopy), {}), "not a record file");
    Summary read;
    EXPECT_EQ(VerifyBackup(newest.folder, read).problem, Problem::Damaged);
}

// The calendar book is backed up, checked and restored with the other two
// once it exists; a backup taken before it existed leaves it as it is.
TEST(Restore, TheCalendarBookGoesWithTheOtherFilesAndAnOlderBackupLeavesItAlone) {
    ProgramFolder program(2);
    BackupFolder folder(program.path());
    const std::string withoutBook = folder.take(At(2026, 1, 1)).name;
    program.addBookRecords(2);
    const TakeResult withBook = folder.take(At(2026, 1, 2));
    ASSERT_TRUE(withBook.outcome.ok()) << withBook.outcome.detail;
    ASSERT_FALSE(withBook.unchanged) << "a change of the book alone is a change";
    const fs::path copy = folder.location() / withBook.name / "CAL.edb";
    ASSERT_TRUE(fs::exists(copy));
    EXPECT_EQ(folder.list().front().size, fs::file_size(folder.location() / withBook.name / "MRK.edb") +
                                              fs::file_size(folder.location() / withBook.name / "DLK.edb") +
                                              fs::file_size(copy));

    program.addBookRecords(3);
    ASSERT_TRUE(folder.restore(withBook.name, At(2026, 1, 3)).ok());
    EXPECT_EQ(program.bookRecordCount(), 2);
    EXPECT_FALSE(fs::exists(program.path() / "CAL.edb.restoring"));
    EXPECT_EQ(program.recordCount(), 2);

    ASSERT_TRUE(folder.restore(withoutBook, At(2026, 1, 4)).ok());
    EXPECT_EQ(program.bookRecordCount(), 2);

    // A book altered in the backup stops the restore, with nothing replaced.
    program.addBookRecords(1);
    alterOneByte(copy, fs::file_size(copy) - 100);
    Summary read;
    const Outcome outcome = folder.restore(withBook.name, At(2026, 1, 5));
    EXPECT_EQ(outcome.problem, Problem::Damaged);
    EXPECT_EQ(FindingOf(outcome).file, "CAL.edb");
    EXPECT_EQ(program.bookRecordCount(), 3);
}

// A backup pruned or removed since the window listed it is reported as
// gone, not as damaged, and nothing is replaced.
TEST(Restore, ABackupNoLongerThereIsGoneAndNothingIsReplaced) {
    ProgramFolder program(2);
    BackupFolder folder(program.path());
    const std::string name = folder.take(At(2026, 1, 1)).name;
    program.addRecords(3, 4);
    fs::remove_all(folder.location() / name);

    const Outcome outcome = folder.restore(name, At(2026, 1, 2));
    EXPECT_EQ(outcome.problem, Problem::BackupGone);
    EXPECT_EQ(program.recordCount(), 4);
    EXPECT_TRUE(folder.list().empty()) << "no backup of the current files for a restore that cannot happen";
}

// The oldest backup the rules keep: the backup of the current files that
// the restore writes first must not prune it away before it is copied.
TEST(Restore, TheOldestBackupKeptCanBeRestored) {
    ProgramFolder program(1);
    BackupFolder folder(program.path());
    for (int n = 1; n <= kKeepNewest + 1; ++n) {
        program.addRecords(n + 1, n + 1);
        ASSERT_TRUE(folder.take(At(2026, 1, 1, 12, 0, n)).outcome.ok());
    }
    const std::vector<BackupEntry> entries = folder.list();
    ASSERT_EQ(entries.size(), static_cast<std::size_t>(kKeepNewest));
    const BackupEntry oldest = entries.back();            // the second taken: records 1 to 3
    program.addRecords(kKeepNewest + 3, kKeepNewest + 3); // so that the restore backs up the current files

    const Outcome outcome = folder.restore(oldest.name, At(2026, 1, 1, 13));
    ASSERT_TRUE(outcome.ok()) << outcome.detail;
    EXPECT_EQ(program.recordCount(), 3);
    EXPECT_TRUE(program.filesReadWhole());
}

// The two points a restore can be cut at: before its copies are all ready
// (the old files stay) and after (the next start puts the copies in place,
// and a journal of the old file is not played onto the new one).
// The restored work log says in its history that it was restored, from
// which backup, and what history it replaced; the check finds it whole.
TEST(Restore, TheRestoredWorkLogNotesTheRestoreInItsHistory) {
    ProgramFolder program(4);
    BackupFolder folder(program.path());
    const std::string name = folder.take(At(2026, 1, 1)).name;
    std::string replacedHead;
    {
        RecordStore store;
        ASSERT_TRUE(store.Open(program.workLog().string(), "mrk", AccessPassword()));
        ASSERT_TRUE(history::AddRecord(store, testing::WorkDay(5), history::Source(history::SourceKind::Typed)));
        replacedHead = history::ReadHead(store)->hash;
    }

    ASSERT_TRUE(folder.restore(name, At(2026, 1, 2)).ok());
    RecordStore store;
    ASSERT_TRUE(store.Open(program.workLog().string(), "mrk", AccessPassword()));
    EXPECT_EQ(store.RecordCount(), 4);
    const std::optional<std::vector<history::Entry>> entries = history::ReadAll(store);
    ASSERT_TRUE(entries);
    ASSERT_EQ(entries->size(), 2u) << "the backup had no history: it begins with the restore";
    EXPECT_EQ(entries->front().action, history::Action::Start);
    EXPECT_EQ(entries->back().action, history::Action::Note);
    EXPECT_EQ(entries->back().source.kind, history::SourceKind::Restored);
    EXPECT_EQ(entries->back().source.fileName, name);
    EXPECT_EQ(entries->back().source.replacedHead, replacedHead);
    const std::optional<history::Verdict> verdict = history::Verify(store);
    ASSERT_TRUE(verdict);
    EXPECT_TRUE(verdict->intact());
}

// The calendar book restored with the work log says so in its own history.
TEST(Restore, TheRestoredCalendarBookNotesTheRestoreInItsHistory) {
    ProgramFolder program(2);
    program.addBookRecords(2);
    BackupFolder folder(program.path());
    const std::string name = folder.take(At(2026, 1, 1)).name;
    program.addBookRecords(1);

    ASSERT_TRUE(folder.restore(name, At(2026, 1, 2)).ok());
    RecordStore book;
    ASSERT_TRUE(book.Open(program.calendarBook().string(), kCalendarBookAlias, AccessPassword()));
    EXPECT_EQ(book.RecordCount(), 2);
    const std::optional<std::vector<history::Entry>> entries = history::ReadAll(book);
    ASSERT_TRUE(entries);
    ASSERT_FALSE(entries->empty()) << "the restore of the book is not in its history";
    EXPECT_EQ(entries->back().source.kind, history::SourceKind::Restored);
    EXPECT_EQ(entries->back().source.fileName, name);
    const std::optional<history::Verdict> verdict = history::Verify(book);
    ASSERT_TRUE(verdict);
    EXPECT_TRUE(verdict->intact());
}

TEST(Restore, AnInterruptedRestoreIsUndoneBeforeItsMarkAndFinishedAfter) {
    for (const bool marked : {false, true}) {
        ProgramFolder program(2);
        BackupFolder folder(program.path());
        const std::string name = folder.take(At(2026, 1, 1)).name;
        program.addRecords(3, 5);
        for (const char* file : {"MRK.edb", "DLK.edb"})
            fs::copy_file(folder.location() / name / file, program.path() / (std::string(file) + ".restoring"));
        if (marked) {
            std::ofstream(program.path() / ".restore-ready").close();
            std::ofstream(program.path() / "MRK.edb-journal") << "a journal of the replaced file";
        }

        FinishInterruptedRestore(program.path());
        EXPECT_EQ(program.recordCount(), marked ? 2 : 5) << marked;
        EXPECT_TRUE(program.filesReadWhole()) << marked;
        for (const char* leftover : {"MRK.edb.restoring", "DLK.edb.restoring", ".restore-ready", "MRK.edb-journal"})
            EXPECT_FALSE(fs::exists(program.path() / leftover)) << leftover;
    }
}

} // namespace
} // namespace qs::backup

namespace qs::backup {
namespace {

ino_t inodeOf(const fs::path& file) {
    struct stat info {};
    return ::lstat(file.c_str(), &info) == 0 ? info.st_ino : 0;
}

// A file unchanged since the newest backup shares that backup's copy; a
// later write of the live file, which SQLite makes in place, changes no
// backup, and a shared copy that no longer has its digest is copied afresh.
TEST(BackupFolder, AnUnchangedFileIsLinkedFromTheNewestBackupNeverFromTheLiveFile) {
    ProgramFolder program(3);
    program.addBookRecords(2);
    BackupFolder folder(program.path());
    const fs::path first = folder.location() / folder.take(At(2026, 3, 4, 9)).name;
    program.addRecords(4, 4);
    const fs::path second = folder.location() / folder.take(At(2026, 3, 4, 10)).name;
    ASSERT_NE(first, second);
    for (const char* name : {"DLK.edb", "CAL.edb"}) {
        EXPECT_EQ(inodeOf(second / name), inodeOf(first / name)) << name;
        EXPECT_NE(inodeOf(second / name), inodeOf(program.path() / name)) << name;
    }
    EXPECT_NE(inodeOf(second / "MRK.edb"), inodeOf(first / "MRK.edb"));

    program.addBookRecords(1);
    ASSERT_EQ(program.bookRecordCount(), 3);
    for (const fs::path& backup : {first, second}) {
        Summary read;
        EXPECT_TRUE(VerifyBackup(backup, read).ok()) << backup;
    }

    // A restore puts new files in place, never a backup's own: writing the
    // restored files changes no backup either.
    ASSERT_TRUE(folder.restore(first.filename().string(), At(2026, 3, 4, 10, 30)).ok());
    for (const char* name : {"MRK.edb", "DLK.edb", "CAL.edb"})
        EXPECT_NE(inodeOf(program.path() / name), inodeOf(first / name)) << name;
    program.addRecords(4, 4);
    program.addBookRecords(1);
    for (const fs::path& backup : {first, second}) {
        Summary read;
        EXPECT_TRUE(VerifyBackup(backup, read).ok()) << backup;
    }

    // The shared copy of the user file rots: the next backup copies the file.
    alterOneByte(second / "DLK.edb", fs::file_size(second / "DLK.edb") - 10);
    program.addRecords(5, 5);
    const fs::path third = folder.location() / folder.take(At(2026, 3, 4, 11)).name;
    EXPECT_NE(inodeOf(third / "DLK.edb"), inodeOf(second / "DLK.edb"));
    Summary read;
    EXPECT_TRUE(VerifyBackup(third, read).ok());
    EXPECT_FALSE(VerifyBackup(second, read).ok());
}

} // namespace
} // namespace qs::backup
