// Each machine's own file in the sync folder: appended and synced, read by
// the others whatever a sync tool did to it (cut it, copied it twice, left a
// conflict copy), and bad folders told plainly with nothing lost.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "sync/core/Merge.h"
#include "sync/core/SyncFolder.h"
#include "sync/core/tests/SyncTesting.h"

namespace qs::sync {
namespace {

using namespace testing;

Message MessageOf(const Machine& machine, std::uint64_t sequence, const std::string& value) {
    Message message;
    message.machine = machine.id;
    message.sequence = sequence;
    message.stamp = {1'700'000'000'000 + std::int64_t(sequence), 0};
    message.record = std::string(32, 'a');
    message.changes = {{"备注", "", value}};
    message.source = "手动";
    message.payload = std::string("entry ") + value;
    return message;
}

std::vector<Message> MessagesOf(const Machine& machine, std::uint64_t count) {
    std::vector<Message> messages;
    for (std::uint64_t i = 1; i <= count; ++i) messages.push_back(MessageOf(machine, i, "值" + std::to_string(i)));
    return messages;
}

std::vector<std::uint64_t> SequencesOf(const std::vector<Message>& messages) {
    std::vector<std::uint64_t> sequences;
    for (const Message& message : messages) sequences.push_back(message.sequence);
    return sequences;
}

std::multiset<FileNote> NotesOf(const FolderRead& read) {
    std::multiset<FileNote> notes;
    for (const FileNotice& notice : read.notices) notes.insert(notice.note);
    return notes;
}

struct TwoMachines {
    ScratchFolder folder;
    Machine office = TestMachine("办公室");
    Machine home = TestMachine("家里");
    SyncFolder officeSide{folder.path(), office, TestKey(), kPassword};
    SyncFolder homeSide{folder.path(), home, TestKey(), kPassword};
    fs::path officeFile() const { return folder / LogFileName(office.id); }
};

TEST(SyncFolderTest, AMachineAppendsToItsOwnFileAndReadsOnlyTheOthers) {
    TwoMachines machines;
    const auto own = MessagesOf(machines.office, 5);
    ASSERT_TRUE(machines.officeSide.publish({own.begin(), own.begin() + 3}).ok());
    const std::string firstBytes = ReadBytes(machines.officeFile());
    ASSERT_TRUE(machines.officeSide.publish(own).ok());
    const std::string allBytes = ReadBytes(machines.officeFile());
    EXPECT_EQ(allBytes.substr(0, firstBytes.size()), firstBytes) << "appending never rewrites what is there";
    EXPECT_EQ(allBytes.find("值1"), std::string::npos) << "the messages are sealed";
    EXPECT_EQ(allBytes.find("办公室"), std::string::npos) << "and so is the machine's name";
    ASSERT_TRUE(machines.officeSide.publish(own).ok());
    EXPECT_EQ(ReadBytes(machines.officeFile()), allBytes) << "nothing new, nothing written";

    ASSERT_TRUE(machines.homeSide.publish(MessagesOf(machines.home, 2)).ok());
    Outcome outcome;
    FolderRead read = machines.homeSide.read(outcome);
    ASSERT_TRUE(outcome.ok());
    EXPECT_EQ(read.messages, own) << "the other's messages, and never its own";
    EXPECT_EQ(read.names.at(machines.office.id), "办公室");
    EXPECT_TRUE(read.notices.empty());
    EXPECT_EQ(SequencesOf(machines.officeSide.read(outcome).messages), (std::vector<std::uint64_t>{1, 2}));

    // Once a read is confirmed merged, the next brings only what came after
    // it; unconfirmed, the same again.
    machines.homeSide.confirm(read);
    EXPECT_TRUE(machines.homeSide.read(outcome).messages.empty());
    const auto more = MessagesOf(machines.office, 7);
    ASSERT_TRUE(machines.officeSide.publish(more).ok());
    FolderRead next = machines.homeSide.read(outcome);
    EXPECT_EQ(SequencesOf(next.messages), (std::vector<std::uint64_t>{6, 7}));
    EXPECT_EQ(next.names.at(machines.office.id), "办公室");
    EXPECT_EQ(SequencesOf(machines.homeSide.read(outcome).messages), (std::vector<std::uint64_t>{6, 7}));
    machines.homeSide.confirm(next);
    // The file replaced by another (a machine writing it anew, a sync tool
    // putting an older copy back): read from its start.
    WriteBytes(machines.officeFile(), firstBytes);
    EXPECT_EQ(SequencesOf(machines.homeSide.read(outcome).messages), (std::vector<std::uint64_t>{1, 2, 3}));
    // Written anew whole, the same messages lie at the same places: the
    // read goes on after the last one confirmed.
    fs::remove(machines.officeFile());
    ASSERT_TRUE(machines.officeSide.publish(MessagesOf(machines.office, 8)).ok());
    EXPECT_EQ(SequencesOf(machines.homeSide.read(outcome).messages), (std::vector<std::uint64_t>{8}));
}

// Every cut of a file (a sync tool copying while the machine appends) reads
// as the whole frames before the cut, never as anything else; garbage after
// them (a preallocated copy) or a damaged frame stops the reading there.
TEST(SyncFolderTest, ACutOrDamagedFileGivesItsWholeFramesAndNothingElse) {
    TwoMachines machines;
    const auto own = MessagesOf(machines.office, 4);
    ASSERT_TRUE(machines.officeSide.publish(own).ok());
    const std::string whole = ReadBytes(machines.officeFile());
    Outcome outcome;
    std::size_t lastCount = 0;
    for (std::size_t size = 0; size <= whole.size(); ++size) {
        WriteBytes(machines.officeFile(), whole.substr(0, size));
        FolderRead read = machines.homeSide.read(outcome);
        ASSERT_TRUE(outcome.ok());
        const std::size_t count = read.messages.size();
        ASSERT_EQ(read.messages, std::vector<Message>(own.begin(), own.begin() + count)) << "cut at " << size;
        ASSERT_GE(count, lastCount) << "a longer prefix never reads less, cut at " << size;
        lastCount = count;
        ASSERT_TRUE(NotesOf(read).count(FileNote::Damaged) == 0) << "a cut is no damage, cut at " << size;
        ASSERT_LE(NotesOf(read).count(FileNote::TornTail), 1u) << "cut at " << size;
        if (size + 1 == whole.size()) {
            EXPECT_EQ(NotesOf(read).count(FileNote::TornTail), 1u) << "a frame cut short is told";
        }
    }
    EXPECT_EQ(lastCount, own.size());

    WriteBytes(machines.officeFile(), whole + std::string(300, '\0'));
    FolderRead zeros = machines.homeSide.read(outcome);
    EXPECT_EQ(zeros.messages, own);

    std::string flipped = whole;
    flipped[whole.size() - 40] ^= 1; // inside the last frame
    WriteBytes(machines.officeFile(), flipped);
    FolderRead damaged = machines.homeSide.read(outcome);
    EXPECT_EQ(damaged.messages, std::vector<Message>(own.begin(), own.end() - 1));
    EXPECT_EQ(NotesOf(damaged).count(FileNote::Damaged), 1u);
}

TEST(SyncFolderTest, ConflictCopiesAreReadAsCopiesAndTheirMessagesCountOnce) {
    struct Case {
        const char* name;
        const char* original;
    };
    const Case cases[] = {
        {"a.sync-conflict-20261213-101010-ABCDEFG.qslog", "a.qslog"},
        {"a (1).qslog", "a.qslog"},
        {"a(1).qslog", "a.qslog"},
        {"a (2) (1).qslog", "a.qslog"},
        {"a (conflicted copy 2026-12-13 101010).qslog", "a.qslog"},
        {"a (家里's conflicted copy 2026-12-13).qslog", "a.qslog"},
        {"a (冲突副本 2026-12-13).qslog", "a.qslog"},
        {"a.conflict.qslog", "a.qslog"},
        {"a_conflict-20261213-101010.qslog", "a.qslog"},
        {"a.qslog", ""},
        {"qingsong-sync.key", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(OriginalOfCopy(c.name), c.original) << c.name;

    TwoMachines machines;
    const auto own = MessagesOf(machines.office, 6);
    ASSERT_TRUE(machines.officeSide.publish({own.begin(), own.begin() + 2}).ok());
    const std::string early = ReadBytes(machines.officeFile());
    ASSERT_TRUE(machines.officeSide.publish(own).ok());
    const std::string stem = "qingsong-" + machines.office.id;
    WriteBytes(machines.folder / (stem + ".sync-conflict-20261213-101010-ABCDEFG.qslog"), early);
    WriteBytes(machines.folder / (stem + " (1).qslog"), ReadBytes(machines.officeFile()));
    // A copy of the reader's own file is its own: never news.
    const auto homeOwn = MessagesOf(machines.home, 3);
    ASSERT_TRUE(machines.homeSide.publish(homeOwn).ok());
    WriteBytes(machines.folder / ("qingsong-" + machines.home.id + "(1).qslog"),
               ReadBytes(machines.folder / LogFileName(machines.home.id)));

    Outcome outcome;
    FolderRead read = machines.homeSide.read(outcome);
    EXPECT_EQ(read.messages.size(), 2u + 6u + 6u);
    EXPECT_EQ(NotesOf(read).count(FileNote::Copy), 2u);

    SyncState state;
    state.self = machines.home.id;
    MergePlan plan = PlanMerge(state, read.messages);
    EXPECT_EQ(SequencesOf([&] {
                  std::vector<Message> applied;
                  for (const Step& step : plan.steps) applied.push_back(step.message);
                  return applied;
              }()),
              (std::vector<std::uint64_t>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(plan.repeated, 8u);
    EXPECT_TRUE(plan.clashes.empty());
}

TEST(SyncFolderTest, AFileUnderAnotherPasswordIsToldAndNotRead) {
    TwoMachines machines;
    auto otherKey = DeriveSyncKey("另一个密码", TestKey().origin);
    ASSERT_TRUE(otherKey);
    SyncFolder stranger(machines.folder.path(), TestMachine("别人"), *otherKey, "另一个密码");
    ASSERT_TRUE(stranger.publish(MessagesOf(TestMachine("x"), 0)).ok());
    ASSERT_TRUE(machines.officeSide.publish(MessagesOf(machines.office, 1)).ok());
    Outcome outcome;
    FolderRead read = machines.homeSide.read(outcome);
    EXPECT_EQ(read.messages.size(), 1u);
    EXPECT_EQ(NotesOf(read).count(FileNote::OtherPassword), 1u);
}

// An offline folder, a read-only one, a full disk and a deleted file: each
// told by its problem, nothing of the machine's own messages lost, and the
// next exchange writes what the failed one could not.
TEST(SyncFolderTest, BadFoldersAreToldAndTheNextExchangeGoesOn) {
    ScratchFolder root;
    const fs::path folder = root / "网盘";
    const Machine office = TestMachine("办公室"), home = TestMachine("家里");
    SyncFolder officeSide(folder, office, TestKey(), kPassword), homeSide(folder, home, TestKey(), kPassword);
    const auto own = MessagesOf(office, 8);
    Outcome outcome;

    // Offline: the folder is not there.
    EXPECT_EQ(officeSide.publish({own.begin(), own.begin() + 2}).problem, Problem::FolderMissing);
    homeSide.read(outcome);
    EXPECT_EQ(outcome.problem, Problem::FolderMissing);
    EXPECT_NE(Text(outcome).find("本机的记录都还在"), std::string::npos);
    EXPECT_FALSE(fs::exists(folder)) << "an offline folder is never made";
    fs::create_directory(folder);
    ASSERT_TRUE(officeSide.publish({own.begin(), own.begin() + 2}).ok());

    fs::remove(folder / LogFileName(office.id));
    {
        ReadOnlyFolder readOnly(folder);
        if (readOnly.ok()) {
            EXPECT_EQ(officeSide.publish({own.begin(), own.begin() + 3}).problem, Problem::FolderReadOnly);
        }
    }

    // Full: the write fails part way; the file is cut back to its last whole frame.
    ASSERT_TRUE(officeSide.publish({own.begin(), own.begin() + 3}).ok());
    const std::string before = ReadBytes(folder / LogFileName(office.id));
    {
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        struct sigaction old {};
        ::sigaction(SIGXFSZ, &ignore, &old);
        rlimit limit{}, saved{};
        ::getrlimit(RLIMIT_FSIZE, &saved);
        limit.rlim_cur = before.size() + 100;
        limit.rlim_max = saved.rlim_max;
        ::setrlimit(RLIMIT_FSIZE, &limit);
        const Outcome full = officeSide.publish(own);
        ::setrlimit(RLIMIT_FSIZE, &saved);
        ::sigaction(SIGXFSZ, &old, nullptr);
        EXPECT_EQ(full.problem, Problem::WriteFailed) << Text(full);
    }
    EXPECT_EQ(ReadBytes(folder / LogFileName(office.id)), before) << "no half frame left behind";
    EXPECT_EQ(homeSide.read(outcome).messages, std::vector<Message>(own.begin(), own.begin() + 3));

    ASSERT_TRUE(officeSide.publish(own).ok());
    EXPECT_EQ(homeSide.read(outcome).messages, own);

    // The machine's file deleted (by hand, or by a sync tool): the reader
    // says it is gone, the machine writes it again whole.
    fs::remove(folder / LogFileName(office.id));
    FolderRead gone = homeSide.read(outcome);
    EXPECT_TRUE(gone.messages.empty());
    EXPECT_EQ(NotesOf(gone).count(FileNote::Gone), 1u);
    ASSERT_TRUE(officeSide.publish(own).ok());
    EXPECT_EQ(homeSide.read(outcome).messages, own);

    // Its file cut short behind its back: written anew, whole.
    const std::string full = ReadBytes(folder / LogFileName(office.id));
    WriteBytes(folder / LogFileName(office.id), full.substr(0, full.size() - 7));
    ASSERT_TRUE(officeSide.publish(own).ok());
    EXPECT_EQ(homeSide.read(outcome).messages, own);
}

// A machine whose records were restored from a backup has lost changes its
// file (and the other machines) still hold: it takes them back before it
// writes anything new, so no sequence number names two changes.
TEST(SyncFolderTest, AMachineRestoredFromABackupTakesBackItsOwnChangesFirst) {
    TwoMachines machines;
    SyncState office;
    office.self = machines.office.id;
    const RecordId day = NewRandomId();
    for (int i = 1; i <= 3; ++i)
        RecordLocal(office, 1'765'600'000'000 + i, day, {{"备注", "", std::to_string(i)}}, "手动");
    const SyncState backup = office;
    for (int i = 4; i <= 5; ++i)
        RecordLocal(office, 1'765'600'000'000 + i, day, {{"备注", "", std::to_string(i)}}, "手动");
    ASSERT_TRUE(machines.officeSide.publish(office.own()).ok());
    const std::string written = ReadBytes(machines.officeFile());

    SyncState restored = backup;
    SyncFolder restart(machines.folder.path(), machines.office, TestKey(), kPassword);
    const Outcome ahead = restart.publish(restored.own());
    EXPECT_EQ(ahead.problem, Problem::OwnFileAhead);
    EXPECT_EQ(ReadBytes(machines.officeFile()), written) << "nothing written over them";
    EXPECT_EQ(SequencesOf(restart.ownAhead()), (std::vector<std::uint64_t>{4, 5}));

    MergePlan plan = PlanMerge(restored, restart.ownAhead());
    ASSERT_EQ(plan.steps.size(), 2u);
    ASSERT_TRUE(Accept(restored, plan, 1'765'600'000'100));
    EXPECT_EQ(restored.records(), office.records());
    const Message next = RecordLocal(restored, 1'765'600'000'200, day, {{"备注", "5", "6"}}, "手动");
    EXPECT_EQ(next.sequence, 6u);
    ASSERT_TRUE(restart.publish(restored.own()).ok());
    Outcome outcome;
    EXPECT_EQ(SequencesOf(machines.homeSide.read(outcome).messages), (std::vector<std::uint64_t>{1, 2, 3, 4, 5, 6}));
}

} // namespace
} // namespace qs::sync
