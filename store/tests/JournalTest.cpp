// The journal of a record file: entries written by a room above in the same
// commit as the records, numbered, found by their keys, and nothing at all
// when the journal gives up on the way.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>
#include <vector>

#include "store/RecordStore.h"
#include "store/StoreErrors.h"
#include "store/tests/StoreTestSupport.h"

namespace qs {
namespace {

using namespace qs::testing;

// Writes an entry per record, naming it and its day; fails where told.
class CountingJournal : public RecordStore::RecordJournal {
public:
    // Each value names the journal call that fails. WrongNumber instead makes record() hand append
    // an entry numbered one past the next expected number, and the tests expect that write to fail
    // with kRecordWriteFailed.
    enum class FailAt { Nowhere, Begin, Record, End, WrongNumber };
    explicit CountingJournal(FailAt failAt = FailAt::Nowhere) : failAt_(failAt) {}

    // Numbering goes on from the last entry already in the file, or starts at 1 when there is
    // none. For example, a last entry numbered 1 makes the next entry 2. Returning a nonzero code
    // fails the whole write.
    int begin(const JournalRead* last, const JournalAppend&) override {
        next_ = last ? last->entry.number + 1 : 1;
        return failAt_ == FailAt::Begin ? err::kRecordWriteFailed : 0;
    }
    int record(const RecordStore::RecordChangeSeen& change, const JournalAppend& append) override {
        // Fails before anything is appended, so the store sees the error code and not a partial
        // entry.
        if (failAt_ == FailAt::Record) return err::kDiskFull;
        // The day is the after-record's field 1 cut to 32 bits. A removal has no after-record and
        // so gets day 0. The same day fills both day slots of the entry.
        const std::int32_t day = change.after ? static_cast<std::int32_t>((*change.after)[1].dateTime) : 0;
        const std::string bytes = "record " + std::to_string(change.identity);
        // Returning append's code means that if append refuses the entry, as it does for a wrong
        // number, the write fails too.
        const int code = append({failAt_ == FailAt::WrongNumber ? next_ + 1 : next_, change.identity, day, day, bytes});
        // next_ advances even under WrongNumber, so a later entry in the same write would also be
        // misnumbered.
        ++next_;
        return code;
    }
    int end(const JournalAppend&) override { return failAt_ == FailAt::End ? err::kRecordWriteFailed : 0; }

private:
    FailAt failAt_;
    std::int64_t next_ = 1;
};

// Collects the entries matching the query as "number:bytes" strings. The callback returns true to
// keep reading, and the read itself is expected to succeed.
std::vector<std::string> entries(RecordStore& store, const JournalQuery& query = {}) {
    std::vector<std::string> read;
    EXPECT_TRUE(store.ReadJournal(query, [&](const JournalRead& entry) {
        read.push_back(std::to_string(entry.entry.number) + ":" + entry.entry.bytes);
        return true;
    }));
    return read;
}

class JournalTest : public ::testing::Test {
protected:
    // Every test starts from a sample file of two records opened under "j".
    JournalTest() {
        MakeSampleFile(path_, 2);
        EXPECT_TRUE(store_.Open(path_, "j"));
    }
    ScratchFolder folder_;
    // path_ is built from folder_, which is declared above it and so already exists when path_ is
    // initialised.
    std::string path_ = folder_.path("j.edb");
    RecordStore store_;
};

// A modification reads the record it starts from inside its write; what is
// read afterwards is the record as written, never a payload read before.
TEST_F(JournalTest, ARecordReadAfterAModificationIsTheOneWritten) {
    CountingJournal journal;
    // Reading record 2 before the write loads its old payload, which the write must not leave
    // behind.
    ASSERT_TRUE(store_.GoTo(2));
    ASSERT_EQ(store_.ReadField("Name").text, "record 2");
    ASSERT_TRUE(store_.Write({{RecordStore::RecordWrite::Kind::Modify, store_.RecordIdentity(1), SampleRecord(7)},
                              {RecordStore::RecordWrite::Kind::Modify, store_.RecordIdentity(2), SampleRecord(8)}},
                             journal));
    // Record n now holds SampleRecord(n + 6): record 1 holds 7 and record 2 holds 8.
    for (int number : {1, 2}) {
        ASSERT_TRUE(store_.GoTo(number));
        EXPECT_EQ(store_.ReadField("Name").text, "record " + std::to_string(number + 6)) << number;
    }
}

// Two modifications of one record in one write: the second starts from the
// record as the first left it, so neither undoes the other.
TEST_F(JournalTest, ASecondModificationInOneWriteKeepsTheFirst) {
    CountingJournal journal;
    ASSERT_TRUE(store_.GoTo(1));
    ASSERT_EQ(store_.ReadField("Name").text, "record 1") << "the record is read before the write";
    // Each value list sets one field and leaves the rest empty. The first step changes only the
    // name, and the second changes only field 1.
    FieldValues nameOnly(SampleRecord(7).size()), otherOnly(SampleRecord(7).size());
    nameOnly[0] = SampleRecord(7)[0];
    otherOnly[1] = SampleRecord(8)[1];
    const std::int64_t identity = store_.RecordIdentity(1);
    ASSERT_TRUE(store_.Write({{RecordStore::RecordWrite::Kind::Modify, identity, nameOnly},
                              {RecordStore::RecordWrite::Kind::Modify, identity, otherOnly}},
                             journal));
    ASSERT_TRUE(store_.GoTo(1));
    EXPECT_EQ(store_.ReadField("Name").text, "record 7") << "the second modification undid the first";
    EXPECT_EQ(store_.ReadField(SampleFields()[1].name).dateTime, SampleRecord(8)[1]->dateTime);
}

// However many steps of one write modify a record, the file is written the
// record once, as the last step left it: a trigger put in the file counts
// the records' payloads written.
TEST_F(JournalTest, ARecordModifiedByManyStepsIsWrittenOnce) {
    using Kind = RecordStore::RecordWrite::Kind;
    // The identities are taken while the store is still open, because the file is then closed so
    // that sqlite can change it directly.
    const std::int64_t first = store_.RecordIdentity(1), second = store_.RecordIdentity(2);
    store_.Close();
    // Opens its own connection for each statement and collects column 0 of each row into ids when
    // ids is given. An ASSERT failure here returns only from the lambda.
    const auto sql = [&](const char* text, std::vector<std::int64_t>* ids = nullptr) {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(path_.c_str(), &db), SQLITE_OK);
        sqlite3_stmt* stmt = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(db, text, -1, &stmt, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
        while (sqlite3_step(stmt) == SQLITE_ROW)
            if (ids) ids->push_back(sqlite3_column_int64(stmt, 0));
        sqlite3_finalize(stmt);
        sqlite3_close(db);
    };
    sql("CREATE TABLE written(id INTEGER)");
    // Each update of a record's payload adds that record's id to the written table.
    sql("CREATE TRIGGER counted AFTER UPDATE OF payload ON records BEGIN INSERT INTO written VALUES (new.id); END");
    ASSERT_TRUE(store_.Open(path_, "j"));
    FieldValues count(SampleRecord(1).size());
    // Sets only field 2, Count, to 41.
    count[2] = Int(41);
    CountingJournal journal;
    // The second record is modified four times and the first once. Its final state is
    // SampleRecord(9) with Count 41 from the last step.
    ASSERT_TRUE(store_.Write({{Kind::Modify, second, SampleRecord(7)},
                              {Kind::Modify, first, SampleRecord(8)},
                              {Kind::Modify, second, count},
                              {Kind::Modify, second, SampleRecord(9)},
                              {Kind::Modify, second, count}},
                             journal));
    store_.Close();
    std::vector<std::int64_t> written;
    sql("SELECT id FROM written ORDER BY rowid", &written);
    // Each record was written exactly once, the first record's update before the second's.
    EXPECT_EQ(written, (std::vector<std::int64_t>{first, second}));
    ASSERT_TRUE(store_.Open(path_, "j"));
    ASSERT_TRUE(store_.GoTo(2));
    EXPECT_EQ(store_.ReadField("Name").text, "record 9");
    EXPECT_EQ(store_.ReadField("Count").integer, 41);
    // There is still one journal entry per step: five entries, though only two payload writes.
    EXPECT_EQ(entries(store_).size(), 5u);
}

// Tells the journal each record as written: kind, identity, and the names
// before and after ("-" for none).
class SeeingJournal : public RecordStore::RecordJournal {
public:
    // Appends nothing: this journal only watches the steps.
    int begin(const JournalRead*, const JournalAppend&) override { return 0; }
    int record(const RecordStore::RecordChangeSeen& change, const JournalAppend&) override {
        // A record's name is its field 0; "-" stands for the before of an addition or the after of
        // a removal.
        const auto name = [](const std::vector<FieldValue>* values) { return values ? (*values)[0].text : "-"; };
        const char* kind = change.kind == RecordStore::RecordWrite::Kind::Add      ? "add"
                           : change.kind == RecordStore::RecordWrite::Kind::Modify ? "modify"
                                                                                   : "remove";
        seen.push_back(std::string(kind) + " " + name(change.before) + " > " + name(change.after));
        identities.push_back(change.identity);
        beforeWritten.push_back(change.beforeWritten);
        return 0;
    }
    int end(const JournalAppend&) override { return 0; }

    std::vector<std::string> seen;
    std::vector<std::int64_t> identities;
    std::vector<bool> beforeWritten;
};

// One write that adds records and then modifies or removes them: each
// change finds the records as the earlier ones left them, and the journal
// is told each step as it was. The index of days follows the record whose
// day the same write changed.
TEST_F(JournalTest, AWriteModifiesAndRemovesTheRecordsItAdded) {
    using Kind = RecordStore::RecordWrite::Kind;
    const std::size_t dayField = store_.FindField("Day")->index;
    const DateTime firstDay = SampleRecord(3)[1]->dateTime, laterDay = SampleRecord(9)[1]->dateTime;
    std::vector<int> found;
    // The day index must exist before the write, so the checks below test how the write updates
    // it.
    ASSERT_TRUE(store_.RecordsOfDate(dayField, firstDay, found)) << "the index of days is built and trusted";
    FieldValues dayOnly(SampleRecord(3).size());
    dayOnly[1] = SampleRecord(9)[1];
    FieldValues nameOnly(SampleRecord(3).size());
    nameOnly[0] = Text("renamed");
    SeeingJournal journal;
    // The fourth member is the position of an earlier step in this list whose added record the
    // step names. Steps 1 and 3 act on step 0's addition, and step 4 removes step 2's. The file
    // goes from 2 records to 4: record 3 is added, record 4 is added and removed, and the last
    // addition becomes the new record 4.
    ASSERT_TRUE(store_.Write({{Kind::Add, 0, SampleRecord(3)},
                              {Kind::Modify, 0, dayOnly, 0},
                              {Kind::Add, 0, SampleRecord(4)},
                              {Kind::Modify, 0, nameOnly, 0},
                              {Kind::Remove, 0, {}, 2},
                              {Kind::Add, 0, SampleRecord(5)}},
                             journal))
        << LastErrorCode();
    EXPECT_EQ(journal.seen,
              (std::vector<std::string>{"add - > record 3", "modify record 3 > record 3", "add - > record 4",
                                        "modify record 3 > renamed", "remove record 4 > -", "add - > record 5"}));
    // Only step 3 starts from a record that an earlier modification in this write had left. Step 1
    // starts from a bare addition, and step 4 from an unmodified one.
    EXPECT_EQ(journal.beforeWritten, (std::vector<bool>{false, false, false, true, false, false}))
        << "the record before is as the write's earlier modification left it";
    EXPECT_EQ(journal.identities[1], journal.identities[0]);
    EXPECT_EQ(journal.identities[4], journal.identities[2]);
    EXPECT_GT(journal.identities[5], journal.identities[2]) << "a removed record's identity is not taken again";
    EXPECT_EQ(store_.RecordNumber(), 4) << "the last record added is current";

    // The same state must hold in memory and after a reopen reads it back from the file.
    for (bool reopened : {false, true}) {
        SCOPED_TRACE(reopened ? "reopened" : "as written");
        if (reopened) {
            store_.Close();
            ASSERT_TRUE(store_.Open(path_, "j"));
        }
        ASSERT_EQ(store_.RecordCount(), 4);
        ASSERT_TRUE(store_.GoTo(3));
        EXPECT_EQ(store_.ReadField("Name").text, "renamed");
        EXPECT_EQ(store_.ReadField("Day").dateTime, laterDay) << "the second modification undid the first";
        // Neither partial modification set Count, so it stays as the addition wrote it.
        EXPECT_EQ(store_.ReadField("Count").integer, SampleRecord(3)[2]->integer);
        ASSERT_TRUE(store_.GoTo(4));
        EXPECT_EQ(store_.ReadField("Name").text, "record 5");
        ASSERT_TRUE(store_.RecordsOfDate(dayField, firstDay, found));
        // After step 1 moved record 3 to the later day, no record is found under the first day.
        EXPECT_EQ(found, std::vector<int>{}) << "the index of days keeps the day the record was added with";
        ASSERT_TRUE(store_.RecordsOfDate(dayField, laterDay, found));
        EXPECT_EQ(found, std::vector<int>{3});
    }
}

// A write that names a record added earlier by the identity its journal
// was told, as a write made one change at a time can.
TEST_F(JournalTest, AWriteFindsARecordItAddedByTheIdentityTheJournalWasTold) {
    using Kind = RecordStore::RecordWrite::Kind;
    SeeingJournal journal;
    // This overload asks the callback for each step by index. The call for step 1 reads the
    // identity seen at step 0, so the journal must have been told step 0 before step 1 is built;
    // otherwise at(0) throws.
    ASSERT_TRUE(store_.Write(
        2,
        [&](std::size_t index, RecordStore::RecordWrite& write) {
            FieldValues nameOnly(SampleRecord(3).size());
            nameOnly[0] = Text("renamed");
            write = index == 0 ? RecordStore::RecordWrite{Kind::Add, 0, SampleRecord(3)}
                               : RecordStore::RecordWrite{Kind::Modify, journal.identities.at(0), nameOnly};
            return true;
        },
        journal))
        << LastErrorCode();
    ASSERT_TRUE(store_.GoTo(3));
    EXPECT_EQ(store_.ReadField("Name").text, "renamed");
}

// A write that names no record added before it in the same write is
// refused whole, as one naming an identity the file does not hold.
TEST_F(JournalTest, AWriteNamingNoEarlierAdditionWritesNothing) {
    using Kind = RecordStore::RecordWrite::Kind;
    const std::int64_t first = store_.RecordIdentity(1);
    // Each case names, by position, something other than an earlier addition that still exists.
    // "past the writes" uses position 7 in a list of two.
    const struct {
        const char* what;
        std::vector<RecordStore::RecordWrite> writes;
    } cases[] = {
        {"a later addition", {{Kind::Modify, 0, SampleRecord(5), 1}, {Kind::Add, 0, SampleRecord(3)}}},
        {"itself", {{Kind::Add, 0, SampleRecord(3)}, {Kind::Remove, 0, {}, 1}}},
        {"a modification", {{Kind::Modify, first, SampleRecord(5)}, {Kind::Remove, 0, {}, 0}}},
        {"past the writes", {{Kind::Add, 0, SampleRecord(3)}, {Kind::Remove, 0, {}, 7}}},
        {"a record added and removed",
         {{Kind::Add, 0, SampleRecord(3)}, {Kind::Remove, 0, {}, 0}, {Kind::Modify, 0, SampleRecord(5), 0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CountingJournal journal;
        // Even the "a modification" case, whose first step alone is valid, must leave no record
        // changed, no record added and no entry.
        EXPECT_FALSE(store_.Write(c.writes, journal));
        EXPECT_EQ(LastErrorCode(), err::kNoCurrentRecord);
        EXPECT_EQ(store_.RecordCount(), 2);
        EXPECT_TRUE(entries(store_).empty());
        ASSERT_TRUE(store_.GoTo(1));
        EXPECT_EQ(store_.ReadField("Name").text, SampleRecord(1)[0]->text);
    }
}

TEST_F(JournalTest, EntriesComeWithTheirRecordsAndAreFoundByTheirKeys) {
    EXPECT_TRUE(entries(store_).empty()) << "a file without a journal reads none";
    CountingJournal journal;
    // One record is added and one removed, so the count stays at 2. The entries are numbered 1 and
    // 2 in step order.
    ASSERT_TRUE(store_.Write({{RecordStore::RecordWrite::Kind::Add, 0, SampleRecord(3)},
                              {RecordStore::RecordWrite::Kind::Remove, store_.RecordIdentity(1), {}}},
                             journal));
    EXPECT_EQ(store_.RecordCount(), 2);
    EXPECT_EQ(entries(store_), (std::vector<std::string>{"1:record 3", "2:record 1"}));
    store_.Close();
    // The entries are read again after a reopen, so they come from the file and not from memory.
    ASSERT_TRUE(store_.Open(path_, "j"));
    JournalQuery bySubject;
    // The subject query returns only the removal's entry, whose bytes name identity 1.
    bySubject.subject = 1;
    EXPECT_EQ(entries(store_, bySubject), std::vector<std::string>{"2:record 1"});
    JournalQuery byDay;
    // The removal's entry has day 0, so only the addition's entry falls on SampleRecord(3)'s day.
    byDay.fromDay = byDay.toDay = static_cast<std::int32_t>(SampleRecord(3)[1]->dateTime);
    EXPECT_EQ(entries(store_, byDay), std::vector<std::string>{"1:record 3"});
}

TEST_F(JournalTest, AJournalThatGivesUpLeavesNeitherRecordsNorEntries) {
    CountingJournal first;
    // This first write leaves three records and entry 1, which every failing case below must keep
    // unchanged.
    ASSERT_TRUE(store_.Write({{RecordStore::RecordWrite::Kind::Add, 0, SampleRecord(3)}}, first));
    using FailAt = CountingJournal::FailAt;
    const struct {
        FailAt at;
        int code;
    } cases[] = {{FailAt::Begin, err::kRecordWriteFailed},
                 {FailAt::Record, err::kDiskFull},
                 {FailAt::End, err::kRecordWriteFailed},
                 {FailAt::WrongNumber, err::kRecordWriteFailed}};
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.at));
        // For WrongNumber, begin() sets next_ to 2, so the first entry is handed over as number 3.
        CountingJournal journal(c.at);
        EXPECT_FALSE(store_.Write({{RecordStore::RecordWrite::Kind::Add, 0, SampleRecord(4)},
                                   {RecordStore::RecordWrite::Kind::Modify, store_.RecordIdentity(1), SampleRecord(5)}},
                                  journal));
        EXPECT_EQ(LastErrorCode(), c.code);
        // The record added by the failed write is gone, not just its entry.
        EXPECT_EQ(store_.RecordCount(), 3);
        EXPECT_EQ(entries(store_), std::vector<std::string>{"1:record 3"});
    }
    // The Modify step of each failed write must leave record 1 as the sample file made it.
    store_.GoTo(1);
    EXPECT_EQ(store_.ReadField("Name").text, SampleRecord(1)[0]->text);
}

} // namespace
} // namespace qs
