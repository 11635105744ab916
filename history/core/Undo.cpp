#include "history/core/Undo.h"

#include <algorithm>
#include <map>
#include <string>

#include "history/core/History.h"
#include "store/StoreErrors.h"

namespace qs::history {
namespace {

// Removes `change` from `stack`: normally its top.
void take(std::vector<std::int64_t>& stack, std::int64_t change) {
    const auto found = std::find(stack.rbegin(), stack.rend(), change);
    if (found != stack.rend()) stack.erase(std::next(found).base());
}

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
            if (const std::optional<Entry> decoded = DecodeEntry(entry.entry.bytes); decoded && decoded->source.restores)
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
    if (writes.empty()) {
        outcome.result = UndoOutcome::Result::NothingToDo;
        return outcome;
    }
    Source source(kind);
    source.target = target;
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

std::optional<UndoState> ReadUndoState(RecordStore& store) {
    std::vector<std::int64_t> done, undone;
    const bool read = store.ReadJournal({}, [&](const JournalRead& entry) {
        if (entry.code != err::kNone) return true;
        const std::optional<HeadLine> head = ReadHeadLine(entry.entry.bytes);
        if (!head || head->number != head->change) return true; // one step per change
        switch (head->source) {
            case SourceKind::Opening:
            case SourceKind::Restored:
                done.clear();
                undone.clear();
                break;
            case SourceKind::Undone:
                take(done, head->target);
                undone.push_back(head->change);
                break;
            case SourceKind::Redone:
                take(undone, head->target);
                done.push_back(head->change);
                break;
            default:
                done.push_back(head->change);
                undone.clear();
                break;
        }
        return true;
    });
    if (!read) return std::nullopt;
    UndoState state;
    if (!done.empty()) state.undo = done.back();
    if (!undone.empty()) state.redo = undone.back();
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
