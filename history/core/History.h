#pragma once
// The change history of a record file: writing each change of records with
// its entries in one commit, and reading the history back.
//
// The writes below take the place of the store's own for every change a
// person or a command makes to the work log: each acts on the store's
// current file and returns as the store's call does (true, or false with
// LastErrorCode() and nothing written, neither records nor entries). The
// first of them on a file without a history writes 起始 first, with the
// digest of the records already there (history/core/Entry.h).
//
// The entries live in the record file itself (the store's journal,
// store/Journal.h), sealed like its records, so they are backed up, checked
// and restored with it.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "history/core/Entry.h"
#include "history/core/RecordIds.h"
#include "store/CivilDate.h"
#include "store/RecordStore.h"

namespace qs::history {

// Appends a record, which becomes current: one change of one entry.
bool AddRecord(RecordStore& store, const FieldValues& values, const Source& source);
// Appends `count` records made one at a time (as RecordStore::AddRecords)
// as one change of `count` entries; the last becomes current.
// `sourceOf(index, source)`, when given, adjusts the source of each record's
// entry (an import's stamp of each row).
bool AddRecords(RecordStore& store, std::size_t count,
                const std::function<bool(std::size_t index, FieldValues& values)>& produce, const Source& source,
                const std::function<void(std::size_t index, Source& source)>& sourceOf = {});
// Modifies the current record (as RecordStore::Modify).
bool ModifyCurrent(RecordStore& store, const FieldValues& values, const Source& source);
// Removes the current record in one commit with its entry; the first record
// becomes current.
bool RemoveCurrent(RecordStore& store, const Source& source);
// Several writes as one change (an undo of an import, say).
bool WriteChange(RecordStore& store, const std::vector<RecordStore::RecordWrite>& writes, const Source& source,
                 const std::function<void(std::size_t index, Source& source)>& sourceOf = {});
// One write of a change that syncing makes: a record written, with its own
// source (and, for an addition, the record's id: "" gives a new one), or,
// without a write, an entry of its own without a change of records.
struct SyncedWrite {
    std::optional<RecordStore::RecordWrite> write;
    Source source;
    std::string uid;
};
// Several such writes as one change, their entries in the order given, in
// one commit. A later one may modify or remove a record an earlier one
// added: its write's `addedBy` is that one's index in `writes`.
// `written`, when given, receives the entries as stored (起始 first when
// the history begins with them), for folding them without reading them back.
bool WriteSynced(RecordStore& store, const std::vector<SyncedWrite>& writes,
                 std::vector<JournalEntry>* written = nullptr);
// An entry without a change of records: a restore, noted in the restored
// file.
bool Note(RecordStore& store, const Source& source);
// As WriteChange, the addition at `index` of `writes` carrying the record id
// `ids[index]` (history/core/RecordIds.h; none where it is empty or past the
// end of `ids`).
bool WriteChangeWithIds(RecordStore& store, const std::vector<RecordStore::RecordWrite>& writes,
                        const std::vector<std::string>& ids, const Source& source);

// The history's head: the number of entries and the last entry's hash
// (kNoHash when there are none). Nothing on a failed read (LastErrorCode()).
struct Head {
    std::int64_t entries = 0;
    std::string hash{kNoHash};
};
std::optional<Head> ReadHead(RecordStore& store);

// Reading the history of the current file, oldest first. An entry that
// cannot be read is left out (the check, history/core/Verify.h, names it).
// Nothing on a failed read.
std::optional<std::vector<Entry>> ReadAll(RecordStore& store);
// The entries of one record, by its identity (RecordStore::RecordIdentity).
std::optional<std::vector<Entry>> ReadRecord(RecordStore& store, std::int64_t identity);
// The entries of the records whose work date, before or after the change,
// lies in [from, to].
std::optional<std::vector<Entry>> ReadDates(RecordStore& store, CivilDate from, CivilDate to);
// The entries of one change (its number is its first entry's number).
std::optional<std::vector<Entry>> ReadChange(RecordStore& store, std::int64_t change);

} // namespace qs::history
