// Crashes at chosen points of each write of the work-log file: an add, a
// modify, a delete with its purge, a journaled write that changes and
// removes records it adds, a password change, the installation of
// the file, and the first look-up of a day, which builds the file's index of
// days and puts it in the file. Whatever a crash leaves, the records of each
// day looked up through the index are those a walk over every record finds:
// an index left stale or half written is never trusted.
//
// Each write runs in a child process with FileTraceShim preloaded.
// - Kill: the child is killed with SIGKILL before its Nth file-changing
//   call, for every N the write makes. What the system cache holds then is
//   what the next start finds: the file must open with the records from
//   before the write or from after it.
// - Power cut: the child runs to the end and its calls are traced. After
//   every prefix of the trace, the disk may have kept or dropped what was
//   not yet synced: the bytes written to each file (kept or dropped file by
//   file), and the folder's entries (created, deleted and renamed files). Each such disk is rebuilt in a
//   scratch folder and opened. Before the write returned, the file must hold
//   the records from before or from after it; once it returned, only those
//   from after (nothing acknowledged is lost).
//
// QS_CRASH_RECORDS sets how many records the file holds first (the longer
// run of tools/crash-test.sh uses more).
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>

#include "store/RecordFiles.h"
#include "store/tests/StoreTestSupport.h"
#include "store/tests/crash/CrashReplay.h"

namespace qs {
namespace {

using namespace qs::testing;
using namespace qs::crash;
namespace fs = std::filesystem;

const char* const kNewPassword = "a new password";
const char* gProgram = nullptr; // this executable, run again as the child

int recordCount() {
    const char* text = std::getenv("QS_CRASH_RECORDS");
    return text && std::atoi(text) > 2 ? std::atoi(text) : 12;
}

std::string dayName(int n) { return "day " + std::to_string(n); }

// A working day that tells itself apart by its name; long notes spread the
// records over many pages. Several records share each work date.
FieldValues workingDay(const std::string& name, DateTime workDate) {
    return {Text(name),    Text("company"), Text("address"), Date(40000), Date(workDate),
            Text("08:00"), Text("17:00"),   Text(""),        Text(""),    Text(std::string(300, 'n') + name),
            Date(40100.5)};
}

DateTime workDateOf(int n) { return 40100 + n % 5; }
constexpr DateTime kChangedDate = 40300;

std::size_t workDateField(RecordStore& store) { return store.FindField(worklog::kWorkDate).value().index; }

// A journal that writes an entry naming each record written.
class NamingJournal : public RecordStore::RecordJournal {
public:
    int begin(const JournalRead* last, const JournalAppend&) override {
        next_ = last ? last->entry.number + 1 : 1;
        return 0;
    }
    int record(const RecordStore::RecordChangeSeen& change, const JournalAppend& append) override {
        return append({next_++, change.identity, 0, 0, "record " + std::to_string(change.identity)});
    }
    int end(const JournalAppend&) override { return 0; }

private:
    std::int64_t next_ = 1;
};
constexpr int kJournaledEntries = 5;

// One journaled write that adds a record and changes its day and name, adds
// another and removes it again, and changes an older record.
bool writeJournaled(RecordStore& store) {
    using Kind = RecordStore::RecordWrite::Kind;
    FieldValues changed(workingDay("", 0).size());
    changed[0] = Text("journaled");
    changed[workDateField(store)] = Date(kChangedDate);
    NamingJournal journal;
    return store.Write({{Kind::Add, 0, workingDay(dayName(recordCount() + 1), workDateOf(recordCount() + 1))},
                        {Kind::Modify, 0, changed, 0},
                        {Kind::Add, 0, workingDay(dayName(recordCount() + 2), workDateOf(1))},
                        {Kind::Remove, 0, {}, 2},
                        {Kind::Modify, store.RecordIdentity(2), workingDay("changed", workDateOf(2))}},
                       journal);
}

// What a write does to the record names, and how it is done.
struct Write {
    std::string name;
    std::function<bool(RecordStore&)> run; // on the opened work-log file (or none, for "install")
    std::function<void(std::vector<std::string>&)> apply;
    std::string passwordAfter; // when it changes
};

const std::vector<Write>& writes() {
    static const std::vector<Write> all = {
        {"install",
         [](RecordStore& store) { return CreateRecordFile(store, WorkLogFilePath(), WorkLogFields(), kWorkLogAlias); },
         [](std::vector<std::string>& names) { names.clear(); },
         {}},
        {"add",
         [](RecordStore& store) {
             return store.AddRecord(workingDay(dayName(recordCount() + 1), workDateOf(recordCount() + 1)));
         },
         [](std::vector<std::string>& names) { names.push_back(dayName(recordCount() + 1)); },
         {}},
        {"modify",
         [](RecordStore& store) { return store.GoTo(2) && store.Modify(workingDay("changed", kChangedDate)); },
         [](std::vector<std::string>& names) { names[1] = "changed"; },
         {}},
        {"delete",
         [](RecordStore& store) { return store.GoTo(2) && store.Delete() && store.PurgeDeleted(); },
         [](std::vector<std::string>& names) { names.erase(names.begin() + 1); },
         {}},
        {"journaled",
         writeJournaled,
         [](std::vector<std::string>& names) {
             names[1] = "changed";
             names.push_back("journaled");
         },
         {}},
        {"password", [](RecordStore& store) { return store.SetAccessPassword(kNewPassword); },
         [](std::vector<std::string>&) {}, kNewPassword},
        {"index",
         [](RecordStore& store) {
             std::vector<int> found;
             return store.RecordsOfDate(workDateField(store), workDateOf(1), found) && !found.empty();
         },
         [](std::vector<std::string>&) {},
         {}},
    };
    return all;
}

const Write& writeNamed(const std::string& name) {
    for (const Write& write : writes())
        if (write.name == name) return write;
    std::abort();
}

// The child: does the write in `folder`; exit code 0 when it was done.
int runWrite(const std::string& name, const std::string& folder) {
    SetProgramDirectory(folder);
    RecordStore store;
    const Write& write = writeNamed(name);
    if (name != "install" && !OpenWorkLogFile(store)) return 2;
    return write.run(store) ? 0 : 3;
}

std::vector<std::string> namesBefore() {
    std::vector<std::string> names;
    for (int n = 1; n <= recordCount(); ++n) names.push_back(dayName(n));
    return names;
}

// A folder holding the work-log file with its records, as before each write
// ("install" starts from an empty folder).
void makeStartingFolder(const std::string& write, const std::string& folder) {
    fs::create_directories(folder);
    if (write == "install") return;
    SetProgramDirectory(folder);
    RecordStore store;
    ASSERT_TRUE(CreateRecordFile(store, WorkLogFilePath(), WorkLogFields(), kWorkLogAlias));
    ASSERT_TRUE(OpenWorkLogFile(store));
    std::vector<FieldValues> records;
    int n = 0;
    for (const std::string& name : namesBefore()) records.push_back(workingDay(name, workDateOf(++n)));
    ASSERT_TRUE(store.AddRecords(records));
    // Every write but the one that builds it starts from a file whose index
    // of days is trusted, so that the write keeps it.
    std::vector<int> found;
    if (write != "index") {
        ASSERT_TRUE(store.RecordsOfDate(workDateField(store), workDateOf(1), found));
    }
    SetProgramDirectory("");
}

// What a folder holds after a crash, as the next start finds it.
enum class Found { Before, After, Unopenable, Wrong };

struct Inspection {
    Found found = Found::Wrong;
    std::string detail;
};

std::vector<std::string> readNames(RecordStore& store, std::string& problem) {
    std::vector<std::string> names;
    store.ReadAll([&](const RecordStore::RecordRead& read) {
        if (read.code != 0)
            problem = "record " + std::to_string(read.recordNumber) + " reads " + std::to_string(read.code);
        else
            names.push_back(read.values[0].text);
        return read.code == 0;
    });
    return names;
}

// The first day whose records the index of days gives otherwise than a
// walk over every record finds them; empty when each day agrees.
std::string dayIndexProblem(RecordStore& store) {
    const std::size_t field = workDateField(store);
    std::map<DateTime, std::vector<int>> walked;
    store.ReadAll([&](const RecordStore::RecordRead& read) {
        walked[DateOnly(read.values[field].dateTime)].push_back(read.recordNumber);
        return true;
    });
    std::set<DateTime> days = {kChangedDate, workDateOf(0) - 1};
    for (int n = 0; n < 5; ++n) days.insert(workDateOf(n));
    for (const DateTime day : days) {
        std::vector<int> found;
        if (!store.RecordsOfDate(field, day, found))
            return "looking up a day fails: " + std::to_string(LastErrorCode());
        if (found != walked[day]) return "the index gives " + std::to_string(found.size()) + " records of a day";
    }
    return {};
}

std::string joined(const std::vector<std::string>& names) {
    std::string text;
    for (const std::string& name : names) text += name + ",";
    return text;
}

// Opens the work-log file in `folder` as the next start would. After a
// delete that did not happen, the next delete of another record must leave
// the record alone.
Inspection inspect(const Write& write, const std::string& folder) {
    SetProgramDirectory(folder);
    const std::vector<std::string> before = namesBefore();
    std::vector<std::string> after = before;
    write.apply(after);
    RecordStore store;
    Inspection result;
    const auto finish = [&](Found found, std::string detail) {
        SetProgramDirectory("");
        return Inspection{found, std::move(detail)};
    };
    if (write.name == "install" && !fs::exists(WorkLogFilePath())) return finish(Found::Before, {});
    bool newPassword = false;
    if (!OpenWorkLogFile(store)) {
        const int code = LastErrorCode();
        newPassword =
            !write.passwordAfter.empty() && code == -78 && store.Open(WorkLogFilePath(), "mrk", write.passwordAfter);
        if (!newPassword) return finish(Found::Unopenable, "open " + std::to_string(code));
    }
    std::string problem;
    const std::vector<std::string> names =
        write.name == "install" ? std::vector<std::string>{} : readNames(store, problem);
    if (!problem.empty()) return finish(Found::Unopenable, problem);
    if (names != before && names != after) return finish(Found::Wrong, joined(names));
    const bool isAfter = names == after && (write.passwordAfter.empty() || newPassword);
    if (write.name == "install" && store.RecordCount() != 0) return finish(Found::Wrong, "records in a new file");
    if (const std::string wrong = dayIndexProblem(store); !wrong.empty()) return finish(Found::Wrong, wrong);
    if (write.name == "journaled") {
        int entries = 0;
        store.ReadJournal({}, [&](const JournalRead& read) { return read.code == 0 && ++entries > 0; });
        if (entries != (isAfter ? kJournaledEntries : 0))
            return finish(Found::Wrong, std::to_string(entries) + " journal entries");
    }
    if (write.name == "delete" && !isAfter) {
        store.GoTo(3);
        if (!store.Delete() || !store.PurgeDeleted()) return finish(Found::Unopenable, "the next delete fails");
        std::vector<std::string> expected = before;
        expected.erase(expected.begin() + 2);
        const std::vector<std::string> left = readNames(store, problem);
        if (left != expected) return finish(Found::Wrong, "after the next delete: " + joined(left));
    }
    return finish(isAfter ? Found::After : Found::Before, {});
}

struct Tally {
    int runs = 0, states = 0, lost = 0, unopenable = 0, wrong = 0;
    std::vector<std::string> failures;

    void count(const Inspection& inspection, bool acknowledged, const std::string& where) {
        ++states;
        const bool lostHere = acknowledged && inspection.found == Found::Before;
        lost += lostHere;
        unopenable += inspection.found == Found::Unopenable;
        wrong += inspection.found == Found::Wrong;
        if ((lostHere || inspection.found == Found::Unopenable || inspection.found == Found::Wrong) &&
            failures.size() < 5)
            failures.push_back(where + ": " + (lostHere ? "lost" : inspection.detail));
    }
};

class CrashStates : public ::testing::TestWithParam<std::string> {
protected:
    ScratchFolder scratch;
    std::string starting = scratch.path("starting");
    std::string work = scratch.path("work");
    std::string log = scratch.path("trace.log");

    void SetUp() override { makeStartingFolder(GetParam(), starting); }

    // The starting folder as the program left it: its files keep their
    // modification times, so the write finds the file as trusted as it was.
    void freshWorkFolder() {
        fs::remove_all(work);
        fs::copy(starting, work);
        for (const fs::directory_entry& file : fs::directory_iterator(starting))
            fs::last_write_time(fs::path(work) / file.path().filename(), file.last_write_time());
        fs::remove(log);
    }

    void report(const char* what, const Tally& tally) {
        std::cout << GetParam() << ", " << recordCount() << " records, " << what << ": " << tally.runs << " runs, "
                  << tally.states << " crash states checked, " << tally.lost << " lost, " << tally.unopenable
                  << " unopenable, " << tally.wrong << " wrong\n";
        for (const std::string& failure : tally.failures) ADD_FAILURE() << failure;
    }
};

TEST_P(CrashStates, AKillAtAnyFileCallLeavesTheRecordsFromBeforeOrAfter) {
    const Write& write = writeNamed(GetParam());
    Tally tally;
    for (long killAt = 1;; ++killAt) {
        freshWorkFolder();
        const Child child = RunTraced(gProgram, {"--write", write.name, work}, work, log, killAt);
        ++tally.runs;
        if (!child.killed) {
            ASSERT_EQ(child.exitCode, 0) << "the write failed without a kill";
            ASSERT_GT(killAt, 1) << "the write touched no file";
            tally.count(inspect(write, work), true, "no kill");
            break;
        }
        tally.count(inspect(write, work), false, "killed at call " + std::to_string(killAt));
        if (write.name == "install" && !fs::exists(work + "/MRK.edb")) {
            // The next start installs again, over whatever the kill left.
            RecordStore store;
            SetProgramDirectory(work);
            const bool installed = CreateRecordFile(store, WorkLogFilePath(), WorkLogFields(), kWorkLogAlias);
            SetProgramDirectory("");
            if (!installed)
                ADD_FAILURE() << "no second installation after a kill at " << killAt;
            else
                tally.count(inspect(write, work), true, "installed again after a kill at " + std::to_string(killAt));
        }
    }
    report("killed at every file call", tally);
}

TEST_P(CrashStates, APowerCutAtAnyPointLosesNothingAcknowledged) {
    const Write& write = writeNamed(GetParam());
    freshWorkFolder();
    const Child child = RunTraced(gProgram, {"--write", write.name, work}, work, log, 0);
    ASSERT_FALSE(child.killed);
    ASSERT_EQ(child.exitCode, 0);
    const std::vector<Event> events = ReadTrace(log);
    ASSERT_FALSE(events.empty());

    Disk disk(starting);
    Tally tally;
    tally.runs = 1;
    const std::string cut = scratch.path("cut");
    ASSERT_TRUE(ForEachPowerCutState(disk, events, cut, [&](bool acknowledged, const std::string& where) {
        tally.count(inspect(write, cut), acknowledged, where);
    })) << "a call left more than six files unsynced";
    report("power cut", tally);
}

INSTANTIATE_TEST_SUITE_P(Writes, CrashStates,
                         ::testing::Values("install", "add", "modify", "delete", "journaled", "password", "index"),
                         [](const auto& info) { return info.param; });

} // namespace
} // namespace qs

int main(int argc, char** argv) {
    qs::gProgram = argv[0];
    if (argc == 4 && std::string(argv[1]) == "--write") return qs::runWrite(argv[2], argv[3]);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
