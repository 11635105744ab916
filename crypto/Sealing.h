#pragma once
// Sealing of record payloads: AES-256-GCM under a key derived from the
// access password (PBKDF2-HMAC-SHA256 with a per-file salt). A sealed payload
// is nonce | ciphertext | tag, with a fresh random nonce each time
// (crypto/Nonces.h); the associated data binds it to its place (the record's
// row id), so an altered or moved payload fails to open.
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
void FillRandom(void* out, std::size_t count);
// `count` random bytes as 2 × `count` lower-case hexadecimal characters: the
// ids of machines and records.
std::string RandomHex(std::size_t count);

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

    // Deciphers `length` bytes of a sealed payload's plaintext from `offset`,
    // without checking the seal: a first look at a few bytes of many payloads
    // (which records to open), costing a block of the cipher rather than the
    // whole payload and its tag. What it shows of an altered payload may be
    // anything, so nothing it shows is trusted until unseal() has opened that
    // payload. False (and `out` empty) when the payload is too short to hold
    // those bytes.
    bool peek(std::string_view sealed, std::size_t offset, std::size_t length, std::string& out) const;

private:
    gcm_aes256_ctx ctx_;
};

} // namespace qs
