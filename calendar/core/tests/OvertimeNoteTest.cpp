// Overtime notes in the calendar book: kept through a reopening beside the
// other entries, one a date, within their limits, in a book written before
// there were notes; and a month's notes as the JSON that goes with its records.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>

#include "calendar/core/CalendarBook.h"
#include "calendar/core/OvertimeNote.h"
#include "history/core/History.h"
#include "history/core/Verify.h"
#include "store/Gbk.h"
#include "store/RecordFiles.h"
#include "store/RecordStore.h"
#include "store/Vocabulary.h"
#include "store/testing/ScratchFolder.h"

namespace qs::calendar {
namespace {

namespace fs = std::filesystem;

class OvertimeNoteTest : public ::testing::Test {
protected:
    void SetUp() override { SetProgramDirectory(scratch.folder()); }
    void TearDown() override { SetProgramDirectory({}); }

    static int recordCount() {
        RecordStore store;
        EXPECT_TRUE(store.Open(CalendarBookPath(), kCalendarBookAlias, AccessPassword()));
        return store.RecordCount();
    }

    testing::ScratchFolder scratch;
};

TEST_F(OvertimeNoteTest, NotesSurviveAReopeningOneADate) {
    const OvertimeNote notes[] = {
        {MakeDate(2026, 3, 9), "张经理", OvertimeChannel::Spoken, "赶出口订单\n装箱到22点"},
        {MakeDate(2026, 3, 10), "生产部 李主管", OvertimeChannel::WeChat, "设备检修"},
        {MakeDate(2026, 3, 14), "", OvertimeChannel::Email, "盘点"}, // no arranger named
        {MakeDate(2026, 3, 31), "王总", OvertimeChannel::ApprovalSystem, ""},
        {MakeDate(2026, 4, 1), "王总", OvertimeChannel::ApprovalSystem, "月初结账"},
    };
    {
        CalendarBook book;
        ASSERT_TRUE(book.Open());
        ASSERT_TRUE(book.SetOvertimeNote({MakeDate(2026, 3, 9), "别人", OvertimeChannel::Email, "先写的"}));
        for (const OvertimeNote& note : notes) ASSERT_TRUE(book.SetOvertimeNote(note)) << note.work;
        // Blanks at the ends go; a blank note clears the date.
        ASSERT_TRUE(book.SetOvertimeNote({MakeDate(2026, 3, 20), "\u3000 张经理 ", OvertimeChannel::WeChat, "\n"}));
        ASSERT_TRUE(book.SetOvertimeNote({MakeDate(2026, 3, 21), "x", OvertimeChannel::WeChat, "y"}));
        ASSERT_TRUE(book.SetOvertimeNote({MakeDate(2026, 3, 21), " ", OvertimeChannel::WeChat, "\u3000\n"}));
        ASSERT_TRUE(book.ClearOvertimeNote(MakeDate(2026, 3, 22))); // nothing there: nothing to do
        EXPECT_EQ(book.overtimeNotes().count(MakeDate(2026, 3, 21)), 0u);
    }
    CalendarBook book;
    ASSERT_TRUE(book.Open());
    const std::vector<OvertimeNote> march = book.OvertimeNotesOf(2026, 3);
    ASSERT_EQ(march.size(), 5u);
    EXPECT_EQ(march[0], notes[0]);
    EXPECT_EQ(march[1], notes[1]);
    EXPECT_EQ(march[2], notes[2]);
    EXPECT_EQ(march[3], (OvertimeNote{MakeDate(2026, 3, 20), "张经理", OvertimeChannel::WeChat, ""}));
    EXPECT_EQ(march[4], notes[3]);
    EXPECT_EQ(book.OvertimeNotesOf(2026, 4), std::vector<OvertimeNote>{notes[4]});
    EXPECT_TRUE(book.OvertimeNotesOf(2026, 2).empty());
    // One record a date, the replaced and cleared ones gone.
    EXPECT_EQ(recordCount(), 6);

    ASSERT_TRUE(book.ClearOvertimeNote(MakeDate(2026, 3, 9)));
    CalendarBook again;
    ASSERT_TRUE(again.Open());
    EXPECT_EQ(again.overtimeNotes().count(MakeDate(2026, 3, 9)), 0u);
    EXPECT_EQ(again.overtimeNotes().size(), 5u);
}

// Each text is counted in GBK bytes once its ends are trimmed; a note that
// does not fit is refused whole, and neither the file nor the book changes.
TEST_F(OvertimeNoteTest, ANoteBeyondItsLimitsIsRefusedBeforeAnythingIsWritten) {
    const Date day = MakeDate(2026, 5, 6);
    const OvertimeNote kept{day, "张经理", OvertimeChannel::WeChat, "原来的"};
    {
        CalendarBook book;
        ASSERT_TRUE(book.Open());
        ASSERT_TRUE(book.SetOvertimeNote(kept));
    }
    std::string twenty;
    for (int i = 0; i < 20; ++i) twenty += "经";
    std::string work512;
    for (int i = 0; i < 256; ++i) work512 += "活";
    struct Case {
        const char* what;
        OvertimeNote note;
        bool fits;
    };
    const Case cases[] = {
        {"安排人 of 40 bytes", {day, twenty, OvertimeChannel::Spoken, "x"}, true},
        {"安排人 of 40 bytes between blanks", {day, "  " + twenty + "\u3000", OvertimeChannel::Spoken, "x"}, true},
        {"安排人 of 41 bytes", {day, twenty + "a", OvertimeChannel::Spoken, "x"}, false},
        {"内容 of 512 bytes with line breaks", {day, "a", OvertimeChannel::Spoken, work512}, true},
        {"内容 of 513 bytes", {day, "a", OvertimeChannel::Spoken, work512 + "b"}, false},
        {"安排人 of two lines", {day, "张经理\n李主管", OvertimeChannel::Spoken, "x"}, false},
        {"a character GBK cannot hold", {day, "张经理", OvertimeChannel::Spoken, "加班 \U0001F600"}, false},
        {"text that is no UTF-8", {day, "\xff", OvertimeChannel::Spoken, "x"}, false},
        {"a channel of none of the four", {day, "a", static_cast<OvertimeChannel>(7), "x"}, false},
        {"a date that does not exist", {MakeDate(2026, 2, 30), "a", OvertimeChannel::Spoken, "x"}, false},
        {"a date the records cannot hold", {MakeDate(10000, 1, 1), "a", OvertimeChannel::Spoken, "x"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(OvertimeNoteFits(TrimmedOvertimeNote(c.note)), c.fits);
        const auto bytes = fs::file_size(CalendarBookPath());
        CalendarBook book;
        ASSERT_TRUE(book.Open());
        if (c.fits) {
            ASSERT_TRUE(book.SetOvertimeNote(c.note)) << book.lastError();
            CalendarBook reopened;
            ASSERT_TRUE(reopened.Open());
            EXPECT_EQ(reopened.overtimeNotes().at(day), TrimmedOvertimeNote(c.note));
            ASSERT_TRUE(book.SetOvertimeNote(kept));
            continue;
        }
        EXPECT_FALSE(book.SetOvertimeNote(c.note));
        EXPECT_EQ(book.lastError(), err::kKindMismatch);
        EXPECT_EQ(book.overtimeNotes().at(day), kept);
        EXPECT_EQ(fs::file_size(CalendarBookPath()), bytes);
        CalendarBook reopened;
        ASSERT_TRUE(reopened.Open());
        EXPECT_EQ(reopened.overtimeNotes().at(day), kept);
    }
}

// A book written before there were notes (its records laid down with the
// store, as that version wrote them) opens, takes a note, and keeps every
// entry it had; its other entries go on changing without touching the note.
TEST_F(OvertimeNoteTest, ABookFromBeforeNotesOpensAndTakesANote) {
    {
        RecordStore store;
        ASSERT_TRUE(CreateRecordFile(store, CalendarBookPath(), CalendarBookFields(), kCalendarBookAlias));
        ASSERT_TRUE(store.Open(CalendarBookPath(), kCalendarBookAlias, AccessPassword()));
        const auto entry = [](Date date, const char* category, int minutes, const std::string& content) {
            return FieldValues{FieldValue::OfDateTime(DateTimeOf(date)), FieldValue::OfText(Gbk(category)),
                               FieldValue::OfInteger(minutes), FieldValue::OfText(content),
                               FieldValue::OfDateTime(MakeDateTime(2025, 12, 1, 9, 0))};
        };
        ASSERT_TRUE(store.AddRecords({
            entry(MakeDate(2026, 3, 9), "调休", 120, Gbk("下午")),
            entry(MakeDate(2026, 3, 14), "日期类型", 0, "makeup_workday"),
            entry(MakeDate(2027, 1, 1), "节假日安排", 1, Gbk("source old\n2027 元旦 off 0101\n")),
        }));
    }
    {
        CalendarBook book;
        ASSERT_TRUE(book.Open()) << book.lastError();
        EXPECT_TRUE(book.overtimeNotes().empty());
        ASSERT_TRUE(book.SetOvertimeNote({MakeDate(2026, 3, 9), "张经理", OvertimeChannel::Spoken, "赶货"}));
        ASSERT_TRUE(book.SetOvertimeNote({MakeDate(2026, 3, 14), "张经理", OvertimeChannel::WeChat, "补班加班"}));
    }
    {
        CalendarBook book;
        ASSERT_TRUE(book.Open());
        EXPECT_EQ(book.leaveMarks().at(MakeDate(2026, 3, 9)),
                  (LeaveMark{MakeDate(2026, 3, 9), LeaveKind::InLieu, 120, "下午"}));
        EXPECT_EQ(book.handKinds().at(MakeDate(2026, 3, 14)), DayKind::MakeupWorkday);
        EXPECT_EQ(book.imported().Years(), std::vector<int>{2027});
        EXPECT_EQ(book.overtimeNotes().size(), 2u);
        // The leave and the kind of the same dates change and go; the notes stay.
        ASSERT_TRUE(book.SetLeave({MakeDate(2026, 3, 9), LeaveKind::Annual, 0, ""}));
        ASSERT_TRUE(book.ClearHandKind(MakeDate(2026, 3, 14)));
        ASSERT_TRUE(book.ClearLeave(MakeDate(2026, 3, 9)));
    }
    CalendarBook book;
    ASSERT_TRUE(book.Open());
    EXPECT_TRUE(book.leaveMarks().empty());
    EXPECT_TRUE(book.handKinds().empty());
    EXPECT_EQ(book.overtimeNotes().at(MakeDate(2026, 3, 9)).work, "赶货");
    EXPECT_EQ(book.overtimeNotes().at(MakeDate(2026, 3, 14)).work, "补班加班");
    EXPECT_EQ(recordCount(), 3); // the two notes and the arrangement
}

// A note record that does not read (another program's, or damaged) is no
// note, the rest of the book stays, and the date's next note takes its place.
TEST_F(OvertimeNoteTest, ANoteThatDoesNotReadIsLeftOutAndReplacedByTheNext) {
    const Date day = MakeDate(2026, 6, 2);
    {
        CalendarBook book;
        ASSERT_TRUE(book.Open());
        ASSERT_TRUE(book.SetOvertimeNote({day, "张经理", OvertimeChannel::Email, "原来的"}));
        ASSERT_TRUE(book.SetLeave({MakeDate(2026, 6, 3), LeaveKind::Sick, 0, ""}));
    }
    const std::pair<int, const char*> damages[] = {{0, "张经理\n原来的"}, {5, "张经理\n原来的"}, {2, "没有换行"}};
    for (const auto& [channel, content] : damages) {
        SCOPED_TRACE(content);
        {
            RecordStore store;
            ASSERT_TRUE(store.Open(CalendarBookPath(), kCalendarBookAlias, AccessPassword()));
            ASSERT_TRUE(store.GoTo(1));
            FieldValues values(calendarbook::field::Count);
            values[calendarbook::field::Date] = FieldValue::OfDateTime(DateTimeOf(day));
            values[calendarbook::field::Category] = FieldValue::OfText(Gbk("加班说明"));
            values[calendarbook::field::Minutes] = FieldValue::OfInteger(channel);
            values[calendarbook::field::Content] = FieldValue::OfText(Gbk(content));
            ASSERT_TRUE(store.Modify(values));
        }
        CalendarBook book;
        ASSERT_TRUE(book.Open());
        EXPECT_TRUE(book.overtimeNotes().empty());
        EXPECT_EQ(book.leaveMarks().size(), 1u);
    }
    {
        CalendarBook book;
        ASSERT_TRUE(book.Open());
        ASSERT_TRUE(book.SetOvertimeNote({day, "李主管", OvertimeChannel::Spoken, "新的"}));
    }
    CalendarBook book;
    ASSERT_TRUE(book.Open());
    EXPECT_EQ(book.overtimeNotes().at(day).arranger, "李主管");
    EXPECT_EQ(recordCount(), 2);
}

// The month's notes as their own JSON: only that month's dates, every text
// as typed (quotes, backslashes, line breaks), read back by a JSON reader.
TEST(OvertimeNotesJson, AMonthsNotesReadBackAsTyped) {
    OvertimeNotes notes;
    const auto add = [&notes](Date date, std::string arranger, OvertimeChannel channel, std::string work) {
        notes[date] = OvertimeNote{date, std::move(arranger), channel, std::move(work)};
    };
    add(MakeDate(2028, 1, 31), "一月", OvertimeChannel::Spoken, "x");
    add(MakeDate(2028, 2, 1), "张\"经理\"", OvertimeChannel::WeChat, "赶货\n装箱 C:\\出口");
    add(MakeDate(2028, 2, 29), "", OvertimeChannel::ApprovalSystem, "月末");
    add(MakeDate(2028, 3, 1), "三月", OvertimeChannel::Email, "y");

    const nlohmann::json february = nlohmann::json::parse(OvertimeNotesMonthJson(notes, 2028, 2));
    EXPECT_EQ(february["month"], "2028-02");
    ASSERT_EQ(february["overtime_notes"].size(), 2u);
    EXPECT_EQ(february["overtime_notes"][0], (nlohmann::json{{"date", "2028-02-01"},
                                                             {"arranger", "张\"经理\""},
                                                             {"channel", "wechat"},
                                                             {"channel_name", "微信"},
                                                             {"work", "赶货\n装箱 C:\\出口"}}));
    EXPECT_EQ(february["overtime_notes"][1]["date"], "2028-02-29");
    EXPECT_EQ(february["overtime_notes"][1]["channel_name"], "审批系统");

    const nlohmann::json june = nlohmann::json::parse(OvertimeNotesMonthJson(notes, 2028, 6));
    EXPECT_EQ(june["month"], "2028-06");
    EXPECT_TRUE(june["overtime_notes"].empty());

    EXPECT_EQ(nlohmann::json::parse(OvertimeNoteJson(notes.at(MakeDate(2028, 2, 1)))),
              (nlohmann::json{{"arranger", "张\"经理\""}, {"channel", "wechat"}, {"work", "赶货\n装箱 C:\\出口"}}));
}

// What goes into a month's package of files: read from the book as it is,
// never making one, and a book that cannot be read said by its code.
TEST_F(OvertimeNoteTest, AMonthsNotesAreReadForItsFilesWithoutMakingABook) {
    int error = -1;
    const std::optional<std::string> none = ReadMonthOvertimeNotesJson(2026, 3, error);
    ASSERT_TRUE(none);
    EXPECT_EQ(error, 0);
    EXPECT_TRUE(nlohmann::json::parse(*none)["overtime_notes"].empty());
    EXPECT_FALSE(fs::exists(CalendarBookPath()));

    OvertimeNotes notes;
    {
        CalendarBook book;
        ASSERT_TRUE(book.Open());
        ASSERT_TRUE(book.SetOvertimeNote({MakeDate(2026, 3, 9), "张经理", OvertimeChannel::Email, "赶货"}));
        ASSERT_TRUE(book.SetOvertimeNote({MakeDate(2026, 4, 9), "张经理", OvertimeChannel::Email, "四月"}));
        notes = book.overtimeNotes();
    }
    EXPECT_EQ(ReadMonthOvertimeNotesJson(2026, 3, error), OvertimeNotesMonthJson(notes, 2026, 3));
    EXPECT_EQ(nlohmann::json::parse(*ReadMonthOvertimeNotesJson(2026, 3, error))["overtime_notes"].size(), 1u);

    fs::remove(CalendarBookPath());
    {
        RecordStore store;
        ASSERT_TRUE(CreateRecordFile(store, CalendarBookPath(), UserFields(), kUserAlias));
    }
    EXPECT_EQ(ReadMonthOvertimeNotesJson(2026, 3, error), std::nullopt);
    EXPECT_EQ(error, err::kFieldNotFound);
}

// Each change of a note is an entry of the book's own history, in the
// book's file: added, changed and cleared, each typed (录入) and dated, in
// one chain with the leave mark before them; the history checks whole.
TEST_F(OvertimeNoteTest, EachChangeOfANoteIsAnEntryOfTheBooksHistory) {
    {
        CalendarBook book;
        ASSERT_TRUE(book.Open());
        ASSERT_TRUE(book.SetLeave({MakeDate(2026, 3, 6), LeaveKind::Annual, 0, ""}));
        ASSERT_TRUE(book.SetOvertimeNote({MakeDate(2026, 3, 9), "张经理", OvertimeChannel::WeChat, "赶货"}));
        ASSERT_TRUE(book.SetOvertimeNote({MakeDate(2026, 3, 9), "李主任", OvertimeChannel::Email, "赶货"}));
        ASSERT_TRUE(book.ClearOvertimeNote(MakeDate(2026, 3, 9)));
        ASSERT_TRUE(book.SetOvertimeNote({MakeDate(2026, 3, 10), "李主任", OvertimeChannel::Spoken, "盘点"}));
        EXPECT_EQ(book.overtimeNotes().size(), 1u);
    }
    RecordStore store;
    ASSERT_TRUE(store.Open(CalendarBookPath(), kCalendarBookAlias, AccessPassword()));
    const std::optional<std::vector<history::Entry>> entries = history::ReadAll(store);
    ASSERT_TRUE(entries);
    std::vector<std::string> read;
    for (const history::Entry& entry : *entries) {
        read.push_back(std::to_string(static_cast<int>(entry.action)) + " " + entry.workDate);
        if (entry.action != history::Action::Start) {
            EXPECT_EQ(entry.source.kind, history::SourceKind::Typed);
        }
    }
    using history::Action;
    const auto line = [](Action action, const char* date) {
        return std::to_string(static_cast<int>(action)) + " " + date;
    };
    EXPECT_EQ(read, (std::vector<std::string>{line(Action::Start, ""), line(Action::Add, "2026-03-06"),
                                              line(Action::Add, "2026-03-09"), line(Action::Modify, "2026-03-09"),
                                              line(Action::Remove, "2026-03-09"), line(Action::Add, "2026-03-10")}));
    EXPECT_EQ((*entries)[0].startRecords, 0) << "the leave mark is the book's first change";
    const std::optional<history::Verdict> verdict = history::Verify(store);
    ASSERT_TRUE(verdict);
    EXPECT_TRUE(verdict->intact()) << (verdict->broken ? verdict->broken->reason : "");
    // The book reads back as written.
    CalendarBook again;
    ASSERT_TRUE(again.Open());
    ASSERT_EQ(again.overtimeNotes().size(), 1u);
    EXPECT_EQ(again.overtimeNotes().begin()->second.work, "盘点");
    EXPECT_EQ(again.leaveMarks().size(), 1u);
}

} // namespace
} // namespace qs::calendar
