// The history written beside each change of a real work-log file: the
// entries' sources, values and identities, the chain, and reading them back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "history/core/History.h"
#include "store/Gbk.h"
#include "store/RecordFiles.h"
#include "store/StoreErrors.h"
#include "store/Vocabulary.h"
#include "store/testing/SampleWorkLog.h"
#include "store/testing/ScratchFolder.h"

namespace qs::history {
namespace {

using qs::testing::SampleDay;

// The fixed time the fixture's clock returns, so every entry's moment begins "2026-12-13T09:05:03"
// whatever the real time is.
const DateTime kNow = MakeDateTime(2026, 12, 13, 9, 5, 3);

FieldValues day(int k, DateTime workDate = MakeDateTime(2026, 12, 1)) {
    qs::testing::DayRecord record = SampleDay(k);
    record.workDate = workDate;
    return qs::testing::ValuesOf(record, kNow);
}

// Only the ClockOut slot of the Count slots is set and the rest stay empty, so a modification with
// these values changes just the clock-out and its entry keeps one field.
FieldValues clockOut(const char* text) {
    FieldValues values(worklog::field::Count);
    values[worklog::field::ClockOut] = FieldValue::OfText(text);
    return values;
}

std::string valueOf(const RecordTexts& texts, const char* field) {
    for (const FieldText& text : texts)
        if (text.field == field) return text.value;
    return "<none>";
}

// Each test gets its own scratch folder as the program directory, a clock pinned to kNow and a
// freshly made three-record work-log file, opened into store_.
class HistoryTest : public ::testing::Test {
protected:
    HistoryTest() {
        // This must come first: the work-log file made and opened below lives in this folder, and
        // the copy tests later switch the directory to build a second file.
        SetProgramDirectory(folder_.folder());
        SetClock([] { return kNow; });
        // Record n gets sample day n dated 2026-11-n. Its identity is n, which the tests below
        // rely on.
        qs::testing::MakeWorkLogFile(3, [](int n) { return day(n, MakeDateTime(2026, 11, n)); });
        // An EXPECT rather than an ASSERT: a failed open is reported, but the constructor still
        // finishes.
        EXPECT_TRUE(OpenWorkLogFile(store_));
    }
    // The store is closed before the clock and directory are reset, so nothing is written with the
    // test's settings undone.
    ~HistoryTest() override {
        store_.Close();
        SetClock({});
        SetProgramDirectory("");
    }

    // On a failed read it records a failure and returns an empty list, so the size assertions that
    // follow fail instead of reading past the end.
    std::vector<Entry> all() {
        std::optional<std::vector<Entry>> entries = ReadAll(store_);
        EXPECT_TRUE(entries);
        return entries.value_or(std::vector<Entry>{});
    }

    qs::testing::ScratchFolder folder_;
    RecordStore store_;
};

// Three calls, three changes: the history holds the opening entry plus one entry each, four in
// all.
TEST_F(HistoryTest, EachChangeWritesItsEntryAfterAnOpeningThatFixesTheRecordsBefore) {
    Source punched{SourceKind::Punched, Surface::Tray};
    // The added row becomes record 4 with identity 4, because the opening records took identities
    // 1 to 3.
    ASSERT_TRUE(AddRecord(store_, day(4), {SourceKind::Typed}));
    ASSERT_TRUE(store_.GoTo(2));
    ASSERT_TRUE(ModifyCurrent(store_, clockOut("18:00"), punched));
    ASSERT_TRUE(store_.GoTo(1));
    // Record 1 is removed from 4 records, which leaves 3. The row that was record 2 is now record
    // 1 and current.
    ASSERT_TRUE(RemoveCurrent(store_, {SourceKind::Typed}));
    EXPECT_EQ(store_.RecordCount(), 3);
    EXPECT_EQ(store_.RecordNumber(), 1);

    const std::vector<Entry> entries = all();
    ASSERT_EQ(entries.size(), 4u);
    // The first entry is the opening. It fixes the three records already there and has no hash
    // before it.
    EXPECT_EQ(entries[0].action, Action::Start);
    EXPECT_EQ(entries[0].startRecords, 3);
    EXPECT_EQ(entries[0].previousHash, kNoHash);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        // Entry numbers are 1-based. Each call here is its own change, so change equals number.
        EXPECT_EQ(entries[i].number, static_cast<std::int64_t>(i + 1));
        EXPECT_EQ(entries[i].change, entries[i].number);
        // Only the first 19 characters are compared, because the zone offset that follows depends
        // on TZ (see EntryTest).
        EXPECT_EQ(entries[i].moment.substr(0, 19), "2026-12-13T09:05:03");
        if (i > 0) {
            // The chain: each entry's previousHash is the hash of the entry before it.
            EXPECT_EQ(entries[i].previousHash, entries[i - 1].hash);
        }
    }
    EXPECT_EQ(entries[1].action, Action::Add);
    EXPECT_EQ(entries[1].recordNumber, 4);
    EXPECT_EQ(entries[1].identity, 4);
    EXPECT_TRUE(entries[1].before.empty());
    EXPECT_EQ(valueOf(entries[1].after, "上班日期"), "2026-12-01");

    EXPECT_EQ(entries[2].action, Action::Modify);
    EXPECT_EQ(SourceText(entries[2].source), "打卡（托盘）");
    // The work date is the record's own date, 2026-11-02, not the clock's.
    EXPECT_EQ(entries[2].workDate, "2026-11-02");
    // Only the clock-out text differs, so exactly one field change is reported.
    const std::vector<FieldChange> changed = ChangedFields(entries[2]);
    ASSERT_EQ(changed.size(), 1u);
    EXPECT_EQ(changed[0].field, "下班时间");
    EXPECT_EQ(changed[0].after, "18:00");

    EXPECT_EQ(entries[3].action, Action::Remove);
    EXPECT_EQ(entries[3].identity, 1);
    // The removal keeps the record's texts as they were. Sample day 1's name is "张三1".
    EXPECT_EQ(valueOf(entries[3].before, "姓名"), "张三1");
    EXPECT_TRUE(entries[3].after.empty());

    // The head sums up the history: the entry count and the hash of the last entry.
    const std::optional<Head> head = ReadHead(store_);
    ASSERT_TRUE(head);
    EXPECT_EQ(head->entries, 4);
    EXPECT_EQ(head->hash, entries[3].hash);
}

TEST_F(HistoryTest, ARecordKeepsItsIdentityAndNoNewRecordTakesARemovedOne) {
    ASSERT_TRUE(store_.GoTo(1));
    ASSERT_TRUE(RemoveCurrent(store_, {SourceKind::Typed}));
    ASSERT_TRUE(store_.GoLast());
    // Record 1 was removed, so the row with identity 3 is now record 2, the last.
    ASSERT_TRUE(RemoveCurrent(store_, {SourceKind::Typed})); // identity 3, the last row
    // The new row is appended as record 2 and gets identity 4, one past the highest identity ever
    // issued.
    ASSERT_TRUE(AddRecord(store_, day(9), {SourceKind::Typed}));
    EXPECT_EQ(store_.RecordIdentity(1), 2);
    EXPECT_EQ(store_.RecordIdentity(2), 4) << "the removed identity 3 is never given again";

    // Record 2 was record 3's neighbour; its history is found by identity
    // whatever its number became.
    ASSERT_TRUE(store_.GoTo(1));
    // Identity 2, now record 1. Its only entry apart from the opening is this modification, so
    // ReadRecord returns one.
    ASSERT_TRUE(ModifyCurrent(store_, clockOut("19:00"), {SourceKind::Typed}));
    const std::optional<std::vector<Entry>> ofRecord = ReadRecord(store_, store_.RecordIdentity(1));
    ASSERT_TRUE(ofRecord);
    ASSERT_EQ(ofRecord->size(), 1u);
    // The entry keeps the record number at the time of the change, 1, not the number the row had
    // when the file was opened.
    EXPECT_EQ(ofRecord->front().recordNumber, 1);
    // The before text is sample day 2's clock-out as it was made.
    EXPECT_EQ(valueOf(ofRecord->front().before, "下班时间"), "17:2");
}

TEST_F(HistoryTest, AnImportIsOneChangeWithTheFileAndEachRowsStamp) {
    Source imported{SourceKind::Imported};
    imported.fileName = "旧记录.csv";
    // 64 characters, the length of a SHA-256 in hex.
    imported.fileSha256 = std::string(64, 'a');
    ASSERT_TRUE(AddRecords(
        store_, 3,
        [](std::size_t index, FieldValues& values) {
            // Row i is sample day 10+i dated 2026-10-(8+i): row 0 is dated 2026-10-08.
            values = day(10 + static_cast<int>(index), MakeDateTime(2026, 10, 8 + static_cast<int>(index)));
            return true;
        },
        imported, [](std::size_t index, Source& source) { source.stamp = "2026-10-0" + std::to_string(8 + index); }));
    const std::vector<Entry> entries = all();
    ASSERT_EQ(entries.size(), 4u);
    for (std::size_t i = 1; i < 4; ++i) {
        // All three rows belong to change 2, the opening being change 1.
        EXPECT_EQ(entries[i].change, 2);
        EXPECT_EQ(entries[i].source.fileName, "旧记录.csv");
        EXPECT_EQ(entries[i].source.stamp, "2026-10-0" + std::to_string(7 + i));
    }
    // ReadChange returns every entry of a change, here the three rows.
    const std::optional<std::vector<Entry>> change = ReadChange(store_, 2);
    ASSERT_TRUE(change);
    EXPECT_EQ(change->size(), 3u);

    // The range starts at 10-09, which leaves out the row of 10-08. The November records made by
    // the fixture fall outside it, so only the rows of 10-09 and 10-10 remain, the earlier first.
    const std::optional<std::vector<Entry>> october = ReadDates(store_, MakeDate(2026, 10, 9), MakeDate(2026, 10, 31));
    ASSERT_TRUE(october);
    ASSERT_EQ(october->size(), 2u);
    EXPECT_EQ(october->front().workDate, "2026-10-09");
}

TEST_F(HistoryTest, AdditionsCarryAnIdAndASyncedChangeIsWrittenInOrderWithItsNotes) {
    ASSERT_TRUE(AddRecord(store_, day(4), {SourceKind::Typed}));
    // A synced change made on another machine. origin and originMoment say how and when it was
    // first made there.
    Source synced(SourceKind::Synced);
    synced.machine = "家里";
    synced.origin = SourceKind::Backdated;
    synced.originMoment = "2026-12-12T18:00:00+08:00";
    synced.sync = R"({"message":"0a"})";
    Source note = synced;
    note.sync = R"({"message":"0b"})";
    using Kind = RecordStore::RecordWrite::Kind;
    const std::string uid(32, 'a');
    // Each item is an optional write, its source and an id. A write that is absent makes a note
    // entry. Entries 3 to 6 all share change 3.
    ASSERT_TRUE(WriteSynced(
        store_, {{std::nullopt, note, ""},
                 {RecordStore::RecordWrite{Kind::Add, 0, day(5)}, synced, uid},
                 {RecordStore::RecordWrite{Kind::Modify, store_.RecordIdentity(1), clockOut("19:00")}, synced, ""},
                 {std::nullopt, note, ""}}));
    const std::vector<Entry> entries = all();
    ASSERT_EQ(entries.size(), 6u);
    EXPECT_EQ(entries[1].uid.size(), 32u) << "a typed addition gets a random id";
    const Action actions[] = {Action::Note, Action::Add, Action::Modify, Action::Note};
    for (std::size_t i = 0; i < 4; ++i) {
        const Entry& entry = entries[2 + i];
        EXPECT_EQ(entry.action, actions[i]) << i;
        // Entry 2 was change 2, so the whole synced write is change 3.
        EXPECT_EQ(entry.change, 3) << "one change";
        EXPECT_EQ(SourceText(entry.source), "同步（家里）");
        EXPECT_EQ(entry.source.origin, SourceKind::Backdated);
        EXPECT_EQ(entry.source.originMoment, "2026-12-12T18:00:00+08:00");
        EXPECT_EQ(entry.source.sync, i == 0 || i == 3 ? R"({"message":"0b"})" : R"({"message":"0a"})");
    }
    EXPECT_EQ(entries[3].uid, uid) << "the id given";
    EXPECT_EQ(valueOf(entries[4].after, "下班时间"), "19:00");
    // Three records plus the typed addition plus the synced one gives five.
    EXPECT_EQ(store_.RecordCount(), 5);
}

// A later synced write names a record an earlier one added by that one's
// place among the writes, notes included.
TEST_F(HistoryTest, ASyncedWriteChangesARecordAnEarlierOneAddedInTheSameChange) {
    Source synced(SourceKind::Synced);
    synced.machine = "家里";
    synced.sync = R"({"message":"0a"})";
    using Kind = RecordStore::RecordWrite::Kind;
    // The last write has identity 0 and refers to item 1, the addition, counting the note before
    // it.
    ASSERT_TRUE(WriteSynced(store_, {{std::nullopt, synced, ""},
                                     {RecordStore::RecordWrite{Kind::Add, 0, day(5)}, synced, std::string(32, 'a')},
                                     {std::nullopt, synced, ""},
                                     {RecordStore::RecordWrite{Kind::Modify, 0, clockOut("20:00"), 1}, synced, ""}}))
        << LastErrorCode();
    const std::vector<Entry> entries = all();
    ASSERT_EQ(entries.size(), 5u);
    EXPECT_EQ(entries[4].action, Action::Modify);
    // Entries 1 to 5 are the opening, note, add, note and modify, so entries[4] changes the record
    // entries[2] added.
    EXPECT_EQ(entries[4].identity, entries[2].identity);
    // Its before is what the addition wrote, so the modification applies on top of the new row.
    EXPECT_EQ(valueOf(entries[4].before, "下班时间"), valueOf(entries[2].after, "下班时间"));
    EXPECT_EQ(valueOf(entries[4].after, "下班时间"), "20:00");
    // Three plus the one addition: the modify changes that row and adds none.
    EXPECT_EQ(store_.RecordCount(), 4);
    EXPECT_EQ(store_.ReadField(worklog::kClockOut).text, "20:00") << "the record written is current";

    // A note names no addition: nothing is written.
    EXPECT_FALSE(WriteSynced(store_, {{std::nullopt, synced, ""},
                                      {RecordStore::RecordWrite{Kind::Modify, 0, clockOut("21:00"), 0}, synced, ""}}));
    EXPECT_EQ(LastErrorCode(), err::kNoCurrentRecord);
    // The failed write left the history as it was: five entries.
    EXPECT_EQ(all().size(), 5u);
}

// Several steps on one record in one write carry the same values and
// digests as the same steps written one write each in a copy of the file,
// and chain: each step's before is the step before's after.
TEST_F(HistoryTest, StepsOnOneRecordInOneWriteAreEntriedAsWrittenApart) {
    using Kind = RecordStore::RecordWrite::Kind;
    FieldValues notes(worklog::field::Count);
    notes[worklog::field::Notes] = FieldValue::OfText(Gbk("改了备注"));
    FieldValues date(worklog::field::Count);
    date[worklog::field::WorkDate] = FieldValue::OfDateTime(MakeDateTime(2026, 12, 24, 8, 30));
    // The steps are built per file, because each file's identity for record 2 is read from that
    // file.
    const auto steps = [&](std::int64_t identity) {
        return std::vector<RecordStore::RecordWrite>{{Kind::Modify, identity, clockOut("19:00")},
                                                     {Kind::Modify, identity, notes},
                                                     {Kind::Modify, identity, clockOut("19:00")},
                                                     {Kind::Modify, identity, date},
                                                     {Kind::Remove, identity, {}}};
    };
    ASSERT_TRUE(WriteChange(store_, steps(store_.RecordIdentity(2)), {SourceKind::Typed}));
    const std::vector<Entry> together = all();
    // Closed before switching the program directory, so the second file is made independently.
    store_.Close();

    // A second scratch folder, in which the same three-record file is made again, so both runs
    // start from identical records.
    qs::testing::ScratchFolder copy;
    SetProgramDirectory(copy.folder());
    qs::testing::MakeWorkLogFile(3, [](int n) { return day(n, MakeDateTime(2026, 11, n)); });
    ASSERT_TRUE(OpenWorkLogFile(store_));
    // One WriteChange per step, so each step is its own change.
    for (const RecordStore::RecordWrite& step : steps(store_.RecordIdentity(2)))
        ASSERT_TRUE(WriteChange(store_, {step}, {SourceKind::Typed}));
    const std::vector<Entry> apart = all();

    ASSERT_EQ(together.size(), 6u);
    ASSERT_EQ(apart.size(), 6u);
    // Index 0 is the opening entry in both histories and is skipped.
    for (std::size_t i = 1; i < together.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(together[i].change, 2);
        EXPECT_EQ(apart[i].change, apart[i].number);
        EXPECT_EQ(together[i].before, apart[i].before);
        EXPECT_EQ(together[i].after, apart[i].after);
        EXPECT_EQ(together[i].digestBefore, apart[i].digestBefore);
        EXPECT_EQ(together[i].digestAfter, apart[i].digestAfter);
        EXPECT_EQ(together[i].workDate, apart[i].workDate);
        // The chain of digests: step i starts from the whole-record digest step i−1 ended with.
        if (i > 1) {
            EXPECT_EQ(together[i].digestBefore, together[i - 1].digestAfter);
        }
    }
    EXPECT_EQ(together[3].before, RecordTexts{}) << "a step that changes nothing keeps no field";
    EXPECT_EQ(valueOf(together[5].before, "工作备注"), "改了备注") << "a removal keeps every field before";
    EXPECT_EQ(valueOf(together[5].before, "上班日期"), "2026-12-24 08:30:00");
}

// A modification's entry keeps exactly the fields whose texts changed, and
// digests the whole record before and after: held to the record's texts read
// back around each step, for the steps written apart and together. A value
// that differs but reads as the same text (a date-time a fraction of a
// second off) is no change.
TEST_F(HistoryTest, AModificationKeepsTheFieldsWhoseTextsChangedAndDigestsTheWholeRecord) {
    using Kind = RecordStore::RecordWrite::Kind;
    // Builds a full slot list with only the given fields set.
    const auto values = [](std::initializer_list<std::pair<int, FieldValue>> fields) {
        FieldValues out(worklog::field::Count);
        for (const auto& [field, value] : fields) out[field] = value;
        return out;
    };
    const std::vector<FieldValues> steps = {
        values({{worklog::field::ClockOut, FieldValue::OfText("19:00")},
                {worklog::field::Notes, FieldValue::OfText(Gbk("改了备注"))}}),
        values({{worklog::field::WorkDate, FieldValue::OfDateTime(MakeDateTime(2026, 11, 2) + 1e-9)},
                {worklog::field::ClockOut, FieldValue::OfText("19:00")}}),
        values({{worklog::field::Notes, FieldValue::OfText(Gbk("又改了"))},
                {worklog::field::WorkDate, FieldValue::OfDateTime(MakeDateTime(2026, 12, 24, 8, 30))}}),
        values({{worklog::field::Modified, FieldValue::OfDateTime(kNow + 1)}}),
    };
    // Scans every record and keeps the texts of the one with the given number, as the history
    // would render them.
    const auto textsOfRecord = [&](int number) {
        RecordTexts texts;
        store_.ReadAll([&](const RecordStore::RecordRead& read) {
            if (read.recordNumber == number) texts = TextsOf(store_.Fields(), read.values);
            return true;
        });
        return texts;
    };
    struct Expected {
        RecordTexts before, after;
        std::string digestBefore, digestAfter;
    };
    std::vector<Expected> expected;
    const std::int64_t identity = store_.RecordIdentity(2);
    // Each step is written alone here, reading the record's texts before and after to build what
    // its entry must hold.
    for (const FieldValues& step : steps) {
        const RecordTexts before = textsOfRecord(2);
        ASSERT_TRUE(WriteChange(store_, {{Kind::Modify, identity, step}}, {SourceKind::Typed}));
        const RecordTexts after = textsOfRecord(2);
        // The texts are compared position by position, which needs both reads to list the same
        // fields.
        ASSERT_EQ(before.size(), after.size());
        // The digests cover the whole record, changed or not.
        Expected change{{}, {}, ValuesDigest(before), ValuesDigest(after)};
        // Only the fields whose text differs are kept, in field order.
        for (std::size_t i = 0; i < before.size(); ++i)
            if (before[i].value != after[i].value) {
                change.before.push_back(before[i]);
                change.after.push_back(after[i]);
            }
        expected.push_back(change);
    }
    EXPECT_TRUE(expected[1].after.empty()) << "the same texts: no field kept";
    const std::vector<Entry> apart = all();
    store_.Close();

    qs::testing::ScratchFolder copy;
    SetProgramDirectory(copy.folder());
    qs::testing::MakeWorkLogFile(3, [](int n) { return day(n, MakeDateTime(2026, 11, n)); });
    ASSERT_TRUE(OpenWorkLogFile(store_));
    std::vector<RecordStore::RecordWrite> writes;
    // The same steps as one change on the second file.
    for (const FieldValues& step : steps) writes.push_back({Kind::Modify, store_.RecordIdentity(2), step});
    ASSERT_TRUE(WriteChange(store_, writes, {SourceKind::Typed}));
    const std::vector<Entry> together = all();

    // Both histories must match the same expectations, step for step.
    for (const std::vector<Entry>* entries : {&apart, &together}) {
        ASSERT_EQ(entries->size(), steps.size() + 1);
        for (std::size_t i = 0; i < steps.size(); ++i) {
            SCOPED_TRACE(::testing::Message() << (entries == &apart ? "apart, step " : "together, step ") << i);
            const Entry& entry = (*entries)[i + 1];
            EXPECT_EQ(entry.before, expected[i].before);
            EXPECT_EQ(entry.after, expected[i].after);
            EXPECT_EQ(entry.digestBefore, expected[i].digestBefore);
            EXPECT_EQ(entry.digestAfter, expected[i].digestAfter);
        }
    }
}

TEST_F(HistoryTest, AChangeThatFailsWritesNeitherRecordsNorEntries) {
    ASSERT_TRUE(AddRecord(store_, day(4), {SourceKind::Typed}));
    // A value of the wrong kind in the second record stops the whole import.
    const bool added = AddRecords(store_, 2,
                                  [](std::size_t index, FieldValues& values) {
                                      // Both rows are otherwise valid. Row 1's work date holds
                                      // text where a date-time is required.
                                      values = day(5);
                                      if (index == 1) values[worklog::field::WorkDate] = FieldValue::OfText("x");
                                      return true;
                                  },
                                  {SourceKind::Imported});
    EXPECT_FALSE(added);
    EXPECT_EQ(LastErrorCode(), err::kKindMismatch);
    // The first, valid row of the import was not written either: the count stays at 3+1.
    EXPECT_EQ(store_.RecordCount(), 4);
    // The history still has only the opening and the one addition.
    EXPECT_EQ(all().size(), 2u);
}

TEST_F(HistoryTest, ThePasswordChangeTakesTheHistoryAlong) {
    ASSERT_TRUE(AddRecord(store_, day(4), {SourceKind::Typed}));
    // The head hash after two entries, to compare with after reopening.
    const std::string head = ReadHead(store_)->hash;
    ASSERT_TRUE(store_.SetAccessPassword("another"));
    store_.Close();
    // The file now opens only with the new password, and the history moved with it.
    ASSERT_TRUE(store_.Open(WorkLogFilePath(), "mrk", "another"));
    EXPECT_EQ(all().size(), 2u);
    EXPECT_EQ(ReadHead(store_)->hash, head);
}

TEST(EntryTest, MomentsCarryTheOffsetOfTheirZone) {
    // The current TZ is saved and put back at the end, so other tests see the zone they started
    // with.
    const char* zone = std::getenv("TZ");
    const std::string saved = zone ? zone : "";
    ::setenv("TZ", "Asia/Shanghai", 1);
    ::tzset();
    // Shanghai is +08:00 all year.
    EXPECT_EQ(MomentText(MakeDateTime(2026, 12, 13, 9, 5, 3)), "2026-12-13T09:05:03+08:00");
    ::setenv("TZ", "America/New_York", 1);
    ::tzset();
    // New York in July is on daylight time, −04:00.
    EXPECT_EQ(MomentText(MakeDateTime(2026, 7, 1, 23, 0, 0)), "2026-07-01T23:00:00-04:00");
    if (zone)
        ::setenv("TZ", saved.c_str(), 1);
    else
        ::unsetenv("TZ");
    ::tzset();
}

// Converting values to texts and back must give back the same values.
TEST(EntryTest, ValuesComeBackAsTheyWere) {
    const std::vector<FieldDefinition> fields = WorkLogFields();
    const FieldValues values = qs::testing::ValuesOf(SampleDay(7), MakeDateTime(2026, 12, 13, 23, 59, 58));
    std::vector<FieldValue> plain;
    // Each sample slot is set and is dereferenced into a plain list, since TextsOf takes plain
    // values.
    for (const auto& value : values) plain.push_back(*value);
    EXPECT_EQ(ValuesOf(fields, TextsOf(fields, plain)), values);
}

} // namespace
} // namespace qs::history
