// Undo and redo on a real work-log file: each kind of change undone and made
// again, across a reopening of the file, the history checked whole after.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "history/core/History.h"
#include "history/core/Undo.h"
#include "history/core/Verify.h"
#include "store/Gbk.h"
#include "store/RecordFiles.h"
#include "store/Vocabulary.h"
#include "store/testing/SampleWorkLog.h"
#include "store/testing/ScratchFolder.h"

namespace qs::history {
namespace {

const DateTime kNow = MakeDateTime(2026, 12, 13, 9, 5, 3);

FieldValues day(int k) { return qs::testing::ValuesOf(qs::testing::SampleDay(k), kNow); }

FieldValues clockOut(const char* text) {
    FieldValues values(worklog::field::Count);
    values[worklog::field::ClockOut] = FieldValue::OfText(text);
    return values;
}

class UndoTest : public ::testing::Test {
protected:
    UndoTest() {
        SetProgramDirectory(folder_.folder());
        SetClock([] { return kNow; });
        qs::testing::MakeWorkLogFile(3, day);
        EXPECT_TRUE(OpenWorkLogFile(store_));
    }
    ~UndoTest() override {
        store_.Close();
        SetClock({});
        SetProgramDirectory("");
    }

    // The names and clock-outs of the records, in order: "张三1 17:1".
    std::vector<std::string> records() {
        std::vector<std::string> shown;
        store_.ReadAll([&](const RecordStore::RecordRead& read) {
            shown.push_back(GbkToUtf8(read.values[worklog::field::Name].text).text + " " +
                            GbkToUtf8(read.values[worklog::field::ClockOut].text).text);
            return true;
        });
        return shown;
    }

    void reopen() {
        store_.Close();
        ASSERT_TRUE(OpenWorkLogFile(store_));
    }

    void expectIntact() {
        const std::optional<Verdict> verdict = Verify(store_);
        ASSERT_TRUE(verdict);
        EXPECT_TRUE(verdict->intact()) << (verdict->broken ? verdict->broken->reason : "");
    }

    qs::testing::ScratchFolder folder_;
    RecordStore store_;
};

using Strings = std::vector<std::string>;

// Each change undone gives the records back as they were before it, redone
// as they were after it, a reopening of the file in between.
TEST_F(UndoTest, EachKindOfChangeIsUndoneAndRedoneAcrossAReopening) {
    const Strings before = records();
    const struct {
        const char* what;
        std::function<bool(RecordStore&)> change;
    } cases[] = {
        {"add", [](RecordStore& s) { return AddRecord(s, day(4), {SourceKind::Typed}); }},
        {"modify",
         [](RecordStore& s) { return s.GoTo(2) && ModifyCurrent(s, clockOut("19:30"), {SourceKind::Typed}); }},
        {"punch",
         [](RecordStore& s) {
             return s.GoTo(1) && ModifyCurrent(s, clockOut("18:00"), {SourceKind::Punched, Surface::Tray});
         }},
        {"delete", [](RecordStore& s) { return s.GoTo(2) && RemoveCurrent(s, {SourceKind::Typed}); }},
        {"import",
         [](RecordStore& s) {
             return AddRecords(s, 3,
                               [](std::size_t i, FieldValues& v) {
                                   v = day(10 + static_cast<int>(i));
                                   return true;
                               },
                               {SourceKind::Imported});
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Strings start = records();
        ASSERT_TRUE(c.change(store_));
        const Strings changed = records();
        reopen();
        const UndoOutcome undone = Undo(store_);
        ASSERT_EQ(undone.result, UndoOutcome::Result::Done);
        Strings afterUndo = records();
        if (std::string(c.what) == "delete") {
            // The record comes back at the end, and says where it went.
            ASSERT_EQ(undone.broughtBack.size(), 1u);
            EXPECT_EQ(undone.broughtBack[0].was, 2);
            EXPECT_EQ(undone.broughtBack[0].now, static_cast<int>(start.size()));
            Strings expected = start;
            std::rotate(expected.begin() + 1, expected.begin() + 2, expected.end());
            EXPECT_EQ(afterUndo, expected);
        } else {
            EXPECT_EQ(afterUndo, start);
        }
        reopen();
        ASSERT_EQ(Redo(store_).result, UndoOutcome::Result::Done);
        if (std::string(c.what) == "delete") {
            Strings expected = changed;
            EXPECT_EQ(records(), expected);
        } else {
            EXPECT_EQ(records(), changed);
        }
        expectIntact();
    }
    // Everything undone, the latest first, back to the start; the record
    // deleted and brought back sits at the end.
    for (int step = 0; step < 5; ++step) ASSERT_EQ(Undo(store_).result, UndoOutcome::Result::Done) << step;
    EXPECT_EQ(Undo(store_).result, UndoOutcome::Result::NothingToDo) << "not past the history's start";
    Strings expected = before;
    std::rotate(expected.begin() + 1, expected.begin() + 2, expected.end());
    EXPECT_EQ(records(), expected);
    expectIntact();
}

TEST_F(UndoTest, UndoneStepsAreRedoneInTurnUntilAnotherChangeIsMade) {
    ASSERT_TRUE(store_.GoTo(1) && ModifyCurrent(store_, clockOut("18:01"), {SourceKind::Typed}));
    ASSERT_TRUE(store_.GoTo(1) && ModifyCurrent(store_, clockOut("18:02"), {SourceKind::Typed}));
    ASSERT_EQ(Undo(store_).result, UndoOutcome::Result::Done);
    ASSERT_EQ(Undo(store_).result, UndoOutcome::Result::Done);
    EXPECT_EQ(records()[0], "张三1 17:1");
    ASSERT_EQ(Redo(store_).result, UndoOutcome::Result::Done);
    EXPECT_EQ(records()[0], "张三1 18:01");
    // An undo of the redo, and a redo again.
    ASSERT_EQ(Undo(store_).result, UndoOutcome::Result::Done);
    EXPECT_EQ(records()[0], "张三1 17:1");
    ASSERT_EQ(Redo(store_).result, UndoOutcome::Result::Done);
    ASSERT_EQ(Redo(store_).result, UndoOutcome::Result::Done);
    EXPECT_EQ(records()[0], "张三1 18:02");
    EXPECT_EQ(Redo(store_).result, UndoOutcome::Result::NothingToDo);

    ASSERT_EQ(Undo(store_).result, UndoOutcome::Result::Done);
    ASSERT_TRUE(store_.GoTo(3) && ModifyCurrent(store_, clockOut("20:00"), {SourceKind::Typed}));
    EXPECT_FALSE(ReadUndoState(store_)->redo) << "a new change ends what can be redone";

    // A modification that changed nothing is undone as a step of its own,
    // and the next undo goes on before it.
    ASSERT_TRUE(store_.GoTo(3) && ModifyCurrent(store_, clockOut("20:00"), {SourceKind::Typed}));
    ASSERT_EQ(Undo(store_).result, UndoOutcome::Result::Done);
    ASSERT_EQ(Undo(store_).result, UndoOutcome::Result::Done);
    EXPECT_EQ(records()[2], "张三3 17:3");
    expectIntact();
}

// Undoing a redo takes the change back again, whatever came between.
TEST_F(UndoTest, AChangeAnotherMachineMadeEndsWhatCanBeUndone) {
    ASSERT_TRUE(store_.GoTo(1) && ModifyCurrent(store_, clockOut("18:01"), {SourceKind::Typed}));
    Source synced(SourceKind::Synced);
    synced.machine = "家里";
    ASSERT_TRUE(WriteSynced(store_, {{RecordStore::RecordWrite{RecordStore::RecordWrite::Kind::Modify,
                                                               store_.RecordIdentity(2), clockOut("18:02")},
                                      synced, ""}}));
    EXPECT_EQ(Undo(store_).result, UndoOutcome::Result::NothingToDo);
    EXPECT_EQ(records()[0], "张三1 18:01");
    EXPECT_EQ(records()[1], "张三2 18:02");
}

TEST_F(UndoTest, ARedoUndoneLeavesItsChangeUndone) {
    ASSERT_TRUE(store_.GoTo(1) && ModifyCurrent(store_, clockOut("18:01"), {SourceKind::Typed}));
    ASSERT_TRUE(store_.GoTo(2) && ModifyCurrent(store_, clockOut("18:02"), {SourceKind::Typed}));
    ASSERT_EQ(Undo(store_).result, UndoOutcome::Result::Done); // record 2
    ASSERT_EQ(Undo(store_).result, UndoOutcome::Result::Done); // record 1
    ASSERT_EQ(Redo(store_).result, UndoOutcome::Result::Done); // record 1 again
    ASSERT_EQ(Undo(store_).result, UndoOutcome::Result::Done); // record 1 back once more
    EXPECT_EQ(records(), (Strings{"张三1 17:1", "张三2 17:2", "张三3 17:3"}));
    EXPECT_EQ(Undo(store_).result, UndoOutcome::Result::NothingToDo);
    ASSERT_EQ(Redo(store_).result, UndoOutcome::Result::Done);
    EXPECT_EQ(records()[0], "张三1 18:01");
    ASSERT_EQ(Redo(store_).result, UndoOutcome::Result::Done);
    EXPECT_EQ(records()[1], "张三2 18:02");
    EXPECT_EQ(Redo(store_).result, UndoOutcome::Result::NothingToDo);
    expectIntact();
}

TEST_F(UndoTest, AChangeToARecordDeletedSinceIsUndoneOnItsReturnOrNotAtAll) {
    // Record 2 modified, deleted, the delete undone (it comes back as a
    // new record), then the modification undone on the record that came back.
    ASSERT_TRUE(store_.GoTo(2) && ModifyCurrent(store_, clockOut("21:00"), {SourceKind::Typed}));
    const std::int64_t modified = ReadHead(store_)->entries;
    ASSERT_TRUE(store_.GoTo(2) && RemoveCurrent(store_, {SourceKind::Typed}));
    ASSERT_EQ(Undo(store_).result, UndoOutcome::Result::Done);
    EXPECT_EQ(ReadUndoState(store_)->undo, modified);
    ASSERT_EQ(Undo(store_).result, UndoOutcome::Result::Done);
    EXPECT_EQ(records().back(), "张三2 17:2");

    // A record removed behind the history's back cannot have its change undone.
    ASSERT_EQ(Redo(store_).result, UndoOutcome::Result::Done);
    ASSERT_TRUE(store_.GoLast() && store_.Delete() && store_.PurgeDeleted());
    const Strings left = records();
    EXPECT_EQ(Undo(store_).result, UndoOutcome::Result::RecordGone);
    EXPECT_EQ(records(), left);
}

} // namespace
} // namespace qs::history
