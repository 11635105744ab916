#pragma once
// The key of the sync files, from the account password: Argon2id (memory
// hard, so a copy of the folder on a cloud drive cannot be tried against
// many passwords cheaply) with a salt kept in the sync folder. The first
// machine makes the salt; every machine of the log derives the same key
// from the same password. A check value beside the salt tells a machine
// with another password before it reads anything.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "crypto/Sealing.h"
#include "sync/core/Outcome.h"

namespace qs::sync {

inline constexpr char kKeyFileName[] = "qingsong-sync.key";

struct KeyParameters {
    std::uint32_t passes = 3;
    std::uint32_t memoryKiB = 64 * 1024;
    std::uint32_t lanes = 1;
    bool operator==(const KeyParameters&) const = default;
};

// What a file of the folder says of the key it was sealed under.
struct KeyOrigin {
    std::string salt; // 16 bytes
    KeyParameters parameters;
    std::string check; // 32 bytes, from the key and not giving it away
    bool operator==(const KeyOrigin&) const = default;
};

struct SyncKey {
    SealKey seal{};
    KeyOrigin origin;
};

// Whether a file's parameters are ones we derive with: never weaker than
// ours (a folder's host could not make a machine seal under a cheap key),
// never so costly that a file could stall the program.
bool AcceptableParameters(const KeyParameters& parameters);

// The key from a password and an origin's salt and parameters; nothing when
// the parameters are not acceptable or the derivation fails. Whether it is
// the origin's key is `Matches`.
std::optional<SyncKey> DeriveSyncKey(const std::string& password, const KeyOrigin& origin);
bool Matches(const SyncKey& key, const KeyOrigin& origin);

// The key of the sync folder: the key file read (or, in a folder without
// one, made and written) and the password checked against it. A password
// other than the one the folder was started with gives OtherPassword, and
// nothing is written.
std::optional<SyncKey> OpenSyncKey(const std::filesystem::path& syncFolder, const std::string& password,
                                   Outcome& outcome);

// The outcome of a failed write in the sync folder, by its errno.
Outcome WriteFailure(int error, const std::string& detail);

} // namespace qs::sync
