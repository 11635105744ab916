// The calendar book's own history: each kind of change is one change of
// entries with its source and values, each record the book adds carries a
// record id, a book from before the history begins it with 起始, and a
// restored copy notes its restore; the chain checks whole after each.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "calendar/core/CalendarBook.h"
#include "history/core/History.h"
#include "history/core/RecordIds.h"
#include "history/core/RestoredFile.h"
#include "history/core/Verify.h"
#include "store/Gbk.h"
#include "store/RecordFiles.h"
#include "store/RecordStore.h"
#include "store/Vocabulary.h"
#include "store/testing/ScratchFolder.h"

namespace qs::calendar {
namespace {

namespace fs = std::filesystem;
using history::Action;
using history::SourceKind;

// SHA-256 of "abc" (FIPS 180-2, appendix B.1).
constexpr char kAbcSha256[] = "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";

// Parses compact arrangement text for a fixture or a case. A refusal is recorded as a test failure
// with its problem, and an empty Arrangement is returned so the caller can still run.
Arrangement Parsed(std::string_view text) {
    ArrangementParse parse = ParseArrangementText(text);
    EXPECT_TRUE(parse.arrangement) << parse.problem;
    return parse.arrangement ? *parse.arrangement : Arrangement();
}

// Returns the value of the first field with that name, or "(none)" when the texts have no such
// field; the cases use this for the missing side of an addition or a removal.
std::string valueOf(const history::RecordTexts& texts, std::string_view field) {
    for (const history::FieldText& text : texts)
        if (text.field == field) return text.value;
    return "(none)";
}

// Points the program directory at a scratch folder for each test, so CalendarBookPath and the
// book's store land there, and resets it afterwards.
class BookHistoryTest : public ::testing::Test {
protected:
    void SetUp() override { SetProgramDirectory(scratch.folder()); }
    void TearDown() override { SetProgramDirectory({}); }

    // Opens the book's store with its alias and access password and reads the whole history in
    // order. A read that fails yields an empty list.
    static std::vector<history::Entry> entries(const std::string& path = CalendarBookPath()) {
        RecordStore store;
        EXPECT_TRUE(store.Open(path, kCalendarBookAlias, AccessPassword()));
        return history::ReadAll(store).value_or(std::vector<history::Entry>{});
    }

    // Verifies the history's hash chain. When it is not intact, the message gives the broken
    // entry's reason, or the word heads when no entry is named.
    static void expectIntact(const std::string& what, const std::string& path = CalendarBookPath()) {
        RecordStore store;
        ASSERT_TRUE(store.Open(path, kCalendarBookAlias, AccessPassword()));
        const std::optional<history::Verdict> verdict = history::Verify(store);
        ASSERT_TRUE(verdict) << what;
        EXPECT_TRUE(verdict->intact()) << what << ": " << (verdict->broken ? verdict->broken->reason : "heads");
    }

    testing::ScratchFolder scratch;
};

// What the book holds before each change of the table.
void Fixture(CalendarBook& book) {
    // An in-lieu leave with 0 minutes and the note 旧. The replace case expects its 分钟 to go from 0
    // to 30, and the clear case expects its category to be 调休.
    ASSERT_TRUE(book.SetLeave({MakeDate(2026, 5, 6), LeaveKind::InLieu, 0, "旧"}));
    // A hand mark that the change and clear cases find as makeup_workday.
    ASSERT_TRUE(book.SetHandKind(MakeDate(2026, 5, 9), DayKind::MakeupWorkday));
    // Imports 2027 from a.json. The third argument is what gets hashed, as the cases that pass abc
    // and expect its SHA-256 show. The same 2027 text imported again later writes nothing.
    ASSERT_TRUE(book.ImportArrangement(Parsed("source a.json\n2027 元旦 off 0101\n"), "a.json", "2027"));
    // A note on the same day as the hand mark, so a note and a hand mark of one day are kept as
    // separate records.
    ASSERT_TRUE(book.SetOvertimeNote({MakeDate(2026, 5, 9), "张经理", OvertimeChannel::WeChat, "赶货"}));
}

// Each case starts from a fresh book holding the fixture, counts the entries, applies one change,
// closes the book, and then inspects only the entries that change added.
TEST_F(BookHistoryTest, EachKindOfChangeIsOneChangeWithItsSourceAndValues) {
    struct Case {
        const char* what;
        std::function<bool(CalendarBook&)> change;
        std::vector<Action> actions; // of the change's entries, in order; none: nothing written
        SourceKind source = SourceKind::Typed;
        const char* date = "";
        // A field of the first entry, before and after ("(none)": not kept).
        const char* field = "";
        const char* before = "";
        const char* after = "";
    };
    const Case cases[] = {
        {"a leave mark set",
         [](CalendarBook& b) {
             return b.SetLeave({MakeDate(2026, 5, 7), LeaveKind::Annual, 0, "回老家"});
         },
         {Action::Add},
         SourceKind::Typed,
         "2026-05-07",
         "类别",
         "(none)",
         "年假"},
        {"a leave mark replaced",
         [](CalendarBook& b) {
             return b.SetLeave({MakeDate(2026, 5, 6), LeaveKind::Sick, 30, "新"});
         },
         {Action::Modify},
         SourceKind::Typed,
         "2026-05-06",
         "分钟",
         "0",
         "30"},
        {"a leave mark cleared",
         [](CalendarBook& b) { return b.ClearLeave(MakeDate(2026, 5, 6)); },
         {Action::Remove},
         SourceKind::Typed,
         "2026-05-06",
         "类别",
         "调休",
         "(none)"},
        {"a kind marked by hand",
         [](CalendarBook& b) { return b.SetHandKind(MakeDate(2026, 5, 10), DayKind::Holiday); },
         {Action::Add},
         SourceKind::Typed,
         "2026-05-10",
         "内容",
         "(none)",
         "holiday"},
        {"a hand mark changed",
         [](CalendarBook& b) { return b.SetHandKind(MakeDate(2026, 5, 9), DayKind::HolidayBreak); },
         {Action::Modify},
         SourceKind::Typed,
         "2026-05-09",
         "内容",
         "makeup_workday",
         "holiday_break"},
        {"a hand mark cleared",
         [](CalendarBook& b) { return b.ClearHandKind(MakeDate(2026, 5, 9)); },
         {Action::Remove},
         SourceKind::Typed,
         "2026-05-09",
         "类别",
         "日期类型",
         "(none)"},
        {"a 加班说明 set",
         [](CalendarBook& b) {
             // The note's 内容 is the person and the reason joined by a newline; the channel does
             // not appear in it.
             return b.SetOvertimeNote({MakeDate(2026, 5, 11), "李主管", OvertimeChannel::Email, "盘点"});
         },
         {Action::Add},
         SourceKind::Typed,
         "2026-05-11",
         "内容",
         "(none)",
         "李主管\n盘点"},
        {"an arrangement of a new year imported",
         [](CalendarBook& b) { return b.ImportArrangement(Parsed("2028 元旦 off 0101\n"), "b.json", "abc"); },
         {Action::Add},
         SourceKind::Imported,
         "2028-01-01",
         "类别",
         "(none)",
         "节假日安排"},
        {"an arrangement replacing a year: its old part removed and the new added in one change",
         [](CalendarBook& b) { return b.ImportArrangement(Parsed("2027 元旦 off 0101-0102\n"), "b.json", "abc"); },
         {Action::Remove, Action::Add},
         SourceKind::Imported,
         "2027-01-01",
         "类别",
         "节假日安排",
         "(none)"},
        {"a leave mark cleared where there is none",
         [](CalendarBook& b) { return b.ClearLeave(MakeDate(2026, 5, 8)); },
         {}},
        {"a hand mark set as it is", [](CalendarBook& b) { return b.ClearHandKind(MakeDate(2026, 5, 12)); }, {}},
        {"the same arrangement again",
         [](CalendarBook& b) { return b.ImportArrangement(Parsed("2027 元旦 off 0101\n"), "c.json", "abc"); },
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Removing the book file makes every case begin from the same fixture rather than from the
        // previous case's changes.
        fs::remove(CalendarBookPath());
        std::size_t before = 0;
        {
            CalendarBook book;
            ASSERT_TRUE(book.Open());
            Fixture(book);
            before = entries().size();
            ASSERT_TRUE(c.change(book)) << book.lastError();
        }
        std::vector<history::Entry> written = entries();
        ASSERT_GE(written.size(), before);
        // Drops the fixture's entries so only those this change wrote remain; the ASSERT_GE above
        // keeps the erase within the vector.
        written.erase(written.begin(), written.begin() + static_cast<std::ptrdiff_t>(before));
        std::vector<Action> actions;
        for (const history::Entry& entry : written) {
            actions.push_back(entry.action);
            // Every entry must share the change number of the first, so a removal followed by an
            // addition still counts as one change.
            EXPECT_EQ(entry.change, written.front().number) << "one change";
            EXPECT_EQ(entry.source.kind, c.source);
            // Imported entries name the file and the SHA-256 of the text passed as the third
            // argument, here abc.
            if (c.source == SourceKind::Imported) {
                EXPECT_EQ(entry.source.fileName, "b.json");
                EXPECT_EQ(entry.source.fileSha256, kAbcSha256);
            }
        }
        EXPECT_EQ(actions, c.actions);
        if (!written.empty()) {
            EXPECT_EQ(written.front().workDate, c.date);
            EXPECT_EQ(valueOf(written.front().before, c.field), c.before);
            EXPECT_EQ(valueOf(written.front().after, c.field), c.after);
        }
        expectIntact(c.what);
    }
}

// Every record the book adds carries in its entry the id of what it marks:
// a kind of mark and its day (a hand mark and a note of one day differ), an
// arrangement's year and part (imported again, the same id), the same in
// any book; a record rewritten in place keeps its identity, and with it its
// id.
TEST_F(BookHistoryTest, EachRecordAddedCarriesTheIdOfWhatItMarks) {
    {
        // Besides the fixture, the leave mark is modified in place, and 2027 is imported again as
        // two days, which removes its old part and adds the new one.
        CalendarBook book;
        ASSERT_TRUE(book.Open());
        Fixture(book);
        ASSERT_TRUE(book.SetLeave({MakeDate(2026, 5, 6), LeaveKind::Sick, 30, "改"}));
        ASSERT_TRUE(book.ImportArrangement(Parsed("2027 元旦 off 0101-0102\n"), "b.json", "abc"));
    }
    RecordStore store;
    ASSERT_TRUE(store.Open(CalendarBookPath(), kCalendarBookAlias, AccessPassword()));
    std::vector<std::string> added, others;
    // Sorts the journal's entries by their head line: ids of additions go to added in journal
    // order, and all others go to others.
    ASSERT_TRUE(store.ReadJournal({}, [&](const JournalRead& read) {
        const std::optional<history::HeadLine> head = history::ReadHeadLine(read.entry.bytes);
        EXPECT_TRUE(head);
        (head && head->action == Action::Add ? added : others).push_back(history::RecordIdOf(read.entry.bytes));
        return true;
    }));
    // Four additions come from the fixture and one from the second import of 2027.
    ASSERT_EQ(added.size(), 5u); // leave, hand mark, 2027, note, 2027 again
    for (const std::string& id : added) EXPECT_TRUE(history::IsRecordId(id)) << id;
    // The first four ids are distinct, including those of the hand mark and the note, which share
    // a day.
    EXPECT_EQ(std::set<std::string>(added.begin(), added.begin() + 4).size(), 4u) << "ids repeat";
    // The reimported 2027 part gets the same id as its first import, because the id follows the
    // year and the part.
    EXPECT_EQ(added[4], added[2]) << "2027's part 1, imported again";
    // Every call builds texts with the same 内容, so only the category, the date and 分钟 vary between
    // them.
    const auto texts = [](const char* category, const char* date, const char* minutes) {
        return history::RecordTexts{{"日期", date}, {"类别", category}, {"分钟", minutes}, {"内容", "x"}};
    };
    // A 病假 of 30 minutes maps to the id of the leave that was added as 调休 with 0 minutes: for a
    // leave, the id follows the day and not the values.
    EXPECT_EQ(MarkRecordId(texts("病假", "2026-05-06", "30")), added[0]) << "the leave mark, whatever its values";
    EXPECT_EQ(MarkRecordId(texts("节假日安排", "2027-01-01", "1")), added[2]);
    // For an arrangement record, a 分钟 value of 2 gives a different id than 1; the test names this
    // another part.
    EXPECT_NE(MarkRecordId(texts("节假日安排", "2027-01-01", "2")), added[2]) << "another part";
    EXPECT_EQ(MarkRecordId(texts("不认识的类别", "2026-05-06", "0")), "") << "not a mark: no id";
    for (const std::string& id : others) EXPECT_EQ(id, "") << "only an addition gives an id";

    // ReadRecordIds maps each record identity to the id its addition carried, and there are five
    // of them.
    const std::optional<std::map<std::int64_t, std::string>> ids = history::ReadRecordIds(store);
    ASSERT_TRUE(ids);
    EXPECT_EQ(ids->size(), 5u);
    // The leave mark, modified since, is still the record its addition named.
    const std::vector<history::Entry> all = entries();
    const auto modified =
        std::find_if(all.begin(), all.end(), [](const history::Entry& e) { return e.action == Action::Modify; });
    ASSERT_NE(modified, all.end());
    // The modified leave's identity still maps to the first added id, and the store reports the
    // same identity for record 1, so rewriting in place kept both.
    EXPECT_EQ(ids->at(modified->identity), added.front());
    EXPECT_EQ(store.RecordIdentity(1), modified->identity);
}

// A book written before its history opens as it was; its first change
// begins the history with 起始, which fixes the records already there.
TEST_F(BookHistoryTest, ABookWithoutAHistoryBeginsItAtItsFirstChange) {
    {
        CalendarBook book;
        ASSERT_TRUE(book.Open());
    }
    {
        // Written as an earlier version wrote its marks: records alone.
        RecordStore store;
        ASSERT_TRUE(store.Open(CalendarBookPath(), kCalendarBookAlias, AccessPassword()));
        // Fields in the order date, category, minutes, content and time written, with text in GBK,
        // stored as bare records with no history entry.
        const auto record = [](Date date, std::string_view category, int minutes, std::string_view content) {
            return FieldValues{FieldValue::OfDateTime(DateTimeOf(date)), FieldValue::OfText(Gbk(category)),
                               FieldValue::OfInteger(minutes), FieldValue::OfText(Gbk(content)),
                               FieldValue::OfDateTime(CurrentDateTime())};
        };
        ASSERT_TRUE(store.AddRecords({record(MakeDate(2026, 3, 2), "调休", 0, "旧的"),
                                      record(MakeDate(2026, 3, 7), "日期类型", 0, "makeup_workday")}));
    }
    CalendarBook book;
    ASSERT_TRUE(book.Open());
    // The old records load as one leave mark and one hand mark, the history is still empty, and an
    // empty history verifies as intact.
    EXPECT_EQ(book.leaveMarks().size(), 1u);
    EXPECT_EQ(book.handKinds().size(), 1u);
    EXPECT_TRUE(entries().empty());
    expectIntact("no history yet");

    // The first change writes Start, counting the two records already there, and then a Modify
    // whose before-content is the old 旧的.
    ASSERT_TRUE(book.SetLeave({MakeDate(2026, 3, 2), LeaveKind::Annual, 0, "新的"}));
    const std::vector<history::Entry> written = entries();
    ASSERT_EQ(written.size(), 2u);
    EXPECT_EQ(written[0].action, Action::Start);
    EXPECT_EQ(written[0].startRecords, 2);
    EXPECT_EQ(written[1].action, Action::Modify);
    EXPECT_EQ(valueOf(written[1].before, "内容"), "旧的");
    expectIntact("begun");
}

// A restored copy of the book notes its restore (恢复, the backup's name and
// the head of the history it replaces) before it takes the book's place.
TEST_F(BookHistoryTest, ARestoredCopyNotesItsRestoreAndTheHeadItReplaces) {
    // The backup is a copy taken after the leave was set and before it was cleared.
    const std::string backup = scratch.path("backup-CAL.edb");
    {
        CalendarBook book;
        ASSERT_TRUE(book.Open());
        ASSERT_TRUE(book.SetLeave({MakeDate(2026, 3, 2), LeaveKind::Annual, 0, ""}));
    }
    fs::copy_file(CalendarBookPath(), backup);
    {
        CalendarBook book;
        ASSERT_TRUE(book.Open());
        ASSERT_TRUE(book.ClearLeave(MakeDate(2026, 3, 2)));
    }
    // The hash of the live book's last entry, which the backup lacks; the restore note must name
    // it as the head it replaces.
    const std::string replaced = entries().back().hash;
    // Writes the restore note into the backup, not into the live book, and the test requires a
    // return of 0. The last argument becomes the note's source file name.
    ASSERT_EQ(history::NoteRestoredFile(backup, CalendarBookPath(), kCalendarBookAlias, "2026-12-13_090503"), 0);
    const std::vector<history::Entry> restored = entries(backup);
    ASSERT_EQ(restored.size(), 3u);
    EXPECT_EQ(restored.back().action, Action::Note);
    EXPECT_EQ(restored.back().source.kind, SourceKind::Restored);
    EXPECT_EQ(restored.back().source.fileName, "2026-12-13_090503");
    EXPECT_EQ(restored.back().source.replacedHead, replaced);
    expectIntact("restored", backup);
    CalendarBook book;
    // The restored copy still holds the leave that was later cleared in the live book.
    ASSERT_TRUE(book.Open(backup));
    EXPECT_EQ(book.leaveMarks().size(), 1u);
}

} // namespace
} // namespace qs::calendar
