// Crashes at every file call of each change of the calendar book: its
// records and its history entries move together, both or neither.
//
// Each change runs in a child process with the store's FileTraceShim
// preloaded (store/tests/crash/CrashReplay.h).
// - Kill: the child is killed before its Nth file-changing call, for every
//   N the change makes. The book opened afterwards must hold the marks and
//   the history from before the change, or both from after it, and its
//   history must check whole.
// - Power cut: after every prefix of the traced calls, with what was not
//   synced kept or dropped, the same; once the change returned, only after.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "calendar/core/CalendarBook.h"
#include "history/core/Verify.h"
#include "store/Gbk.h"
#include "store/RecordFiles.h"
#include "store/RecordStore.h"
#include "store/testing/ScratchFolder.h"
#include "store/tests/crash/CrashReplay.h"

namespace qs::calendar {
namespace {

using namespace qs::crash;
namespace fs = std::filesystem;

const char* gProgram = nullptr; // this executable, run again as the child

Arrangement Parsed(std::string_view text) {
    ArrangementParse parse = ParseArrangementText(text);
    return parse.arrangement ? *parse.arrangement : Arrangement();
}

struct Change {
    std::string name;
    bool withHistory; // the book starts with a history (else the change begins it)
    std::function<bool(CalendarBook&)> run;
};

const std::vector<Change>& changes() {
    static const std::vector<Change> all = {
        {"first", false,
         [](CalendarBook& b) {
             return b.SetLeave({MakeDate(2026, 5, 7), LeaveKind::Annual, 0, ""});
         }},
        {"leave", true,
         [](CalendarBook& b) {
             return b.SetLeave({MakeDate(2026, 5, 7), LeaveKind::Annual, 0, ""});
         }},
        {"replace_leave", true,
         [](CalendarBook& b) {
             return b.SetLeave({MakeDate(2026, 5, 6), LeaveKind::Sick, 30, "改"});
         }},
        {"clear_leave", true, [](CalendarBook& b) { return b.ClearLeave(MakeDate(2026, 5, 6)); }},
        {"hand_kind", true, [](CalendarBook& b) { return b.SetHandKind(MakeDate(2026, 5, 10), DayKind::Holiday); }},
        {"clear_hand_kind", true, [](CalendarBook& b) { return b.ClearHandKind(MakeDate(2026, 5, 9)); }},
        {"import", true,
         [](CalendarBook& b) {
             return b.ImportArrangement(Parsed("2027 元旦 off 0101-0102\n2028 元旦 off 0101\n"), "b.json", "b");
         }},
        {"note", true,
         [](CalendarBook& b) {
             return b.SetOvertimeNote({MakeDate(2026, 5, 11), "李主管", OvertimeChannel::Email, "盘点"});
         }},
    };
    return all;
}

const Change& changeNamed(const std::string& name) {
    for (const Change& change : changes())
        if (change.name == name) return change;
    std::abort();
}

int runChange(const std::string& name, const std::string& folder) {
    SetProgramDirectory(folder);
    CalendarBook book;
    if (!book.Open()) return 2;
    return changeNamed(name).run(book) ? 0 : 3;
}

// The starting book: its marks written with a history, or as records alone
// (a book from before the history).
void makeStartingFolder(const Change& change, const std::string& folder) {
    fs::create_directories(folder);
    SetProgramDirectory(folder);
    {
        CalendarBook book;
        ASSERT_TRUE(book.Open());
        if (change.withHistory) {
            ASSERT_TRUE(book.SetLeave({MakeDate(2026, 5, 6), LeaveKind::InLieu, 0, "旧"}));
            ASSERT_TRUE(book.SetHandKind(MakeDate(2026, 5, 9), DayKind::MakeupWorkday));
            ASSERT_TRUE(book.ImportArrangement(Parsed("2027 元旦 off 0101\n"), "a.json", "a"));
            ASSERT_TRUE(book.SetOvertimeNote({MakeDate(2026, 5, 9), "张经理", OvertimeChannel::WeChat, "赶货"}));
        }
    }
    if (!change.withHistory) {
        RecordStore store;
        ASSERT_TRUE(store.Open(CalendarBookPath(), kCalendarBookAlias, AccessPassword()));
        ASSERT_TRUE(store.AddRecords(
            {{FieldValue::OfDateTime(DateTimeOf(MakeDate(2026, 5, 6))), FieldValue::OfText(Gbk("调休")),
              FieldValue::OfInteger(0), FieldValue::OfText(Gbk("旧")), FieldValue::OfDateTime(CurrentDateTime())}}));
    }
    SetProgramDirectory("");
}

// The book as read, with its history's length; "wrong: …" when it does not
// open or its history does not check.
std::string stateOf(const std::string& folder) {
    SetProgramDirectory(folder);
    std::ostringstream out;
    {
        CalendarBook book;
        if (!book.Open()) {
            SetProgramDirectory("");
            return "wrong: open " + std::to_string(book.lastError());
        }
        for (const auto& [date, mark] : book.leaveMarks())
            out << IsoText(date) << ' ' << LeaveMachineName(mark.kind) << ' ' << mark.minutes << ' ' << mark.note
                << '\n';
        for (const auto& [date, kind] : book.handKinds()) out << IsoText(date) << ' ' << MachineName(kind) << '\n';
        for (const auto& [date, note] : book.overtimeNotes()) out << IsoText(date) << " note " << note.work << '\n';
        out << ArrangementText(book.imported());
        if (!book.unreadableYears().empty()) out << "unreadable years\n";
    }
    RecordStore store;
    std::optional<history::Verdict> verdict;
    if (store.Open(CalendarBookPath(), kCalendarBookAlias, AccessPassword())) verdict = history::Verify(store);
    SetProgramDirectory("");
    if (!verdict) return "wrong: the history cannot be read";
    if (!verdict->intact()) return "wrong: " + (verdict->broken ? verdict->broken->reason : std::string("heads"));
    out << verdict->entries << " entries\n";
    return out.str();
}

struct Tally {
    int states = 0;
    std::vector<std::string> failures;
    void count(const std::string& state, const std::string& before, const std::string& after, bool acknowledged,
               const std::string& where) {
        ++states;
        const bool lost = acknowledged && state == before;
        if ((lost || (state != before && state != after)) && failures.size() < 5)
            failures.push_back(where + ": " + (lost ? "lost" : state));
    }
};

class BookCrash : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        makeStartingFolder(changeNamed(GetParam()), starting);
        before = stateOf(starting);
        // The state after the change, made without a crash.
        fs::copy(starting, reference);
        ASSERT_EQ(runChange(GetParam(), reference), 0);
        SetProgramDirectory("");
        after = stateOf(reference);
        ASSERT_NE(before, after);
        ASSERT_FALSE(before.starts_with("wrong")) << before;
        ASSERT_FALSE(after.starts_with("wrong")) << after;
    }
    void freshWorkFolder() {
        fs::remove_all(work);
        fs::copy(starting, work);
        fs::remove(log);
    }
    void report(const char* what, const Tally& tally) {
        std::cout << GetParam() << ", " << what << ": " << tally.states << " states checked\n";
        for (const std::string& failure : tally.failures) ADD_FAILURE() << failure;
    }

    qs::testing::ScratchFolder scratch;
    std::string starting = scratch.path("starting");
    std::string reference = scratch.path("reference");
    std::string work = scratch.path("work");
    std::string log = scratch.path("trace.log");
    std::string before, after;
};

TEST_P(BookCrash, AKillAtAnyFileCallLeavesTheMarksAndTheirHistoryTogether) {
    Tally tally;
    for (long killAt = 1;; ++killAt) {
        freshWorkFolder();
        const Child child = RunTraced(gProgram, {"--change", GetParam(), work}, work, log, killAt);
        if (!child.killed) {
            ASSERT_EQ(child.exitCode, 0) << "the change failed without a kill";
            EXPECT_EQ(stateOf(work), after);
            tally.count(stateOf(work), before, after, true, "no kill");
            break;
        }
        tally.count(stateOf(work), before, after, false, "killed at call " + std::to_string(killAt));
    }
    report("killed at every file call", tally);
}

TEST_P(BookCrash, APowerCutAtAnyPointKeepsThemTogetherAndLosesNothingAcknowledged) {
    freshWorkFolder();
    const Child child = RunTraced(gProgram, {"--change", GetParam(), work}, work, log, 0);
    ASSERT_FALSE(child.killed);
    ASSERT_EQ(child.exitCode, 0);
    Disk disk(starting);
    Tally tally;
    const std::string cut = scratch.path("cut");
    ASSERT_TRUE(ForEachPowerCutState(disk, ReadTrace(log), cut, [&](bool acknowledged, const std::string& where) {
        tally.count(stateOf(cut), before, after, acknowledged, where);
    }));
    report("power cut", tally);
}

INSTANTIATE_TEST_SUITE_P(Changes, BookCrash,
                         ::testing::Values("first", "leave", "replace_leave", "clear_leave", "hand_kind",
                                           "clear_hand_kind", "import", "note"),
                         [](const auto& info) { return info.param; });

} // namespace
} // namespace qs::calendar

int main(int argc, char** argv) {
    qs::calendar::gProgram = argv[0];
    if (argc == 4 && std::string(argv[1]) == "--change") return qs::calendar::runChange(argv[2], argv[3]);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
