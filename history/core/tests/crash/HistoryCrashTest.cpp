// Crashes at every file call of each write of a change with its history
// entries: the records and the entries move together, both or neither.
//
// Each write runs in a child process with the store's FileTraceShim
// preloaded (store/tests/crash/CrashReplay.h).
// - Kill: the child is killed before its Nth file-changing call, for every
//   N the write makes. The next start must find the records and the history
//   from before the write, or both from after it, and the history intact.
// - Power cut: after every prefix of the traced calls, with what was not
//   synced kept or dropped, the same; once the write returned, only after.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <iostream>
#include <set>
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
#include "store/tests/crash/CrashReplay.h"

namespace qs::history {
namespace {

using namespace qs::crash;
namespace fs = std::filesystem;

// Set by main from argv[0]. Both tests start the child through it with "--write", the write's name
// and the work folder, and main routes that call to runWrite.
const char* gProgram = nullptr; // this executable, run again as the child
// The number of records in every starting file. namesBefore lists "day 1" to "day 6" from it, and
// "several" removes the record with this number.
constexpr int kRecords = 6;

// Records differ only in the name and in the notes that end with it; every other field comes from
// the first sample day.
FieldValues named(const std::string& name) {
    qs::testing::DayRecord record = qs::testing::SampleDay(1);
    record.name = name;
    record.notes = std::string(300, 'n') + name; // spread over pages
    return qs::testing::ValuesOf(record, MakeDateTime(2026, 12, 13));
}

// Only the Name slot is filled, but the vector still has a slot for every field.
FieldValues renamed(const std::string& name) {
    FieldValues values(worklog::field::Count);
    values[worklog::field::Name] = FieldValue::OfText(name);
    return values;
}

// One kind of write under test. run makes the write on an open store, apply makes the same change
// to namesBefore(), and entries is how many history entries the write must add.
struct Write {
    std::string name;
    bool withHistory; // the file starts with a history (else the write begins it)
    // Returns true when the write succeeded; runWrite turns false into exit code 3.
    std::function<bool(RecordStore&)> run;
    // Record numbers are 1-based and the vector is 0-based, so "modify", which goes to record 2,
    // changes n[1].
    std::function<void(std::vector<std::string>&)> apply;
    int entries; // entries the write adds
};

// Built once on first use, separately in the test process and in the child, so both look writes up
// by the same names. "undo" reverts the starting file's own change to record 3, so its apply puts
// back "day 3 first".
const std::vector<Write>& writes() {
    static const std::vector<Write> all = {
        {"add", true, [](RecordStore& s) { return AddRecord(s, named("added"), {SourceKind::Typed}); },
         [](std::vector<std::string>& n) { n.push_back("added"); }, 1},
        {"first", false, [](RecordStore& s) { return AddRecord(s, named("added"), {SourceKind::Typed}); },
         [](std::vector<std::string>& n) { n.push_back("added"); }, 2},
        {"modify", true,
         [](RecordStore& s) { return s.GoTo(2) && ModifyCurrent(s, renamed("changed"), {SourceKind::Typed}); },
         [](std::vector<std::string>& n) { n[1] = "changed"; }, 1},
        {"delete", true, [](RecordStore& s) { return s.GoTo(2) && RemoveCurrent(s, {SourceKind::Typed}); },
         [](std::vector<std::string>& n) { n.erase(n.begin() + 1); }, 1},
        {"import", true,
         [](RecordStore& s) {
             // Adds four records in one call, with the callback filling each one by its index; the
             // test expects one entry per record.
             return AddRecords(
                 s, 4,
                 [](std::size_t i, FieldValues& v) {
                     v = named("imported" + std::to_string(i));
                     return true;
                 },
                 {SourceKind::Imported});
         },
         [](std::vector<std::string>& n) {
             for (int i = 0; i < 4; ++i) n.push_back("imported" + std::to_string(i));
         },
         4},
        {"undo", true, [](RecordStore& s) { return Undo(s).result == UndoOutcome::Result::Done; },
         [](std::vector<std::string>& n) { n[2] = "day 3 first"; }, 1},
        {"several", true,
         [](RecordStore& s) {
             using Kind = RecordStore::RecordWrite::Kind;
             // Three record writes in one change: the last record is removed, record 1 is renamed,
             // and a new record with identity 0 is added. The test expects one entry for each.
             return WriteChange(s,
                                {{Kind::Remove, s.RecordIdentity(kRecords), {}},
                                 {Kind::Modify, s.RecordIdentity(1), renamed("restored")},
                                 {Kind::Add, 0, named("brought back")}},
                                {SourceKind::Undone});
         },
         [](std::vector<std::string>& n) {
             // Traced: day 1 to day 6 becomes restored, day 2, day 3, day 4, day 5, brought back.
             n.pop_back();
             n[0] = "restored";
             n.push_back("brought back");
         },
         3},
    };
    return all;
}

// A name missing from writes() aborts, in the test process or in the child.
const Write& writeNamed(const std::string& name) {
    for (const Write& write : writes())
        if (write.name == name) return write;
    std::abort();
}

std::vector<std::string> namesBefore() {
    std::vector<std::string> names;
    for (int n = 1; n <= kRecords; ++n) names.push_back("day " + std::to_string(n));
    return names;
}

// Runs in the child. It exits with 0 on success, 2 when the file did not open and 3 when the write
// returned false. Both tests require 0 from a child that was not killed.
int runWrite(const std::string& name, const std::string& folder) {
    // Set before opening, since OpenWorkLogFile takes no folder.
    SetProgramDirectory(folder);
    RecordStore store;
    if (!OpenWorkLogFile(store)) return 2;
    return writeNamed(name).run(store) ? 0 : 3;
}

// The starting file; with a history of two entries (起始 and a change).
std::int64_t makeStartingFolder(const Write& write, const std::string& folder) {
    fs::create_directories(folder);
    SetProgramDirectory(folder);
    const std::vector<std::string> names = namesBefore();
    // With a history, record 3 was "day 3 first" until its one change.
    qs::testing::MakeWorkLogFile(kRecords, [&](int n) {
        // Record 3 gets " first" only when there is a history, and the ModifyCurrent below renames
        // it to "day 3". So every starting file ends with namesBefore() and reports 2 entries with
        // a history, 0 without.
        return named(names[static_cast<std::size_t>(n - 1)] + (n == 3 && write.withHistory ? " first" : ""));
    });
    std::int64_t entries = 0;
    if (write.withHistory) {
        RecordStore store;
        EXPECT_TRUE(OpenWorkLogFile(store));
        EXPECT_TRUE(store.GoTo(3) && ModifyCurrent(store, renamed(names[2]), {SourceKind::Typed}));
        entries = 2;
    }
    SetProgramDirectory("");
    return entries;
}

// Before and After are the two states a crash may leave; Wrong covers everything else, including a
// file that will not open.
enum class Found { Before, After, Wrong };

struct Inspection {
    Found found = Found::Wrong;
    std::string detail;
};

// Found::Before needs the starting names and entriesBefore. Found::After needs the names after
// apply and entriesBefore + write.entries. For example, "import" with a history must show ten
// records and 6 entries.
Inspection inspect(const Write& write, const std::string& folder, std::int64_t entriesBefore) {
    SetProgramDirectory(folder);
    // Every return goes through finish, so the program directory is reset on each path.
    const auto finish = [](Found found, std::string detail) {
        SetProgramDirectory("");
        return Inspection{found, std::move(detail)};
    };
    RecordStore store;
    if (!OpenWorkLogFile(store)) return finish(Found::Wrong, "open " + std::to_string(LastErrorCode()));
    std::vector<std::string> names;
    std::string problem;
    // An unreadable record does not stop the read, and the number of the last such record becomes
    // the problem.
    store.ReadAll([&](const RecordStore::RecordRead& read) {
        if (read.code != 0) problem = "record " + std::to_string(read.recordNumber) + " unreadable";
        else names.push_back(GbkToUtf8(read.values[worklog::field::Name].text).text);
        return true;
    });
    if (!problem.empty()) return finish(Found::Wrong, problem);
    const std::optional<Verdict> verdict = Verify(store);
    if (!verdict) return finish(Found::Wrong, "the history cannot be read");
    if (!verdict->intact())
        return finish(Found::Wrong, verdict->broken ? verdict->broken->reason : std::string("heads"));
    std::vector<std::string> after = namesBefore();
    write.apply(after);
    // Before is tried first. Its entry count differs from After's by write.entries, which is at
    // least 1, so no state can match both.
    if (names == namesBefore() && verdict->entries == entriesBefore) return finish(Found::Before, {});
    if (names == after && verdict->entries == entriesBefore + write.entries) return finish(Found::After, {});
    return finish(Found::Wrong, std::to_string(names.size()) + " records, " + std::to_string(verdict->entries) +
                                    " entries");
}

struct Tally {
    int states = 0;
    std::vector<std::string> failures;
    // Every state is counted, but only the first five failures are kept. A state found Before
    // after the write was acknowledged counts as lost, even though the file is consistent.
    void count(const Inspection& inspection, bool acknowledged, const std::string& where) {
        ++states;
        const bool lost = acknowledged && inspection.found == Found::Before;
        if ((lost || inspection.found == Found::Wrong) && failures.size() < 5)
            failures.push_back(where + ": " + (lost ? "lost" : inspection.detail));
    }
};

class HistoryCrash : public ::testing::TestWithParam<std::string> {
protected:
    qs::testing::ScratchFolder scratch;
    // Members are initialised in declaration order. entriesBefore must stay below starting,
    // because makeStartingFolder fills that folder.
    std::string starting = scratch.path("starting");
    std::string work = scratch.path("work");
    std::string log = scratch.path("trace.log");
    std::int64_t entriesBefore = makeStartingFolder(writeNamed(GetParam()), starting);

    // Each run starts from a fresh copy of the starting folder and no trace log, so one kill's
    // leftovers never reach the next run.
    void freshWorkFolder() {
        fs::remove_all(work);
        fs::copy(starting, work);
        fs::remove(log);
    }
    void report(const char* what, const Tally& tally) {
        std::cout << GetParam() << ", " << what << ": " << tally.states << " states checked\n";
        for (const std::string& failure : tally.failures) ADD_FAILURE() << failure;
    }
};

TEST_P(HistoryCrash, AKillAtAnyFileCallLeavesTheRecordsAndTheirHistoryTogether) {
    const Write& write = writeNamed(GetParam());
    Tally tally;
    // killAt grows until the child runs to its end without a kill, that is, past the write's last
    // file-changing call, and that final run must show After. For example, a write of 12 calls
    // gives 12 killed states and a 13th run that is not killed.
    for (long killAt = 1;; ++killAt) {
        freshWorkFolder();
        const Child child = RunTraced(gProgram, {"--write", write.name, work}, work, log, killAt);
        if (!child.killed) {
            ASSERT_EQ(child.exitCode, 0) << "the write failed without a kill";
            const Inspection done = inspect(write, work, entriesBefore);
            EXPECT_EQ(done.found, Found::After) << done.detail;
            tally.count(done, true, "no kill");
            break;
        }
        // A killed write was never acknowledged, so Before passes here as well as After.
        tally.count(inspect(write, work, entriesBefore), false, "killed at call " + std::to_string(killAt));
    }
    report("killed at every file call", tally);
}

TEST_P(HistoryCrash, APowerCutAtAnyPointKeepsThemTogetherAndLosesNothingAcknowledged) {
    const Write& write = writeNamed(GetParam());
    freshWorkFolder();
    // With a kill point of 0 the child must run to its end and succeed, leaving the whole trace in
    // log.
    const Child child = RunTraced(gProgram, {"--write", write.name, work}, work, log, 0);
    ASSERT_FALSE(child.killed);
    ASSERT_EQ(child.exitCode, 0);
    // The replay starts from the starting folder, not from the work folder the child changed.
    Disk disk(starting);
    Tally tally;
    const std::string cut = scratch.path("cut");
    // The callback inspects each state the replay leaves in cut. acknowledged marks states after
    // the write returned, where only After passes.
    ASSERT_TRUE(ForEachPowerCutState(disk, ReadTrace(log), cut, [&](bool acknowledged, const std::string& where) {
        tally.count(inspect(write, cut, entriesBefore), acknowledged, where);
    }));
    report("power cut", tally);
}

INSTANTIATE_TEST_SUITE_P(Writes, HistoryCrash, ::testing::Values("add", "first", "modify", "delete", "import", "undo", "several"),
                         [](const auto& info) { return info.param; });

} // namespace
} // namespace qs::history

int main(int argc, char** argv) {
    // The child mode is checked before gtest sees the arguments, so a child process never runs the
    // tests.
    qs::history::gProgram = argv[0];
    if (argc == 4 && std::string(argv[1]) == "--write") return qs::history::runWrite(argv[2], argv[3]);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
