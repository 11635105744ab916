#pragma once
// Merging the machines' changes: a pure computation over what this machine
// knows (its state) and what the folder brought (new messages).
//
// Changes are applied in one order on every machine: a machine's messages in
// sequence, a message only after every message it had seen (causal order),
// and otherwise by stamp, machine and sequence. A message's place in that
// order is its stamp, or just after the latest place among the messages it
// had seen when that is later (a clock more than kMostAhead ahead, which the
// others' clocks do not follow), so a change made after seeing another always
// comes after it. A field takes the value of the change that comes last in
// that order, wherever and whenever the changes arrive, so every machine that
// has applied the same messages holds the same records. Two changes of the
// same field of the same record made without either machine having seen the
// other's are a conflict: both values are kept with their machine, moment
// and source, and the conflict is found once, when the second of the two is
// applied.
//
// A removal (kRemovedField set to kRemoved) made without having seen a
// change of another field of the same record is a conflict of its own, on
// kRemovedField: the removing side holds kRemoved, the changing side "" (the
// record kept). Until it is settled the record is removed on every machine
// and the change's values are kept for it; the choice (kRemovedField set to
// the chosen side's value, made after seeing both) removes it or brings it
// back with the change. Two removals made apart are no conflict.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "sync/core/Message.h"

namespace qs::sync {

namespace detail {
// What the merge keeps beside the messages to find their places fast
// (machines, records and messages as small numbers); defined in Merge.cpp.
struct MergeIndex;
struct MergeDelta;
} // namespace detail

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
    // Every conflict found, as the keys of its two changes (in the order of application).
    std::set<std::pair<MessageKey, MessageKey>> conflicts;
    // Counts each change (each step of a plan, or one for a plan without
    // steps), so a plan is accepted only into the state it was made on.
    std::uint64_t version = 0;
    // Which messages changed each field of each record, kept by the calls
    // below (the members above are read, never changed by hand, except self
    // and clock before the first call).
    std::unique_ptr<detail::MergeIndex> index;

    SyncState();
    ~SyncState();
    SyncState(const SyncState& other);
    SyncState(SyncState&& other) noexcept;
    SyncState& operator=(const SyncState& other);
    SyncState& operator=(SyncState&& other) noexcept;

    // This machine's own messages in sequence order (what its file holds).
    std::vector<Message> own() const;
    // Each record's fields, with the values they hold (removed records left out).
    std::map<RecordId, std::map<std::string, std::string>> records() const;
};

// Whether the record is removed (its last change of kRemovedField removed it).
bool IsRemoved(const SyncState& state, const RecordId& record);

// The values a record's fields hold, also while it is removed (what bringing
// it back restores); kRemovedField is not among them.
std::map<std::string, std::string> FieldsOf(const SyncState& state, const RecordId& record);

struct ConflictSide {
    MessageKey key;
    Stamp stamp;
    std::string source;
    std::string value; // the value that change gave the field
};

struct Conflict {
    RecordId record;
    // The field both changed; kRemovedField when one removed the record and
    // the other changed it (the sides' values are then kRemoved and "").
    std::string field;
    ConflictSide first, second; // in the order of application: the second shows unless a later change does
};

// One message to apply, and the fields it writes: those whose value it
// becomes. A field some later change already holds is not written (its value
// stays in the history, and in a conflict when the two were made apart).
// Nothing is written to a removed record. A step that removes its record
// writes {kRemovedField, "", kRemoved} alone; one that brings it back writes
// {kRemovedField, kRemoved, ""} and then every field the record holds
// ({field, "", value}), so the record can be made again whole.
struct Step {
    Message message;
    std::vector<FieldChange> writes;
};

// One side of a conflict as a filter sees it, before the conflict is built.
struct ConflictSideView {
    std::string_view source;
    std::string_view value;
};

// Whether a conflict on `field` asks for a choice. Given to PlanMerge or
// ApplyAlone, it keeps out of the plan's `found` and of the state's
// conflicts every pair of changes none of whose conflicts it wants; a pair
// it wants brings all its conflicts. None: every conflict is kept.
using ConflictFilter = bool (*)(std::string_view field, const ConflictSideView& first, const ConflictSideView& second);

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
    // What the steps change of the state's index.
    std::shared_ptr<detail::MergeDelta> delta;
};

// The state as bytes, and back: what a process keeps so that the next one
// goes on from it instead of applying every message again. The same state
// gives the same bytes. Nothing when the bytes are no state of this format.
std::string EncodeState(const SyncState& state);
// The same bytes appended to `out`, with room reserved for them and for
// `more` bytes after them.
void EncodeState(const SyncState& state, ByteWriter& out, std::size_t more = 0);
std::optional<SyncState> DecodeState(std::string_view bytes);

// What to apply of `incoming`, in order, and the conflicts it brings.
// `incoming` holds the other machines' messages, and this machine's own that
// its state lost (SyncFolder::ownAhead).
MergePlan PlanMerge(const SyncState& state, std::vector<Message> incoming, ConflictFilter wanted = nullptr);

// Takes a plan into the state once its steps were applied (durably) to the
// records. False, and nothing taken, when the state changed since the plan
// was made. `wallNow` is this machine's clock, in milliseconds since 1970.
bool Accept(SyncState& state, MergePlan plan, std::int64_t wallNow);

// What PlanMerge of `message` alone and Accept of that plan do, at once:
// the fields its step writes and the conflicts it brings. Nothing, and the
// state as it was, when that plan has no step (the message was applied
// before, or waits for another) or messages wait in the state (the plan
// would take them in too).
struct AppliedAlone {
    std::vector<FieldChange> writes;
    std::vector<Conflict> found;
};
std::optional<AppliedAlone> ApplyAlone(SyncState& state, Message message, std::int64_t wallNow,
                                       ConflictFilter wanted = nullptr);

// A change made on this machine: its message, taken into the state.
Message RecordLocal(SyncState& state, std::int64_t wallNow, const RecordId& record, std::vector<FieldChange> changes,
                    std::string source, std::string payload = {});

// The conflicts found that no later change of their field has settled: a
// change made after seeing one of the two sides (the user's choice in the
// conflict window, or a later edit) settles it. A conflict of a removal is
// settled by a later change of kRemovedField made after seeing either side,
// or by a later change of the record made after seeing the changing side
// (which, made apart from the removal, is a conflict of its own).
std::vector<Conflict> OpenConflicts(const SyncState& state);

// The fields on which two changes of one record made apart are in conflict
// (kRemovedField for a removal against a change of the record); none when
// they are of different records or one had seen the other.
std::vector<std::string> ConflictFields(const Message& a, const Message& b);

} // namespace qs::sync
