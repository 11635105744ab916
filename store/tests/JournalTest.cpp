// The journal of a record file: entries written by a room above in the same
// commit as the records, numbered, found by their keys, and nothing at all
// when the journal gives up on the way.
#include <gtest/gtest.h>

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
    enum class FailAt { Nowhere, Begin, Record, End, WrongNumber };
    explicit CountingJournal(FailAt failAt = FailAt::Nowhere) : failAt_(failAt) {}

    int begin(const JournalRead* last, const JournalAppend&) override {
        next_ = last ? last->entry.number + 1 : 1;
        return failAt_ == FailAt::Begin ? err::kRecordWriteFailed : 0;
    }
    int record(const RecordStore::RecordChangeSeen& change, const JournalAppend& append) override {
        if (failAt_ == FailAt::Record) return err::kDiskFull;
        const std::int32_t day = change.after ? static_cast<std::int32_t>((*change.after)[1].dateTime) : 0;
        const std::string bytes = "record " + std::to_string(change.identity);
        const int code = append({failAt_ == FailAt::WrongNumber ? next_ + 1 : next_, change.identity, day, day, bytes});
        ++next_;
        return code;
    }
    int end(const JournalAppend&) override { return failAt_ == FailAt::End ? err::kRecordWriteFailed : 0; }

private:
    FailAt failAt_;
    std::int64_t next_ = 1;
};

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
    JournalTest() {
        MakeSampleFile(path_, 2);
        EXPECT_TRUE(store_.Open(path_, "j"));
    }
    ScratchFolder folder_;
    std::string path_ = folder_.path("j.edb");
    RecordStore store_;
};

// A modification reads the record it starts from inside its write; what is
// read afterwards is the record as written, never a payload read before.
TEST_F(JournalTest, ARecordReadAfterAModificationIsTheOneWritten) {
    CountingJournal journal;
    ASSERT_TRUE(store_.GoTo(2));
    ASSERT_EQ(store_.ReadField("Name").text, "record 2");
    ASSERT_TRUE(store_.Write({{RecordStore::RecordWrite::Kind::Modify, store_.RecordIdentity(1), SampleRecord(7)},
                              {RecordStore::RecordWrite::Kind::Modify, store_.RecordIdentity(2), SampleRecord(8)}},
                             journal));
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

TEST_F(JournalTest, EntriesComeWithTheirRecordsAndAreFoundByTheirKeys) {
    EXPECT_TRUE(entries(store_).empty()) << "a file without a journal reads none";
    CountingJournal journal;
    ASSERT_TRUE(store_.Write({{RecordStore::RecordWrite::Kind::Add, 0, SampleRecord(3)},
                              {RecordStore::RecordWrite::Kind::Remove, store_.RecordIdentity(1), {}}},
                             journal));
    EXPECT_EQ(store_.RecordCount(), 2);
    EXPECT_EQ(entries(store_), (std::vector<std::string>{"1:record 3", "2:record 1"}));
    store_.Close();
    ASSERT_TRUE(store_.Open(path_, "j"));
    JournalQuery bySubject;
    bySubject.subject = 1;
    EXPECT_EQ(entries(store_, bySubject), std::vector<std::string>{"2:record 1"});
    JournalQuery byDay;
    byDay.fromDay = byDay.toDay = static_cast<std::int32_t>(SampleRecord(3)[1]->dateTime);
    EXPECT_EQ(entries(store_, byDay), std::vector<std::string>{"1:record 3"});
}

TEST_F(JournalTest, AJournalThatGivesUpLeavesNeitherRecordsNorEntries) {
    CountingJournal first;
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
        CountingJournal journal(c.at);
        EXPECT_FALSE(store_.Write({{RecordStore::RecordWrite::Kind::Add, 0, SampleRecord(4)},
                                   {RecordStore::RecordWrite::Kind::Modify, store_.RecordIdentity(1), SampleRecord(5)}},
                                  journal));
        EXPECT_EQ(LastErrorCode(), c.code);
        EXPECT_EQ(store_.RecordCount(), 3);
        EXPECT_EQ(entries(store_), std::vector<std::string>{"1:record 3"});
    }
    store_.GoTo(1);
    EXPECT_EQ(store_.ReadField("Name").text, SampleRecord(1)[0]->text);
}

} // namespace
} // namespace qs
