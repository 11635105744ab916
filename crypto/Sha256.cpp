/*
 * Feeds bytes into an incremental SHA-256 and turns the digest into 64 lower-case hexadecimal
 * characters, high nibble first; after hexDigest() nettle leaves the context reset, ready for a
 * new message.
 */
#include "crypto/Sha256.h"

#include <cstdint>

namespace qs {

Sha256::Sha256() { sha256_init(&context_); }

void Sha256::add(const void* bytes, std::size_t size) {
    sha256_update(&context_, size, static_cast<const std::uint8_t*>(bytes));
}

std::string Sha256::hexDigest() {
    std::uint8_t bytes[SHA256_DIGEST_SIZE];
    sha256_digest(&context_, sizeof bytes, bytes);
    static const char kHex[] = "0123456789abcdef";
    std::string text(2 * sizeof bytes, '0');
    for (std::size_t i = 0; i < sizeof bytes; ++i) {
        text[2 * i] = kHex[bytes[i] >> 4];
        text[2 * i + 1] = kHex[bytes[i] & 15];
    }
    return text;
}

} // namespace qs
