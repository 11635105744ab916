#pragma once
// Merging the machines' changes: a pure computation over what this machine
// knows (its state) and what the folder brought (new messages).
//
// Changes are applied in one order on every machine: a machine's messages in
// sequence, a message only after every message it had seen (causal order),
// and otherwise by stamp, machine and sequence. A field takes the value of
// the change that comes last in that order, wherever and whenever the
// changes arrive, so every machine that has applied the same messages holds
// the same records. Two changes of the same field of the same record made
// without either machine having seen the other's are a conflict: both
// values are kept with their machine, moment and source, and the conflict is
// found once, when the second of the two is applied.
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "sync/core/Message.h"

namespace qs::sync {

using FieldKey = std::pair<RecordId, std::string>;

// Which messages changed a field, and the one whose value it holds.
struct FieldHistory {
    std::vector<MessageKey> writers;
    MessageKey winner;
};

struct SyncState {
    MachineId self;
    HybridClock clock;
    // Every message applied (this machine's own included), by its key.
    std::map<MessageKey, Message> applied;
    // The last sequence applied of each machine (no gaps below it).
    std::map<MachineId, std::uint64_t> seen;
    // Messages read but not yet applicable: an earlier message of their
    // machine, or one they had seen, has not arrived yet.
    std::map<MessageKey, Message> waiting;
    std::map<FieldKey, FieldHistory> fields;
    // Every conflict found, as the keys of its two changes (in the order of application).
    std::set<std::pair<MessageKey, MessageKey>> conflicts;
    // Counts each change, so a plan is accepted only into the state it was made on.
    std::uint64_t version = 0;

    // This machine's own messages in sequence order (what its file holds).
    std::vector<Message> own() const;
    // Each record's fields, with the values they hold.
    std::map<RecordId, std::map<std::string, std::string>> records() const;
};

struct ConflictSide {
    MessageKey key;
    Stamp stamp;
    std::string source;
    std::string value; // the value that change gave the field
};

struct Conflict {
    RecordId record;
    std::string field;
    ConflictSide first, second; // in the order of application: the second shows unless a later change does
};

// One message to apply, and the fields it writes: those whose value it
// becomes. A field some later change already holds is not written (its value
// stays in the history, and in a conflict when the two were made apart).
struct Step {
    Message message;
    std::vector<FieldChange> writes;
};

struct MergePlan {
    std::uint64_t basedOn = 0;
    std::vector<Step> steps;
    std::vector<Conflict> found;
    // What stays waiting for messages that have not arrived.
    std::map<MessageKey, Message> waiting;
    // Messages read again (a duplicate, a copy, a message already applied).
    std::size_t repeated = 0;
    // Two different messages under one key: a machine's id used by two
    // program folders (one copied from the other). The later is not applied.
    std::vector<MessageKey> clashes;
    std::map<FieldKey, FieldHistory> fields; // the field histories as the steps leave them
};

// What to apply of `incoming`, in order, and the conflicts it brings.
// `incoming` holds the other machines' messages, and this machine's own that
// its state lost (SyncFolder::ownAhead).
MergePlan PlanMerge(const SyncState& state, std::vector<Message> incoming);

// Takes a plan into the state once its steps were applied (durably) to the
// records. False, and nothing taken, when the state changed since the plan
// was made. `wallNow` is this machine's clock, in milliseconds since 1970.
bool Accept(SyncState& state, MergePlan plan, std::int64_t wallNow);

// A change made on this machine: its message, taken into the state.
Message RecordLocal(SyncState& state, std::int64_t wallNow, const RecordId& record, std::vector<FieldChange> changes,
                    std::string source, std::string payload = {});

// The conflicts found that no later change of their field has settled: a
// change made after seeing one of the two sides (the user's choice in the
// conflict window, or a later edit) settles it.
std::vector<Conflict> OpenConflicts(const SyncState& state);

} // namespace qs::sync
