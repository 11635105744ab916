// The merge: one order of application on every machine, causal order kept
// whatever the clocks say, conflicts found once with both values kept, and
// the same result whatever order and in how many pieces the messages come.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "sync/core/Merge.h"
#include "sync/core/tests/SyncTesting.h"

namespace qs::sync {

namespace {

constexpr std::int64_t kHour = 3'600'000;
constexpr std::int64_t kMorning = 1'765'600'000'000; // a day in December 2025, in ms

const RecordId kDay = std::string(32, 'd');

SyncState StateOf(const MachineId& machine) {
    SyncState state;
    state.self = machine;
    return state;
}

MachineId IdOf(char c) { return std::string(32, c); }

// Merges `incoming` into `state` as a machine does: plan, apply, accept.
MergePlan Exchange(SyncState& state, const std::vector<Message>& incoming, std::int64_t wallNow) {
    MergePlan plan = PlanMerge(state, incoming);
    EXPECT_TRUE(Accept(state, plan, wallNow));
    return plan;
}

std::vector<MessageKey> KeysOf(const MergePlan& plan) {
    std::vector<MessageKey> keys;
    for (const Step& step : plan.steps) keys.push_back(step.message.key());
    return keys;
}

TEST(MergeTest, AppliesByStampMachineAndSequenceAndWaitsForWhatAMessageHadSeen) {
    const MachineId a = IdOf('a'), b = IdOf('b'), c = IdOf('c');
    SyncState sa = StateOf(a), sb = StateOf(b), sc = StateOf(c);
    const Message a1 = RecordLocal(sa, kMorning + 5, kDay, {{"姓名", "", "张三"}}, "手动");
    const Message b1 = RecordLocal(sb, kMorning + 5, kDay, {{"备注", "", "b"}}, "手动");
    const Message b2 = RecordLocal(sb, kMorning + 1, kDay, {{"备注", "b", "b2"}}, "手动");
    Exchange(sc, {a1}, kMorning);
    const Message c1 = RecordLocal(sc, kMorning + 2, kDay, {{"公司名称", "", "青松"}}, "手动");
    ASSERT_EQ(c1.seen.at(a), 1u);

    // b2's stamp is after b1's though b's clock went back; a1 and b1 share a
    // millisecond and go by machine id; c1 waits for a1, which it had seen.
    SyncState fresh = StateOf(IdOf('f'));
    MergePlan plan = PlanMerge(fresh, {c1, b2, b1});
    EXPECT_EQ(KeysOf(plan), (std::vector<MessageKey>{b1.key(), b2.key()}));
    EXPECT_EQ(plan.waiting.size(), 1u) << "c1 waits for a1";
    ASSERT_TRUE(Accept(fresh, plan, kMorning));
    plan = Exchange(fresh, {a1}, kMorning);
    EXPECT_EQ(KeysOf(plan), (std::vector<MessageKey>{a1.key(), c1.key()}));
    EXPECT_TRUE(plan.waiting.empty());
    EXPECT_EQ(fresh.records().at(kDay),
              (std::map<std::string, std::string>{{"姓名", "张三"}, {"备注", "b2"}, {"公司名称", "青松"}}));

    // A message read again, or a gap in a machine's sequence.
    Message b4 = b2;
    b4.sequence = 4;
    plan = PlanMerge(fresh, {b1, b2, b4});
    EXPECT_TRUE(plan.steps.empty());
    EXPECT_EQ(plan.repeated, 2u);
    EXPECT_EQ(plan.waiting.size(), 1u);

    // The same key with other content: a program folder copied to a second
    // machine. Told, never applied over the first.
    Message forged = b1;
    forged.changes[0].after = "别的";
    plan = PlanMerge(fresh, {forged});
    EXPECT_EQ(plan.clashes, std::vector<MessageKey>{b1.key()});
    EXPECT_TRUE(plan.steps.empty());

    // A plan is taken only into the state it was made on.
    MergePlan stale = PlanMerge(fresh, {});
    RecordLocal(fresh, kMorning, kDay, {{"备注", "b2", "f"}}, "手动");
    EXPECT_FALSE(Accept(fresh, stale, kMorning));
}

// A machine whose clock is hours behind still gives a change made after
// seeing another's the later place: it wins everywhere and is no conflict.
TEST(MergeTest, ClocksHoursApartKeepCausalOrder) {
    const MachineId office = IdOf('1'), home = IdOf('2');
    SyncState so = StateOf(office), sh = StateOf(home);
    const Message first = RecordLocal(so, kMorning + 5 * kHour, kDay, {{"下班时间", "", "18:00"}}, "打卡");
    Exchange(sh, {first}, kMorning);
    const Message second = RecordLocal(sh, kMorning + 1, kDay, {{"下班时间", "18:00", "19:30"}}, "手动");
    EXPECT_GT(second.stamp, first.stamp);
    MergePlan plan = Exchange(so, {second}, kMorning + 5 * kHour);
    EXPECT_TRUE(plan.found.empty());
    ASSERT_EQ(plan.steps.size(), 1u);
    EXPECT_EQ(plan.steps[0].writes, second.changes);
    EXPECT_EQ(so.records(), sh.records());
    EXPECT_EQ(so.records().at(kDay).at("下班时间"), "19:30");
}

TEST(MergeTest, TheSameFieldChangedApartIsAConflictFoundOnceWithBothValues) {
    const MachineId office = IdOf('1'), home = IdOf('2');
    SyncState so = StateOf(office), sh = StateOf(home);
    const Message base = RecordLocal(so, kMorning, kDay, {{"备注", "", "原来"}, {"姓名", "", "张三"}}, "手动");
    Exchange(sh, {base}, kMorning);
    // Apart: both change 备注; each also changes a field of its own.
    const Message atOffice = RecordLocal(so, kMorning + kHour, kDay, {{"备注", "原来", "办公室写的"}}, "手动");
    const Message atHome =
        RecordLocal(sh, kMorning + 2 * kHour, kDay, {{"备注", "原来", "家里写的"}, {"姓名", "张三", "李四"}}, "导入");

    MergePlan officeGets = Exchange(so, {atHome}, kMorning + 3 * kHour);
    MergePlan homeGets = Exchange(sh, {atOffice, atHome}, kMorning + 3 * kHour);
    ASSERT_EQ(officeGets.found.size(), 1u);
    ASSERT_EQ(homeGets.found.size(), 1u);
    for (const Conflict& conflict : {officeGets.found[0], homeGets.found[0]}) {
        EXPECT_EQ(conflict.record, kDay);
        EXPECT_EQ(conflict.field, "备注");
        EXPECT_EQ(conflict.first.key, atOffice.key());
        EXPECT_EQ(conflict.first.value, "办公室写的");
        EXPECT_EQ(conflict.second.value, "家里写的");
        EXPECT_EQ(conflict.second.source, "导入");
        EXPECT_EQ(conflict.second.stamp, atHome.stamp);
    }
    EXPECT_EQ(so.records(), sh.records()) << "both show the same value";
    EXPECT_EQ(so.records().at(kDay).at("姓名"), "李四") << "a field changed on one side only is no conflict";
    EXPECT_EQ(OpenConflicts(so).size(), 1u);

    // The user chooses the office's value at home: a change of its own that
    // has seen both, which settles the conflict everywhere.
    const Message choice =
        RecordLocal(sh, kMorning + 4 * kHour, kDay, {{"备注", "家里写的", "办公室写的"}}, "同步冲突");
    MergePlan settled = Exchange(so, {atHome, choice}, kMorning + 5 * kHour);
    EXPECT_TRUE(settled.found.empty()) << "found once, not again";
    EXPECT_TRUE(OpenConflicts(so).empty());
    EXPECT_TRUE(OpenConflicts(sh).empty());
    EXPECT_EQ(so.records(), sh.records());
    EXPECT_EQ(so.records().at(kDay).at("备注"), "办公室写的");
}

// Three machines make changes, exchanging now and then (so some changes see
// others and some do not). Every message is then fed to a fresh machine in
// a random order, in random pieces, with repeats: the records, the conflicts
// and what was applied are the same as with everything at once.
TEST(MergeTest, TheResultIsTheSameWhateverOrderTheMessagesArriveIn) {
    std::size_t conflicts = 0, waits = 0;
    for (unsigned seed = 1; seed <= 300; ++seed) {
        std::mt19937 random(seed);
        std::vector<SyncState> machines{StateOf(IdOf('a')), StateOf(IdOf('b')), StateOf(IdOf('c'))};
        const std::int64_t skew[] = {0, -3 * kHour, 7 * kHour};
        std::vector<Message> all;
        const std::vector<RecordId> records{IdOf('r'), IdOf('s'), IdOf('t')};
        const std::vector<std::string> fields{"上班时间", "下班时间", "备注"};
        for (int op = 0; op < 60; ++op) {
            const std::size_t m = random() % 3;
            const std::int64_t now = kMorning + op * 1000 + skew[m];
            if (random() % 4 == 0) {
                // An exchange with whatever of the others' messages it gets.
                std::vector<Message> some;
                for (const Message& message : all)
                    if (random() % 2) some.push_back(message);
                Exchange(machines[m], some, now);
            } else {
                const std::string value = std::to_string(seed) + "/" + std::to_string(op);
                all.push_back(
                    RecordLocal(machines[m], now, records[random() % 3], {{fields[random() % 3], "", value}}, "手动"));
            }
        }
        SyncState once = StateOf(IdOf('z'));
        Exchange(once, all, kMorning);
        ASSERT_EQ(once.applied.size(), all.size()) << "seed " << seed;

        SyncState pieces = StateOf(IdOf('z'));
        std::vector<Message> shuffled = all;
        for (std::size_t i = 0; i < all.size() / 3; ++i) shuffled.push_back(all[random() % all.size()]);
        std::shuffle(shuffled.begin(), shuffled.end(), random);
        std::size_t foundCount = 0;
        for (std::size_t at = 0; at < shuffled.size();) {
            const std::size_t size = 1 + random() % 12;
            std::vector<Message> piece(shuffled.begin() + at, shuffled.begin() + std::min(shuffled.size(), at + size));
            const MergePlan plan = Exchange(pieces, piece, kMorning);
            foundCount += plan.found.size();
            waits += plan.waiting.size();
            at += size;
        }
        ASSERT_EQ(pieces.records(), once.records()) << "seed " << seed;
        ASSERT_EQ(pieces.conflicts, once.conflicts) << "seed " << seed;
        ASSERT_EQ(pieces.seen, once.seen) << "seed " << seed;
        ASSERT_TRUE(pieces.waiting.empty()) << "seed " << seed;
        std::size_t onceFound = 0;
        for (const auto& [first, second] : once.conflicts) {
            const Message& a = once.applied.at(first);
            const Message& b = once.applied.at(second);
            for (const FieldChange& change : a.changes)
                onceFound += std::count_if(b.changes.begin(), b.changes.end(),
                                           [&](const FieldChange& other) { return other.field == change.field; });
        }
        ASSERT_EQ(foundCount, onceFound) << "each conflict found once, seed " << seed;
        conflicts += once.conflicts.size();
    }
    EXPECT_GT(conflicts, 0u) << "the histories hold conflicts";
    EXPECT_GT(waits, 0u) << "and messages that came before what they had seen";
}

} // namespace
} // namespace qs::sync
