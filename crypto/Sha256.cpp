#include "crypto/Sha256.h"

#include <openssl/evp.h>

#include <cstdint>
#include <new>

namespace qs {

// OpenSSL's digest uses the processor's SHA instructions where there are
// some: a backup hashes every byte it copies, three to four times as fast.
struct Sha256::State {
    EVP_MD_CTX* context = nullptr;
};

Sha256::Sha256() : state(std::make_unique<State>()) {
    state->context = EVP_MD_CTX_new();
    if (!state->context || EVP_DigestInit_ex(state->context, EVP_sha256(), nullptr) != 1) throw std::bad_alloc();
}

Sha256::~Sha256() { EVP_MD_CTX_free(state->context); }

void Sha256::add(const void* bytes, std::size_t size) { EVP_DigestUpdate(state->context, bytes, size); }

std::string Sha256::hexDigest() {
    std::uint8_t bytes[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    EVP_DigestFinal_ex(state->context, bytes, &size);
    EVP_DigestInit_ex(state->context, EVP_sha256(), nullptr);
    static const char kHex[] = "0123456789abcdef";
    std::string text;
    text.reserve(2 * size);
    for (unsigned int i = 0; i < size; ++i) {
        const std::uint8_t byte = bytes[i];
        text += kHex[byte >> 4];
        text += kHex[byte & 15];
    }
    return text;
}

} // namespace qs
