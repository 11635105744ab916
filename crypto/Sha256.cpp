#include "crypto/Sha256.h"

#include <nettle/sha2.h>

#include <cstdint>

namespace qs {

struct Sha256::State {
    sha256_ctx context;
};

Sha256::Sha256() : state(std::make_unique<State>()) { sha256_init(&state->context); }

Sha256::~Sha256() = default;

void Sha256::add(const void* bytes, std::size_t size) {
    sha256_update(&state->context, size, static_cast<const std::uint8_t*>(bytes));
}

std::string Sha256::hexDigest() {
    std::uint8_t bytes[SHA256_DIGEST_SIZE];
    sha256_digest(&state->context, sizeof bytes, bytes);
    static const char kHex[] = "0123456789abcdef";
    std::string text;
    text.reserve(2 * sizeof bytes);
    for (std::uint8_t byte : bytes) {
        text += kHex[byte >> 4];
        text += kHex[byte & 15];
    }
    return text;
}

} // namespace qs
