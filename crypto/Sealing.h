#pragma once
// Sealing of record payloads: AES-256-GCM under a key derived from the
// access password (PBKDF2-HMAC-SHA256 with a per-file salt). A sealed payload
// is nonce | ciphertext | tag, with a fresh random nonce each time; the
// associated data binds it to its place (the record's row id), so an altered
// or moved payload fails to open.
#include <nettle/gcm.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace qs {

inline constexpr std::size_t kSaltBytes = 16;
inline constexpr std::size_t kSealOverhead = 12 + 16; // nonce and tag

using SealKey = std::array<std::uint8_t, 32>;

// Bytes from the system's random source.
std::string RandomBytes(std::size_t count);

SealKey DeriveKey(std::string_view password, std::string_view salt, unsigned iterations);

// Seals and opens under one key; the key schedule is built once.
class Sealer {
public:
    explicit Sealer(const SealKey& key);

    std::string seal(std::string_view plaintext, std::string_view associated);

    // Opens a sealed payload into `plaintext`; false when it was altered, cut
    // or sealed under another key or associated data (then `plaintext` is
    // empty).
    bool unseal(std::string_view sealed, std::string_view associated, std::string& plaintext);

private:
    gcm_aes256_ctx ctx_;
};

} // namespace qs
