/*
 * Exercises RecordStore, which keeps several record files open at once under aliases, one of them
 * current, and moves a record cursor over the current one. Each test gets a fresh scratch folder
 * and store from the fixture. openSample writes a sample file, in which record n is named "record
 * n" and has a Count of n, and opens it under alias "a". Every operation leaves a per-thread error
 * code, read with LastErrorCode, that is 0 on success, and the tests check both the boolean result
 * and that code. Several tests reach past the store with sqlite3 to alter the payload column of
 * the records table, then see how reads treat the altered records.
 */
#include "store/RecordStore.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <functional>
#include <thread>

#include "store/Gbk.h"
#include "store/tests/StoreTestSupport.h"

namespace qs {
namespace {

using namespace qs::testing;

class RecordStoreTest : public ::testing::Test {
protected:
    // Opens a sample file of `count` records under alias "a".
    void openSample(int count, const std::string& name = "a.edb") {
        MakeSampleFile(folder.path(name), count);
        // A failed Open shows its error code in the assertion message.
        ASSERT_TRUE(store.Open(folder.path(name), "a")) << LastErrorCode();
    }

    // Reads the current record's Name as text. Outside the records this gives an empty text.
    std::string nameOfCurrent() { return store.ReadField("Name").text; }

    ScratchFolder folder;
    RecordStore store;
};

// One row of the move table: the file's size, where the cursor starts, the move, and the error
// code and record number expected after it.
struct MoveCase {
    int count;       // records in the file
    int startNumber; // RecordNumber before the move (reached with GoTo and Skip)
    std::function<bool(RecordStore&)> move;
    const char* what;
    int code;      // last error afterwards
    int endNumber; // RecordNumber afterwards
};

TEST_F(RecordStoreTest, MovesFollowTheTable) {
    // Positions run from 0, before the first record, to count + 1, after the last. A Skip that
    // would pass those ends stops at them without error and fails only when it is already there:
    // in three records, Skip(10) from 2 stops at 4 with code 0, while Skip(1) from 4 fails with
    // -26. Skip(INT32_MAX) from 2 still lands on 4. GoTo always lands inside 1..count (GoTo(99)
    // gives 3), and on an empty file every move stays at 1.
    const MoveCase cases[] = {
        {0, 1, [](RecordStore& s) { return s.GoFirst(); }, "GoFirst on empty", 0, 1},
        {0, 1, [](RecordStore& s) { return s.GoLast(); }, "GoLast on empty", 0, 1},
        {0, 1, [](RecordStore& s) { return s.Skip(1); }, "+1 on empty", -26, 1},
        {0, 1, [](RecordStore& s) { return s.Skip(-1); }, "-1 on empty", -25, 1},
        {0, 1, [](RecordStore& s) { return s.GoTo(5); }, "GoTo 5 on empty", 0, 1},
        {3, 3, [](RecordStore& s) { return s.Skip(); }, "+1 on the last", 0, 4},
        {3, 4, [](RecordStore& s) { return s.Skip(); }, "+1 after the last", -26, 4},
        {3, 1, [](RecordStore& s) { return s.Skip(-1); }, "-1 on the first", 0, 0},
        {3, 0, [](RecordStore& s) { return s.Skip(-1); }, "-1 before the first", -25, 0},
        {3, 2, [](RecordStore& s) { return s.Skip(10); }, "+10 stops after the last", 0, 4},
        {3, 2, [](RecordStore& s) { return s.Skip(-10); }, "-10 stops before the first", 0, 0},
        {3, 2, [](RecordStore& s) { return s.Skip(0); }, "0 stays", 0, 2},
        {3, 4, [](RecordStore& s) { return s.Skip(0); }, "0 after the last stays", 0, 4},
        {3, 4, [](RecordStore& s) { return s.Skip(-1); }, "-1 after the last", 0, 3},
        {3, 0, [](RecordStore& s) { return s.Skip(1); }, "+1 before the first", 0, 1},
        {3, 2, [](RecordStore& s) { return s.GoTo(0); }, "GoTo 0", 0, 1},
        {3, 2, [](RecordStore& s) { return s.GoTo(-5); }, "GoTo -5", 0, 1},
        {3, 2, [](RecordStore& s) { return s.GoTo(99); }, "GoTo 99", 0, 3},
        {3, 1, [](RecordStore& s) { return s.GoTo(2); }, "GoTo 2", 0, 2},
        {3, 1, [](RecordStore& s) { return s.GoTo(INT32_MIN); }, "GoTo the smallest int", 0, 1},
        {3, 2, [](RecordStore& s) { return s.Skip(INT32_MAX); }, "+largest int", 0, 4},
        {3, 2, [](RecordStore& s) { return s.Skip(INT32_MIN); }, "-largest int", 0, 0},
        {3, 0, [](RecordStore& s) { return s.GoLast(); }, "GoLast", 0, 3},
        {3, 4, [](RecordStore& s) { return s.GoFirst(); }, "GoFirst", 0, 1},
    };
    // Both file sizes are made once; each case reopens the one its count names, so every case
    // starts from a freshly opened cursor.
    MakeSampleFile(folder.path("0.edb"), 0);
    MakeSampleFile(folder.path("3.edb"), 3);
    for (const MoveCase& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(store.Open(folder.path(std::to_string(c.count) + ".edb"), "a"));
        // Reach the start: GoTo cannot leave the records, Skip can.
        store.GoTo(c.startNumber);
        // GoTo keeps the cursor inside 1..count, so positions 0 and count + 1 each need one more
        // Skip. On an empty file RecordNumber is already 1, which is count + 1, so the second Skip
        // is left out there.
        if (c.startNumber == 0) store.Skip(-1);
        if (c.startNumber == c.count + 1 && c.count > 0) store.Skip(1);
        ASSERT_EQ(store.RecordNumber(), c.startNumber);
        // Success is expected exactly when the expected code is 0.
        EXPECT_EQ(c.move(store), c.code == 0);
        EXPECT_EQ(LastErrorCode(), c.code);
        EXPECT_EQ(store.RecordNumber(), c.endNumber);
        // Closing lets the next case's Open go through; a file this store already has open is
        // refused with -38.
        store.Close();
    }
}

TEST_F(RecordStoreTest, EmptyFileReadsAsOneRecordOfZeroValues) {
    openSample(0);
    EXPECT_EQ(store.RecordCount(), 0);
    // An empty file still reports record number 1 and reads the zero value of each field's type.
    // The code is -10, not the -60 given before the first record.
    EXPECT_EQ(store.RecordNumber(), 1);
    EXPECT_EQ(store.ReadField("Name"), Text(""));
    EXPECT_EQ(store.ReadField("Day"), Date(0.0));
    EXPECT_EQ(store.ReadField("Count"), Int(0));
    EXPECT_EQ(LastErrorCode(), -10);
}

TEST_F(RecordStoreTest, OutsideTheRecordsReadsGiveZeroValuesAndWritesFail) {
    openSample(3);
    store.GoLast();
    store.Skip(); // after the last
    // After the last record, a read gives a zero value with -10, while Modify and Delete fail with
    // -60.
    EXPECT_EQ(store.ReadField("Count"), Int(0));
    EXPECT_EQ(LastErrorCode(), -10);
    EXPECT_FALSE(store.Modify(SampleRecord(9)));
    EXPECT_EQ(LastErrorCode(), -60);
    EXPECT_FALSE(store.Delete());
    EXPECT_EQ(LastErrorCode(), -60);

    store.GoFirst();
    store.Skip(-1); // before the first
    EXPECT_EQ(store.ReadField("Day"), Date(0.0));
    // Before the first record, the read gives -60 instead, unlike the -10 after the last.
    EXPECT_EQ(LastErrorCode(), -60);
    EXPECT_FALSE(store.WriteField("Name", Text("x")));
    EXPECT_EQ(LastErrorCode(), -60);
    EXPECT_FALSE(store.Delete());
    EXPECT_EQ(LastErrorCode(), -60);

    // Nothing was written anywhere.
    for (int n = 1; n <= 3; ++n) {
        store.GoTo(n);
        // Each record still holds its own Count, so no refused write reached a neighbouring
        // record.
        EXPECT_EQ(store.ReadField("Count"), Int(n));
    }
}

TEST_F(RecordStoreTest, AppendGoesToTheEndWhateverThePosition) {
    openSample(3);
    store.GoTo(1);
    // AddRecord appends after record 3 even though the cursor was on 1, and it moves the cursor to
    // the new record.
    ASSERT_TRUE(store.AddRecord(SampleRecord(4)));
    EXPECT_EQ(store.RecordNumber(), 4);
    EXPECT_EQ(store.RecordCount(), 4);
    // AddBlankRecord appends too and fills every field with its type's zero value.
    ASSERT_TRUE(store.AddBlankRecord());
    EXPECT_EQ(store.RecordNumber(), 5);
    EXPECT_EQ(store.ReadField("Name"), Text(""));
    EXPECT_EQ(store.ReadField("Day"), Date(0.0));
    EXPECT_EQ(store.ReadField("Count"), Int(0));
    store.GoTo(4);
    EXPECT_EQ(nameOfCurrent(), "record 4");
}

TEST_F(RecordStoreTest, ChangesReadBackAfterMovingAwayAndBack) {
    openSample(4);
    for (int n = 1; n <= 4; ++n) { // read them all first, as the list window does
        store.GoTo(n);
        // The result is dropped; the reads only have to happen before the changes.
        nameOfCurrent();
    }
    store.GoTo(2);
    ASSERT_TRUE(store.Modify({Text("second")}));
    store.GoTo(3);
    // One change goes through Modify on record 2 and one through WriteField on record 3. Both must
    // read back after the cursor has been elsewhere, and untouched record 1 keeps its value.
    ASSERT_TRUE(store.WriteField("Name", Text("third")));
    store.GoTo(1);
    EXPECT_EQ(nameOfCurrent(), "record 1");
    store.GoTo(2);
    EXPECT_EQ(nameOfCurrent(), "second");
    store.GoTo(3);
    EXPECT_EQ(nameOfCurrent(), "third");
    // Changing the password while the file is open must leave every record readable, with code 0,
    // in this opening.
    ASSERT_TRUE(store.SetAccessPassword("new"));
    for (int n = 1; n <= 4; ++n) {
        store.GoTo(n);
        EXPECT_EQ(store.ReadField("Count"), Int(n));
        EXPECT_EQ(LastErrorCode(), 0);
    }
}

TEST_F(RecordStoreTest, OmittedAndExtraValues) {
    openSample(0);
    // Extra values are ignored; an omitted value leaves its field zero.
    ASSERT_TRUE(store.AddRecord({Text("a"), std::nullopt, Int(5), Text("extra"), Int(9)}));
    EXPECT_EQ(store.ReadField("Day"), Date(0.0));
    EXPECT_EQ(store.ReadField("Count"), Int(5));
    // A record given only its name gets zero for the rest, so Count reads 0 here, not the 5 of the
    // record before.
    ASSERT_TRUE(store.AddRecord({Text("short")}));
    EXPECT_EQ(store.ReadField("Count"), Int(0));
    // Modify with fewer values leaves the others as they were.
    store.GoTo(1);
    ASSERT_TRUE(store.Modify({Text("b")}));
    EXPECT_EQ(nameOfCurrent(), "b");
    EXPECT_EQ(store.ReadField("Count"), Int(5));
    // The nullopt skips Name, which keeps "b", while the Day after it is still written.
    ASSERT_TRUE(store.Modify({std::nullopt, Date(12.5)}));
    EXPECT_EQ(nameOfCurrent(), "b");
    EXPECT_EQ(store.ReadField("Day"), Date(12.5));
}

struct KindCase {
    const char* field;
    FieldValue value;
    bool accepted;
    FieldValue readBack; // when accepted
};

TEST_F(RecordStoreTest, ValueKindsMustFitTheFieldNumbersConvert) {
    // Numbers convert between Day and Count, and text never converts. A Date written to Count
    // rounds to the nearest whole number (2.6 gives 3, -2.6 gives -3), and a value past the int
    // range is held at INT32_MAX. An Int written to Day keeps its number as the date, so 40322
    // gives 40322.0.
    const KindCase cases[] = {
        {"Name", Text("ok"), true, Text("ok")},
        {"Name", Date(1.0), false, {}},
        {"Name", Int(1), false, {}},
        {"Day", Date(40322.25), true, Date(40322.25)},
        {"Day", Int(40322), true, Date(40322.0)},
        {"Day", Text("40322"), false, {}},
        {"Count", Int(-7), true, Int(-7)},
        {"Count", Date(2.6), true, Int(3)},
        {"Count", Date(-2.6), true, Int(-3)},
        {"Count", Date(1e12), true, Int(INT32_MAX)},
        {"Count", Text("7"), false, {}},
    };
    openSample(1);
    for (const KindCase& c : cases) {
        // &c - cases is the case's index in the array, which tells the trace lines apart.
        SCOPED_TRACE(std::string(c.field) + " case " + std::to_string(&c - cases));
        // The value before the write is kept so a refused write can be shown to leave the field as
        // it was.
        const FieldValue before = store.ReadField(c.field);
        EXPECT_EQ(store.WriteField(c.field, c.value), c.accepted);
        EXPECT_EQ(LastErrorCode(), c.accepted ? 0 : -72);
        EXPECT_EQ(store.ReadField(c.field), c.accepted ? c.readBack : before);
    }
}

TEST_F(RecordStoreTest, AKindMismatchAnywhereWritesNothing) {
    openSample(1);
    // Only the third value is of the wrong kind, so each refusal below also shows that the first
    // two were not written.
    const FieldValues lastOneWrong = {Text("new"), Date(1.0), Text("not a number")};
    EXPECT_FALSE(store.AddRecord(lastOneWrong));
    EXPECT_EQ(LastErrorCode(), -72);
    EXPECT_EQ(store.RecordCount(), 1);
    EXPECT_FALSE(store.Modify(lastOneWrong));
    EXPECT_EQ(LastErrorCode(), -72);
    EXPECT_EQ(nameOfCurrent(), "record 1");
    // AddRecords given a list refuses all of it when the second record is wrong, so the valid
    // first record is not added either.
    EXPECT_FALSE(store.AddRecords({SampleRecord(2), lastOneWrong}));
    EXPECT_EQ(store.RecordCount(), 1);
}

// Records made one at a time: each is asked for in order and lands in that
// order; a producer that gives up, or values of the wrong kind at any record,
// leave the file as it was.
TEST_F(RecordStoreTest, RecordsMadeOneAtATimeAreAddedAllOrNone) {
    openSample(1);
    std::vector<std::size_t> asked;
    // The producer notes each index it is asked for and fills record index + 2, so the three new
    // records are "record 2" to "record 4", after the sample's first.
    const auto sample = [&](std::size_t index, FieldValues& values) {
        asked.push_back(index);
        values = SampleRecord(static_cast<int>(index) + 2);
        return true;
    };
    ASSERT_TRUE(store.AddRecords(3, sample));
    EXPECT_EQ(asked, (std::vector<std::size_t>{0, 1, 2}));
    EXPECT_EQ(store.RecordCount(), 4);
    // The cursor ends on the last record added.
    EXPECT_EQ(store.RecordNumber(), 4);
    for (int n = 1; n <= 4; ++n) {
        ASSERT_TRUE(store.GoTo(n));
        EXPECT_EQ(nameOfCurrent(), "record " + std::to_string(n));
    }
    // Asking for zero records succeeds and adds nothing.
    EXPECT_TRUE(store.AddRecords(0, sample));
    EXPECT_EQ(store.RecordCount(), 4);

    const struct {
        const char* what;
        std::function<bool(std::size_t, FieldValues&)> produce;
        int code;
    } failing[] = {
        {"the producer gives up at the last record",
         [](std::size_t index, FieldValues& values) {
             values = SampleRecord(10);
             // Answers false only at index 2, after two records were already produced. The call
             // fails with -63 and keeps neither of them.
             return index < 2;
         },
         -63},
        {"the second record has a text where a number goes",
         [](std::size_t index, FieldValues& values) {
             // Only index 1 is wrong, so record 0 has already passed the kind check when the call
             // fails with -72.
             values = index == 1 ? FieldValues{Text("x"), Date(1.0), Text("not a number")} : SampleRecord(10);
             return true;
         },
         -72},
    };
    for (const auto& c : failing) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(store.AddRecords(3, c.produce));
        EXPECT_EQ(LastErrorCode(), c.code);
        EXPECT_EQ(store.RecordCount(), 4);
        // The last record is still the fourth, so nothing from a failed call was appended.
        ASSERT_TRUE(store.GoLast());
        EXPECT_EQ(nameOfCurrent(), "record 4");
    }
    store.Close();
    // Reopening shows that the failed calls left nothing in the file either, not only in the open
    // store.
    ASSERT_TRUE(store.Open(folder.path("a.edb"), "a"));
    EXPECT_EQ(store.RecordCount(), 4);
}

TEST_F(RecordStoreTest, TextsAreCutOrPaddedToTheirWidthInBytes) {
    const struct {
        std::string written;
        std::string readBack;
    } cases[] = {
        {std::string(25, 'x'), std::string(20, 'x')},
        {std::string(19, 'y'), std::string(19, 'y')},
        {std::string(20, 'z'), std::string(20, 'z')}, // stored without terminator
        {"", ""},
        {std::string("ab\0cd", 5), "ab"}, // reads up to the first zero byte
    };
    openSample(0);
    for (const auto& c : cases) {
        // The Name field is 20 bytes: 25 bytes are cut to 20, 19 and 20 bytes come back whole, and
        // an embedded zero byte ends the text, so "ab\0cd" reads as "ab". Each case is appended,
        // so record n holds case n.
        ASSERT_TRUE(store.AddRecord({Text(c.written), Date(0), Int(0)}));
        EXPECT_EQ(nameOfCurrent(), c.readBack);
    }
    // A shorter text written over a longer one leaves nothing of the old.
    store.GoTo(1);
    ASSERT_TRUE(store.WriteField("Name", Text("q")));
    EXPECT_EQ(nameOfCurrent(), "q");
    // And all of it is what the file holds, not only what is cached.
    store.Close();
    ASSERT_TRUE(store.Open(folder.path("a.edb"), "a"));
    EXPECT_EQ(nameOfCurrent(), "q");
    // Record 3 holds exactly 20 bytes, which must read back whole from the file even though no
    // terminator is stored.
    store.GoTo(3);
    EXPECT_EQ(nameOfCurrent(), std::string(20, 'z'));
}

TEST_F(RecordStoreTest, FieldNamesAreFoundWithoutRegardToCase) {
    openSample(1);
    // Field lookup ignores case for both reads and writes. An unknown name fails the write with
    // -61.
    EXPECT_EQ(store.ReadField("nAME"), Text("record 1"));
    EXPECT_TRUE(store.WriteField("COUNT", Int(4)));
    EXPECT_EQ(store.ReadField("count"), Int(4));
    EXPECT_FALSE(store.WriteField("Missing", Int(4)));
    EXPECT_EQ(LastErrorCode(), -61);
}

// A caller that stops the program when the kind does not match its field's
// type must not be stopped by a missing file or field name.
TEST_F(RecordStoreTest, ReadFieldWithoutCurrentFileOrFieldKeepsAKindCallersAccept) {
    const std::string workDate = Gbk("上班日期");
    // With no file open, the zero value's kind comes from the program's known schemas by field
    // name: this work-log date field reads as a Date, the user schema's field below as an Int, and
    // an unknown name as an empty Text. Each read sets -67.
    EXPECT_EQ(store.ReadField(workDate), Date(0.0)); // from the work-log schema
    EXPECT_EQ(LastErrorCode(), -67);
    EXPECT_EQ(store.ReadField(Gbk("权限")), Int(0)); // from the user schema
    EXPECT_EQ(store.ReadField("Nowhere"), Text(""));
    EXPECT_EQ(LastErrorCode(), -67);

    // An open file that is no longer current still lends its field kinds.
    MakeSampleFile(folder.path("b.edb"), 1);
    // openSample opens a.edb under "a". Then b.edb becomes current and is closed, which leaves a
    // open but none current.
    openSample(1);
    ASSERT_TRUE(store.Open(folder.path("b.edb"), "b"));
    store.Close("b");
    // Count takes its kind from a, which is open though not current, while the code stays -67.
    EXPECT_EQ(store.ReadField("Count"), Int(0));
    EXPECT_EQ(LastErrorCode(), -67);

    store.MakeCurrent(folder.path("a.edb"));
    EXPECT_EQ(store.ReadField("Nowhere"), Text(""));
    // With a current again, an unknown name is reported as -40 rather than -67, and it still reads
    // as empty text.
    EXPECT_EQ(LastErrorCode(), -40);
}

TEST_F(RecordStoreTest, OperationsWithoutCurrentFile) {
    // The record count and record number both give 0 with -67 when no file is current.
    EXPECT_EQ(store.RecordCount(), 0);
    EXPECT_EQ(LastErrorCode(), -67);
    EXPECT_EQ(store.RecordNumber(), 0);
    EXPECT_EQ(LastErrorCode(), -67);
    const std::pair<const char*, std::function<bool()>> operations[] = {
        {"GoFirst", [&] { return store.GoFirst(); }},
        {"GoLast", [&] { return store.GoLast(); }},
        {"GoTo", [&] { return store.GoTo(1); }},
        {"Skip", [&] { return store.Skip(); }},
        {"AddBlankRecord", [&] { return store.AddBlankRecord(); }},
        {"AddRecord", [&] { return store.AddRecord(SampleRecord(1)); }},
        {"Modify", [&] { return store.Modify(SampleRecord(1)); }},
        {"Delete", [&] { return store.Delete(); }},
        {"PurgeDeleted", [&] { return store.PurgeDeleted(); }},
        {"SetAccessPassword", [&] { return store.SetAccessPassword("pw"); }},
    };
    for (const auto& [name, operation] : operations) {
        EXPECT_FALSE(operation()) << name;
        // Each listed operation must fail with -67 on a store that has nothing open.
        EXPECT_EQ(LastErrorCode(), -67) << name;
    }
    EXPECT_FALSE(store.WriteField("Name", Text("x")));
    // WriteField reports -66 here, not the -67 the other operations give.
    EXPECT_EQ(LastErrorCode(), -66);
    store.FlushCache();
    store.Close();
    // FlushCache and Close are allowed with nothing open, and Close leaves the code at 0.
    EXPECT_EQ(LastErrorCode(), 0);
}

TEST_F(RecordStoreTest, PurgeRemovesMarkedRecordsAndRenumbers) {
    openSample(5);
    store.GoTo(3);
    // Delete only marks the record: it stays counted and readable, and the cursor does not move.
    ASSERT_TRUE(store.Delete());
    EXPECT_EQ(store.RecordNumber(), 3);
    EXPECT_EQ(store.RecordCount(), 5);      // still counted
    EXPECT_EQ(nameOfCurrent(), "record 3"); // and still readable
    store.GoTo(5);
    // The purge runs from record 5 and leaves the cursor on record 1. Records after the removed
    // one move down, so "record 4" becomes number 3.
    ASSERT_TRUE(store.PurgeDeleted());
    EXPECT_EQ(store.RecordNumber(), 1);
    EXPECT_EQ(store.RecordCount(), 4);
    const char* expected[] = {"record 1", "record 2", "record 4", "record 5"};
    for (int n = 1; n <= 4; ++n) {
        store.GoTo(n);
        EXPECT_EQ(nameOfCurrent(), expected[n - 1]);
    }
    // A record appended after a purge is a new record, not a ghost of a
    // purged one.
    store.GoTo(4);
    // The fourth record, "record 5", is removed, so the record appended next takes the fourth
    // place as "record 6", and the reopened file shows it last with a count of 4.
    ASSERT_TRUE(store.Delete());
    ASSERT_TRUE(store.PurgeDeleted());
    ASSERT_TRUE(store.AddRecord(SampleRecord(6)));
    EXPECT_EQ(nameOfCurrent(), "record 6");
    store.Close();
    ASSERT_TRUE(store.Open(folder.path("a.edb"), "a"));
    EXPECT_EQ(store.RecordCount(), 4);
    store.GoLast();
    EXPECT_EQ(nameOfCurrent(), "record 6");
}

// A delete is finished by the purge of the same opening. A mark whose purge
// never ran (the program was killed between the two) or failed is never
// acted on later: the record stays, and the next purge clears its mark.
TEST_F(RecordStoreTest, AMarkWithoutItsPurgeNeverComesTrueLater) {
    openSample(3);
    store.GoTo(2);
    ASSERT_TRUE(store.Delete());
    store.Close();
    ASSERT_TRUE(store.Open(folder.path("a.edb"), "a"));
    // After reopening, the earlier mark has no effect: all three records are still counted.
    EXPECT_EQ(store.RecordCount(), 3);
    store.GoTo(1);
    ASSERT_TRUE(store.Delete());
    // Only the mark made in this opening is acted on. Record 1 goes, and "record 2", marked in the
    // earlier opening, is now number 1.
    ASSERT_TRUE(store.PurgeDeleted());
    EXPECT_EQ(store.RecordCount(), 2);
    EXPECT_EQ(nameOfCurrent(), "record 2");
    store.Close();
    ASSERT_TRUE(store.Open(folder.path("a.edb"), "a"));
    ASSERT_TRUE(store.PurgeDeleted());
    // The count stays 2 after a purge in a fresh opening, so the old mark on "record 2" was not
    // carried into it.
    EXPECT_EQ(store.RecordCount(), 2);

    // Purging everything leaves an empty file at position 0.
    store.GoFirst();
    // Both remaining records get marked, the first and then the one Skip moves to. Purging both
    // leaves a count of 0 with RecordNumber 1, the same number an empty sample file shows when
    // opened.
    store.Delete();
    store.Skip();
    store.Delete();
    ASSERT_TRUE(store.PurgeDeleted());
    EXPECT_EQ(store.RecordCount(), 0);
    EXPECT_EQ(store.RecordNumber(), 1);
}

TEST_F(RecordStoreTest, ReadAllVisitsEveryRecordInOrderAndLeavesThePositionAlone) {
    openSample(4);
    store.GoTo(3);
    std::vector<int> numbers;
    std::vector<std::string> names;
    // The visitor gets each record's number, error code and copied values. Name is values[0] and
    // Count is values[2], which in the sample equals the record number.
    ASSERT_TRUE(store.ReadAll([&](const RecordStore::RecordRead& read) {
        EXPECT_EQ(read.code, 0);
        numbers.push_back(read.recordNumber);
        names.push_back(read.values.at(0).text);
        EXPECT_EQ(read.values.at(2), Int(read.recordNumber));
        return true;
    }));
    EXPECT_EQ(numbers, (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(names.back(), "record 4");
    // ReadAll moves no cursor: the store is still on record 3.
    EXPECT_EQ(store.RecordNumber(), 3);
    EXPECT_EQ(nameOfCurrent(), "record 3");

    // A visitor that answers false ends the read there.
    int visited = 0;
    // The visitor answers false on its second call, so exactly two records are visited and ReadAll
    // still reports success.
    ASSERT_TRUE(store.ReadAll([&](const RecordStore::RecordRead&) { return ++visited < 2; }));
    EXPECT_EQ(visited, 2);

    // A read inside another one's visit sees the same records.
    std::vector<int> inner;
    // The inner ReadAll runs while the outer one is between records; during the outer visit of
    // record 2 it still sees all four, in order.
    ASSERT_TRUE(store.ReadAll([&](const RecordStore::RecordRead& outer) {
        store.ReadAll([&](const RecordStore::RecordRead& read) {
            if (outer.recordNumber == 2) inner.push_back(read.values.at(2).integer);
            return true;
        });
        return true;
    }));
    EXPECT_EQ(inner, (std::vector<int>{1, 2, 3, 4}));

    store.Close();
    EXPECT_FALSE(store.ReadAll([](const RecordStore::RecordRead&) { return true; }));
    // Once the file is closed, ReadAll fails with -67.
    EXPECT_EQ(LastErrorCode(), -67);
}

// The in-place read hands over the values ReadAll copies out: a text that
// fills its whole width, a damaged record, and fields asked for as another
// type (zero values).
TEST_F(RecordStoreTest, ReadAllInPlaceReadsWhatReadAllReads) {
    openSample(3);
    // A fourth record with a name of exactly 20 bytes, a fractional date and a negative count
    // covers the cases the in-place accessors must match.
    ASSERT_TRUE(store.AddRecord({Text(std::string(20, 'w')), Date(45000.5), Int(-7)}));
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(folder.path("a.edb").c_str(), &db), SQLITE_OK);
        // Cuts record 2's stored payload to 20 bytes outside the store, so reading that record
        // gives a nonzero code.
        sqlite3_exec(db, "UPDATE records SET payload = substr(payload, 1, 20) WHERE id = 2", nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }
    std::vector<RecordStore::RecordRead> copied;
    ASSERT_TRUE(store.ReadAll([&](const RecordStore::RecordRead& read) {
        copied.push_back(read);
        return true;
    }));
    std::size_t index = 0;
    // Each in-place record is checked against the copy taken at the same index. A record that
    // reads with an error gives zero values from every accessor.
    ASSERT_TRUE(store.ReadAllInPlace([&](const RecordStore::RecordInPlace& read) {
        SCOPED_TRACE("record " + std::to_string(read.recordNumber));
        const RecordStore::RecordRead& expected = copied.at(index++);
        EXPECT_EQ(read.recordNumber, expected.recordNumber);
        EXPECT_EQ(read.code, expected.code);
        const bool readable = expected.code == 0;
        EXPECT_EQ(read.text(0), readable ? expected.values[0].text : "");
        EXPECT_EQ(read.dateTime(1), readable ? expected.values[1].dateTime : 0.0);
        EXPECT_EQ(read.integer(2), readable ? expected.values[2].integer : 0);
        // Asking for a field as the wrong type gives that type's zero value: Day is not text,
        // Count is not a date, and Name is not an integer.
        EXPECT_EQ(read.text(1), "");
        EXPECT_EQ(read.dateTime(2), 0.0);
        EXPECT_EQ(read.integer(0), 0);
        return true;
    }));
    // Four records in all: the three samples and the one added above.
    EXPECT_EQ(index, 4u);
    EXPECT_NE(copied.at(1).code, 0);
    EXPECT_EQ(copied.at(3).values.at(0).text, std::string(20, 'w'));
}

// A read of some fields reads those alone: the others hold the zero values
// of their types on every record, a damaged record among them included, and
// a position past the last field is passed over.
TEST_F(RecordStoreTest, ReadAllOfSomeFieldsLeavesTheOthersZero) {
    openSample(4);
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(folder.path("a.edb").c_str(), &db), SQLITE_OK);
        sqlite3_exec(db, "UPDATE records SET payload = substr(payload, 1, 20) WHERE id = 2", nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }
    std::vector<int> numbers, codes;
    // Only field 2, Count, is asked for, and 9 is past the three fields, so it is passed over.
    // Name and Day come back as zero values.
    ASSERT_TRUE(store.ReadAll({2, 9}, [&](const RecordStore::RecordRead& read) {
        SCOPED_TRACE("record " + std::to_string(read.recordNumber));
        codes.push_back(read.code);
        if (read.code != 0) {
            // A record that reads with an error gives no values at all, rather than zeros.
            EXPECT_TRUE(read.values.empty());
            return true;
        }
        EXPECT_EQ(read.values.size(), 3u);
        EXPECT_EQ(read.values.at(0), FieldValue::OfText(""));
        EXPECT_EQ(read.values.at(1), FieldValue::OfDateTime(0.0));
        numbers.push_back(read.values.at(2).integer);
        return true;
    }));
    EXPECT_EQ(codes.size(), 4u);
    EXPECT_NE(codes.at(1), 0);
    // Record 2 reads with an error, so its Count is missing from the list.
    EXPECT_EQ(numbers, (std::vector<int>{1, 3, 4}));
}

// The first look at a date field shows the dates the full read reads, passes
// over a payload cut short, and shows a record with a broken seal that only
// the full read of that record refuses; the single read leaves the cursor.
TEST_F(RecordStoreTest, PeekDateTimesShowsWhatReadingFindsAndReadRecordChecks) {
    openSample(5);
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(folder.path("a.edb").c_str(), &db), SQLITE_OK);
        // Record 2's payload is cut to 20 bytes. Record 4's last byte becomes 0x01 if it was 0x00
        // and 0x00 otherwise, so its length stays the same but its seal no longer matches.
        sqlite3_exec(db,
                     "UPDATE records SET payload = substr(payload, 1, 20) WHERE id = 2;"
                     "UPDATE records SET payload = substr(payload, 1, length(payload) - 1) ||"
                     " CASE WHEN substr(payload, -1) = X'00' THEN X'01' ELSE X'00' END WHERE id = 4",
                     nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }
    ASSERT_TRUE(store.GoTo(3));
    std::vector<std::pair<int, DateTime>> seen;
    // Peeks at field 1, Day, with the cursor on record 3. The visit still covers every record from
    // the first, skipping only the cut record 2, and record 4 shows its date despite the broken
    // seal. Sample record n has Day 40000 + n.
    ASSERT_TRUE(store.PeekDateTimes(1, [&](int number, DateTime day) {
        seen.emplace_back(number, day);
        return true;
    }));
    const std::vector<std::pair<int, DateTime>> expected = {{1, 40001.0}, {3, 40003.0}, {4, 40004.0}, {5, 40005.0}};
    EXPECT_EQ(seen, expected);

    std::vector<int> read;
    const auto readOne = [&](int number) {
        // Reads one record by number and hands it to the visitor; the results below show the
        // visitor is reached only for a record that reads cleanly.
        return store.ReadRecordInPlace(number, [&](const RecordStore::RecordInPlace& record) {
            EXPECT_EQ(record.recordNumber, number);
            read.push_back(record.integer(2));
        });
    };
    EXPECT_TRUE(readOne(5));
    // The full read of record 4 checks its seal and fails with -62. Number 6 is past the last of
    // five records and gives -10, and number 0 fails as well.
    EXPECT_FALSE(readOne(4));
    EXPECT_EQ(LastErrorCode(), -62);
    EXPECT_FALSE(readOne(6));
    EXPECT_EQ(LastErrorCode(), -10);
    EXPECT_FALSE(readOne(0));
    // Only record 5 reached the visitor, and the cursor is still on record 3.
    EXPECT_EQ(read, std::vector<int>{5});
    EXPECT_EQ(store.RecordNumber(), 3);

    // Stopped by its visitor, inside another read, on a field of another type, without a file.
    int visits = 0;
    // The visitor answers false on its second call, which ends the peek there.
    ASSERT_TRUE(store.PeekDateTimes(1, [&](int, DateTime) { return ++visits < 2; }));
    EXPECT_EQ(visits, 2);
    std::vector<int> inner;
    ASSERT_TRUE(store.ReadAllInPlace([&](const RecordStore::RecordInPlace& outer) {
        if (outer.recordNumber == 1)
            store.PeekDateTimes(1, [&](int number, DateTime) {
                inner.push_back(number);
                return true;
            });
        return true;
    }));
    EXPECT_EQ(inner, (std::vector<int>{1, 3, 4, 5}));
    // Field 0 is Name, a text, so peeking at it as dates fails with -72.
    EXPECT_FALSE(store.PeekDateTimes(0, [](int, DateTime) { return true; }));
    EXPECT_EQ(LastErrorCode(), -72);
    store.Close();
    // Once the file is closed, the peek fails with -67.
    EXPECT_FALSE(store.PeekDateTimes(1, [](int, DateTime) { return true; }));
    EXPECT_EQ(LastErrorCode(), -67);
}

TEST_F(RecordStoreTest, CreateChecksInItsOrder) {
    using F = FieldDefinition;
    // A valid text field of width 10, used to fill out lists whose other field is the one under
    // test.
    const F good{"Good", FieldType::Text, 10};
    const struct {
        std::string path;
        std::vector<F> fields;
        int code;
        const char* what;
    } cases[] = {
        {"", {}, -3, "empty path before empty list"},
        {"x", {}, -16, "no fields"},
        {"x", {F{"", FieldType::Text, 5}, good}, -16, "first name empty"},
        {"x", {good, F{"1st", FieldType::Integer, 0}}, -18, "name starts with a digit"},
        {"x", {good, F{"a_b", FieldType::Integer, 0}}, -18, "underscore"},
        {"x", {F{"Bad name", static_cast<FieldType>(9), 0}}, -18, "name before type"},
        {"x", {F{"T", static_cast<FieldType>(9), 0}}, -17, "type outside the list"},
        {"x", {F{"T", static_cast<FieldType>(9), 0}, F{"1", FieldType::Text, 5}}, -17, "field by field"},
        {"x", {F{"T", FieldType::Text, 0}}, -19, "width 0"},
        {"x", {F{"T", FieldType::Text, 1025}}, -19, "width 1025"},
        {"x", {F{"T", FieldType::Text, 0}, F{"t", FieldType::Text, 5}}, -19, "width before duplicates"},
        {"x", {F{"T", FieldType::Text, 5}, F{"t", FieldType::Integer, 0}}, -20, "same name, other case"},
        {"x", {F{"T", FieldType::DateTime, 0}, F{"U", FieldType::Integer, -3}}, 0, "width ignored for numbers"},
        {"x", {F{"T", FieldType::Text, 1}, F{"U", FieldType::Text, 1024}}, 0, "widths 1 and 1024"},
        {"x", {good, F{"", FieldType::Text, 0}, F{"1", FieldType::Text, 0}}, 0, "list ends at empty name"},
        {"missing-folder/x", {good}, -4, "folder missing"},
    };
    // The table fixes the order of the checks. An empty path (-3) comes before the field list.
    // Next come an empty list or empty first name (-16), a bad name (-18), a type outside the list
    // (-17), a text width outside 1 to 1024 (-19), and a duplicate name compared without case
    // (-20). The checks run field by field, so an error in the first field is reported before one
    // in a later field. Numeric fields ignore width, the list ends at the first empty name, and a
    // missing folder gives -4.
    for (const auto& c : cases) {
        // An empty case path stays empty instead of becoming the scratch folder's own path.
        const std::string path = c.path.empty() ? std::string() : folder.path(c.path);
        EXPECT_EQ(store.Create(path, c.fields), c.code == 0) << c.what;
        EXPECT_EQ(LastErrorCode(), c.code) << c.what;
    }
}

TEST_F(RecordStoreTest, CreateReplacesAFileWithAnEmptyOneWithoutPassword) {
    MakeSampleFile(folder.path("a.edb"), 3);
    ASSERT_TRUE(store.Open(folder.path("a.edb"), "a"));
    ASSERT_TRUE(store.SetAccessPassword("secret"));
    store.Close();
    // Create over a file that had a password and three records makes an empty file with the new
    // schema, and that file opens without a password.
    ASSERT_TRUE(store.Create(folder.path("a.edb"), {{"Other", FieldType::Integer, 0}}));
    ASSERT_TRUE(store.Open(folder.path("a.edb"), "a"));
    EXPECT_EQ(store.RecordCount(), 0);
    EXPECT_EQ(store.ReadField("Other"), Int(0));
    // Not while it is open in this store.
    EXPECT_FALSE(store.Create(folder.path("a.edb"), SampleFields()));
    // Creating a path this store has open fails with -12.
    EXPECT_EQ(LastErrorCode(), -12);
}

TEST_F(RecordStoreTest, OpenChecksInItsOrder) {
    MakeSampleFile(folder.path("a.edb"), 1);
    MakeSampleFile(folder.path("b.edb"), 1);
    {
        std::FILE* text = std::fopen(folder.path("notes.txt").c_str(), "w");
        std::fputs("not a record file\n", text);
        std::fclose(text);
    }
    ASSERT_TRUE(store.Open(folder.path("a.edb"), "a"));
    // GoLast on a one-record file leaves the cursor on 1, which each refused Open must keep.
    store.GoLast();
    const struct {
        std::string path;
        std::string alias;
        int code;
        const char* what;
    } cases[] = {
        {"", "1bad", -3, "empty path first"},
        {"missing.edb", "1bad", -24, "bad alias before missing file"},
        {"a.edb", "a b", -24, "alias with a space"},
        {"a.edb", "other", -38, "already open under another alias"},
        {"./a.edb", "", -38, "already open by another spelling"},
        {"missing.edb", "m", -3, "missing file"},
        {".", "d", -4, "a folder"},
        {"notes.txt", "n", -22, "a text file"},
        {"b.edb", "b", -78, "no password on a protected file"},
    };
    {
        // A second store sets a password on b.edb and goes out of scope at the end of the block,
        // before the loop tries b.edb.
        RecordStore other;
        ASSERT_TRUE(other.Open(folder.path("b.edb"), "b"));
        ASSERT_TRUE(other.SetAccessPassword("pw"));
    }
    // The order: an empty path (-3) comes before the alias check (-24), which comes before looking
    // for the file. A path already open, under any alias or spelling, gives -38. Then come a
    // missing file (-3), a folder (-4), a file that is not a record file (-22), and a wrong or
    // missing password (-78).
    for (const auto& c : cases) {
        const std::string path = c.path.empty() ? std::string() : folder.path(c.path);
        EXPECT_FALSE(store.Open(path, c.alias)) << c.what;
        EXPECT_EQ(LastErrorCode(), c.code) << c.what;
        // The file that was current stays current, on its record.
        EXPECT_EQ(store.CurrentFilePath(), folder.path("a.edb")) << c.what;
        EXPECT_EQ(store.RecordNumber(), 1) << c.what;
    }
}

TEST_F(RecordStoreTest, OpenAcceptsFullWidthAndChineseAliases) {
    MakeSampleFile(folder.path("a.edb"), 1);
    for (const char* alias : {"mrk", "DLK", "记事", "Ａ１", "x9"}) {
        // Aliases may be ASCII, Chinese, or full-width letters and digits, in either case.
        EXPECT_TRUE(store.Open(folder.path("a.edb"), Gbk(alias))) << alias;
        store.Close();
    }
    // A full-width digit is refused at the start just as an ASCII one is, and a 17-byte alias is
    // too long; both give -24.
    EXPECT_FALSE(store.Open(folder.path("a.edb"), Gbk("１A"))); // full-width digit first
    EXPECT_EQ(LastErrorCode(), -24);
    EXPECT_FALSE(store.Open(folder.path("a.edb"), std::string(17, 'a')));
    EXPECT_EQ(LastErrorCode(), -24);
}

struct PasswordCase {
    std::string given;  // to SetAccessPassword
    std::string opened; // to Open afterwards
    int code;
};

TEST_F(RecordStoreTest, APasswordOpensOnlyWithExactlyThatPassword) {
    // When the empty password is set, only the empty password opens the file. A different letter
    // case or a trailing space is refused.
    const PasswordCase cases[] = {
        {"secret", "secret", 0},       {"secret", "", -78}, {"secret", "Secret", -78},
        {"secret", "secret ", -78},    {"", "", 0},         {"", "anything", -78},
        {Gbk("密码"), Gbk("密码"), 0},
    };
    for (const PasswordCase& c : cases) {
        SCOPED_TRACE("password '" + c.given + "' opened with '" + c.opened + "'");
        // Each case remakes the sample file, so a password from the previous case never carries
        // over.
        MakeSampleFile(folder.path("p.edb"), 2);
        ASSERT_TRUE(store.Open(folder.path("p.edb"), "p"));
        ASSERT_TRUE(store.SetAccessPassword(c.given));
        // Setting the password leaves the opening in use readable.
        EXPECT_EQ(nameOfCurrent(), "record 1"); // still readable while open
        store.Close();
        EXPECT_EQ(store.Open(folder.path("p.edb"), "p", c.opened), c.code == 0);
        EXPECT_EQ(LastErrorCode(), c.code);
        if (c.code == 0) {
            store.GoTo(2);
            EXPECT_EQ(nameOfCurrent(), "record 2");
        }
        store.Close();
    }
}

TEST_F(RecordStoreTest, PasswordChangesAndRefusals) {
    openSample(2);
    EXPECT_FALSE(store.SetAccessPassword("?"));
    // "?" is refused with -80, and the later password changes still go through.
    EXPECT_EQ(LastErrorCode(), -80);
    ASSERT_TRUE(store.SetAccessPassword("one"));
    ASSERT_TRUE(store.SetAccessPassword("two"));
    store.Close();
    // Only the latest password opens the file; the one it replaced gives -78.
    EXPECT_FALSE(store.Open(folder.path("a.edb"), "a", "one"));
    EXPECT_EQ(LastErrorCode(), -78);
    ASSERT_TRUE(store.Open(folder.path("a.edb"), "a", "two"));
    ASSERT_TRUE(store.SetAccessPassword("")); // removes it
    store.Close();
    EXPECT_TRUE(store.Open(folder.path("a.edb"), "a"));
}

TEST_F(RecordStoreTest, CloseByAliasThenByFileNameOrPath) {
    for (const char* name : {"a", "b", "c"}) MakeSampleFile(folder.path(name), 1);
    auto openAll = [&] {
        // The aliases "one" and "ONE" differ only in case, and file c carries the alias "a", the
        // same text as file a's name.
        ASSERT_TRUE(store.Open(folder.path("a"), "one"));
        ASSERT_TRUE(store.Open(folder.path("b"), "ONE"));
        ASSERT_TRUE(store.Open(folder.path("c"), "a"));
    };
    auto isOpen = [&](const char* name) {
        // Probes by opening the file under alias "probe". A -38 means it was open already;
        // otherwise the probe itself opened the file and closes it again.
        const bool open = !store.Open(folder.path(name), "probe") && LastErrorCode() == -38;
        if (!open) store.Close("probe");
        return open;
    };
    const struct {
        std::string closeBy;
        const char* closed; // nullptr: nothing
        const char* what;
    } cases[] = {
        {"One", "b", "most recent alias match, without case"}, {"a", "c", "alias before file name"},
        {"b", "b", "file name when no alias matches"},         {folder.path("a"), "a", "full path"},
        {"nothing", nullptr, "no match closes nothing"},       {"", nullptr, "empty text closes nothing"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        openAll();
        // Close tries aliases first, compared without case and latest first, then a file name or
        // full path. So "One" closes b, "a" closes c and "b" closes b, while text that matches
        // nothing closes nothing and still leaves code 0.
        store.Close(c.closeBy);
        EXPECT_EQ(LastErrorCode(), 0);
        for (const char* name : {"a", "b", "c"})
            EXPECT_EQ(isOpen(name), c.closed == nullptr || std::string(name) != c.closed) << name;
        // All three are closed by path so the next case starts with none open.
        for (const char* name : {"a", "b", "c"}) store.Close(folder.path(name));
    }
}

TEST_F(RecordStoreTest, ClosingTheCurrentFileLeavesNoneCurrent) {
    MakeSampleFile(folder.path("a.edb"), 3);
    MakeSampleFile(folder.path("b.edb"), 1);
    ASSERT_TRUE(store.Open(folder.path("a.edb"), "A"));
    store.GoTo(2);
    ASSERT_TRUE(store.Open(folder.path("b.edb"), "B"));
    // Opening B made it current. Closing B leaves no file current, even though A is still open.
    store.Close("B");
    EXPECT_FALSE(store.HasCurrentFile());
    EXPECT_EQ(store.RecordCount(), 0);
    EXPECT_EQ(LastErrorCode(), -67);
    // A keeps its own position.
    ASSERT_TRUE(store.MakeCurrent(folder.path("a.edb")));
    // MakeCurrent brings A back on record 2, where it was left.
    EXPECT_EQ(store.RecordNumber(), 2);
    // Closing a file that is not current leaves the current one.
    ASSERT_TRUE(store.Open(folder.path("b.edb"), "B"));
    store.Close("A");
    EXPECT_EQ(store.CurrentFilePath(), folder.path("b.edb"));
    // Once A is closed it cannot be made current; the attempt fails with -66.
    EXPECT_FALSE(store.MakeCurrent(folder.path("a.edb")));
    EXPECT_EQ(LastErrorCode(), -66);
}

TEST_F(RecordStoreTest, WritesReachTheFileBeforeTheCallReturns) {
    openSample(2);
    store.GoTo(1);
    ASSERT_TRUE(store.Modify({Text("changed")}));
    ASSERT_TRUE(store.AddRecord(SampleRecord(3)));
    store.GoTo(2);
    ASSERT_TRUE(store.Delete());
    // A second store sees all of it while the first still has the file open.
    RecordStore reader;
    ASSERT_TRUE(reader.Open(folder.path("a.edb"), "r"));
    // The second store sees the modified name and three records, the deleted one still counted.
    EXPECT_EQ(reader.ReadField("Name"), Text("changed"));
    EXPECT_EQ(reader.RecordCount(), 3);
    // The mark is the first store's, to be purged by it alone.
    ASSERT_TRUE(reader.PurgeDeleted());
    // The reader's purge leaves the first store's mark alone, so the count stays 3 until the first
    // store purges.
    EXPECT_EQ(reader.RecordCount(), 3);
    ASSERT_TRUE(store.PurgeDeleted());
    EXPECT_EQ(store.RecordCount(), 2);
}

TEST(StoreErrorTable, MessagesAreGbkAndByteExact) {
    // Code 0 has an empty message. Codes without a message of their own, here -77 and 5, share
    // one.
    EXPECT_EQ(StoreError(0), "");
    EXPECT_EQ(StoreError(-16), Gbk("字段数目必须大于 0 "));
    EXPECT_EQ(StoreError(-60), Gbk("现行记录不存在"));
    EXPECT_EQ(StoreError(-74), Gbk("数据库的共享打开方式不是“#禁止读写”"));
    EXPECT_EQ(StoreError(-78), Gbk("未提供数据库访问密码或提供了错误的密码"));
    EXPECT_EQ(StoreError(-77), Gbk("未知错误"));
    EXPECT_EQ(StoreError(5), Gbk("未知错误"));
    // Every code from -1 to -80 but -77 has a message of its own.
    for (int code = -2; code >= -80; --code)
        if (code != -77) {
            // Each code is compared only with -1's message, so this shows every code differs from
            // that one, not from each other.
            EXPECT_NE(StoreError(code), StoreError(-1)) << code;
        }
}

TEST(LastError, IsKeptPerThread) {
    RecordStore store;
    // RecordCount with nothing open sets -67 on this thread.
    store.RecordCount();
    ASSERT_EQ(LastErrorCode(), -67);
    int seenByOtherThread = 1;
    std::thread([&] { seenByOtherThread = LastErrorCode(); }).join();
    // A new thread starts with code 0, and its reads leave this thread's -67 untouched.
    EXPECT_EQ(seenByOtherThread, 0);
    EXPECT_EQ(LastErrorCode(), -67);
    EXPECT_EQ(LastErrorMessage(), Gbk("未设置当前数据库"));
    store.Close();
    // Close with nothing open puts the code back to 0 and the message to empty.
    EXPECT_EQ(LastErrorCode(), 0);
    EXPECT_EQ(LastErrorMessage(), "");
}

} // namespace
} // namespace qs
