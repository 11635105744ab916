#include "sync/core/Merge.h"

#include <algorithm>

namespace qs::sync {
namespace {

const FieldChange* ChangeOf(const Message& message, const std::string& field) {
    for (const FieldChange& change : message.changes)
        if (change.field == field) return &change;
    return nullptr;
}

ConflictSide SideOf(const Message& message, const std::string& field) {
    const FieldChange* change = ChangeOf(message, field);
    return {message.key(), message.stamp, message.source, change ? change->after : std::string()};
}

// The state as a plan leaves it, without copying it: what the plan changed
// lies beside the state and is looked at first.
class Overlay {
public:
    explicit Overlay(const SyncState& base) : base_(base), seen_(base.seen) {}

    std::uint64_t seenOf(const MachineId& machine) const {
        auto found = seen_.find(machine);
        return found == seen_.end() ? 0 : found->second;
    }

    bool applicable(const Message& message) const {
        if (message.sequence != seenOf(message.machine) + 1) return false;
        for (const auto& [machine, sequence] : message.seen)
            if (seenOf(machine) < sequence) return false;
        return true;
    }

    const Message* message(const MessageKey& key) const {
        if (auto found = added_.find(key); found != added_.end()) return found->second;
        if (auto found = base_.applied.find(key); found != base_.applied.end()) return &found->second;
        return nullptr;
    }

    // Applies `message` (which lives as long as the overlay): its writes and
    // the conflicts it makes.
    void apply(const Message& message, std::vector<FieldChange>& writes, std::vector<Conflict>& found) {
        added_[message.key()] = &message;
        seen_[message.machine] = message.sequence;
        for (const FieldChange& change : message.changes) {
            FieldKey key{message.record, change.field};
            FieldHistory& history = field(key);
            for (const MessageKey& writer : history.writers) {
                const Message* other = this->message(writer);
                if (!other || !Concurrent(*other, message)) continue;
                const bool otherFirst = AppliesBefore(*other, message);
                const Message& first = otherFirst ? *other : message;
                const Message& second = otherFirst ? message : *other;
                found.push_back(
                    {message.record, change.field, SideOf(first, change.field), SideOf(second, change.field)});
            }
            const Message* winner = history.writers.empty() ? nullptr : this->message(history.winner);
            history.writers.push_back(message.key());
            if (!winner || AppliesBefore(*winner, message)) {
                history.winner = message.key();
                writes.push_back(change);
            }
        }
    }

    std::map<FieldKey, FieldHistory> takeFields() { return std::move(fields_); }

private:
    FieldHistory& field(const FieldKey& key) {
        auto found = fields_.find(key);
        if (found != fields_.end()) return found->second;
        auto base = base_.fields.find(key);
        return fields_[key] = base == base_.fields.end() ? FieldHistory{} : base->second;
    }

    const SyncState& base_;
    std::map<MachineId, std::uint64_t> seen_;
    std::map<MessageKey, const Message*> added_;
    std::map<FieldKey, FieldHistory> fields_;
};

} // namespace

std::vector<Message> SyncState::own() const {
    std::vector<Message> messages;
    for (auto it = applied.lower_bound({self, 0}); it != applied.end() && it->first.machine == self; ++it)
        messages.push_back(it->second);
    return messages;
}

std::map<RecordId, std::map<std::string, std::string>> SyncState::records() const {
    std::map<RecordId, std::map<std::string, std::string>> result;
    for (const auto& [key, history] : fields) {
        auto winner = applied.find(history.winner);
        if (winner == applied.end()) continue;
        if (const FieldChange* change = ChangeOf(winner->second, key.second))
            result[key.first][key.second] = change->after;
    }
    return result;
}

MergePlan PlanMerge(const SyncState& state, std::vector<Message> incoming) {
    MergePlan plan;
    plan.basedOn = state.version;
    for (const auto& [key, message] : state.waiting) incoming.push_back(message);
    // What may be applied, by machine and sequence (pointing into `incoming`,
    // whose messages move into the steps).
    std::map<MachineId, std::map<std::uint64_t, Message*>> pending;
    auto offer = [&](Message& message) {
        const MessageKey key = message.key();
        const Message* known = nullptr;
        if (auto found = state.applied.find(key); found != state.applied.end()) known = &found->second;
        auto& messages = pending[message.machine];
        if (auto found = messages.find(message.sequence); !known && found != messages.end()) known = found->second;
        if (known) {
            ++plan.repeated;
            if (!(*known == message) && std::find(plan.clashes.begin(), plan.clashes.end(), key) == plan.clashes.end())
                plan.clashes.push_back(key);
            return;
        }
        messages[message.sequence] = &message;
    };
    for (Message& message : incoming) offer(message);

    std::size_t total = 0;
    for (const auto& [machine, messages] : pending) total += messages.size();
    plan.steps.reserve(total); // the overlay points into the steps
    Overlay overlay(state);
    for (;;) {
        Message* next = nullptr;
        for (const auto& [machine, messages] : pending) {
            auto head = messages.find(overlay.seenOf(machine) + 1);
            if (head == messages.end() || !overlay.applicable(*head->second)) continue;
            if (!next || AppliesBefore(*head->second, *next)) next = head->second;
        }
        if (!next) break;
        pending[next->machine].erase(next->sequence);
        plan.steps.push_back({std::move(*next), {}});
        Step& step = plan.steps.back();
        overlay.apply(step.message, step.writes, plan.found);
    }
    for (const auto& [machine, messages] : pending)
        for (const auto& [sequence, message] : messages) plan.waiting.emplace(message->key(), std::move(*message));
    plan.fields = overlay.takeFields();
    return plan;
}

bool Accept(SyncState& state, MergePlan plan, std::int64_t wallNow) {
    if (plan.basedOn != state.version) return false;
    for (Step& step : plan.steps) {
        state.seen[step.message.machine] = step.message.sequence;
        state.clock.observe(step.message.stamp, wallNow);
        MessageKey key = step.message.key();
        state.applied.emplace(std::move(key), std::move(step.message));
    }
    for (auto& [key, history] : plan.fields) state.fields[key] = std::move(history);
    for (const Conflict& conflict : plan.found) state.conflicts.insert({conflict.first.key, conflict.second.key});
    state.waiting = std::move(plan.waiting);
    ++state.version;
    return true;
}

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
    MergePlan plan;
    plan.basedOn = state.version;
    {
        Overlay overlay(state);
        plan.steps.reserve(1);
        plan.steps.push_back({message, {}});
        overlay.apply(plan.steps.back().message, plan.steps.back().writes, plan.found);
        plan.fields = overlay.takeFields();
    }
    plan.waiting = state.waiting;
    Accept(state, std::move(plan), wallNow);
    return message;
}

std::vector<Conflict> OpenConflicts(const SyncState& state) {
    std::vector<Conflict> open;
    for (const auto& [firstKey, secondKey] : state.conflicts) {
        auto first = state.applied.find(firstKey), second = state.applied.find(secondKey);
        if (first == state.applied.end() || second == state.applied.end()) continue;
        // The field both changed: the first one they share.
        for (const FieldChange& change : first->second.changes) {
            if (!ChangeOf(second->second, change.field)) continue;
            const FieldHistory& history = state.fields.at({first->second.record, change.field});
            const bool settled =
                std::any_of(history.writers.begin(), history.writers.end(), [&](const MessageKey& key) {
                    if (key == firstKey || key == secondKey) return false;
                    const Message& later = state.applied.at(key);
                    return HasSeen(later, first->second) || HasSeen(later, second->second);
                });
            if (!settled)
                open.push_back({first->second.record, change.field, SideOf(first->second, change.field),
                                SideOf(second->second, change.field)});
        }
    }
    return open;
}

} // namespace qs::sync
