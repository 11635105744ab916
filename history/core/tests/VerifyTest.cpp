// The check of a history against tampering: each way of changing the file
// behind the program's back is caught, and the right entry is named.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "history/core/History.h"
#include "history/core/Verify.h"
#include "store/RecordFiles.h"
#include "store/Vocabulary.h"
#include "store/testing/SampleWorkLog.h"
#include "store/testing/ScratchFolder.h"

namespace qs::history {
namespace {

// The fixed time the fixture's clock returns, so entries made in different tests hash alike.
const DateTime kNow = MakeDateTime(2026, 12, 13, 9, 5, 3);

// Only the clock-out is set, so a modification changes that field alone.
FieldValues clockOut(const char* text) {
    FieldValues values(worklog::field::Count);
    values[worklog::field::ClockOut] = FieldValue::OfText(text);
    return values;
}

// A journal that writes the entries it is given as the first of a history:
// what someone with the program's code could do to a file whose journal he
// emptied.
class Forger : public RecordStore::RecordJournal {
public:
    // The given entries are written in order, and their previousHash fields are overwritten below.
    explicit Forger(std::vector<Entry> entries) : entries_(std::move(entries)) {}
    // Called at the start of a write. It appends the whole forged chain before any record is
    // written.
    int begin(const JournalRead*, const JournalAppend& append) override {
        // The first entry links to kNoHash, as an opening entry does.
        std::string previous(kNoHash);
        for (Entry& entry : entries_) {
            entry.previousHash = previous;
            // Only number, identity and encoded bytes are filled; the two zeros are passed as they
            // stand.
            JournalEntry stored{entry.number, entry.identity, 0, 0, EncodeEntry(entry)};
            // The first nonzero code from append stops the forging and is returned as the
            // journal's failure.
            if (int code = append(stored)) return code;
            // The next entry links to the hash of these stored bytes, so the chain is consistent
            // with itself.
            previous = HashOf(stored.bytes);
        }
        return 0;
    }
    // Records written through this journal get no entries.
    int record(const RecordStore::RecordChangeSeen&, const JournalAppend&) override { return 0; }
    int end(const JournalAppend&) override { return 0; }

private:
    std::vector<Entry> entries_;
};

// Five changes after the opening, so each tampering case can name a specific entry.
class VerifyTest : public ::testing::Test {
protected:
    VerifyTest() {
        SetProgramDirectory(folder_.folder());
        SetClock([] { return kNow; });
        qs::testing::MakeWorkLogFile(3, [](int n) { return qs::testing::ValuesOf(qs::testing::SampleDay(n), kNow); });
        EXPECT_TRUE(OpenWorkLogFile(store_));
        // Entries: 1 起始, 2 record 1 modified, 3 record 4 added, 4 record 2
        // modified, 5 record 3 removed, 6 record 1 modified again.
        EXPECT_TRUE(store_.GoTo(1) && ModifyCurrent(store_, clockOut("18:01"), {SourceKind::Typed}));
        EXPECT_TRUE(AddRecord(store_, qs::testing::ValuesOf(qs::testing::SampleDay(4), kNow), {SourceKind::Typed}));
        EXPECT_TRUE(store_.GoTo(2) && ModifyCurrent(store_, clockOut("18:02"), {SourceKind::Typed}));
        EXPECT_TRUE(store_.GoTo(3) && RemoveCurrent(store_, {SourceKind::Typed}));
        EXPECT_TRUE(store_.GoTo(1) && ModifyCurrent(store_, clockOut("18:03"), {SourceKind::Typed}));
    }
    ~VerifyTest() override {
        store_.Close();
        SetClock({});
        SetProgramDirectory("");
    }

    // Closes the file, alters it as another program could, opens it again.
    void alter(const char* sql) {
        // The file must be closed for another program's SQL to be applied; it is opened again
        // afterwards.
        store_.Close();
        qs::testing::AlterWorkLog(sql);
        ASSERT_TRUE(OpenWorkLogFile(store_));
    }

    // Each head given must appear in the history. On a failed check it records a failure and
    // returns a default Verdict.
    Verdict verify(const std::vector<std::string>& heads = {}) {
        std::optional<Verdict> verdict = Verify(store_, heads);
        EXPECT_TRUE(verdict);
        return verdict.value_or(Verdict{});
    }

    qs::testing::ScratchFolder folder_;
    RecordStore store_;
};

// A 16-character prefix of a head is accepted as that head.
TEST_F(VerifyTest, AnUntouchedHistoryIsIntactAndHoldsEveryEarlierHead) {
    const std::string earlier = ReadHead(store_)->hash;
    ASSERT_TRUE(store_.GoTo(2) && ModifyCurrent(store_, clockOut("19:00"), {SourceKind::Typed}));
    const Verdict verdict = verify({earlier, earlier.substr(0, 16), ReadHead(store_)->hash});
    EXPECT_TRUE(verdict.intact()) << (verdict.broken ? verdict.broken->reason : "a head is missing");
    // Six entries from the fixture plus this modification.
    EXPECT_EQ(verdict.entries, 7);
    EXPECT_EQ(verdict.head.hash, ReadHead(store_)->hash);
}

// One way of tampering and the entry and record number the check must name.
struct Tampering {
    const char* name;
    std::function<void(VerifyTest&, RecordStore&)> tamper;
    std::int64_t brokenAt;
    int recordNumber; // the record named, 0 for none
};

// The using-declaration makes alter public, so the case lambdas can call it through a cast.
class TamperingTest : public VerifyTest, public ::testing::WithParamInterface<Tampering> {
public:
    using VerifyTest::alter;
};

TEST_P(TamperingTest, IsCaughtAtTheRightEntry) {
    // Tampers with the file, then checks the history.
    GetParam().tamper(*this, store_);
    const Verdict verdict = verify();
    ASSERT_TRUE(verdict.broken) << GetParam().name;
    EXPECT_EQ(verdict.broken->entry, GetParam().brokenAt) << verdict.broken->reason;
    EXPECT_EQ(verdict.broken->recordNumber, GetParam().recordNumber) << verdict.broken->reason;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TamperingTest,
    ::testing::Values(
        Tampering{"a flipped byte in an entry",
                  [](VerifyTest& test, RecordStore&) {
                      // Byte 41 of entry 3's payload is set to 1 if it was 0 and to 0 otherwise,
                      // so it always changes.
                      static_cast<TamperingTest&>(test).alter(
                          "UPDATE journal SET payload = substr(payload, 1, 40) || "
                          "(CASE WHEN substr(payload, 41, 1) = X'00' THEN X'01' ELSE X'00' END) || "
                          "substr(payload, 42) WHERE number = 3");
                  },
                  3, 0},
        Tampering{"an entry removed",
                  [](VerifyTest& test, RecordStore&) {
                      static_cast<TamperingTest&>(test).alter("DELETE FROM journal WHERE number = 4");
                  },
                  4, 0},
        Tampering{"two entries swapped",
                  [](VerifyTest& test, RecordStore&) {
                      // -1 holds entry 2 while entry 3 takes its number. The break shows first at
                      // 2.
                      static_cast<TamperingTest&>(test).alter(
                          "UPDATE journal SET number = -1 WHERE number = 2; "
                          "UPDATE journal SET number = 2 WHERE number = 3; "
                          "UPDATE journal SET number = 3 WHERE number = -1");
                  },
                  2, 0},
        Tampering{"an entry's record key changed",
                  [](VerifyTest& test, RecordStore&) {
                      // The stored key of entry 6 no longer matches the record the entry speaks
                      // of.
                      static_cast<TamperingTest&>(test).alter("UPDATE journal SET subject = 9 WHERE number = 6");
                  },
                  6, 0},
        Tampering{"a record changed without an entry after its last one",
                  [](VerifyTest&, RecordStore& store) {
                      // A plain store modify writes no entry. Record 2's last entry is 4, so that
                      // entry and record 2 are named.
                      ASSERT_TRUE(store.GoTo(2) && store.Modify(clockOut("23:59")));
                  },
                  4, 2},
        Tampering{"a record added without an entry",
                  [](VerifyTest&, RecordStore& store) {
                      // No entry speaks of it: the records no longer add
                      // up to those the opening fixed.
                      ASSERT_TRUE(store.AddRecord(qs::testing::ValuesOf(qs::testing::SampleDay(8), kNow)));
                  },
                  1, 0},
        Tampering{"a record removed without an entry",
                  [](VerifyTest&, RecordStore& store) {
                      // Record 3 is now the row entry 3 added, so its disappearance is laid at
                      // entry 3.
                      ASSERT_TRUE(store.GoTo(3) && store.Delete() && store.PurgeDeleted());
                  },
                  3, 0},
        Tampering{"a record modified without an entry, then modified with one",
                  [](VerifyTest&, RecordStore& store) {
                      // An edit with no entry, then an edit with one. The check names entry 7, the
                      // one written over the unrecorded edit, not entry 6.
                      ASSERT_TRUE(store.GoTo(1) && store.Modify(clockOut("01:00")));
                      ASSERT_TRUE(ModifyCurrent(store, clockOut("02:00"), {SourceKind::Typed}));
                  },
                  7, 1}),
    [](const auto& info) {
        std::string name;
        // Every non-alphanumeric character of the case name becomes '_', because gtest only
        // accepts such names. The cast keeps isalnum defined for bytes above 127.
        for (const char* c = info.param.name; *c; ++c) name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
        return name;
    });

TEST_F(VerifyTest, AChainRecomputedAfterAnEditPassesAloneButNotAgainstAnEarlierHead) {
    // The head as it stood before the forgery, as a party holding a copy of it would have it.
    const std::string signedHead = ReadHead(store_)->hash;
    // The edit: record 2's clock-out, and its last entry (4) made to say so,
    // then every entry written again from the opening on.
    ASSERT_TRUE(store_.GoTo(2) && store_.Modify(clockOut("23:59")));
    // entries[3] is entry 4, record 2's last modification.
    std::vector<Entry> entries = *ReadAll(store_);
    for (FieldText& text : entries[3].after)
        if (text.field == "下班时间") text.value = "23:59";
    store_.ReadAll([&](const RecordStore::RecordRead& read) {
        // The forged after-digest is taken from the record as it now stands, so it agrees with the
        // edited clock-out.
        if (read.recordNumber == 2) entries[3].digestAfter = ValuesDigest(TextsOf(store_.Fields(), read.values));
        return true;
    });
    store_.Close();
    // The journal is emptied outside the program, as the Forger's own comment describes.
    qs::testing::AlterWorkLog("DELETE FROM journal");
    ASSERT_TRUE(OpenWorkLogFile(store_));
    Forger forger(entries);
    // A write of zero records. What the history gets is the forged chain appended in
    // Forger::begin.
    ASSERT_TRUE(store_.Write(0, [](std::size_t, RecordStore::RecordWrite&) { return false; }, forger));

    // Checked alone, the forged chain links up and matches the records.
    EXPECT_TRUE(verify().intact()) << "the forged chain is consistent in itself";
    const Verdict verdict = verify({signedHead});
    EXPECT_FALSE(verdict.intact());
    // The earlier head is no longer in the chain, and it is the only head reported missing.
    EXPECT_EQ(verdict.missingHeads, std::vector<std::string>{signedHead});
}

} // namespace
} // namespace qs::history
