#pragma once
// Sealing of record payloads: ChaCha20-Poly1305 under a key derived from the
// access password (PBKDF2-HMAC-SHA256 with a per-file salt). A sealed payload
// is nonce | ciphertext | tag; the associated data binds it to its place (the
// record's row id), so an altered or moved payload fails to open.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace qs {

inline constexpr std::size_t kSaltBytes = 16;
inline constexpr std::size_t kSealOverhead = 12 + 16;  // nonce and tag

using SealKey = std::array<std::uint8_t, 32>;

// Bytes from the system's random source.
std::string RandomBytes(std::size_t count);

SealKey DeriveKey(std::string_view password, std::string_view salt, unsigned iterations);

std::string Seal(const SealKey& key, std::string_view plaintext, std::string_view associated);

// Opens a sealed payload into `plaintext`; false when it was altered, cut or
// sealed under another key or associated data (then `plaintext` is empty).
bool Unseal(const SealKey& key, std::string_view sealed, std::string_view associated,
            std::string& plaintext);

} // namespace qs
