// The merge: one order of application on every machine, causal order kept
// whatever the clocks say, conflicts found once with both values kept, and
// the same result whatever order and in how many pieces the messages come.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "sync/core/Hex.h"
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

// The same value typed on both machines apart (the clock-out both punched
// at 18:00) agrees: nothing to choose between. Another field changed apart
// in the same messages still is a conflict.
TEST(MergeTest, ChangesApartThatGiveAFieldTheSameValueAgree) {
    const MachineId office = IdOf('1'), home = IdOf('2');
    SyncState so = StateOf(office), sh = StateOf(home);
    Exchange(sh, {RecordLocal(so, kMorning, kDay, {{"下班", "", ""}, {"备注", "", ""}}, "手动")}, kMorning);
    const Message atOffice =
        RecordLocal(so, kMorning + kHour, kDay, {{"下班", "", "18:00"}, {"备注", "", "a"}}, "打卡");
    const Message atHome = RecordLocal(sh, kMorning + kHour, kDay, {{"下班", "", "18:00"}, {"备注", "", "b"}}, "打卡");
    const MergePlan officeGets = Exchange(so, {atHome}, kMorning + 2 * kHour);
    const MergePlan homeGets = Exchange(sh, {atOffice}, kMorning + 2 * kHour);
    for (const MergePlan* plan : {&officeGets, &homeGets}) {
        ASSERT_EQ(plan->found.size(), 1u);
        EXPECT_EQ(plan->found[0].field, "备注");
    }
    EXPECT_EQ(so.records(), sh.records());
    EXPECT_EQ(so.records().at(kDay).at("下班"), "18:00");
}

// Two machines that exchanged a record and then go on with it, exchanging
// both ways when told to.
struct TwoMachines {
    SyncState office = StateOf(IdOf('1')), home = StateOf(IdOf('2'));
    std::int64_t now = kMorning;
    std::vector<Conflict> found;
    std::vector<Step> steps;

    TwoMachines() {
        RecordLocal(office, now, kDay, {{"备注", "", "原来"}, {"姓名", "", "张三"}}, "手动");
        exchange();
        found.clear();
        steps.clear();
    }
    Message change(SyncState& state, std::vector<FieldChange> changes) {
        now += 1000;
        return RecordLocal(state, now, kDay, std::move(changes), "手动");
    }
    void exchange() {
        now += 1000;
        const std::vector<Message> fromOffice = office.own(), fromHome = home.own();
        for (SyncState* state : {&office, &home}) {
            const MergePlan plan = Exchange(*state, state == &office ? fromHome : fromOffice, now);
            found.insert(found.end(), plan.found.begin(), plan.found.end());
            steps.insert(steps.end(), plan.steps.begin(), plan.steps.end());
        }
    }
};

const FieldChange kRemoval{kRemovedField, "", kRemoved};
const FieldChange kBringBack{kRemovedField, kRemoved, ""};
const FieldChange kEdit{"备注", "原来", "家里改的"};

// A removal against a change of the same record: a conflict when the two
// were made apart, and otherwise what came last. Nothing is brought back
// without a choice, and no change's value is lost meanwhile.
TEST(MergeTest, ARemovalMadeApartFromAChangeOfTheRecordIsAConflictOfItsOwn) {
    // o: a change at the office, h: at home, x: an exchange both ways.
    struct Case {
        const char* what;
        std::vector<std::pair<char, std::vector<FieldChange>>> script;
        bool removed;
        std::size_t conflicts;
    };
    const Case cases[] = {
        {"removed at the office, changed at home, apart", {{'o', {kRemoval}}, {'h', {kEdit}}, {'x', {}}}, true, 1},
        {"changed at home, removed at the office apart", {{'h', {kEdit}}, {'o', {kRemoval}}, {'x', {}}}, true, 1},
        {"removed after the change was seen", {{'h', {kEdit}}, {'x', {}}, {'o', {kRemoval}}, {'x', {}}}, true, 0},
        {"brought back and changed after the removal was seen",
         {{'o', {kRemoval}}, {'x', {}}, {'h', {kBringBack, kEdit}}, {'x', {}}},
         false,
         0},
        {"changed after the removal was seen, not brought back",
         {{'o', {kRemoval}}, {'x', {}}, {'h', {kEdit}}, {'x', {}}},
         true,
         0},
        {"removed on both apart", {{'o', {kRemoval}}, {'h', {kRemoval}}, {'x', {}}}, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TwoMachines two;
        std::vector<Message> made;
        for (const auto& [who, changes] : c.script)
            if (who == 'x')
                two.exchange();
            else
                made.push_back(two.change(who == 'o' ? two.office : two.home, changes));
        EXPECT_EQ(two.office.records(), two.home.records());
        EXPECT_EQ(IsRemoved(two.office, kDay), c.removed);
        EXPECT_EQ(IsRemoved(two.home, kDay), c.removed);
        EXPECT_EQ(two.office.records().count(kDay), c.removed ? 0u : 1u);
        EXPECT_EQ(two.found.size(), 2 * c.conflicts) << "found once on each machine";
        EXPECT_EQ(OpenConflicts(two.office).size(), c.conflicts);
        EXPECT_EQ(OpenConflicts(two.home).size(), c.conflicts);
        const bool edited = std::any_of(c.script.begin(), c.script.end(), [](const auto& line) {
            return std::find(line.second.begin(), line.second.end(), kEdit) != line.second.end();
        });
        EXPECT_EQ(FieldsOf(two.home, kDay).at("备注"), edited ? "家里改的" : "原来") << "the change is kept";
        for (const Conflict& conflict : two.found) {
            EXPECT_EQ(conflict.field, kRemovedField);
            const Message& removal = made[0].changes[0] == kRemoval ? made[0] : made[1];
            const Message& edit = made[0].changes[0] == kRemoval ? made[1] : made[0];
            const ConflictSide& removing = conflict.first.key == removal.key() ? conflict.first : conflict.second;
            const ConflictSide& changing = conflict.first.key == removal.key() ? conflict.second : conflict.first;
            EXPECT_EQ(removing.value, kRemoved);
            EXPECT_EQ(changing.key, edit.key());
            EXPECT_EQ(changing.value, "");
        }
    }
}

// The choice in such a conflict is a change of kRemovedField made after
// seeing both: 删除 keeps the record removed, 保留修改后的记录 brings it back
// with the change on both machines (the step that brings it back writes
// every field, for the record to be made again whole).
TEST(MergeTest, TheChoiceInARemovalConflictRemovesOrBringsBackTheChangedRecord) {
    for (const bool keep : {false, true}) {
        SCOPED_TRACE(keep ? "保留修改后的记录" : "删除");
        TwoMachines two;
        two.change(two.office, {kRemoval});
        two.change(two.home, {kEdit});
        two.exchange();
        ASSERT_EQ(OpenConflicts(two.home).size(), 1u);
        const Conflict conflict = OpenConflicts(two.home)[0];
        const std::string chosen = keep ? "" : kRemoved;
        two.change(two.home, {{kRemovedField, kRemoved, chosen}});
        two.steps.clear();
        two.exchange();
        EXPECT_TRUE(OpenConflicts(two.office).empty());
        EXPECT_TRUE(OpenConflicts(two.home).empty());
        EXPECT_EQ(two.office.records(), two.home.records());
        EXPECT_EQ(IsRemoved(two.office, kDay), !keep);
        if (!keep) continue;
        EXPECT_EQ(two.office.records().at(kDay),
                  (std::map<std::string, std::string>{{"备注", "家里改的"}, {"姓名", "张三"}}));
        ASSERT_EQ(two.steps.size(), 1u);
        EXPECT_EQ(two.steps[0].writes,
                  (std::vector<FieldChange>{kBringBack, {"备注", "", "家里改的"}, {"姓名", "", "张三"}}));
    }
}

// A record brought back by an undo is only not removed any more: the
// bring-back changes kRemovedField alone, so a change made elsewhere while
// the record was removed stays on every machine, whether the bring-back was
// made apart from it or after seeing it, and the removal's conflict with it
// is settled without a choice.
TEST(MergeTest, ABringBackKeepsAChangeMadeWhileTheRecordWasRemoved) {
    const struct {
        const char* what;
        std::vector<std::pair<char, std::vector<FieldChange>>> script;
    } cases[] = {
        {"brought back apart from the change", {{'o', {kRemoval}}, {'h', {kEdit}}, {'o', {kBringBack}}, {'x', {}}}},
        {"brought back after seeing the change",
         {{'o', {kRemoval}}, {'h', {kEdit}}, {'x', {}}, {'o', {kBringBack}}, {'x', {}}}},
        {"changed apart from the removal and its bring-back",
         {{'o', {kRemoval}}, {'o', {kBringBack}}, {'h', {kEdit}}, {'x', {}}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TwoMachines two;
        for (const auto& [who, changes] : c.script)
            if (who == 'x')
                two.exchange();
            else
                two.change(who == 'o' ? two.office : two.home, changes);
        EXPECT_EQ(two.office.records(), two.home.records());
        EXPECT_EQ(two.office.records().at(kDay),
                  (std::map<std::string, std::string>{{"备注", "家里改的"}, {"姓名", "张三"}}));
        EXPECT_TRUE(OpenConflicts(two.office).empty());
        EXPECT_TRUE(OpenConflicts(two.home).empty());
        for (const Conflict& conflict : two.found) EXPECT_EQ(conflict.field, kRemovedField);
        // Home, where the record was removed, makes it again whole, with
        // the change.
        std::size_t broughtBack = 0;
        for (const Step& step : two.steps) {
            if (step.writes.empty() || step.writes[0] != kBringBack) continue;
            ++broughtBack;
            EXPECT_EQ(step.writes,
                      (std::vector<FieldChange>{kBringBack, {"备注", "", "家里改的"}, {"姓名", "", "张三"}}));
        }
        EXPECT_EQ(broughtBack, 1u);
    }
}

// A copy of a state (copied, then assigned) goes on by itself once the
// state it was copied from is gone.
TEST(MergeTest, ACopyOfAStateGoesOnByItself) {
    auto two = std::make_unique<TwoMachines>();
    two->change(two->office, {kRemoval});
    two->change(two->home, {kEdit});
    const std::vector<Message> fromOffice = two->office.own();
    const std::int64_t now = two->now;
    SyncState copied(two->home), assigned;
    assigned = two->home;
    two.reset();
    for (SyncState* state : {&copied, &assigned}) {
        Exchange(*state, fromOffice, now);
        EXPECT_TRUE(IsRemoved(*state, kDay));
        EXPECT_EQ(OpenConflicts(*state).size(), 1u);
        EXPECT_EQ(FieldsOf(*state, kDay).at("备注"), "家里改的");
    }
    EXPECT_EQ(copied.conflicts, assigned.conflicts);
}

// A state read back from its bytes goes on exactly as the state it was
// written from: the same plan for what comes next, the same conflicts, and
// the same bytes after. Bytes cut short are no state.
TEST(MergeTest, AStateReadBackFromItsBytesGoesOnAsTheOriginal) {
    TwoMachines two;
    two.change(two.office, {kRemoval});
    two.change(two.home, {kEdit});
    two.exchange();
    two.change(two.office, {{"姓名", "张三", "李四"}});
    two.change(two.home, {{"姓名", "张三", "王五"}});
    const std::vector<Message> fromOffice = two.office.own();
    const std::string bytes = EncodeState(two.home);
    std::optional<SyncState> read = DecodeState(bytes);
    ASSERT_TRUE(read);
    EXPECT_EQ(EncodeState(*read), bytes);
    EXPECT_EQ(read->applied, two.home.applied);
    EXPECT_EQ(read->seen, two.home.seen);
    EXPECT_EQ(read->conflicts, two.home.conflicts);

    const MergePlan original = Exchange(two.home, fromOffice, two.now);
    const MergePlan again = Exchange(*read, fromOffice, two.now);
    EXPECT_EQ(KeysOf(again), KeysOf(original));
    ASSERT_EQ(again.steps.size(), original.steps.size());
    for (std::size_t i = 0; i < again.steps.size(); ++i) EXPECT_EQ(again.steps[i].writes, original.steps[i].writes);
    EXPECT_EQ(again.found.size(), original.found.size());
    EXPECT_EQ(OpenConflicts(*read).size(), OpenConflicts(two.home).size());
    EXPECT_EQ(read->records(), two.home.records());
    EXPECT_EQ(RecordLocal(*read, two.now, kDay, {kEdit}, "手动"),
              RecordLocal(two.home, two.now, kDay, {kEdit}, "手动"));
    EXPECT_EQ(EncodeState(*read), EncodeState(two.home));

    for (std::size_t size = 0; size < bytes.size(); ++size)
        EXPECT_FALSE(DecodeState(std::string_view(bytes).substr(0, size))) << size;
}

// Two machines whose ids sort the other way round from the order their
// messages were applied in; a removal made apart from a change (a conflict),
// a record kept, and a message that waits for an earlier one.
SyncState KeptState() {
    SyncState home = StateOf(IdOf('b')), office = StateOf(IdOf('a'));
    RecordLocal(home, kMorning, kDay, {{"姓名", "", "张三"}}, "导入", "entry 1");
    RecordLocal(home, kMorning + 1, std::string(32, 'e'), {{"备注", "", "留着"}}, "手动");
    const Message removal = RecordLocal(office, kMorning + 2, kDay, {kRemoval}, "手动", "entry 2");
    RecordLocal(home, kMorning + 3, kDay, {kEdit}, "手动");
    RecordLocal(office, kMorning + 4, std::string(32, 'f'), {{"备注", "", "二"}}, "手动");
    const Message third = RecordLocal(office, kMorning + 5, std::string(32, 'f'), {{"备注", "二", "三"}}, "手动");
    Accept(home, PlanMerge(home, {removal, third}), kMorning + 6);
    return home;
}

// KeptState() as the program before this one wrote it.
constexpr char kKeptHex[] =
    "0120000000626262626262626262626262626262626262626262626262626262626262626206f8f5159b01000000000000040000"
    "00000000000200000020000000616161616161616161616161616161616161616161616161616161616161616101000000000000"
    "002000000062626262626262626262626262626262626262626262626262626262626262620300000000000000010000008b0000"
    "0001200000006161616161616161616161616161616161616161616161616161616161616161030000000000000005f8f5159b01"
    "00000000000000000000200000006666666666666666666666666666666666666666666666666666666666666666010000000600"
    "0000e5a487e6b3a803000000e4ba8c03000000e4b88906000000e6898be58aa80000000002000000200000006161616161616161"
    "61616161616161616161616161616161616161616161616101000000000000002000000062626262626262626262626262626262"
    "62626262626262626262626262626262030000000000000020000000626262626262626262626262626262626262626262626262"
    "62626262626262620100000000000000200000006161616161616161616161616161616161616161616161616161616161616161"
    "01000000000000000400000092000000012000000062626262626262626262626262626262626262626262626262626262626262"
    "62010000000000000000f8f5159b0100000000000000000000200000006464646464646464646464646464646464646464646464"
    "6464646464646464640100000006000000e5a793e5908d0000000006000000e5bca0e4b88906000000e5afbce585a50700000065"
    "6e747279203100f8f5159b010000000000008b000000012000000062626262626262626262626262626262626262626262626262"
    "62626262626262020000000000000001f8f5159b0100000000000000000000200000006565656565656565656565656565656565"
    "6565656565656565656565656565650100000006000000e5a487e6b3a80000000006000000e79599e79d8006000000e6898be58a"
    "a80000000001f8f5159b010000000000009700000001200000006262626262626262626262626262626262626262626262626262"
    "626262626262030000000000000003f8f5159b010000000000000000000020000000646464646464646464646464646464646464"
    "64646464646464646464646464640100000006000000e5a487e6b3a806000000e58e9fe69da50c000000e5aeb6e9878ce694b9e7"
    "9a8406000000e6898be58aa80000000003f8f5159b010000000000008f0000000120000000616161616161616161616161616161"
    "6161616161616161616161616161616161010000000000000002f8f5159b01000000000000000000002000000064646464646464"
    "6464646464646464646464646464646464646464646464646401000000080000000172656d6f7665640000000001000000310600"
    "0000e6898be58aa807000000656e747279203202f8f5159b01000000000000020000002000000064646464646464646464646464"
    "646464646464646464646464646464646464640300000006000000e5a793e5908d00000000010000000000000006000000e5a487"
    "e6b3a8020000000100000002000000080000000172656d6f76656403000000010000000300000020000000656565656565656565"
    "65656565656565656565656565656565656565656565650100000006000000e5a487e6b3a8010000000100000001000000";

// A state kept by the program before this one reads back whole: the same
// records, the removed one removed, the conflict and the waiting message
// kept, and it is written again byte for byte.
TEST(MergeTest, AStateKeptByTheEarlierProgramReadsBackAndIsWrittenTheSame) {
    const SyncState state = KeptState();
    const std::string kept = *FromHex(kKeptHex);
    EXPECT_EQ(EncodeState(state), kept);
    std::optional<SyncState> read = DecodeState(kept);
    ASSERT_TRUE(read);
    EXPECT_EQ(EncodeState(*read), kept);
    EXPECT_EQ(read->applied, state.applied);
    EXPECT_EQ(read->waiting, state.waiting);
    EXPECT_EQ(read->waiting.size(), 1u);
    EXPECT_EQ(read->conflicts, state.conflicts);
    EXPECT_EQ(read->conflicts.size(), 2u);
    EXPECT_TRUE(IsRemoved(*read, kDay));
    EXPECT_FALSE(IsRemoved(*read, std::string(32, 'e')));
    EXPECT_EQ(read->records(), state.records());
    EXPECT_EQ(FieldsOf(*read, kDay), FieldsOf(state, kDay));
    EXPECT_EQ(OpenConflicts(*read).size(), OpenConflicts(state).size());
}

// A machine whose clock runs a year ahead: the others follow its stamps
// only a day ahead of their own clocks, and a change made after seeing its
// change still comes after it everywhere, though its stamp is the earlier,
// also beside a third machine's change made apart from both.
TEST(MergeTest, AClockAYearAheadDragsNoClockAndLosesToWhatWasMadeAfterSeeingIt) {
    constexpr std::int64_t kYear = 365 * 24 * kHour;
    const MachineId office = IdOf('1'), far = IdOf('9'), third = IdOf('3');
    SyncState so = StateOf(office), sf = StateOf(far), st = StateOf(third);
    const Message base = RecordLocal(so, kMorning, kDay, {{"备注", "", "原来"}}, "手动");
    Exchange(sf, {base}, kMorning + kYear);
    Exchange(st, {base}, kMorning);
    const Message ahead = RecordLocal(sf, kMorning + kYear, kDay, {{"备注", "原来", "远"}}, "手动");

    Exchange(so, {ahead}, kMorning + kHour);
    EXPECT_LE(so.clock.last().wall, kMorning + kHour + kMostAhead);
    const Message after = RecordLocal(so, kMorning + 2 * kHour, kDay, {{"备注", "远", "办公室"}}, "手动");
    EXPECT_LT(after.stamp, ahead.stamp) << "its stamp tells the office's own clock";
    const Message apart = RecordLocal(st, kMorning + 3 * kHour, kDay, {{"备注", "原来", "第三台"}}, "手动");

    std::vector<Message> all{ahead, after, apart};
    std::sort(all.begin(), all.end(), [](const Message& a, const Message& b) { return a.key() < b.key(); });
    do {
        SyncState fresh = StateOf(IdOf('f'));
        Exchange(fresh, {base}, kMorning);
        for (const Message& message : all) Exchange(fresh, {message}, kMorning);
        EXPECT_EQ(fresh.records().at(kDay).at("备注"), "办公室");
        EXPECT_EQ(fresh.conflicts.size(), 2u) << "the third's change was made apart from both";
    } while (std::next_permutation(all.begin(), all.end(),
                                   [](const Message& a, const Message& b) { return a.key() < b.key(); }));

    // The third chooses its own value: a change made after seeing all three,
    // with a stamp of its own clock, which settles it everywhere.
    // (Its conflict with `ahead` was settled by `after`, made after seeing it.)
    Exchange(st, {ahead, after}, kMorning + 4 * kHour);
    ASSERT_EQ(OpenConflicts(st).size(), 1u);
    const Message choice = RecordLocal(st, kMorning + 5 * kHour, kDay, {{"备注", "办公室", "第三台"}}, "同步冲突");
    for (SyncState* state : {&so, &sf}) Exchange(*state, {ahead, after, apart, choice}, kMorning + 6 * kHour);
    for (const SyncState* state : {&so, &sf, &st}) {
        EXPECT_EQ(state->records().at(kDay).at("备注"), "第三台");
        EXPECT_TRUE(OpenConflicts(*state).empty());
    }

    // A machine's own clock that was a year ahead and is set right.
    HybridClock clock(ahead.stamp);
    EXPECT_LE(clock.tick(kMorning).wall, kMorning + kMostAhead);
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

// A fold of the history applies its messages one at a time, each changing
// the state's index where it lies: it must leave the state, the fields
// written and the conflicts found as the plan of that message alone,
// accepted, does; also for a message applied before or that came too early.
using Found = std::tuple<RecordId, std::string, MessageKey, MessageKey, std::string, std::string>;

std::vector<Found> FoundOf(const std::vector<Conflict>& conflicts) {
    std::vector<Found> out;
    for (const Conflict& c : conflicts)
        out.emplace_back(c.record, c.field, c.first.key, c.second.key, c.first.value, c.second.value);
    return out;
}

// Three machines changing two records, exchanging now and then: the
// messages in the order made, with repeats and messages that come too early.
std::vector<Message> RandomArrivals(unsigned seed) {
    std::mt19937 random(seed);
    std::vector<SyncState> machines{StateOf(IdOf('a')), StateOf(IdOf('b')), StateOf(IdOf('c'))};
    std::vector<Message> all;
    const std::vector<RecordId> records{IdOf('r'), IdOf('s')};
    const std::vector<std::string> fields{"上班时间", "下班时间", "备注"};
    for (int op = 0; op < 50; ++op) {
        const std::size_t m = random() % 3;
        const std::int64_t now = kMorning + op * 1000;
        const RecordId& record = records[random() % 2];
        const std::string value = std::to_string(op);
        switch (random() % 9) {
            case 0:
            case 1: {
                std::vector<Message> some;
                for (const Message& message : all)
                    if (random() % 2) some.push_back(message);
                Exchange(machines[m], some, now);
                break;
            }
            case 2:
                all.push_back(RecordLocal(machines[m], now, record, {{kRemovedField, "", kRemoved}}, "手动"));
                break;
            case 3:
                all.push_back(RecordLocal(machines[m], now, record,
                                          {{kRemovedField, kRemoved, ""}, {fields[0], "", value}}, "撤销"));
                break;
            case 4:
                all.push_back(RecordLocal(machines[m], now, record, {{fields[1], "", value}, {fields[2], "", value}},
                                          random() % 2 ? "手动" : "导入"));
                break;
            default:
                all.push_back(RecordLocal(machines[m], now, record, {{fields[random() % 3], "", value}}, "手动"));
        }
    }
    std::vector<Message> arriving;
    for (std::size_t i = 0; i < all.size(); ++i) {
        arriving.push_back(all[i]);
        if (random() % 4 == 0) arriving.push_back(all[random() % all.size()]);
    }
    return arriving;
}

TEST(MergeTest, AMessageAppliedAloneLeavesTheStateAsItsPlanAccepted) {
    for (unsigned seed = 1; seed <= 100; ++seed) {
        SyncState planned = StateOf(IdOf('z')), alone = StateOf(IdOf('z'));
        const std::vector<Message> arriving = RandomArrivals(seed);
        std::set<MessageKey> made;
        for (const Message& message : arriving) made.insert(message.key());
        std::size_t applied = 0;
        for (const Message& message : arriving) {
            MergePlan plan = PlanMerge(planned, {message});
            const std::optional<AppliedAlone> result = ApplyAlone(alone, message, kMorning);
            ASSERT_EQ(result.has_value(), !plan.steps.empty()) << "seed " << seed;
            if (result) {
                ++applied;
                EXPECT_EQ(result->writes, plan.steps.front().writes) << "seed " << seed;
                EXPECT_EQ(FoundOf(result->found), FoundOf(plan.found)) << "seed " << seed;
                plan.waiting.clear();
                ASSERT_TRUE(Accept(planned, std::move(plan), kMorning));
            }
            ASSERT_EQ(EncodeState(alone), EncodeState(planned)) << "seed " << seed;
        }
        ASSERT_EQ(applied, made.size()) << "seed " << seed;
        EXPECT_EQ(alone.records(), planned.records()) << "seed " << seed;
        EXPECT_EQ(alone.conflicts, planned.conflicts) << "seed " << seed;
    }
}

TEST(MergeTest, AChangeMadeHereLeavesTheStateAsItsPlanAccepted) {
    const std::vector<std::string> fields{"上班时间", "下班时间", "备注"};
    const std::vector<RecordId> records{IdOf('r'), IdOf('s'), IdOf('t')};
    std::size_t withWaiting = 0; // changes made while messages waited
    for (unsigned seed = 1; seed <= 100; ++seed) {
        std::mt19937 random(seed);
        const std::vector<Message> arriving = RandomArrivals(seed);
        SyncState here = StateOf(IdOf('h'));
        for (std::size_t i = 0; i < arriving.size(); ++i) {
            // Some of what came (some messages wait for others) ...
            if (random() % 2)
                Exchange(here, {arriving.begin() + i, arriving.begin() + std::min(i + 3, arriving.size())},
                         kMorning + 1000 * static_cast<std::int64_t>(i));
            // ... and changes made here over it: removals, records brought
            // back, fields changed, and a record made here first.
            const std::int64_t now =
                kMorning + 1000 * static_cast<std::int64_t>(i) + static_cast<std::int64_t>(random() % 2000);
            const RecordId& record = records[random() % 3];
            std::vector<FieldChange> changes;
            switch (random() % 4) {
                case 0:
                    changes = {{kRemovedField, "", kRemoved}};
                    break;
                case 1:
                    changes = {{kRemovedField, kRemoved, ""}, {fields[0], "", std::to_string(i)}};
                    break;
                default:
                    changes = {{fields[random() % 3], "", std::to_string(i)}, {fields[2], "", "备"}};
            }
            withWaiting += !here.waiting.empty();
            SyncState planned = here;
            const Message message = RecordLocal(here, now, record, changes, "手动");
            planned.clock.tick(now);
            MergePlan plan = PlanMerge(planned, {message});
            ASSERT_EQ(KeysOf(plan), std::vector<MessageKey>{message.key()}) << "seed " << seed;
            EXPECT_TRUE(plan.found.empty()) << "seed " << seed;
            ASSERT_TRUE(Accept(planned, std::move(plan), now));
            ASSERT_EQ(EncodeState(here), EncodeState(planned)) << "seed " << seed << ", change " << i;
        }
    }
    EXPECT_GT(withWaiting, 100u);
}

// Wants a conflict of two changes from one source on a field other than 备注.
bool SameSourceNotNote(std::string_view field, const ConflictSideView& first, const ConflictSideView& second) {
    return field != "备注" && first.source == second.source;
}

// What a caller keeps of the conflicts a merge found, told afterwards which
// it wants: the pairs of changes with a conflict it wants, all their
// conflicts kept; the other pairs dropped from the state too.
void KeepWanted(SyncState& state, std::vector<Conflict>& found) {
    std::set<std::pair<MessageKey, MessageKey>> wanted, unwanted;
    for (const Conflict& c : found)
        (SameSourceNotNote(c.field, {c.first.source, c.first.value}, {c.second.source, c.second.value}) ? wanted
                                                                                                        : unwanted)
            .insert({c.first.key, c.second.key});
    std::erase_if(found, [&](const Conflict& c) { return !wanted.contains({c.first.key, c.second.key}); });
    for (const auto& pair : unwanted)
        if (!wanted.contains(pair)) state.conflicts.erase(pair);
}

TEST(MergeTest, AFilterKeepsOfTheConflictsWhatDroppingTheUnwantedAfterwardsKeeps) {
    std::size_t kept = 0, dropped = 0;
    for (unsigned seed = 1; seed <= 100; ++seed) {
        const std::vector<Message> arriving = RandomArrivals(seed);
        // In batches, as an exchange plans what it read ...
        SyncState after = StateOf(IdOf('z')), filtered = StateOf(IdOf('z'));
        for (std::size_t from = 0; from < arriving.size(); from += 7) {
            const std::vector<Message> batch(arriving.begin() + from,
                                             arriving.begin() + std::min(arriving.size(), from + 7));
            MergePlan all = PlanMerge(after, batch);
            MergePlan some = PlanMerge(filtered, batch, SameSourceNotNote);
            const std::size_t before = all.found.size();
            KeepWanted(after, all.found);
            kept += all.found.size();
            dropped += before - all.found.size();
            EXPECT_EQ(FoundOf(some.found), FoundOf(all.found)) << "seed " << seed;
            ASSERT_TRUE(Accept(after, std::move(all), kMorning));
            ASSERT_TRUE(Accept(filtered, std::move(some), kMorning));
            ASSERT_EQ(EncodeState(filtered), EncodeState(after)) << "seed " << seed;
        }
        // ... and one at a time, as a fold takes its entries.
        SyncState aloneAfter = StateOf(IdOf('z')), aloneFiltered = StateOf(IdOf('z'));
        for (const Message& message : arriving) {
            std::optional<AppliedAlone> all = ApplyAlone(aloneAfter, message, kMorning);
            const std::optional<AppliedAlone> some = ApplyAlone(aloneFiltered, message, kMorning, SameSourceNotNote);
            ASSERT_EQ(some.has_value(), all.has_value()) << "seed " << seed;
            if (!all) continue;
            KeepWanted(aloneAfter, all->found);
            EXPECT_EQ(FoundOf(some->found), FoundOf(all->found)) << "seed " << seed;
            ASSERT_EQ(EncodeState(aloneFiltered), EncodeState(aloneAfter)) << "seed " << seed;
        }
    }
    // The cases seen hold conflicts of both kinds.
    EXPECT_GT(kept, 100u);
    EXPECT_GT(dropped, 100u);
}

} // namespace
} // namespace qs::sync
