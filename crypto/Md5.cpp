/*
 * Hashes a byte string with MD5 in one pass and writes the 16-byte digest as 32 lower-case
 * hexadecimal characters, high nibble first, so a byte of 0xa0 becomes "a0".
 */
#include "crypto/Md5.h"

#include <array>
#include <cstdint>

#include <nettle/md5.h>

namespace qs {

std::string Md5Text(const std::string& data) {
    md5_ctx context;
    md5_init(&context);
    md5_update(&context, data.size(), reinterpret_cast<const std::uint8_t*>(data.data()));
    std::array<std::uint8_t, MD5_DIGEST_SIZE> digest;
    md5_digest(&context, digest.size(), digest.data());

    static constexpr char kHex[] = "0123456789abcdef";
    std::string text;
    text.reserve(2 * digest.size());
    for (const std::uint8_t byte : digest) {
        text += kHex[byte >> 4];
        text += kHex[byte & 0x0f];
    }
    return text;
}

} // namespace qs
