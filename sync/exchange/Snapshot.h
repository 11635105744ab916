#pragma once
// The exchange's fold of the history, kept beside the record files so that
// a new process folds only the entries written since.
//
// The file names the entry it was folded up to, by number and hash. It is
// trusted only as far as the history agrees: the fold goes on from it when
// the history's entry at that number has that hash (the chain of hashes
// then vouches for every entry before it), and starts over from the first
// entry otherwise (a restore, another file). It is sealed with the sync key
// and bound to this machine, so it shows nothing the sync files hide, and a
// file that does not open, or holds anything else, is left aside and made
// anew.
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "crypto/Sealing.h"
#include "history/core/Entry.h"
#include "sync/core/Merge.h"
#include "sync/exchange/FoldRecords.h"

namespace qs::sync {

// The file that keeps the fold of a record file's history, beside it:
// "<record file>.sync-fold", one for each record file an exchange carries.
std::filesystem::path SnapshotPathOf(const std::filesystem::path& recordFile);

// What the fold of the history builds, up to entry `folded`.
struct FoldState {
    // The merge, and this machine's messages in it in sequence order
    // (SyncState::own, kept as they come rather than copied out at each
    // exchange).
    SyncState sync;
    std::vector<Message> own;
    std::int64_t folded = 0;
    std::string foldedHash;
    bool joined = false;
    // Each record's identity and values (the file lists them in the order
    // of their identities and ids).
    FoldRecords records;
    std::map<MachineId, std::string> names;
};

// The fold as bytes, and back (`own` is worked out from the merge). The
// same fold gives the same bytes. Nothing when the bytes are no fold of
// this format.
std::string EncodeFold(const FoldState& fold);
std::optional<FoldState> DecodeFold(std::string_view bytes);

// Writes the fold, sealed, to `file` (through files/SafeFile.h); false when
// it could not be written (the fold then starts from an older file or from
// the first entry: slower, never wrong).
bool WriteSnapshot(const std::filesystem::path& file, const SealKey& key, const FoldState& fold);
// The fold in `file`, when it opens under `key` and is this machine's.
std::optional<FoldState> ReadSnapshot(const std::filesystem::path& file, const SealKey& key, const MachineId& machine);

} // namespace qs::sync
