#include "sync/core/Merge.h"

#include <algorithm>
#include <limits>
#include <string_view>
#include <tuple>
#include <unordered_map>

#include "sync/core/Bytes.h"
#include "sync/core/IdNumbers.h"

namespace qs::sync {
namespace detail {

inline constexpr std::uint32_t kNone = IdNumbers::kAbsent;

// Inside the merge, machines, records and messages are small numbers: a
// machine and a record by the order in which this state first met them, a
// message by its place in the order of application on this machine.
struct FieldSlot {
    std::string field;
    std::vector<std::uint32_t> writers; // in order of application, so ascending
    std::uint32_t winner = kNone;
};

struct RecordSlot {
    std::vector<FieldSlot> fields;
    // Whether the last change of kRemovedField removed the record: kept as
    // the changes are applied, as it is looked at for every one.
    bool removed = false;

    const FieldSlot* find(std::string_view field) const {
        for (const FieldSlot& slot : fields)
            if (slot.field == field) return &slot;
        return nullptr;
    }
    FieldSlot& at(const std::string& field) {
        for (FieldSlot& slot : fields)
            if (slot.field == field) return slot;
        fields.push_back({field, {}, kNone});
        return fields.back();
    }
};

struct MergeIndex {
    // Where each message lies in SyncState::applied: a machine's next
    // message goes just after its last.
    std::vector<std::map<MessageKey, Message>::const_iterator> messages;
    std::vector<Stamp> places;            // each message's place in the order
    std::vector<std::uint32_t> machineOf; // each message's machine
    IdNumbers machineNumbers;
    std::vector<std::vector<std::uint32_t>> byMachine; // [machine][sequence - 1]: the message
    IdNumbers recordNumbers;
    std::vector<RecordId> recordIds;
    std::vector<RecordSlot> records;

    const Message& message(std::uint32_t number) const { return messages[number]->second; }
};

// What a plan adds to the index: its steps' messages (numbered on from the
// index's), the machines and records met first, and the records it touches
// as the steps leave them.
struct MergeDelta {
    std::size_t baseMessages = 0, baseMachines = 0, baseRecords = 0;
    std::vector<Stamp> places;
    std::vector<std::uint32_t> machineOf;
    std::vector<MachineId> machines;
    IdNumbers machineNumbers;
    std::vector<std::vector<std::uint32_t>> byMachine; // [machine]: the messages added
    std::vector<RecordId> records;
    IdNumbers recordNumbers;
    std::unordered_map<std::uint32_t, RecordSlot> touched;
};

} // namespace detail

namespace {

using detail::kNone;
using detail::MergeDelta;
using detail::MergeIndex;
using detail::RecordSlot;

const MergeIndex& IndexOf(const SyncState& state) {
    static const MergeIndex kEmpty;
    return state.index ? *state.index : kEmpty;
}

MergeIndex& IndexOf(SyncState& state) {
    if (!state.index) state.index = std::make_unique<MergeIndex>();
    return *state.index;
}

const FieldChange* ChangeOf(const Message& message, std::string_view field) {
    for (const FieldChange& change : message.changes)
        if (change.field == field) return &change;
    return nullptr;
}

bool Removes(const Message& message) {
    const FieldChange* change = ChangeOf(message, kRemovedField);
    return change && change->after == kRemoved;
}

bool ChangesOwnFields(const Message& message) {
    return std::any_of(message.changes.begin(), message.changes.end(),
                       [](const FieldChange& change) { return change.field != kRemovedField; });
}

// Calls `take` with each field on which two changes of one record, known to
// be made apart, are in conflict.
template <class Take>
void ForEachFieldInConflict(const Message& a, const Message& b, Take take) {
    for (const FieldChange& change : a.changes) {
        const FieldChange* other = ChangeOf(b, change.field);
        if (!other) continue;
        // Two changes that give the field one value agree, whether made
        // apart or not (two removals, two records brought back, or the same
        // time typed on both machines).
        if (other->after == change.after) continue;
        take(change.field);
    }
    const bool aFlag = ChangeOf(a, kRemovedField) != nullptr, bFlag = ChangeOf(b, kRemovedField) != nullptr;
    if ((Removes(a) && !bFlag && ChangesOwnFields(b)) || (Removes(b) && !aFlag && ChangesOwnFields(a)))
        take(std::string(kRemovedField));
}

std::vector<std::string> FieldsInConflict(const Message& a, const Message& b) {
    std::vector<std::string> fields;
    ForEachFieldInConflict(a, b, [&](const std::string& field) { fields.push_back(field); });
    return fields;
}

// Whether `wanted` (none: every conflict) wants a conflict of the two
// changes made apart.
bool Wanted(ConflictFilter wanted, const Message& first, const Message& second) {
    if (!wanted) return true;
    bool any = false;
    ForEachFieldInConflict(first, second, [&](std::string_view field) {
        const auto sideOf = [&](const Message& message) {
            const FieldChange* change = ChangeOf(message, field);
            return ConflictSideView{message.source, change ? std::string_view(change->after) : std::string_view()};
        };
        any = any || wanted(field, sideOf(first), sideOf(second));
    });
    return any;
}

ConflictSide SideOf(const Message& message, const std::string& field) {
    const FieldChange* change = ChangeOf(message, field);
    return {message.key(), message.stamp, message.source, change ? change->after : std::string()};
}

// Takes `message` into the state's map of those applied, where the index
// holds it: just after its machine's last (`ofMachine`, its machine's
// messages by sequence), without looking for it, when that one is known.
void Enter(SyncState& state, MergeIndex& index, const std::vector<std::uint32_t>& ofMachine, Message message,
           std::int64_t wallNow) {
    const std::uint64_t sequence = message.sequence;
    const auto at = sequence >= 2 && sequence - 2 < ofMachine.size()
                        ? std::next(index.messages[ofMachine[sequence - 2]])
                        : state.applied.lower_bound(message.key());
    state.seen[message.machine] = sequence;
    state.clock.observe(message.stamp, wallNow);
    MessageKey key = message.key();
    index.messages.push_back(state.applied.emplace_hint(at, std::move(key), std::move(message)));
}

// The rules of application over the order of the messages applied so far,
// as `View` holds it: a plan's steps laid over the state's index (Overlay),
// or the index itself (Direct). `View` gives each message's number, place
// and machine, the record slots to change, and enters the next message.
template <class View>
class Order {
public:
    explicit Order(ConflictFilter wanted) : wanted_(wanted) {}

    std::uint64_t seenOf(const MachineId& machine) const { return view().seenOf(view().machineNumber(machine)); }

    bool applicable(const Message& message) const {
        if (message.sequence != seenOf(message.machine) + 1) return false;
        for (const auto& [machine, sequence] : message.seen)
            if (seenOf(machine) < sequence) return false;
        return true;
    }

    // The place in the order of an applicable message: its stamp, or just
    // after the latest place among the messages it had seen.
    Stamp placeOf(const Message& message) const {
        Stamp latest;
        bool any = false;
        auto take = [&](std::uint32_t machine, std::uint64_t sequence) {
            if (sequence == 0) return;
            const Stamp place = view().place(view().numberOf(machine, sequence));
            if (!any || latest < place) latest = place;
            any = true;
        };
        take(view().machineNumber(message.machine), message.sequence - 1);
        for (const auto& [machine, sequence] : message.seen) take(view().machineNumber(machine), sequence);
        if (!any || latest < message.stamp) return message.stamp;
        if (latest.counter == std::numeric_limits<std::uint32_t>::max()) return {latest.wall + 1, 0};
        return {latest.wall, latest.counter + 1};
    }

protected:
    // Applies message `number`, the last entered: the fields it writes and
    // the conflicts it makes.
    void applyEntered(std::uint32_t number, std::vector<FieldChange>& writes, std::vector<Conflict>& found) {
        View& view = this->view();
        const Message& message = view.message(number);
        const std::uint32_t machine = view.machineOf(number);
        // What it had seen of each machine. A message applied before it
        // cannot have seen it (it would have waited for it), so the two are
        // apart exactly when it had not seen that one.
        seen_.assign(view.machines(), 0);
        for (const auto& [other, sequence] : message.seen)
            if (const std::uint32_t known = view.machineNumber(other); known != kNone) seen_[known] = sequence;
        auto apart = [&](std::uint32_t other) {
            const std::uint32_t by = view.machineOf(other);
            return by != machine && seen_[by] < view.message(other).sequence;
        };
        RecordSlot& record = view.slots(view.internRecord(message.record));
        const bool wasRemoved = record.removed;

        // The changes it may be in conflict with: those of the fields it
        // changes, of every field when it removes the record, of the removal
        // field when it changes the record without bringing it back.
        std::vector<std::uint32_t>& others = others_;
        others.clear();
        int lists = 0;
        auto gather = [&](const detail::FieldSlot& slot) {
            others.insert(others.end(), slot.writers.begin(), slot.writers.end());
            ++lists;
        };
        const bool removes = Removes(message);
        const bool flag = ChangeOf(message, kRemovedField) != nullptr;
        for (const detail::FieldSlot& slot : record.fields)
            if (removes || ChangeOf(message, slot.field) ||
                (slot.field == kRemovedField && !flag && ChangesOwnFields(message)))
                gather(slot);
        if (lists > 1) {
            std::sort(others.begin(), others.end());
            others.erase(std::unique(others.begin(), others.end()), others.end());
        }
        for (std::uint32_t other : others) {
            if (!apart(other)) continue;
            const Message& earlier = view.message(other);
            const bool otherFirst = before(other, number);
            const Message& first = otherFirst ? earlier : message;
            const Message& second = otherFirst ? message : earlier;
            if (!Wanted(wanted_, first, second)) continue;
            ForEachFieldInConflict(first, second, [&](const std::string& field) {
                found.emplace_back(message.record, field, SideOf(first, field), SideOf(second, field));
            });
        }

        std::vector<FieldChange> wins;
        for (const FieldChange& change : message.changes) {
            detail::FieldSlot& slot = record.at(change.field);
            const bool last = slot.winner == kNone || before(slot.winner, number);
            slot.writers.push_back(number);
            if (!last) continue;
            slot.winner = number;
            if (change.field != kRemovedField)
                wins.push_back(change);
            else
                record.removed = change.after == kRemoved;
        }
        const bool isRemoved = record.removed;
        if (!wasRemoved && isRemoved) {
            writes = {{kRemovedField, "", kRemoved}};
        } else if (wasRemoved && !isRemoved) {
            writes = {{kRemovedField, kRemoved, ""}};
            for (const detail::FieldSlot& slot : record.fields)
                if (slot.field != kRemovedField && slot.winner != kNone)
                    writes.push_back({slot.field, "", ChangeOf(view.message(slot.winner), slot.field)->after});
        } else if (!isRemoved) {
            writes = std::move(wins);
        }
    }

private:
    const View& view() const { return static_cast<const View&>(*this); }
    View& view() { return static_cast<View&>(*this); }

    // Whether message `a` comes before message `b` in the order of application.
    bool before(std::uint32_t a, std::uint32_t b) const {
        const Message &ma = view().message(a), &mb = view().message(b);
        const Stamp pa = view().place(a), pb = view().place(b);
        return std::tie(pa, ma.machine, ma.sequence) < std::tie(pb, mb.machine, mb.sequence);
    }

    ConflictFilter wanted_;
    std::vector<std::uint64_t> seen_;   // of the message being applied, by machine
    std::vector<std::uint32_t> others_; // the changes it may be in conflict with
};

// The state as a plan leaves it, without copying it: what the plan changed
// lies beside the state's index (in the delta) and is looked at first.
class Overlay : public Order<Overlay> {
public:
    Overlay(const MergeIndex& base, MergeDelta& delta, const std::vector<Step>& steps, ConflictFilter wanted)
        : Order(wanted), base_(base), delta_(delta), steps_(steps) {
        delta_.baseMessages = base.messages.size();
        delta_.baseMachines = base.byMachine.size();
        delta_.baseRecords = base.records.size();
        delta_.byMachine.resize(base.byMachine.size());
    }

    // Applies the last of the steps (`place` its place): its writes and the
    // conflicts it makes.
    void apply(Step& step, const Stamp& place, std::vector<Conflict>& found) {
        const auto number = static_cast<std::uint32_t>(delta_.baseMessages + delta_.places.size());
        delta_.places.push_back(place);
        const std::uint32_t machine = internMachine(step.message.machine);
        delta_.machineOf.push_back(machine);
        delta_.byMachine[machine].push_back(number);
        applyEntered(number, step.writes, found);
    }

    using Order::seenOf;
    std::uint64_t seenOf(std::uint32_t machine) const {
        if (machine == kNone) return 0;
        const std::size_t before = machine < base_.byMachine.size() ? base_.byMachine[machine].size() : 0;
        return before + delta_.byMachine[machine].size();
    }

    std::uint32_t machineNumber(const MachineId& machine) const {
        if (const std::uint32_t known = base_.machineNumbers.find(machine); known != kNone) return known;
        return delta_.machineNumbers.find(machine);
    }

    std::size_t machines() const { return delta_.byMachine.size(); }

    const Message& message(std::uint32_t number) const {
        return number < delta_.baseMessages ? base_.message(number) : steps_[number - delta_.baseMessages].message;
    }

    std::uint32_t machineOf(std::uint32_t number) const {
        return number < delta_.baseMessages ? base_.machineOf[number] : delta_.machineOf[number - delta_.baseMessages];
    }

    Stamp place(std::uint32_t number) const {
        return number < delta_.baseMessages ? base_.places[number] : delta_.places[number - delta_.baseMessages];
    }

    std::uint32_t numberOf(std::uint32_t machine, std::uint64_t sequence) const {
        const std::size_t before = machine < base_.byMachine.size() ? base_.byMachine[machine].size() : 0;
        return sequence <= before ? base_.byMachine[machine][sequence - 1]
                                  : delta_.byMachine[machine][sequence - 1 - before];
    }

    std::uint32_t internRecord(const RecordId& record) {
        if (const std::uint32_t known = base_.recordNumbers.find(record); known != kNone) return known;
        const auto next = static_cast<std::uint32_t>(delta_.baseRecords + delta_.records.size());
        const std::uint32_t number = delta_.recordNumbers.add(record, next);
        if (number == next) delta_.records.push_back(record);
        return number;
    }

    RecordSlot& slots(std::uint32_t record) {
        auto [at, isNew] = delta_.touched.try_emplace(record);
        if (isNew && record < base_.records.size()) at->second = base_.records[record];
        return at->second;
    }

private:
    std::uint32_t internMachine(const MachineId& machine) {
        if (const std::uint32_t known = machineNumber(machine); known != kNone) return known;
        const auto number = static_cast<std::uint32_t>(delta_.baseMachines + delta_.machines.size());
        delta_.machineNumbers.add(machine, number);
        delta_.machines.push_back(machine);
        delta_.byMachine.emplace_back();
        return number;
    }

    const MergeIndex& base_;
    MergeDelta& delta_;
    const std::vector<Step>& steps_;
};

// The state itself, a message taken into it at once (a change made here, a
// message folded alone): what a plan of that message alone, accepted,
// leaves, without the plan.
class Direct : public Order<Direct> {
public:
    Direct(SyncState& state, ConflictFilter wanted) : Order(wanted), state_(state), index_(IndexOf(state)) {}

    // Takes `message` (applicable, `place` its place) into the state: the
    // fields it writes and the conflicts it makes.
    void take(Message message, const Stamp& place, std::int64_t wallNow, std::vector<FieldChange>& writes,
              std::vector<Conflict>& found) {
        const auto number = static_cast<std::uint32_t>(index_.messages.size());
        const std::uint32_t machine = internMachine(message.machine);
        Enter(state_, index_, index_.byMachine[machine], std::move(message), wallNow);
        index_.places.push_back(place);
        index_.machineOf.push_back(machine);
        index_.byMachine[machine].push_back(number);
        applyEntered(number, writes, found);
        for (const Conflict& conflict : found) state_.conflicts.insert({conflict.first.key, conflict.second.key});
        ++state_.version;
    }

    using Order::seenOf;
    std::uint64_t seenOf(std::uint32_t machine) const {
        return machine == kNone ? 0 : index_.byMachine[machine].size();
    }
    std::uint32_t machineNumber(const MachineId& machine) const { return index_.machineNumbers.find(machine); }
    std::size_t machines() const { return index_.byMachine.size(); }
    const Message& message(std::uint32_t number) const { return index_.message(number); }
    std::uint32_t machineOf(std::uint32_t number) const { return index_.machineOf[number]; }
    Stamp place(std::uint32_t number) const { return index_.places[number]; }
    std::uint32_t numberOf(std::uint32_t machine, std::uint64_t sequence) const {
        return index_.byMachine[machine][sequence - 1];
    }

    std::uint32_t internRecord(const RecordId& record) {
        const auto next = static_cast<std::uint32_t>(index_.records.size());
        const std::uint32_t number = index_.recordNumbers.add(record, next);
        if (number == next) {
            index_.recordIds.push_back(record);
            index_.records.emplace_back();
        }
        return number;
    }
    RecordSlot& slots(std::uint32_t record) { return index_.records[record]; }

private:
    std::uint32_t internMachine(const MachineId& machine) {
        const auto next = static_cast<std::uint32_t>(index_.byMachine.size());
        const std::uint32_t number = index_.machineNumbers.add(machine, next);
        if (number == next) index_.byMachine.emplace_back();
        return number;
    }

    SyncState& state_;
    MergeIndex& index_;
};

// Takes a plan into the state, its waiting messages in place of those that waited.
bool Take(SyncState& state, MergePlan& plan, std::int64_t wallNow) {
    if (plan.basedOn != state.version) return false;
    MergeIndex& index = IndexOf(state);
    if (!plan.steps.empty() && (!plan.delta || plan.delta->baseMessages != index.messages.size() ||
                                plan.delta->places.size() != plan.steps.size()))
        return false;
    if (plan.delta && !plan.steps.empty()) {
        // A plan copied shares its delta: the last holder may take it whole.
        const bool own = plan.delta.use_count() == 1;
        MergeDelta copy;
        MergeDelta& delta = own ? *plan.delta : (copy = *plan.delta);
        for (std::size_t i = 0; i < delta.machines.size(); ++i) {
            index.machineNumbers.add(delta.machines[i], static_cast<std::uint32_t>(delta.baseMachines + i));
            index.byMachine.emplace_back();
        }
        index.recordNumbers.reserve(index.recordNumbers.size() + delta.records.size());
        for (std::size_t i = 0; i < delta.records.size(); ++i) {
            index.recordNumbers.add(delta.records[i], static_cast<std::uint32_t>(delta.baseRecords + i));
            index.recordIds.push_back(std::move(delta.records[i]));
        }
        index.records.resize(index.recordIds.size());
        for (std::size_t machine = 0; machine < delta.byMachine.size(); ++machine)
            index.byMachine[machine].insert(index.byMachine[machine].end(), delta.byMachine[machine].begin(),
                                            delta.byMachine[machine].end());
        index.places.insert(index.places.end(), delta.places.begin(), delta.places.end());
        index.machineOf.insert(index.machineOf.end(), delta.machineOf.begin(), delta.machineOf.end());
        for (auto& [record, slot] : delta.touched) index.records[record] = std::move(slot);
    }
    for (Step& step : plan.steps)
        Enter(state, index, index.byMachine[index.machineOf[index.messages.size()]], std::move(step.message), wallNow);
    for (const Conflict& conflict : plan.found) state.conflicts.insert({conflict.first.key, conflict.second.key});
    state.waiting = std::move(plan.waiting);
    // A step at a time: a plan taken whole leaves the state as its steps
    // taken one by one do.
    state.version += std::max<std::size_t>(plan.steps.size(), 1);
    return true;
}

} // namespace

SyncState::SyncState() : index(std::make_unique<MergeIndex>()) {}
SyncState::~SyncState() = default;
SyncState::SyncState(SyncState&& other) noexcept = default;
SyncState& SyncState::operator=(SyncState&& other) noexcept = default;

SyncState::SyncState(const SyncState& other)
    : self(other.self), clock(other.clock), applied(other.applied), seen(other.seen), waiting(other.waiting),
      conflicts(other.conflicts), version(other.version), index(std::make_unique<MergeIndex>(IndexOf(other))) {
    for (auto& message : index->messages) message = applied.find(message->first);
}

SyncState& SyncState::operator=(const SyncState& other) {
    if (this != &other) *this = SyncState(other);
    return *this;
}

std::vector<Message> SyncState::own() const {
    std::vector<Message> messages;
    if (auto last = seen.find(self); last != seen.end()) messages.reserve(last->second);
    for (auto it = applied.lower_bound({self, 0}); it != applied.end() && it->first.machine == self; ++it)
        messages.push_back(it->second);
    return messages;
}

std::map<RecordId, std::map<std::string, std::string>> SyncState::records() const {
    std::map<RecordId, std::map<std::string, std::string>> result;
    const MergeIndex& index = IndexOf(*this);
    for (std::size_t record = 0; record < index.records.size(); ++record) {
        if (index.records[record].removed) continue;
        std::map<std::string, std::string> fields;
        for (const detail::FieldSlot& slot : index.records[record].fields)
            if (slot.field != kRemovedField && slot.winner != kNone)
                fields.emplace(slot.field, ChangeOf(index.message(slot.winner), slot.field)->after);
        if (!fields.empty()) result.emplace(index.recordIds[record], std::move(fields));
    }
    return result;
}

bool IsRemoved(const SyncState& state, const RecordId& record) {
    const MergeIndex& index = IndexOf(state);
    const std::uint32_t number = index.recordNumbers.find(record);
    return number != kNone && index.records[number].removed;
}

std::map<std::string, std::string> FieldsOf(const SyncState& state, const RecordId& record) {
    std::map<std::string, std::string> fields;
    const MergeIndex& index = IndexOf(state);
    const std::uint32_t number = index.recordNumbers.find(record);
    if (number == kNone) return fields;
    for (const detail::FieldSlot& slot : index.records[number].fields)
        if (slot.field != kRemovedField && slot.winner != kNone)
            fields.emplace(slot.field, ChangeOf(index.message(slot.winner), slot.field)->after);
    return fields;
}

namespace {

constexpr std::uint8_t kStateFormat = 1;

void PutKey(ByteWriter& out, const MessageKey& key) {
    out.text(key.machine);
    out.u64(key.sequence);
}

MessageKey TakeKey(ByteReader& in) {
    MessageKey key;
    key.machine = in.text();
    key.sequence = in.u64();
    return key;
}

void PutStamp(ByteWriter& out, const Stamp& stamp) {
    out.u64(static_cast<std::uint64_t>(stamp.wall));
    out.u32(stamp.counter);
}

Stamp TakeStamp(ByteReader& in) {
    Stamp stamp;
    stamp.wall = static_cast<std::int64_t>(in.u64());
    stamp.counter = in.u32();
    return stamp;
}

void PutMessages(ByteWriter& out, const std::map<MessageKey, Message>& messages) {
    out.u32(static_cast<std::uint32_t>(messages.size()));
    for (const auto& [key, message] : messages) out.textOf([&] { EncodeTo(out, message); });
}

bool TakeMessages(ByteReader& in, std::map<MessageKey, Message>& messages) {
    const std::uint32_t count = in.u32();
    for (std::uint32_t i = 0; i < count && in.ok(); ++i) {
        std::optional<Message> message = Decode(in.view());
        if (!message) return false;
        MessageKey key = message->key();
        messages.emplace_hint(messages.end(), std::move(key), std::move(*message));
    }
    return in.ok() && messages.size() == count;
}

// The bytes EncodeState appends for the messages applied and the records,
// worked out first so that they are written into one buffer.
std::size_t IndexSize(const MergeIndex& index) {
    std::size_t size = 8;
    for (const auto& message : index.messages) size += 4 + EncodedSize(message->second) + 12;
    for (std::size_t record = 0; record < index.records.size(); ++record) {
        size += 8 + index.recordIds[record].size();
        for (const detail::FieldSlot& slot : index.records[record].fields)
            size += 12 + slot.field.size() + 4 * slot.writers.size();
    }
    return size;
}

// The machines by their ids (the order of the keys of their messages).
std::vector<std::uint32_t> MachinesById(const MergeIndex& index, const std::vector<Message>& messages) {
    std::vector<std::uint32_t> machines(index.byMachine.size());
    for (std::uint32_t machine = 0; machine < machines.size(); ++machine) machines[machine] = machine;
    const auto idOf = [&](std::uint32_t machine) -> const MachineId& {
        return messages[index.byMachine[machine].front()].machine;
    };
    std::sort(machines.begin(), machines.end(), [&](std::uint32_t a, std::uint32_t b) { return idOf(a) < idOf(b); });
    return machines;
}

} // namespace

std::string EncodeState(const SyncState& state) {
    ByteWriter out;
    EncodeState(state, out);
    return out.take();
}

void EncodeState(const SyncState& state, ByteWriter& out, std::size_t more) {
    const MergeIndex& index = IndexOf(state);
    out.reserve(out.size() + IndexSize(index) + more + 4096);
    out.u8(kStateFormat);
    out.text(state.self);
    PutStamp(out, state.clock.last());
    out.u64(state.version);
    out.u32(static_cast<std::uint32_t>(state.seen.size()));
    for (const auto& [machine, sequence] : state.seen) {
        out.text(machine);
        out.u64(sequence);
    }
    PutMessages(out, state.waiting);
    out.u32(static_cast<std::uint32_t>(state.conflicts.size()));
    for (const auto& [first, second] : state.conflicts) {
        PutKey(out, first);
        PutKey(out, second);
    }
    // The messages in their order of application, with their places; the
    // machines are numbered by their first message.
    out.u32(static_cast<std::uint32_t>(index.messages.size()));
    for (std::size_t number = 0; number < index.messages.size(); ++number) {
        out.textOf([&] { EncodeTo(out, index.message(number)); });
        PutStamp(out, index.places[number]);
    }
    out.u32(static_cast<std::uint32_t>(index.records.size()));
    for (std::size_t record = 0; record < index.records.size(); ++record) {
        out.text(index.recordIds[record]);
        out.u32(static_cast<std::uint32_t>(index.records[record].fields.size()));
        for (const detail::FieldSlot& slot : index.records[record].fields) {
            out.text(slot.field);
            out.u32(slot.winner);
            out.u32(static_cast<std::uint32_t>(slot.writers.size()));
            for (std::uint32_t writer : slot.writers) out.u32(writer);
        }
    }
}

std::optional<SyncState> DecodeState(std::string_view bytes) {
    ByteReader in(bytes);
    if (in.u8() != kStateFormat) return std::nullopt;
    SyncState state;
    state.self = in.text();
    state.clock = HybridClock(TakeStamp(in));
    state.version = in.u64();
    const std::uint32_t machines = in.u32();
    for (std::uint32_t i = 0; i < machines && in.ok(); ++i) {
        std::string machine = in.text();
        state.seen.emplace_hint(state.seen.end(), std::move(machine), in.u64());
    }
    if (!in.ok() || state.seen.size() != machines || !TakeMessages(in, state.waiting)) return std::nullopt;
    const std::uint32_t conflicts = in.u32();
    for (std::uint32_t i = 0; i < conflicts && in.ok(); ++i) {
        MessageKey first = TakeKey(in);
        state.conflicts.emplace_hint(state.conflicts.end(), std::move(first), TakeKey(in));
    }
    MergeIndex& index = *state.index;
    const std::uint32_t messages = in.u32();
    // Each message takes more than 8 bytes: a count beyond that is no state.
    if (!in.ok() || messages > in.left() / 8) return std::nullopt;
    std::vector<Message> decoded;
    decoded.reserve(messages);
    index.places.reserve(messages);
    index.machineOf.reserve(messages);
    for (std::uint32_t number = 0; number < messages; ++number) {
        std::optional<Message> message = Decode(in.view());
        const Stamp place = TakeStamp(in);
        if (!message || !in.ok()) return std::nullopt;
        const std::uint32_t machine =
            index.machineNumbers.add(message->machine, static_cast<std::uint32_t>(index.byMachine.size()));
        if (machine == index.byMachine.size()) index.byMachine.emplace_back();
        // A machine's messages come in sequence, so no key comes twice.
        std::vector<std::uint32_t>& sequence = index.byMachine[machine];
        if (message->sequence != sequence.size() + 1) return std::nullopt;
        sequence.push_back(number);
        index.places.push_back(place);
        index.machineOf.push_back(machine);
        decoded.push_back(std::move(*message));
    }
    // Taken into the map in the order of their keys, each after the last.
    index.messages.resize(messages);
    for (std::uint32_t machine : MachinesById(index, decoded))
        for (std::uint32_t number : index.byMachine[machine]) {
            MessageKey key = decoded[number].key();
            auto at = state.applied.emplace_hint(state.applied.end(), std::move(key), std::move(decoded[number]));
            index.messages[number] = at;
        }
    const std::uint32_t records = in.u32();
    if (!in.ok() || records > in.left() / 8) return std::nullopt;
    index.records.resize(records);
    index.recordIds.reserve(records);
    index.recordNumbers.reserve(records);
    for (std::uint32_t record = 0; record < records; ++record) {
        RecordId id = in.text();
        if (index.recordNumbers.add(id, record) != record) return std::nullopt;
        index.recordIds.push_back(std::move(id));
        const std::uint32_t fields = in.u32();
        if (!in.ok() || fields > in.left() / 8) return std::nullopt;
        index.records[record].fields.resize(fields);
        for (detail::FieldSlot& slot : index.records[record].fields) {
            slot.field = in.text();
            slot.winner = in.u32();
            const std::uint32_t writers = in.u32();
            if (!in.ok() || writers > in.left() / 4 || (slot.winner != kNone && slot.winner >= messages))
                return std::nullopt;
            slot.writers.resize(writers);
            for (std::uint32_t& writer : slot.writers)
                if ((writer = in.u32()) >= messages) return std::nullopt;
            if (slot.field == kRemovedField && slot.winner != kNone)
                index.records[record].removed = Removes(index.message(slot.winner));
        }
    }
    if (!in.ok() || !in.atEnd()) return std::nullopt;
    return state;
}

MergePlan PlanMerge(const SyncState& state, std::vector<Message> incoming, ConflictFilter wanted) {
    MergePlan plan;
    plan.basedOn = state.version;
    plan.delta = std::make_shared<MergeDelta>();
    incoming.reserve(incoming.size() + state.waiting.size());
    for (const auto& [key, message] : state.waiting) incoming.push_back(message);
    Overlay overlay(IndexOf(state), *plan.delta, plan.steps, wanted);

    auto clash = [&](const MessageKey& key) {
        if (std::find(plan.clashes.begin(), plan.clashes.end(), key) == plan.clashes.end()) plan.clashes.push_back(key);
    };
    // Each 同步 entry of the history, folded, brings one message alone:
    // what the queues below would do with it, without them.
    if (incoming.size() == 1) {
        Message& message = incoming.front();
        if (message.sequence <= overlay.seenOf(message.machine)) {
            ++plan.repeated;
            auto known = state.applied.find(message.key());
            if (known != state.applied.end() && !(known->second == message)) clash(message.key());
        } else if (!overlay.applicable(message)) {
            MessageKey key = message.key();
            plan.waiting.emplace(std::move(key), std::move(message));
        } else {
            const Stamp place = overlay.placeOf(message);
            plan.steps.reserve(1);
            plan.steps.push_back({std::move(message), {}});
            overlay.apply(plan.steps.back(), place, plan.found);
        }
        return plan;
    }
    // What may be applied, by machine, in sequence (pointing into
    // `incoming`, whose messages move into the steps).
    struct Queue {
        std::vector<Message*> messages;
        std::size_t next = 0;
    };
    std::map<MachineId, Queue> queues;
    for (Message& message : incoming) {
        if (message.sequence <= overlay.seenOf(message.machine)) {
            // Applied before: a repeat, or another message under its key.
            ++plan.repeated;
            auto known = state.applied.find(message.key());
            if (known != state.applied.end() && !(known->second == message)) clash(message.key());
            continue;
        }
        queues[message.machine].messages.push_back(&message);
    }
    std::size_t total = 0;
    for (auto& [machine, queue] : queues) {
        std::stable_sort(queue.messages.begin(), queue.messages.end(),
                         [](const Message* a, const Message* b) { return a->sequence < b->sequence; });
        std::vector<Message*> distinct;
        distinct.reserve(queue.messages.size());
        for (Message* message : queue.messages) {
            if (!distinct.empty() && distinct.back()->sequence == message->sequence) {
                ++plan.repeated;
                if (!(*distinct.back() == *message)) clash(message->key());
                continue;
            }
            distinct.push_back(message);
        }
        queue.messages = std::move(distinct);
        total += queue.messages.size();
    }

    plan.steps.reserve(total); // the overlay reads the steps' messages in place
    for (;;) {
        Queue* next = nullptr;
        Stamp nextPlace;
        for (auto& [machine, queue] : queues) {
            if (queue.next == queue.messages.size()) continue;
            const Message& head = *queue.messages[queue.next];
            if (!overlay.applicable(head)) continue;
            const Stamp place = overlay.placeOf(head);
            const Message* best = next ? next->messages[next->next] : nullptr;
            if (!best ||
                std::tie(place, head.machine, head.sequence) < std::tie(nextPlace, best->machine, best->sequence)) {
                next = &queue;
                nextPlace = place;
            }
        }
        if (!next) break;
        plan.steps.push_back({std::move(*next->messages[next->next++]), {}});
        overlay.apply(plan.steps.back(), nextPlace, plan.found);
    }
    for (auto& [machine, queue] : queues)
        for (std::size_t i = queue.next; i < queue.messages.size(); ++i) {
            MessageKey key = queue.messages[i]->key();
            plan.waiting.emplace(std::move(key), std::move(*queue.messages[i]));
        }
    return plan;
}

bool Accept(SyncState& state, MergePlan plan, std::int64_t wallNow) { return Take(state, plan, wallNow); }

Message RecordLocal(SyncState& state, std::int64_t wallNow, const RecordId& record, std::vector<FieldChange> changes,
                    std::string source, std::string payload) {
    Message message;
    message.machine = state.self;
    message.sequence = state.seen[state.self] + 1;
    message.stamp = state.clock.tick(wallNow);
    for (const auto& [machine, sequence] : state.seen)
        if (machine != state.self && sequence > 0) message.seen[machine] = sequence;
    message.record = record;
    message.changes = std::move(changes);
    message.source = std::move(source);
    message.payload = std::move(payload);
    // Applied like any other: it has seen every message applied, so it
    // writes every field it changes and makes no conflict.
    Direct direct(state, nullptr);
    std::vector<FieldChange> writes;
    std::vector<Conflict> found;
    direct.take(message, direct.placeOf(message), wallNow, writes, found);
    return message;
}

std::optional<AppliedAlone> ApplyAlone(SyncState& state, Message message, std::int64_t wallNow, ConflictFilter wanted) {
    if (!state.waiting.empty()) return std::nullopt;
    Direct direct(state, wanted);
    if (message.sequence <= direct.seenOf(message.machine) || !direct.applicable(message)) return std::nullopt;
    const Stamp place = direct.placeOf(message);
    AppliedAlone applied;
    direct.take(std::move(message), place, wallNow, applied.writes, applied.found);
    return applied;
}

std::vector<std::string> ConflictFields(const Message& a, const Message& b) {
    if (a.record != b.record || !Concurrent(a, b)) return {};
    return FieldsInConflict(a, b);
}

std::vector<Conflict> OpenConflicts(const SyncState& state) {
    std::vector<Conflict> open;
    const MergeIndex& index = IndexOf(state);
    for (const auto& [firstKey, secondKey] : state.conflicts) {
        auto first = state.applied.find(firstKey), second = state.applied.find(secondKey);
        if (first == state.applied.end() || second == state.applied.end()) continue;
        const Message &a = first->second, &b = second->second;
        const std::uint32_t number = index.recordNumbers.find(a.record);
        if (number == kNone) continue;
        const RecordSlot& record = index.records[number];
        // A later change that had seen `side`, among `writers`.
        auto seenBy = [&](const std::vector<std::uint32_t>& writers, const Message& side) {
            return std::any_of(writers.begin(), writers.end(), [&](std::uint32_t writer) {
                const Message& later = index.message(writer);
                return &later != &a && &later != &b && HasSeen(later, side);
            });
        };
        for (const std::string& field : FieldsInConflict(a, b)) {
            const detail::FieldSlot* slot = record.find(field);
            bool settled = slot && (seenBy(slot->writers, a) || seenBy(slot->writers, b));
            if (!settled && field == kRemovedField) {
                const Message& changed = Removes(a) ? b : a;
                if (!ChangeOf(changed, kRemovedField))
                    settled =
                        std::any_of(record.fields.begin(), record.fields.end(),
                                    [&](const detail::FieldSlot& other) { return seenBy(other.writers, changed); });
            }
            if (!settled) open.push_back({a.record, field, SideOf(a, field), SideOf(b, field)});
        }
    }
    return open;
}

} // namespace qs::sync
