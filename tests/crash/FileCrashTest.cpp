// Crashes at chosen points of the writers that go through the one way of
// writing files: a file written whole, a CSV export, the hours settings, a
// backup (the first, which makes backups/) and a restore from a backup. As in the store's crash tests, the writer runs
// in a child process under the file trace: killed before each of its file
// calls, and replayed as every disk a power cut may leave (unsynced bytes
// and folder entries kept or dropped after each call). Each state must hold
// the file from before the write or from after it, never a half one, and
// once the write was acknowledged, the one from after. A backup is whole or
// not there: a backup folder that is listed must pass its full check.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <optional>

#include "backup/core/BackupFolder.h"
#include "exchange/core/CsvExport.h"
#include "exchange/core/tests/ExchangeTestSupport.h"
#include "files/SafeFile.h"
#include "history/core/History.h"
#include "reports/HoursSettings.h"
#include "store/RecordFiles.h"
#include "store/testing/ScratchFolder.h"
#include "store/tests/crash/CrashReplay.h"

namespace qs {
namespace {

namespace fs = std::filesystem;
using namespace qs::crash;
using qs::testing::ScratchFolder;

const char* gProgram = nullptr; // this executable, run again as the child

enum class Found { Before, After, Wrong };

std::string readBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return "(missing)";
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The source of the last entry of the work log's history, if it has one.
std::optional<history::SourceKind> lastSource(const fs::path& folder) {
    SetProgramDirectory(folder.string());
    RecordStore store;
    if (!OpenWorkLogFile(store)) return std::nullopt;
    const std::optional<std::vector<history::Entry>> entries = history::ReadAll(store);
    if (!entries || entries->empty()) return std::nullopt;
    return entries->back().source.kind;
}

std::vector<exchange::WorkLogValues> exported() {
    std::vector<exchange::WorkLogValues> records;
    for (int n = 1; n <= 40; ++n) {
        exchange::testing::Day day;
        day.notes = "第" + std::to_string(n) + "天 " + std::string(200, 'x');
        records.push_back(exchange::testing::Values(day));
    }
    return records;
}

// The names of the work-log records in `folder` after the next start's
// tidying; "(unopenable)" when it does not open whole.
std::string recordNames(const fs::path& folder) {
    backup::FinishInterruptedRestore(folder);
    SetProgramDirectory(folder.string());
    std::string names;
    RecordStore store;
    if (!OpenWorkLogFile(store))
        names = "(unopenable)";
    else
        store.ReadAll([&](const RecordStore::RecordRead& read) {
            names += read.code == 0 ? read.values[0].text + "," : std::string("(damaged)");
            return read.code == 0;
        });
    store.Close();
    RecordStore users;
    if (!OpenUserFile(users)) names += " (user file unopenable)";
    users.Close();
    SetProgramDirectory("");
    return names;
}

FieldValues day(const std::string& name) {
    const auto text = [](std::string value) { return FieldValue::OfText(std::move(value)); };
    const auto date = [](DateTime value) { return FieldValue::OfDateTime(value); };
    return {text(name),    text("company"), text("address"), date(40000), date(40100),  text("08:00"),
            text("17:00"), text(""),        text(""),        text(""),    date(40100.5)};
}

void addRecords(const fs::path& folder, const std::vector<std::string>& names) {
    SetProgramDirectory(folder.string());
    RecordStore store;
    ASSERT_TRUE(OpenWorkLogFile(store));
    std::vector<FieldValues> records;
    for (const std::string& name : names) records.push_back(day(name));
    ASSERT_TRUE(store.AddRecords(records));
    store.Close();
    SetProgramDirectory("");
}

const backup::Moment kNow = backup::MomentOf(MakeDateTime(2026, 3, 1, 9, 0));

// One writer: how its folder starts, what it does in the child, and what a
// folder holds afterwards.
struct Writer {
    std::string name;
    std::function<void(const fs::path&)> prepare;
    std::function<bool(const fs::path&)> write;
    std::function<Found(const fs::path&)> inspect;
};

// A target file that holds `before` until the write and `after` once done.
Found wholeFile(const fs::path& path, const std::string& before, const std::string& after) {
    const std::string bytes = readBytes(path);
    return bytes == after ? Found::After : bytes == before ? Found::Before : Found::Wrong;
}

const std::string kOlder = "an older file of the same name\n";
const std::string kSettingsBefore = "[hours]\nbreakMinutes=15\nstandardMinutes=480\n";

std::string expectedCsv() {
    static const std::string bytes = [] {
        ScratchFolder scratch;
        exchange::WriteCsv(exported(), scratch.path("expected.csv"));
        return readBytes(scratch.path("expected.csv"));
    }();
    return bytes;
}

// The work-log and user files of a program folder with these records.
void makeRecordFiles(const fs::path& folder, const std::vector<std::string>& names) {
    SetProgramDirectory(folder.string());
    RecordStore store;
    ASSERT_TRUE(CreateRecordFile(store, WorkLogFilePath(), WorkLogFields(), kWorkLogAlias));
    ASSERT_TRUE(CreateRecordFile(store, UserFilePath(), UserFields(), kUserAlias));
    store.Close();
    addRecords(folder, names);
}

const std::vector<Writer>& writers() {
    static const std::vector<Writer> all = {
        {"file", [](const fs::path& folder) { std::ofstream(folder / "target.txt") << kOlder; },
         [](const fs::path& folder) {
             files::SafeFile file((folder / "target.txt").string());
             return file.write(std::string(100000, 'n')) && file.commit();
         },
         [](const fs::path& folder) { return wholeFile(folder / "target.txt", kOlder, std::string(100000, 'n')); }},
        {"export", [](const fs::path& folder) { std::ofstream(folder / "out.csv") << kOlder; },
         [](const fs::path& folder) { return exchange::WriteCsv(exported(), folder / "out.csv").ok(); },
         [](const fs::path& folder) { return wholeFile(folder / "out.csv", kOlder, expectedCsv()); }},
        {"settings", [](const fs::path& folder) { std::ofstream(folder / "hours.ini") << kSettingsBefore; },
         [](const fs::path& folder) {
             SetProgramDirectory(folder.string());
             return reports::SaveHoursRule({30, 450});
         },
         [](const fs::path& folder) {
             return wholeFile(folder / "hours.ini", kSettingsBefore, "[hours]\nbreakMinutes=30\nstandardMinutes=450\n");
         }},
        {"backup",
         [](const fs::path& folder) {
             makeRecordFiles(folder, {"kept 1", "kept 2"});
         },
         [](const fs::path& folder) { return backup::BackupFolder(folder).take(kNow).outcome.ok(); },
         [](const fs::path& folder) {
             if (recordNames(folder) != "kept 1,kept 2,") return Found::Wrong;
             const std::vector<backup::BackupEntry> entries = backup::BackupFolder(folder).list();
             if (entries.empty()) return Found::Before;
             backup::Summary read;
             return entries.size() == 1 && backup::VerifyBackup(entries[0].folder, read).ok() && read.recordCount == 2
                        ? Found::After
                        : Found::Wrong;
         }},
        {"restore",
         [](const fs::path& folder) {
             makeRecordFiles(folder, {"kept 1", "kept 2", "kept 3"});
             ASSERT_TRUE(backup::BackupFolder(folder).take(kNow).outcome.ok());
             addRecords(folder, {"later 4", "later 5"});
         },
         [](const fs::path& folder) {
             backup::BackupFolder backups(folder);
             const std::vector<backup::BackupEntry> entries = backups.list();
             return !entries.empty() && backups.restore(entries.back().name, kNow + std::chrono::hours(1)).ok();
         },
         [](const fs::path& folder) {
             const std::string names = recordNames(folder);
             // The restored file comes with the entry that notes the restore.
             const bool noted = lastSource(folder) == history::SourceKind::Restored;
             return names == "kept 1,kept 2,kept 3," && noted                    ? Found::After
                    : names == "kept 1,kept 2,kept 3,later 4,later 5," && !noted ? Found::Before
                                                                                 : Found::Wrong;
         }},
    };
    return all;
}

const Writer& writerNamed(const std::string& name) {
    for (const Writer& writer : writers())
        if (writer.name == name) return writer;
    std::abort();
}

struct Tally {
    int runs = 0, states = 0, lost = 0, wrong = 0;
    std::vector<std::string> failures;

    void count(Found found, bool acknowledged, const std::string& where) {
        ++states;
        const bool lostHere = acknowledged && found == Found::Before;
        lost += lostHere;
        wrong += found == Found::Wrong;
        if ((lostHere || found == Found::Wrong) && failures.size() < 5)
            failures.push_back(where + (lostHere ? ": lost" : ": neither the old file nor the new one"));
    }
};

class FileCrashStates : public ::testing::TestWithParam<std::string> {
protected:
    ScratchFolder scratch;
    fs::path starting = scratch.path("starting");
    fs::path work = scratch.path("work");
    std::string log = scratch.path("trace.log");
    const Writer& writer = writerNamed(GetParam());

    void SetUp() override {
        fs::create_directories(starting);
        writer.prepare(starting);
        SetProgramDirectory("");
    }

    void freshWorkFolder() {
        fs::remove_all(work);
        fs::copy(starting, work, fs::copy_options::recursive);
        fs::remove(log);
    }

    Child run(long killAt) { return RunTraced(gProgram, {"--write", writer.name, work.string()}, work, log, killAt); }

    void report(const char* what, const Tally& tally) {
        std::cout << writer.name << ", " << what << ": " << tally.runs << " runs, " << tally.states
                  << " crash states checked, " << tally.lost << " lost, " << tally.wrong << " wrong\n";
        for (const std::string& failure : tally.failures) ADD_FAILURE() << failure;
    }
};

TEST_P(FileCrashStates, AKillAtAnyFileCallLeavesTheOldFileOrTheNewOne) {
    Tally tally;
    for (long killAt = 1;; ++killAt) {
        freshWorkFolder();
        const Child child = run(killAt);
        ++tally.runs;
        if (!child.killed) {
            ASSERT_EQ(child.exitCode, 0) << "the write failed without a kill";
            ASSERT_GT(killAt, 1) << "the write touched no file";
            tally.count(writer.inspect(work), true, "no kill");
            break;
        }
        tally.count(writer.inspect(work), false, "killed at call " + std::to_string(killAt));
    }
    report("killed at every file call", tally);
}

TEST_P(FileCrashStates, APowerCutAtAnyPointLosesNothingAcknowledged) {
    freshWorkFolder();
    const Child child = run(0);
    ASSERT_FALSE(child.killed);
    ASSERT_EQ(child.exitCode, 0);
    const std::vector<Event> events = ReadTrace(log);
    ASSERT_FALSE(events.empty());

    Disk disk(starting.string());
    Tally tally;
    tally.runs = 1;
    const std::string cut = scratch.path("cut");
    ASSERT_TRUE(ForEachPowerCutState(disk, events, cut, [&](bool acknowledged, const std::string& where) {
        tally.count(writer.inspect(cut), acknowledged, where);
    })) << "a call left more than six files unsynced";
    report("power cut", tally);
}

INSTANTIATE_TEST_SUITE_P(Writers, FileCrashStates, ::testing::Values("file", "export", "settings", "backup", "restore"),
                         [](const auto& info) { return info.param; });

} // namespace
} // namespace qs

int main(int argc, char** argv) {
    qs::gProgram = argv[0];
    if (argc == 4 && std::string(argv[1]) == "--write") return qs::writerNamed(argv[2]).write(argv[3]) ? 0 : 3;
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
