// Three program folders with real work logs, each with its own view of the
// sync folder, and a simulated sync tool between the views that copies
// late, out of order, twice, as conflict copies, cut short, deletes a copy
// and puts an old one back. The people at the three machines add days, punch,
// edit, remove, import and undo, mark and clear leave in their calendar
// books, and choose in each conflict once; now and then a program starts
// anew, and works out from its history the messages it published before.
// After a quiet period the three logs hold the same records by id and the
// three calendar books the same marks, no conflict is open, each machine
// showed each conflict at most once, and every history verifies.
//
// QS_SYNC_SEEDS and QS_SYNC_OPERATIONS run more seeds and longer runs by hand
// (say 1000 and 200); QS_SYNC_FIRST_SEED starts at another seed.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <set>
#include <tuple>

#include "calendar/core/CalendarBook.h"
#include "history/core/Undo.h"
#include "store/Gbk.h"
#include "store/Vocabulary.h"
#include "sync/core/SyncFolder.h"
#include "sync/core/SyncKey.h"
#include "sync/exchange/CalendarExchange.h"
#include "sync/exchange/tests/ExchangeTesting.h"

namespace qs::sync {
namespace {

using namespace testing;
// A conflict: the two changes and the field (two changes made apart may
// conflict on several fields, each a conflict of its own).
using ConflictKey = std::tuple<MessageKey, MessageKey, std::string>;

int Setting(const char* name, int fallback) {
    const char* text = std::getenv(name);
    return text && std::atoi(text) > 0 ? std::atoi(text) : fallback;
}

std::string ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteBytes(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// A folder under /dev/shm where there is one (the records' commits are
// synced, and a memory file system makes that cheap), removed at the end.
class SimulationRoot {
public:
    SimulationRoot() {
        const fs::path base = fs::exists("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
        std::string pattern = (base / "qs-sync-simulation-XXXXXX").string();
        folder_ = ::mkdtemp(pattern.data()) ? pattern : std::string();
    }
    ~SimulationRoot() {
        std::error_code error;
        fs::remove_all(folder_, error);
    }
    fs::path operator/(const std::string& name) const { return folder_ / name; }

private:
    fs::path folder_;
};

FieldValues Field(int field, const std::string& text) {
    FieldValues values(worklog::field::Count);
    values[field] = FieldValue::OfText(Gbk(text));
    return values;
}

FieldValues NewDay(int tick, int machine) {
    FieldValues values(worklog::field::Count);
    values[worklog::field::Name] = FieldValue::OfText(Gbk("张三"));
    values[worklog::field::WorkDate] = FieldValue::OfDateTime(MakeDateTime(2026, 12, 1 + tick % 28));
    values[worklog::field::ClockIn] = FieldValue::OfText("09:00");
    values[worklog::field::Notes] =
        FieldValue::OfText(Gbk("第" + std::to_string(tick) + "步@" + std::to_string(machine)));
    return values;
}

using Records = std::map<RecordId, std::map<std::string, std::string>>;

// The records one holds and the other does not, and the fields that differ.
std::string Difference(const Records& one, const Records& other) {
    std::string text;
    for (const auto& [id, values] : one) {
        auto found = other.find(id);
        if (found == other.end()) {
            text += "only here: " + id.substr(0, 6) + "\n";
            continue;
        }
        for (const auto& [field, value] : values)
            if (found->second.count(field) && found->second.at(field) != value)
                text += id.substr(0, 6) + " " + field + ": " + value + " / " + found->second.at(field) + "\n";
    }
    for (const auto& [id, values] : other)
        if (!one.count(id)) text += "only there: " + id.substr(0, 6) + "\n";
    return text;
}

// The books a machine carries: the work log, the calendar book.
enum BookOf : std::size_t { WorkLog = 0, Calendar = 1 };

struct Site {
    Site(const fs::path& programFolder, const fs::path& view, int records, const fs::path& copyOf = {})
        : program(programFolder, records, copyOf), view(view), bookExchange_(newBookExchange()) {
        EXPECT_TRUE(book.Open(bookPath()));
    }
    std::string bookPath() const { return (program.folder() / "CAL.edb").string(); }
    // The book's exchange, kept for the run as the program keeps it.
    CalendarExchange& bookExchange() { return bookExchange_; }
    // The program started anew: both exchanges made anew.
    void restart() {
        program.restart();
        bookExchange_ = newBookExchange();
    }
    std::map<calendar::Date, calendar::LeaveMark> leaveMarks() const {
        calendar::CalendarBook fresh;
        EXPECT_TRUE(fresh.Open(bookPath()));
        return fresh.leaveMarks();
    }
    bool bookIntact() const {
        RecordStore store;
        EXPECT_TRUE(store.Open(bookPath(), kCalendarBookAlias, AccessPassword()));
        const std::optional<history::Verdict> verdict = history::Verify(store);
        return verdict && verdict->intact();
    }

    Program program;
    calendar::CalendarBook book; // open as the calendar's window keeps it
    fs::path view;
    MachineId id;
    std::set<ConflictKey> shown[2]; // by book

private:
    CalendarExchange newBookExchange() const {
        return CalendarExchange(program.folder(), kAccountPassword, bookPath());
    }
    CalendarExchange bookExchange_;
};

std::string FileOf(const MachineId& id, std::size_t book) {
    return book == Calendar ? LogFileName(id, CalendarBookCarried().format) : LogFileName(id);
}

// A copy the tool has taken and will deliver later.
struct Delivery {
    int due;
    std::size_t to;
    std::string name;
    std::string bytes;
};

class Simulation {
public:
    Simulation(unsigned seed, int operations) : random_(seed), operations_(operations) {
        SetClock([this] { return MakeDateTime(2026, 12, 13, 8, 0, 0) + tick_ / 86400.0; });
        const char* names[] = {"办公室", "家里", "笔记本"};
        for (int m = 0; m < 3; ++m) {
            fs::create_directories(root_ / ("视图" + std::to_string(m)));
            machines_.push_back(std::make_unique<Site>(root_ / names[m], root_ / ("视图" + std::to_string(m)),
                                                       m == 0 ? 3 : 0,
                                                       m == 1 ? fs::path(machines_[0]->program.path()) : fs::path()));
        }
        for (std::size_t m = 0; m < 3; ++m) {
            Site& machine = *machines_[m];
            // The tool has brought the folder's key file before the others join.
            if (m > 0) WriteBytes(machine.view / kKeyFileName, ReadBytes(machines_[0]->view / kKeyFileName));
            const Outcome joined = machine.program.join(machine.view, names[m]);
            EXPECT_TRUE(joined.ok()) << Text(joined);
            Outcome outcome;
            machine.id = ReadMachine(machine.program.folder(), outcome)->id;
        }
    }
    ~Simulation() { SetClock({}); }

    void run() {
        for (tick_ = 0; tick_ < operations_; ++tick_) {
            const std::size_t m = random_() % 3;
            const unsigned action = random_() % 100;
            if (action < 3)
                machines_[m]->restart(); // the program started anew: the merge worked out from the history
            else if (action < 45)
                change(*machines_[m]);
            else if (action < 65)
                exchange(*machines_[m], random_() % 2 == 0);
            else
                copy(m);
            deliver();
        }
        quiet();
    }

    void check() {
        Site& first = *machines_[0];
        const auto records = first.program.records();
        for (auto& machine : machines_) {
            SCOPED_TRACE(machine->program.folder().filename().string());
            EXPECT_EQ(Difference(machine->program.records(), records), "");
            EXPECT_TRUE(machine->program.exchange().openConflicts().empty());
            EXPECT_TRUE(machine->program.historyIntact());
            for (const auto& [id, number] : machine->program.exchange().recordIds()) EXPECT_TRUE(IsId(id));
            EXPECT_EQ(machine->leaveMarks(), first.leaveMarks());
            EXPECT_TRUE(machine->bookExchange().openConflicts().empty());
            EXPECT_TRUE(machine->bookIntact());
        }
    }

    std::size_t conflicts() const { return resolved_[WorkLog].size() + resolved_[Calendar].size(); }
    std::size_t bookConflicts() const { return resolved_[Calendar].size(); }
    std::size_t torn() const { return torn_; }

private:
    void change(Site& machine) {
        RecordStore& store = machine.program.store();
        const int count = store.RecordCount();
        const unsigned kind = random_() % 100;
        const std::string mark = std::to_string(tick_);
        const auto pick = [&] { return store.GoTo(1 + int(random_() % count)); };
        bool done = true;
        using history::Source;
        using history::SourceKind;
        if (kind < 12) {
            // A leave mark on one of a few days, set or cleared.
            const calendar::Date day = MakeDate(2026, 12, 1 + int(random_() % 4));
            const auto leave = static_cast<calendar::LeaveKind>(random_() % 4);
            done = random_() % 4 == 0 ? machine.book.ClearLeave(day)
                                      : machine.book.SetLeave({day, leave, int(random_() % 3) * 60, ""});
        } else if (kind < 30 || count == 0) {
            done = history::AddRecord(store, NewDay(tick_, 0), Source(SourceKind::Typed));
        } else if (kind < 45) {
            const int field = random_() % 2 ? worklog::field::Notes : worklog::field::ClockOut;
            done = pick() && history::ModifyCurrent(store,
                                                    Field(field, field == worklog::field::ClockOut
                                                                     ? std::to_string(10 + tick_ % 12) + ":00"
                                                                     : "改" + mark),
                                                    Source(SourceKind::Typed));
        } else if (kind < 60) {
            done = pick() && history::ModifyCurrent(store, Field(worklog::field::ClockOut, "18:" + mark.substr(0, 2)),
                                                    Source(SourceKind::Punched, history::Surface::Tray));
        } else if (kind < 70) {
            done = pick() && history::RemoveCurrent(store, Source(SourceKind::Typed));
        } else if (kind < 80) {
            history::Source source(SourceKind::Imported);
            source.fileName = "导入.csv";
            done = history::AddRecords(
                store, 2,
                [&](std::size_t index, FieldValues& values) {
                    values = NewDay(tick_ + int(index), 9);
                    return true;
                },
                source);
        } else if (kind < 90) {
            const history::UndoOutcome undone = history::Undo(store);
            done = undone.result != history::UndoOutcome::Result::Failed;
        } else {
            resolveSome(machine);
        }
        EXPECT_TRUE(done) << "a change at step " << tick_ << ": " << LastErrorCode();
    }

    // One exchange of each book (the work log's first, as the program does);
    // how much moved.
    std::size_t exchange(Site& machine, bool choose) {
        std::size_t moved = 0;
        for (std::size_t book : {WorkLog, Calendar}) {
            const ExchangeReport report =
                book == Calendar ? machine.bookExchange().run() : machine.program.exchange().run();
            EXPECT_TRUE(report.outcome.ok()) << Text(report.outcome);
            for (const std::string& notice : report.notices)
                EXPECT_EQ(notice.find("编号相同"), std::string::npos) << notice;
            moved += report.applied + report.published + report.waiting;
            for (const ConflictView& conflict : report.newConflicts) {
                const ConflictKey key{conflict.conflict.first.key, conflict.conflict.second.key, conflict.field};
                EXPECT_TRUE(machine.shown[book].insert(key).second) << "a conflict shown twice on one machine";
            }
        }
        if (choose) resolveSome(machine);
        return moved;
    }

    // The person at the machine chooses in the conflicts no one chose in
    // yet: the greater of the two values, so two people who choose at once
    // choose alike.
    std::size_t resolveSome(Site& machine) {
        std::size_t open = 0;
        for (std::size_t book : {WorkLog, Calendar}) {
            const std::vector<ConflictView> conflicts =
                book == Calendar ? machine.bookExchange().openConflicts() : machine.program.exchange().openConflicts();
            open += conflicts.size();
            for (const ConflictView& conflict : conflicts) {
                const ConflictKey key{conflict.conflict.first.key, conflict.conflict.second.key, conflict.field};
                if (!resolved_[book].insert(key).second) continue;
                const Side side =
                    conflict.conflict.first.value > conflict.conflict.second.value ? Side::First : Side::Second;
                EXPECT_TRUE(book == Calendar ? machine.bookExchange().resolve(conflict, side)
                                             : machine.program.exchange().resolve(conflict, side));
            }
        }
        return open;
    }

    // The tool takes a copy of machine m's file for another machine's view.
    void copy(std::size_t m) {
        Site& from = *machines_[m];
        const std::size_t book = random_() % 3 == 0 ? Calendar : WorkLog;
        const std::string name = FileOf(from.id, book);
        if (!fs::exists(from.view / name)) return;
        const std::string bytes = ReadBytes(from.view / name);
        std::vector<std::string>& old = old_[{m, book}];
        old.push_back(bytes);
        const std::size_t to = (m + 1 + random_() % 2) % 3;
        const std::string stem = name.substr(0, name.size() - 6);
        Delivery delivery{tick_ + int(random_() % 15), to, name, bytes};
        const unsigned kind = random_() % 100;
        if (kind < 15) {
            delivery.bytes = bytes.substr(0, random_() % (bytes.size() + 1)); // copied while appended to
            ++torn_;
        } else if (kind < 22) {
            delivery.name = stem + ".sync-conflict-20261213-101010-ABCDEFG.qslog";
        } else if (kind < 27) {
            delivery.name = stem + " (1).qslog";
        } else if (std::vector<std::string>& theirs = old_[{to, book}]; kind < 30 && !theirs.empty()) {
            // An old copy of the receiver's own file put back.
            delivery = {tick_ + 1, to, FileOf(machines_[to]->id, book), theirs[random_() % theirs.size()]};
        } else if (kind < 33) {
            delivery.bytes.clear(); // the copy deleted
        }
        inFlight_.push_back(delivery);
    }

    void deliver() {
        std::shuffle(inFlight_.begin(), inFlight_.end(), random_);
        for (auto it = inFlight_.begin(); it != inFlight_.end();) {
            if (it->due > tick_) {
                ++it;
                continue;
            }
            const fs::path target = machines_[it->to]->view / it->name;
            if (it->bytes.empty())
                fs::remove(target);
            else
                WriteBytes(target, it->bytes);
            it = inFlight_.erase(it);
        }
    }

    // Every machine exchanges, the tool copies every file whole, and the
    // people choose in what is open, until nothing moves.
    void quiet() {
        inFlight_.clear();
        for (int round = 0; round < 12; ++round) {
            ++tick_;
            std::size_t moved = 0;
            for (auto& machine : machines_) moved += exchange(*machine, false);
            for (std::size_t from = 0; from < 3; ++from)
                for (std::size_t to = 0; to < 3; ++to)
                    for (std::size_t book : {WorkLog, Calendar})
                        if (const std::string name = FileOf(machines_[from]->id, book);
                            from != to && fs::exists(machines_[from]->view / name))
                            WriteBytes(machines_[to]->view / name, ReadBytes(machines_[from]->view / name));
            std::size_t open = 0;
            for (auto& machine : machines_) open += resolveSome(*machine);
            if (round > 1 && moved == 0 && open == 0) return;
        }
        ADD_FAILURE() << "the machines did not come to rest";
    }

    SimulationRoot root_;
    std::mt19937 random_;
    int operations_;
    int tick_ = 0;
    std::vector<std::unique_ptr<Site>> machines_;
    std::vector<Delivery> inFlight_;
    std::map<std::pair<std::size_t, std::size_t>, std::vector<std::string>> old_; // by machine and book
    std::set<ConflictKey> resolved_[2];                                           // by book
    std::size_t torn_ = 0;
};

TEST(ExchangeSimulationTest, ThreeProgramFoldersBehindAnUnreliableSyncToolHoldTheSameRecords) {
    const int seeds = Setting("QS_SYNC_SEEDS", 80);
    const int operations = Setting("QS_SYNC_OPERATIONS", 80);
    std::size_t conflicts = 0, bookConflicts = 0, torn = 0;
    const int first = Setting("QS_SYNC_FIRST_SEED", 1);
    for (int seed = first; seed < first + seeds; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        Simulation simulation(seed, operations);
        simulation.run();
        simulation.check();
        conflicts += simulation.conflicts();
        bookConflicts += simulation.bookConflicts();
        torn += simulation.torn();
        if (::testing::Test::HasFailure()) break;
        if (seed % 100 == 0) std::printf("%d seeds of %d operations\n", seed, operations);
    }
    EXPECT_GT(conflicts, 0u);
    EXPECT_GT(bookConflicts, 0u);
    EXPECT_GT(torn, 0u);
}

} // namespace
} // namespace qs::sync
