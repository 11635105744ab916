#pragma once
// A record file's journal, as the store keeps it: entries of opaque bytes
// that a room above writes beside its changes of records, in the same
// commit, sealed with the file's key like the records. The store knows
// nothing of what an entry means; it numbers them, keeps them in order,
// binds each to its place and its keys, and finds them by those keys.
// The journal's table is made by the first write that appends an entry, so
// files without it open and read as before.
#include <cstdint>
#include <functional>
#include <string>

namespace qs {

struct JournalEntry {
    // 1, 2, … in the order written. A writer gives the number that follows
    // the journal's last entry; any other number abandons the write.
    std::int64_t number = 0;
    // The row id of the record the entry concerns (0: none). The store never
    // gives a new record a row id that an entry names, so a record's
    // identity is never reused once the journal speaks of it.
    std::int64_t subject = 0;
    // The days the entry concerns, a reader's key ([0, 0]: none).
    std::int32_t firstDay = 0;
    std::int32_t lastDay = 0;
    std::string bytes;
};

// How a journaled write appends an entry: returns 0 or a store code that
// abandons the whole write.
using JournalAppend = std::function<int(const JournalEntry& entry)>;

// One entry as a read of the journal hands it over: the code of its read
// (0, or -62 when its seal does not open: an altered, moved or cut entry),
// with its bytes empty when it could not be read. Its keys are the row's
// own, read whether or not the seal opened.
struct JournalRead {
    JournalEntry entry;
    int code = 0;
};

// Which entries a read of the journal visits, always in number order.
struct JournalQuery {
    std::int64_t fromNumber = 1;
    std::int64_t subject = 0; // 0: every subject
    // Entries whose days meet [fromDay, toDay]; both 0: every entry.
    std::int32_t fromDay = 0;
    std::int32_t toDay = 0;
    // Only the last of the entries selected.
    bool lastOnly = false;
};

} // namespace qs
