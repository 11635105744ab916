// The calendar book carried beside the work log: two program folders, real
// work logs and calendar books, one sync folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "calendar/core/CalendarBook.h"
#include "history/core/History.h"
#include "history/core/Verify.h"
#include "store/testing/ScratchFolder.h"
#include "sync/exchange/CalendarExchange.h"
#include "sync/exchange/tests/ExchangeTesting.h"

namespace qs::sync {
namespace {

using namespace testing;
using calendar::CalendarBook;
using calendar::DayKind;
using calendar::LeaveKind;
using calendar::LeaveMark;

const DateTime kNow = MakeDateTime(2026, 12, 13, 9, 5, 3);
const calendar::Date kDay = MakeDate(2026, 12, 14);

calendar::Arrangement Parsed(std::string_view text) {
    calendar::ArrangementParse parse = calendar::ParseArrangementText(text);
    EXPECT_TRUE(parse.arrangement) << text;
    return parse.arrangement ? *parse.arrangement : calendar::Arrangement();
}

// A program folder with its work log (joined to the folder) and its
// calendar book, open as a window keeps it, and the book's exchange: made
// anew for a call (as a new process makes it), or kept (as the windows keep
// it for the run).
struct Machine {
    Machine(const fs::path& folder, int records)
        : program(folder, records), kept(program.folder(), kAccountPassword, bookPath()) {
        EXPECT_TRUE(book.Open(bookPath()));
    }
    std::string bookPath() const { return (program.folder() / "CAL.edb").string(); }
    CalendarExchange exchange() { return CalendarExchange(program.folder(), kAccountPassword, bookPath()); }
    // This machine's file of the book in the sync folder.
    fs::path bookFile(const fs::path& syncFolder) const {
        Outcome outcome;
        const std::optional<SyncSettings> settings = ReadSettings(program.folder(), outcome);
        EXPECT_TRUE(settings);
        return syncFolder / LogFileName(settings ? settings->machine.id : MachineId(), CalendarBookCarried().format);
    }
    // The book as a new reading of its file finds it.
    std::unique_ptr<CalendarBook> reread() {
        auto fresh = std::make_unique<CalendarBook>();
        EXPECT_TRUE(fresh->Open(bookPath()));
        return fresh;
    }
    std::vector<history::Entry> history() {
        RecordStore store;
        EXPECT_TRUE(store.Open(bookPath(), kCalendarBookAlias, AccessPassword()));
        return history::ReadAll(store).value_or(std::vector<history::Entry>{});
    }
    bool historyIntact() {
        RecordStore store;
        EXPECT_TRUE(store.Open(bookPath(), kCalendarBookAlias, AccessPassword()));
        const std::optional<history::Verdict> verdict = history::Verify(store);
        if (verdict && verdict->broken)
            ADD_FAILURE() << "entry " << verdict->broken->entry << ": " << verdict->broken->reason;
        return verdict && verdict->intact();
    }

    Program program;
    CalendarExchange kept;
    CalendarBook book;
};

class CalendarExchangeTest : public ::testing::Test {
protected:
    CalendarExchangeTest() {
        SetClock([this] { return now_; });
        fs::create_directories(at("同步"));
    }
    ~CalendarExchangeTest() override { SetClock({}); }

    void later(int seconds = 60) { now_ += seconds / 86400.0; }
    fs::path at(const std::string& name) const { return fs::path(root_.folder()) / name; }

    // Both machines joined, the office's log exchanged first.
    void join(Machine& office, Machine& home) {
        ASSERT_TRUE(office.program.join(at("同步"), "办公室").ok());
        ASSERT_TRUE(home.program.join(at("同步"), "家里").ok());
    }
    // Each machine's two exchanges, `rounds` times over.
    void exchange(std::initializer_list<Machine*> machines, int rounds = 2) {
        for (int round = 0; round < rounds; ++round)
            for (Machine* machine : machines) {
                EXPECT_TRUE(machine->program.exchange().run().outcome.ok());
                const ExchangeReport report = machine->exchange().run();
                EXPECT_TRUE(report.outcome.ok()) << Text(report.outcome);
            }
    }
    // The same with the machines' kept book exchanges.
    void exchangeKept(std::initializer_list<Machine*> machines, int rounds = 2) {
        for (int round = 0; round < rounds; ++round)
            for (Machine* machine : machines) {
                EXPECT_TRUE(machine->program.exchange().run().outcome.ok());
                const ExchangeReport report = machine->kept.run();
                EXPECT_TRUE(report.outcome.ok()) << Text(report.outcome);
            }
    }

    qs::testing::ScratchFolder root_;
    DateTime now_ = kNow;
};

TEST_F(CalendarExchangeTest, MarksMadeOnOneShowOnTheOtherWithASyncEntry) {
    Machine office(at("办公室"), 2), home(at("家里"), 0);
    // One mark there before the book joined (it gets its id at joining),
    // the others after.
    ASSERT_TRUE(office.book.SetLeave({MakeDate(2026, 12, 1), LeaveKind::Annual, 0, "回老家"}));
    join(office, home);
    ExchangeReport report = office.exchange().run();
    ASSERT_TRUE(report.outcome.ok()) << Text(report.outcome);
    EXPECT_EQ(report.published, 1u) << "the book's own mark, not the work log's records";
    later();
    ASSERT_TRUE(office.book.SetLeave({kDay, LeaveKind::Sick, 120, "看病"}));
    ASSERT_TRUE(office.book.SetHandKind(MakeDate(2026, 12, 19), DayKind::MakeupWorkday));
    ASSERT_TRUE(
        office.book.SetOvertimeNote({MakeDate(2026, 12, 19), "张经理", calendar::OvertimeChannel::WeChat, "赶货"}));
    ASSERT_TRUE(office.book.ImportArrangement(Parsed("source a.json\n2027 元旦 off 0101\n"), "a.json", "2027"));
    EXPECT_EQ(office.exchange().run().published, 4u);

    report = home.exchange().run();
    ASSERT_TRUE(report.outcome.ok()) << Text(report.outcome);
    EXPECT_EQ(report.applied, 5u);
    EXPECT_TRUE(report.newConflicts.empty());
    EXPECT_EQ(home.program.store().RecordCount(), 0) << "the work log carries none of the book's marks";

    const std::unique_ptr<CalendarBook> fresh = home.reread();
    const CalendarBook& there = *fresh;
    EXPECT_EQ(there.leaveMarks(), office.book.leaveMarks());
    EXPECT_EQ(there.handKinds(), office.book.handKinds());
    EXPECT_EQ(there.overtimeNotes(), office.book.overtimeNotes());
    EXPECT_EQ(there.MakeCalendar().HasArrangement(2027), true);
    EXPECT_EQ(there.imported().source, "a.json");
    const std::vector<history::Entry> entries = home.history();
    ASSERT_FALSE(entries.empty());
    EXPECT_EQ(history::SourceText(entries.back().source), "同步（办公室）");
    EXPECT_TRUE(home.historyIntact());
    EXPECT_TRUE(office.historyIntact());

    // The book home kept open since before the exchange changes the file as
    // it is now: the mark the office made is changed, not marked twice.
    later();
    ASSERT_TRUE(home.book.SetLeave({kDay, LeaveKind::Sick, 240, "看病"}));
    EXPECT_EQ(home.book.leaveMarks().size(), 2u);
    EXPECT_EQ(home.reread()->leaveMarks().at(kDay).minutes, 240);
    {
        RecordStore store;
        ASSERT_TRUE(store.Open(home.bookPath(), kCalendarBookAlias, AccessPassword()));
        EXPECT_EQ(store.RecordCount(), 5) << "two leave marks, a kind of day, a note and 2027";
    }
    exchange({&home, &office});
    EXPECT_EQ(office.reread()->leaveMarks(), home.reread()->leaveMarks());
    EXPECT_EQ(office.reread()->leaveMarks().at(kDay).minutes, 240);
    EXPECT_TRUE(office.exchange().openConflicts().empty());
}

// Two machines mark one day while apart: one mark of it on both, and a
// conflict only where the values differ.
TEST_F(CalendarExchangeTest, OneDayMarkedOnBothApartIsOneMark) {
    struct Case {
        const char* what;
        std::function<bool(CalendarBook&)> office, home;
        std::vector<std::string> fields; // of the conflicts
        const char* mark;
        const char* day = "2026-12-14";
    };
    const auto leave = [](LeaveKind kind, int minutes, const char* note = "") {
        return [=](CalendarBook& b) { return b.SetLeave({kDay, kind, minutes, note}); };
    };
    const auto kind = [](DayKind kind) { return [=](CalendarBook& b) { return b.SetHandKind(kDay, kind); }; };
    const auto import2027 = [](const char* text) {
        return [=](CalendarBook& b) { return b.ImportArrangement(Parsed(text), "a.json", "x"); };
    };
    const Case cases[] = {
        {"leave of two kinds", leave(LeaveKind::Annual, 0), leave(LeaveKind::Sick, 0), {"类别"}, "请假"},
        {"leave of two kinds and lengths",
         leave(LeaveKind::Annual, 0),
         leave(LeaveKind::Sick, 120),
         {"类别", "分钟"},
         "请假"},
        {"the same leave", leave(LeaveKind::Annual, 0, "同"), leave(LeaveKind::Annual, 0, "同"), {}, ""},
        {"two kinds of day", kind(DayKind::Holiday), kind(DayKind::MakeupWorkday), {"内容"}, "日期类型"},
        // An imported year's part is named by its year and number.
        {"the same 2027 imported",
         import2027("source a.json\n2027 元旦 off 0101\n"),
         import2027("source a.json\n2027 元旦 off 0101\n"),
         {},
         ""},
        {"two 2027s imported",
         import2027("source a.json\n2027 元旦 off 0101\n"),
         import2027("source b.json\n2027 元旦 off 0101-0102\n"),
         {"内容"},
         "节假日安排",
         "2027-01-01"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string tag = std::to_string(++n);
        fs::create_directories(at("同步" + tag));
        Machine office(at("办公室" + tag), 0), home(at("家里" + tag), 0);
        ASSERT_TRUE(office.program.join(at("同步" + tag), "办公室").ok());
        ASSERT_TRUE(home.program.join(at("同步" + tag), "家里").ok());
        exchange({&office, &home});
        later();
        ASSERT_TRUE(c.office(office.book));
        later();
        ASSERT_TRUE(c.home(home.book));
        office.exchange().run();
        ExchangeReport report = home.exchange().run();
        ASSERT_TRUE(report.outcome.ok()) << Text(report.outcome);
        const std::vector<ConflictView> open = home.exchange().openConflicts();
        // Each field the two differ in is a conflict of its own, new once.
        std::vector<std::string> fields, told;
        for (const ConflictView& conflict : open) fields.push_back(conflict.field);
        for (const ConflictView& conflict : report.newConflicts) told.push_back(conflict.field);
        std::sort(fields.begin(), fields.end());
        std::sort(told.begin(), told.end());
        std::vector<std::string> expected = c.fields;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(fields, expected);
        EXPECT_EQ(told, expected);
        for (const ConflictView& conflict : open) {
            EXPECT_EQ(conflict.workDate, c.day);
            EXPECT_EQ(conflict.mark, c.mark);
            EXPECT_EQ(conflict.book, kCalendarBookName);
            EXPECT_EQ(conflict.firstMachine, "办公室");
            EXPECT_EQ(conflict.secondMachine, "家里");
            // Settled on one, settled on both.
            ASSERT_TRUE(home.exchange().resolve(conflict, Side::First));
        }
        exchange({&home, &office});
        for (Machine* machine : {&office, &home}) {
            EXPECT_TRUE(machine->exchange().openConflicts().empty());
            EXPECT_TRUE(machine->historyIntact());
        }
        const std::unique_ptr<CalendarBook> first = office.reread(), second = home.reread();
        const CalendarBook &a = *first, &b = *second;
        EXPECT_EQ(a.leaveMarks(), b.leaveMarks());
        EXPECT_EQ(a.handKinds(), b.handKinds());
        EXPECT_EQ(a.imported().source, b.imported().source);
        EXPECT_NE(a.imported().source, "b.json") << "the office's import kept";
        EXPECT_EQ(a.MakeCalendar().HasArrangement(2027), b.MakeCalendar().HasArrangement(2027));
        EXPECT_EQ(a.leaveMarks().size() + a.handKinds().size(), b.leaveMarks().size() + b.handKinds().size());
        if (!a.leaveMarks().empty()) {
            EXPECT_EQ(a.leaveMarks().at(kDay).kind, LeaveKind::Annual);
        }
        if (!a.handKinds().empty()) {
            EXPECT_EQ(a.handKinds().at(kDay), DayKind::Holiday);
        }
        RecordStore store;
        ASSERT_TRUE(store.Open(home.bookPath(), kCalendarBookAlias, AccessPassword()));
        EXPECT_EQ(store.RecordCount(), 1) << "one record of the day (or of 2027's one part)";
    }
}

// Books that each held a mark of one day before they joined: the same mark
// agrees, marks that differ are a conflict like any other.
TEST_F(CalendarExchangeTest, MarksOfOneDayMadeBeforeJoiningDifferingAreAConflict) {
    Machine office(at("办公室"), 0), home(at("家里"), 0);
    ASSERT_TRUE(office.book.SetLeave({kDay, LeaveKind::Annual, 0, ""}));
    ASSERT_TRUE(home.book.SetLeave({kDay, LeaveKind::InLieu, 0, ""}));
    ASSERT_TRUE(office.book.SetHandKind(kDay, DayKind::Holiday));
    ASSERT_TRUE(home.book.SetHandKind(kDay, DayKind::Holiday));
    join(office, home);
    exchange({&office, &home});
    const std::vector<ConflictView> open = home.exchange().openConflicts();
    ASSERT_EQ(open.size(), 1u);
    EXPECT_EQ(open.front().field, "类别");
    EXPECT_EQ(office.exchange().openConflicts().size(), 1u);
    EXPECT_EQ(office.reread()->leaveMarks(), home.reread()->leaveMarks());
    EXPECT_EQ(office.reread()->handKinds(), home.reread()->handKinds());

    // The value the mark shows kept: a choice like any other.
    ASSERT_TRUE(home.exchange().resolve(open.front(), Side::Second));
    EXPECT_TRUE(home.exchange().openConflicts().empty());
    exchange({&home, &office});
    EXPECT_TRUE(office.exchange().openConflicts().empty());
    EXPECT_EQ(office.reread()->leaveMarks(), home.reread()->leaveMarks());
}

// A kept exchange reads each machine's file on from where it stopped: a
// frame already read and merged is not read again, so damage done to it
// since (a sync tool that rewrote bytes in place) keeps nothing new from
// arriving. A file cut, put back from an older copy, or a book put back
// from a copy is read again from its start, and nothing is missed.
TEST_F(CalendarExchangeTest, AKeptExchangeReadsOnlyWhatCameSince) {
    Machine office(at("办公室"), 0), home(at("家里"), 0);
    for (int day = 1; day <= 3; ++day)
        ASSERT_TRUE(office.book.SetLeave({MakeDate(2026, 11, day), LeaveKind::Annual, 0, "旧"}));
    join(office, home);
    exchangeKept({&office, &home});
    ASSERT_EQ(home.reread()->leaveMarks().size(), 3u);
    const fs::path officeFile = office.bookFile(at("同步"));
    const auto readTo = fs::file_size(officeFile);

    later();
    ASSERT_TRUE(office.book.SetLeave({kDay, LeaveKind::Sick, 0, "新"}));
    ASSERT_EQ(office.kept.run().published, 1u);
    {
        // A byte of the last frame home read, rewritten.
        std::fstream file(officeFile, std::ios::in | std::ios::out | std::ios::binary);
        file.seekg(static_cast<std::streamoff>(readTo) - 5);
        const char byte = static_cast<char>(file.get() ^ 0x5a);
        file.seekp(static_cast<std::streamoff>(readTo) - 5);
        file.put(byte);
    }
    ExchangeReport report = home.kept.run();
    ASSERT_TRUE(report.outcome.ok()) << Text(report.outcome);
    EXPECT_EQ(report.applied, 1u) << "the new mark, read after what was read before";
    EXPECT_TRUE(report.notices.empty()) << report.notices.front();
    EXPECT_EQ(home.reread()->leaveMarks().size(), 4u);

    struct Case {
        const char* what;
        std::function<void()> mend; // what happens to the office's file or home's book
    };
    const fs::path copy = at("copy"), bookCopy = at("CAL.copy");
    fs::copy_file(officeFile, copy);
    const Case cases[] = {
        {"the office's file cut inside a frame", [&] { fs::resize_file(officeFile, readTo - 7); }},
        {"the office's file put back from an older copy",
         [&] { fs::copy_file(copy, officeFile, fs::copy_options::overwrite_existing); }},
        {"home's book put back from a copy taken before the office's last mark",
         [&] {
             home.book.Close();
             fs::copy_file(bookCopy, home.bookPath(), fs::copy_options::overwrite_existing);
             ASSERT_TRUE(home.book.Open(home.bookPath()));
         }},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::copy_file(home.bookPath(), bookCopy, fs::copy_options::overwrite_existing);
        later();
        const calendar::Date day = MakeDate(2026, 12, 20 + n++);
        ASSERT_TRUE(office.book.SetLeave({day, LeaveKind::Personal, 60, "事"}));
        exchangeKept({&office, &home}, 1);
        ASSERT_TRUE(home.reread()->leaveMarks().contains(day));
        c.mend();
        later();
        ASSERT_TRUE(office.book.SetLeave({day, LeaveKind::Personal, 120, "事"}));
        exchangeKept({&office, &home});
        EXPECT_EQ(home.reread()->leaveMarks(), office.reread()->leaveMarks());
        EXPECT_EQ(home.reread()->leaveMarks().at(day).minutes, 120);
        EXPECT_TRUE(home.historyIntact());
    }
}

// A machine's file of the book gone from the folder (deleted by hand or by
// the sync tool) is told, as the work log's is, and once; the marks it
// brought stay, and its machine writes it again at its next exchange.
TEST_F(CalendarExchangeTest, AMachinesFileGoneIsToldAndTheNextExchangeGoesOn) {
    Machine office(at("办公室"), 0), home(at("家里"), 0);
    ASSERT_TRUE(office.book.SetLeave({kDay, LeaveKind::Annual, 0, ""}));
    ASSERT_TRUE(home.book.SetLeave({MakeDate(2026, 12, 15), LeaveKind::Sick, 0, ""}));
    join(office, home);
    exchangeKept({&office, &home});
    const auto marks = home.reread()->leaveMarks();
    ASSERT_EQ(marks.size(), 2u);

    ASSERT_TRUE(fs::remove(office.bookFile(at("同步"))));
    ExchangeReport report = home.kept.run();
    ASSERT_TRUE(report.outcome.ok()) << Text(report.outcome);
    EXPECT_EQ(report.notices,
              std::vector<std::string>{"“办公室”的同步文件不在同步文件夹里了，本机已经读到的修改都还在"});
    EXPECT_EQ(home.reread()->leaveMarks(), marks);
    EXPECT_TRUE(home.kept.run().notices.empty()) << "told once";

    later();
    ASSERT_TRUE(office.book.SetLeave({MakeDate(2026, 12, 16), LeaveKind::InLieu, 0, ""}));
    EXPECT_TRUE(office.kept.run().outcome.ok());
    EXPECT_TRUE(fs::exists(office.bookFile(at("同步"))));
    report = home.kept.run();
    ASSERT_TRUE(report.outcome.ok()) << Text(report.outcome);
    EXPECT_EQ(report.applied, 1u);
    EXPECT_TRUE(report.notices.empty()) << report.notices.front();
    EXPECT_EQ(home.reread()->leaveMarks(), office.reread()->leaveMarks());
    EXPECT_EQ(home.reread()->leaveMarks().size(), 3u);
}

// The files in the folder: one per machine and book, and a reader of the
// work log's passes over the book's.
TEST_F(CalendarExchangeTest, EachBookHasAFileOfItsOwnPerMachine) {
    Machine office(at("办公室"), 1), home(at("家里"), 0);
    ASSERT_TRUE(office.book.SetLeave({kDay, LeaveKind::Annual, 0, ""}));
    join(office, home);
    exchange({&office, &home});
    std::set<std::string> names;
    for (const auto& file : fs::directory_iterator(at("同步"))) names.insert(file.path().filename().string());
    const std::optional<SyncSettings> settings = [&] {
        Outcome outcome;
        return ReadSettings(office.program.folder(), outcome);
    }();
    ASSERT_TRUE(settings);
    EXPECT_TRUE(names.count(LogFileName(settings->machine.id)));
    EXPECT_TRUE(names.count(LogFileName(settings->machine.id, CalendarBookCarried().format)));
    EXPECT_EQ(names.size(), 5u) << "the key, and two files for each machine";
    EXPECT_EQ(home.program.store().RecordCount(), 1);
    EXPECT_EQ(home.reread()->leaveMarks().size(), 1u);
    const ExchangeReport report = home.program.exchange().run();
    EXPECT_TRUE(report.notices.empty()) << report.notices.front();
}

} // namespace
} // namespace qs::sync
