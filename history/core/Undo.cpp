#include "history/core/Undo.h"

#include <algorithm>
#include <map>
#include <set>
#include <string>

#include "history/core/History.h"
#include "store/StoreErrors.h"

namespace qs::history {
namespace {

// The identity a record has now: one removed and brought back by an undo or
// a redo lives on under the identity it came back with. 0 when it is gone.
std::int64_t currentIdentity(RecordStore& store, std::int64_t identity, std::int64_t after,
                             std::map<std::int64_t, std::int64_t>& successors, bool& read) {
    if (successors.empty()) {
        JournalQuery query;
        query.fromNumber = after;
        read = store.ReadJournal(query, [&](const JournalRead& entry) {
            if (entry.code != err::kNone) return true;
            const std::optional<HeadLine> head = ReadHeadLine(entry.entry.bytes);
            if (!head || head->action != Action::Add ||
                (head->source != SourceKind::Undone && head->source != SourceKind::Redone))
                return true;
            if (const std::optional<Entry> decoded = DecodeEntry(entry.entry.bytes);
                decoded && decoded->source.restores)
                successors[decoded->source.restores] = decoded->identity;
            return true;
        });
        successors.emplace(0, 0); // read once
    }
    for (int steps = 0; identity != 0 && store.RecordNumberOf(identity) == 0 && steps < 1000; ++steps) {
        const auto found = successors.find(identity);
        identity = found != successors.end() ? found->second : 0;
    }
    return identity;
}

// Writes the inverse of change `target` as a new change from `kind`.
UndoOutcome invert(RecordStore& store, std::int64_t target, SourceKind kind) {
    UndoOutcome outcome;
    outcome.target = target;
    const std::optional<std::vector<Entry>> entries = ReadChange(store, target);
    if (!entries) {
        outcome.result = UndoOutcome::Result::Failed;
        outcome.code = LastErrorCode();
        return outcome;
    }
    const std::vector<FieldDefinition> fields = store.Fields();
    std::vector<RecordStore::RecordWrite> writes;
    std::vector<std::int64_t> restores;
    std::vector<int> wasNumbers;
    std::map<std::int64_t, std::int64_t> successors;
    bool read = true;
    const auto gone = [&] {
        outcome.result = read ? UndoOutcome::Result::RecordGone : UndoOutcome::Result::Failed;
        outcome.code = read ? 0 : LastErrorCode();
        return outcome;
    };
    using Kind = RecordStore::RecordWrite::Kind;
    for (auto entry = entries->rbegin(); entry != entries->rend(); ++entry) {
        switch (entry->action) {
            case Action::Add: {
                const std::int64_t identity = currentIdentity(store, entry->identity, target, successors, read);
                if (identity == 0) return gone();
                writes.push_back({Kind::Remove, identity, {}});
                restores.push_back(0);
                break;
            }
            case Action::Modify: {
                if (entry->before.empty() && entry->digestBefore == entry->digestAfter) break; // nothing changed
                const std::int64_t identity = currentIdentity(store, entry->identity, target, successors, read);
                if (identity == 0 || entry->before.empty()) return gone();
                writes.push_back({Kind::Modify, identity, ValuesOf(fields, entry->before)});
                restores.push_back(0);
                break;
            }
            case Action::Remove:
                if (entry->before.empty()) return gone(); // it could not be read when it was removed
                writes.push_back({Kind::Add, 0, ValuesOf(fields, entry->before)});
                restores.push_back(entry->identity);
                wasNumbers.push_back(entry->recordNumber);
                break;
            case Action::Start:
            case Action::Note:
                break;
        }
    }
    Source source(kind);
    source.target = target;
    if (writes.empty()) {
        // A change that changed no values: its undo is an entry alone, so
        // that the next undo goes on to the change before it.
        if (!Note(store, source)) {
            outcome.result = UndoOutcome::Result::Failed;
            outcome.code = LastErrorCode();
            return outcome;
        }
        outcome.result = UndoOutcome::Result::Done;
        if (const std::optional<Head> head = ReadHead(store)) outcome.change = head->entries;
        return outcome;
    }
    if (!WriteChange(store, writes, source,
                     [&](std::size_t index, Source& each) { each.restores = restores[index]; })) {
        outcome.result = UndoOutcome::Result::Failed;
        outcome.code = LastErrorCode();
        return outcome;
    }
    outcome.result = UndoOutcome::Result::Done;
    outcome.recordNumber = store.RecordCount() > 0 && writes.back().kind != Kind::Remove ? store.RecordNumber() : 0;
    if (const std::optional<Head> head = ReadHead(store)) {
        outcome.change = head->entries - static_cast<std::int64_t>(writes.size()) + 1;
        if (const std::optional<std::vector<Entry>> written = ReadChange(store, outcome.change)) {
            std::size_t back = 0;
            for (const Entry& entry : *written)
                if (entry.action == Action::Add && back < wasNumbers.size())
                    outcome.broughtBack.push_back({wasNumbers[back++], store.RecordNumberOf(entry.identity)});
        }
    }
    return outcome;
}

} // namespace

// The state is read from the newest change back, as far as it needs:
// - undo: the newest change not undone. A 撤销 marks its target undone; a
//   重做 that is itself undone is passed over (the 撤销 it reversed stands
//   again, and marks its own target when reached).
// - redo: the newest 撤销 whose effect stands, before any other change. A
//   重做 not undone cancels the 撤销 it reversed.
// 起始 and a restore end both walks.
std::optional<UndoState> ReadUndoState(RecordStore& store) {
    UndoState state;
    std::set<std::int64_t> undone;    // changes a later 撤销 took back
    std::set<std::int64_t> cancelled; // 撤销 changes a later 重做 reversed
    bool undoFound = false, redoFound = false;
    JournalQuery query;
    query.newestFirst = true;
    const bool read = store.ReadJournal(query, [&](const JournalRead& entry) {
        if (entry.code != err::kNone) return true;
        const std::optional<HeadLine> head = ReadHeadLine(entry.entry.bytes);
        if (!head || head->number != head->change) return true; // one step per change, at its first entry
        const std::int64_t change = head->change;
        const bool isUndone = undone.contains(change);
        switch (head->source) {
            case SourceKind::Opening:
            case SourceKind::Restored:
            case SourceKind::Synced: // another machine's change: undone there, not here
                return false;
            case SourceKind::Undone:
                if (cancelled.contains(change)) break; // made again: its target stands
                undone.insert(head->target);
                if (!redoFound) {
                    state.redo = change;
                    redoFound = true;
                }
                break;
            case SourceKind::Redone:
                if (isUndone) break;
                cancelled.insert(head->target);
                if (!undoFound) {
                    state.undo = change;
                    undoFound = true;
                }
                break;
            default:
                redoFound = true; // a change ends what can be redone
                if (!isUndone && !undoFound) {
                    state.undo = change;
                    undoFound = true;
                }
                break;
        }
        return !(undoFound && redoFound);
    });
    if (!read) return std::nullopt;
    return state;
}

UndoOutcome Undo(RecordStore& store) {
    const std::optional<UndoState> state = ReadUndoState(store);
    if (!state) return {UndoOutcome::Result::Failed, 0, 0, LastErrorCode(), {}, 0};
    if (!state->undo) return {};
    return invert(store, *state->undo, SourceKind::Undone);
}

UndoOutcome Redo(RecordStore& store) {
    const std::optional<UndoState> state = ReadUndoState(store);
    if (!state) return {UndoOutcome::Result::Failed, 0, 0, LastErrorCode(), {}, 0};
    if (!state->redo) return {};
    return invert(store, *state->redo, SourceKind::Redone);
}

} // namespace qs::history
