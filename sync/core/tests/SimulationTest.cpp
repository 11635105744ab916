// Three machines, each with its own view of the sync folder, and a simulated
// sync tool between them that copies late, out of order, twice, as conflict
// copies, cut short, deletes a copy and puts an old one back. The machines
// change, remove and bring back records, settle conflicts now and then, and
// one of them runs a year ahead for a while. After a quiet period (every
// file copied whole once more, every machine exchanging) all three hold the
// same records, every conflict was found once on each, and no clock was
// carried more than a day ahead.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "sync/core/Merge.h"
#include "sync/core/SyncFolder.h"
#include "sync/core/tests/SyncTesting.h"

namespace qs::sync {
namespace {

using namespace testing;

using Records = std::map<RecordId, std::map<std::string, std::string>>;

constexpr std::int64_t kHour = 3'600'000;
constexpr std::int64_t kStart = 1'765'600'000'000;

struct SimulatedMachine {
    SimulatedMachine(const fs::path& view, const std::string& name, std::int64_t clockSkew)
        : machine(TestMachine(name)), folder(view), side(view, machine, TestKey(), kPassword), skew(clockSkew) {
        fs::create_directories(view);
        state.self = machine.id;
    }

    Machine machine;
    fs::path folder;
    SyncFolder side;
    SyncState state;
    Records records; // what applying the steps made of the records
    std::int64_t skew;
    std::set<std::pair<MessageKey, MessageKey>> found;
    std::size_t foundTimes = 0;
    std::size_t problems = 0;

    fs::path ownFile() const { return folder / LogFileName(machine.id); }

    // A change made here, applied to the records as the program does: a
    // removal removes, a record brought back is made again from the values
    // its fields hold, a change of a removed record shows nowhere.
    void change(std::int64_t now, const RecordId& record, std::vector<FieldChange> changes) {
        const bool wasRemoved = IsRemoved(state, record);
        const Message message = RecordLocal(state, now + skew, record, std::move(changes), "手动");
        if (IsRemoved(state, record))
            records.erase(record);
        else if (wasRemoved)
            records[record] = FieldsOf(state, record);
        else
            for (const FieldChange& change : message.changes)
                if (change.field != kRemovedField) records[record][change.field] = change.after;
        if (!side.publish(state.own()).ok()) ++problems;
    }

    void exchange(std::int64_t now) {
        Outcome outcome;
        FolderRead read = side.read(outcome);
        ASSERT_TRUE(outcome.ok()) << Text(outcome);
        MergePlan plan = PlanMerge(state, read.messages);
        ASSERT_TRUE(plan.clashes.empty());
        for (const Step& step : plan.steps)
            for (const FieldChange& write : step.writes) {
                if (write.field != kRemovedField)
                    records[step.message.record][write.field] = write.after;
                else if (write.after == kRemoved)
                    records.erase(step.message.record);
                else
                    records[step.message.record].clear(); // made again from the writes that follow
            }
        for (const Conflict& conflict : plan.found) {
            found.insert({conflict.first.key, conflict.second.key});
            ++foundTimes;
        }
        ASSERT_TRUE(Accept(state, plan, now + skew));
        side.confirm(read);
        // A file the tool put back old, or deleted, is written again.
        if (!side.publish(state.own()).ok()) ++problems;
    }
};

// A copy the tool has taken and will deliver later.
struct Delivery {
    int due;
    std::size_t to;
    std::string name;
    std::string bytes;
};

// How many (conflict, field) pairs a set of conflicts holds, as found.
std::size_t FieldsInConflict(const SyncState& state) {
    std::size_t count = 0;
    for (const auto& [first, second] : state.conflicts)
        count += ConflictFields(state.applied.at(first), state.applied.at(second)).size();
    return count;
}

TEST(SimulationTest, ThreeMachinesBehindAnUnreliableSyncToolConverge) {
    const std::vector<RecordId> records{NewRandomId(), NewRandomId(), NewRandomId(), NewRandomId()};
    const std::vector<std::string> fields{"上班时间", "下班时间", "备注"};
    constexpr std::int64_t kYear = 365 * 24 * kHour;
    std::size_t conflicts = 0, torn = 0, copies = 0, removals = 0, broughtBack = 0, settled = 0;
    for (unsigned seed = 1; seed <= 40; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::mt19937 random(seed);
        ScratchFolder root;
        std::vector<std::unique_ptr<SimulatedMachine>> machines;
        machines.push_back(std::make_unique<SimulatedMachine>(root / "办公室", "办公室", 0));
        machines.push_back(std::make_unique<SimulatedMachine>(root / "家里", "家里", -3 * kHour));
        machines.push_back(std::make_unique<SimulatedMachine>(root / "笔记本", "笔记本", 5 * kHour));
        std::vector<Delivery> inFlight;
        std::map<std::size_t, std::vector<std::string>> history; // each machine's file as the tool saw it
        // One machine's clock runs a year ahead for a while, then is set right.
        const std::size_t wrong = random() % 3;
        const std::int64_t rightSkew = machines[wrong]->skew;
        const int wrongFrom = int(random() % 100), wrongTo = wrongFrom + 10 + int(random() % 40);

        for (int tick = 0; tick < 150; ++tick) {
            const std::int64_t now = kStart + tick * 1000;
            machines[wrong]->skew = tick >= wrongFrom && tick < wrongTo ? kYear : rightSkew;
            const std::size_t m = random() % 3;
            const unsigned action = random() % 100;
            const RecordId& record = records[random() % records.size()];
            if (action < 40 && IsRemoved(machines[m]->state, record)) {
                // Brought back (a removal undone), perhaps with a change.
                std::vector<FieldChange> changes{{kRemovedField, kRemoved, ""}};
                if (random() % 2) changes.push_back({fields[random() % 3], "", "回" + std::to_string(tick)});
                machines[m]->change(now, record, changes);
                ++broughtBack;
            } else if (action < 5) {
                machines[m]->change(now, record, {{kRemovedField, "", kRemoved}});
                ++removals;
            } else if (action < 40) {
                std::vector<FieldChange> changes{
                    {fields[random() % 3], "", std::to_string(tick) + "@" + std::to_string(m)}};
                if (random() % 4 == 0) changes.push_back({fields[random() % 3], "", "另" + std::to_string(tick)});
                std::sort(changes.begin(), changes.end(), [](auto& a, auto& b) { return a.field < b.field; });
                changes.erase(
                    std::unique(changes.begin(), changes.end(), [](auto& a, auto& b) { return a.field == b.field; }),
                    changes.end());
                machines[m]->change(now, record, changes);
            } else if (action < 65) {
                machines[m]->exchange(now);
                // Now and then the user settles the first open conflict with
                // one of its sides.
                const std::vector<Conflict> open = OpenConflicts(machines[m]->state);
                if (!open.empty() && random() % 2) {
                    const Conflict& choice = open[0];
                    const ConflictSide& side = random() % 2 ? choice.first : choice.second;
                    machines[m]->change(now, choice.record, {{choice.field, "", side.value}});
                    ++settled;
                }
            } else if (fs::exists(machines[m]->ownFile())) {
                // The tool takes a copy of m's file for another machine.
                const std::string bytes = ReadBytes(machines[m]->ownFile());
                history[m].push_back(bytes);
                const std::size_t to = (m + 1 + random() % 2) % 3;
                const std::string name = LogFileName(machines[m]->machine.id);
                const std::string stem = name.substr(0, name.size() - 6);
                const unsigned kind = random() % 100;
                Delivery delivery{tick + int(random() % 20), to, name, bytes};
                if (kind < 15) {
                    delivery.bytes = bytes.substr(0, random() % (bytes.size() + 1)); // copied while appended to
                    ++torn;
                } else if (kind < 22) {
                    delivery.name = stem + ".sync-conflict-20261213-101010-ABCDEFG.qslog";
                    ++copies;
                } else if (kind < 27) {
                    delivery.name = stem + " (1).qslog";
                    ++copies;
                } else if (kind < 30 && !history[to].empty()) {
                    // An old copy of the receiver's own file put back.
                    delivery = {tick + 1, to, LogFileName(machines[to]->machine.id),
                                history[to][random() % history[to].size()]};
                } else if (kind < 33) {
                    delivery.bytes.clear(); // the copy deleted
                }
                inFlight.push_back(delivery);
            }
            // What is due arrives, in the order it happens to be in.
            std::shuffle(inFlight.begin(), inFlight.end(), random);
            for (auto it = inFlight.begin(); it != inFlight.end();) {
                if (it->due > tick) {
                    ++it;
                    continue;
                }
                const fs::path target = machines[it->to]->folder / it->name;
                if (it->bytes.empty())
                    fs::remove(target);
                else
                    WriteBytes(target, it->bytes);
                it = inFlight.erase(it);
            }
        }

        // The quiet period: each machine writes what it lacks in its file,
        // the tool copies every file whole, every machine exchanges.
        const std::int64_t later = kStart + 200 * 1000;
        for (auto& machine : machines) ASSERT_TRUE(machine->side.publish(machine->state.own()).ok());
        for (std::size_t from = 0; from < 3; ++from)
            for (std::size_t to = 0; to < 3; ++to)
                if (from != to)
                    WriteBytes(machines[to]->folder / LogFileName(machines[from]->machine.id),
                               ReadBytes(machines[from]->ownFile()));
        for (auto& machine : machines) machine->exchange(later);

        for (auto& machine : machines) {
            EXPECT_EQ(machine->records, machine->state.records()) << machine->machine.name;
            EXPECT_EQ(machine->records, machines[0]->records) << machine->machine.name;
            EXPECT_EQ(machine->state.conflicts, machines[0]->state.conflicts) << machine->machine.name;
            EXPECT_EQ(machine->found, machine->state.conflicts);
            EXPECT_EQ(machine->foundTimes, FieldsInConflict(machine->state)) << "each conflict found once";
            EXPECT_TRUE(machine->state.waiting.empty());
            EXPECT_EQ(machine->state.seen, machines[0]->state.seen);
            EXPECT_LE(machine->state.clock.last().wall, later + 5 * kHour + kMostAhead) << machine->machine.name;
        }
        conflicts += machines[0]->state.conflicts.size();
    }
    EXPECT_GT(conflicts, 0u);
    EXPECT_GT(removals, 0u);
    EXPECT_GT(broughtBack, 0u);
    EXPECT_GT(settled, 0u);
    EXPECT_GT(torn, 0u);
    EXPECT_GT(copies, 0u);
}

} // namespace
} // namespace qs::sync
