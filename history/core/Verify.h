#pragma once
// The check of a record file's history: the chain of entries unbroken from
// 起始 to the head, the records as the entries left them, and the heads
// kept elsewhere (on a signed sheet) still part of it.
//
// What breaks it, each named by the first entry it concerns:
// - an entry missing from the numbers, one that does not open (changed,
//   moved or swapped on disk), one whose bytes were not written by this
//   program, one that does not chain on from the entry before it;
// - the records against the history replayed: a record whose values are
//   not those its last entry left (changed without an entry: the break is
//   that entry), a record removed or brought back without an entry, the
//   records untouched since 起始 no longer those 起始 fixed (the break is
//   起始, entry 1);
// - a head given that no entry of the chain has: the history was written
//   again after that head was taken (a chain recomputed after an edit).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "history/core/History.h"
#include "store/RecordStore.h"

namespace qs::history {

struct Break {
    std::int64_t entry = 0; // the number of the first entry that breaks the history
    int recordNumber = 0;   // the record concerned, when one is (its number now)
    std::string reason;     // plain Chinese (UTF-8)
};

struct Verdict {
    std::int64_t entries = 0;             // entries read
    Head head;                            // the head of the chain as read
    std::optional<Break> broken;          // the first break, when there is one
    std::vector<std::string> missingHeads; // heads given that the chain does not hold
    bool intact() const { return !broken && missingHeads.empty(); }
};

// Whether `text` can name a head: 16 to 64 hexadecimal digits (a sheet
// prints the first 16 large), in either case.
bool IsHeadText(std::string_view text);

// Checks the current file's history, and that it holds each of `heads`
// (an entry whose hash begins with it). Nothing when the file cannot be
// read (LastErrorCode()).
std::optional<Verdict> Verify(RecordStore& store, const std::vector<std::string>& heads = {});

} // namespace qs::history
