/*
 * Sets up the key that seals a sync folder's files. OpenSyncKey reads the folder's key file, or
 * makes one with a fresh random salt. From the account password and that origin it derives, with
 * Argon2id, a 32-byte sealing key and a check value. The key file stores salt, cost parameters and
 * check in hex, so a machine with the same password derives the same key, and a different check
 * reveals another password. WriteFailure turns an errno into the Problem the user sees.
 */
#include "sync/core/SyncKey.h"

#include <argon2.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>

#include "files/SafeFile.h"
#include "sync/core/Hex.h"

namespace qs::sync {
namespace {

constexpr char kKeyFileHead[] = "qingsong-sync-key 1";
constexpr std::size_t kCheckBytes = 32;

std::string KeyFileText(const KeyOrigin& origin) {
    std::ostringstream out;
    out << kKeyFileHead << "\nsalt=" << Hex(origin.salt) << "\npasses=" << origin.parameters.passes
        << "\nmemory=" << origin.parameters.memoryKiB << "\nlanes=" << origin.parameters.lanes
        << "\ncheck=" << Hex(origin.check) << "\n";
    return out.str();
}

std::optional<KeyOrigin> ParseKeyFile(const std::string& text) {
    std::istringstream in(text);
    std::string line;
    // A text whose first line differs from the head, including an empty text, is not a key file.
    if (!std::getline(in, line) || line != kKeyFileHead) return std::nullopt;
    KeyOrigin origin;
    bool salt = false, check = false;
    while (std::getline(in, line)) {
        const auto equals = line.find('=');
        // Unknown names are skipped, but any line without '=' rejects the whole file.
        if (equals == std::string::npos) return std::nullopt;
        const std::string name = line.substr(0, equals), value = line.substr(equals + 1);
        // std::stoul throws on a non-number or an out-of-range value; the catch turns that into
        // nullopt.
        try {
            if (name == "salt") {
                auto bytes = FromHex(value);
                if (!bytes || bytes->size() != kSaltBytes) return std::nullopt;
                origin.salt = *bytes, salt = true;
            } else if (name == "check") {
                auto bytes = FromHex(value);
                if (!bytes || bytes->size() != kCheckBytes) return std::nullopt;
                origin.check = *bytes, check = true;
            } else if (name == "passes") {
                origin.parameters.passes = static_cast<std::uint32_t>(std::stoul(value));
            } else if (name == "memory") {
                origin.parameters.memoryKiB = static_cast<std::uint32_t>(std::stoul(value));
            } else if (name == "lanes") {
                origin.parameters.lanes = static_cast<std::uint32_t>(std::stoul(value));
            }
        } catch (const std::exception&) {
            return std::nullopt;
        }
    }
    // Salt and check must both appear; a missing cost line leaves that parameter as KeyOrigin
    // starts it.
    if (!salt || !check) return std::nullopt;
    return origin;
}

} // namespace

bool AcceptableParameters(const KeyParameters& parameters) {
    const KeyParameters ours;
    // Costs below the defaults are refused. The upper bounds are 16 passes, 1 GiB of memory
    // (1024*1024 KiB) and 8 lanes.
    return parameters.passes >= ours.passes && parameters.passes <= 16 && parameters.memoryKiB >= ours.memoryKiB &&
           parameters.memoryKiB <= 1024 * 1024 && parameters.lanes >= 1 && parameters.lanes <= 8;
}

std::optional<SyncKey> DeriveSyncKey(const std::string& password, const KeyOrigin& origin) {
    if (!AcceptableParameters(origin.parameters) || origin.salt.size() != kSaltBytes) return std::nullopt;
    // One derivation gives both: the first half seals, the second is the
    // check value, which tells nothing of the first.
    unsigned char derived[32 + kCheckBytes];
    // derived holds 64 bytes: the first 32 become the sealing key and the last 32 the check.
    if (argon2id_hash_raw(origin.parameters.passes, origin.parameters.memoryKiB, origin.parameters.lanes,
                          password.data(), password.size(), origin.salt.data(), origin.salt.size(), derived,
                          sizeof derived) != ARGON2_OK)
        return std::nullopt;
    SyncKey key;
    std::memcpy(key.seal.data(), derived, 32);
    key.origin = origin;
    // The derived check replaces whatever the origin held, so Matches compares the stored check
    // with the one just derived.
    key.origin.check.assign(reinterpret_cast<const char*>(derived) + 32, kCheckBytes);
    // Clears the stack copy of the derived bytes once they have been copied out.
    std::memset(derived, 0, sizeof derived);
    return key;
}

bool Matches(const SyncKey& key, const KeyOrigin& origin) { return key.origin == origin; }

Outcome WriteFailure(int error, const std::string& detail) {
    const std::string reason = detail + ": " + std::strerror(error);
    // ENOENT means a path component is gone, most often the folder itself.
    if (error == ENOENT) return {Problem::FolderMissing, reason};
    if (error == EROFS || error == EACCES || error == EPERM) return {Problem::FolderReadOnly, reason};
    return {Problem::WriteFailed, reason};
}

std::optional<SyncKey> OpenSyncKey(const std::filesystem::path& syncFolder, const std::string& password,
                                   Outcome& outcome) {
    outcome = {};
    struct stat info;
    if (::stat(syncFolder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
        outcome = {Problem::FolderMissing, syncFolder.string()};
        return std::nullopt;
    }
    const std::filesystem::path path = syncFolder / kKeyFileName;
    std::ifstream in(path, std::ios::binary);
    // When the key file opens, its origin is used; otherwise a new key file is made.
    if (in) {
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        auto origin = ParseKeyFile(text);
        if (!origin || !AcceptableParameters(origin->parameters)) {
            outcome = {Problem::KeyFileDamaged, path.string()};
            return std::nullopt;
        }
        auto key = DeriveSyncKey(password, *origin);
        if (!key) {
            outcome = {Problem::KeyFileDamaged, path.string()};
            return std::nullopt;
        }
        // Same salt and parameters but a different password give a different check, so this is
        // OtherPassword, not damage.
        if (!Matches(*key, *origin)) {
            outcome = {Problem::OtherPassword, {}};
            return std::nullopt;
        }
        return key;
    }
    KeyOrigin origin;
    // A new origin keeps the default parameters and gets a fresh salt; its check comes from the
    // derivation.
    origin.salt = RandomBytes(kSaltBytes);
    auto key = DeriveSyncKey(password, origin);
    if (!key) {
        outcome = {Problem::KeyFileDamaged, path.string()};
        return std::nullopt;
    }
    files::SafeFile file(path.string());
    file.write(KeyFileText(key->origin));
    // When the key file cannot be written, no key is returned, so nothing is sealed under a salt
    // that other machines could not read.
    if (!file.commit()) {
        outcome = WriteFailure(file.error(), path.string());
        return std::nullopt;
    }
    return key;
}

} // namespace qs::sync
