/*
 * Draws random bytes from the system, turns a password and salt into a key, and seals or opens
 * payloads with AES-256-GCM laid out as nonce | ciphertext | tag. A Sealer keeps one GCM context
 * for all its calls; seal() and unseal() each set a fresh nonce on it before feeding associated
 * data and then the payload, so nothing from an earlier call carries over. peek() only uses the
 * context's AES key schedule to recompute counter-mode keystream for part of a payload.
 */
#include "crypto/Sealing.h"

#include <nettle/aes.h>
#include <nettle/memops.h>
#include <nettle/pbkdf2.h>
#include <sys/random.h>

#include <algorithm>
#include <cerrno>
#include <stdexcept>

#include "crypto/Nonces.h"

namespace qs {
namespace {

// These checks keep the header's overhead constant in step with the library's nonce and tag sizes,
// on which every offset below depends.
static_assert(kNonceBytes == GCM_IV_SIZE);
constexpr std::size_t kTagBytes = GCM_DIGEST_SIZE;
static_assert(kSealOverhead == kNonceBytes + kTagBytes);

const std::uint8_t* bytes(std::string_view text) { return reinterpret_cast<const std::uint8_t*>(text.data()); }

std::uint8_t* bytes(std::string& text) { return reinterpret_cast<std::uint8_t*>(text.data()); }

} // namespace

void FillRandom(void* out, std::size_t count) {
    std::size_t filled = 0;
    while (filled < count) {
        // getrandom may fill less than asked, so the loop resumes from `filled`; an interrupted
        // call is simply retried.
        ssize_t got = getrandom(static_cast<char*>(out) + filled, count - filled, 0);
        if (got < 0 && errno == EINTR) continue;
        // Without randomness no salt or nonce is safe to use: give up loudly.
        if (got < 0) throw std::runtime_error("no system randomness");
        filled += static_cast<std::size_t>(got);
    }
}

std::string RandomBytes(std::size_t count) {
    std::string out(count, '\0');
    FillRandom(out.data(), count);
    return out;
}

std::string RandomHex(std::size_t count) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(2 * count);
    // Each byte becomes two characters, high nibble first: 0x3c gives "3c".
    for (unsigned char byte : RandomBytes(count)) {
        hex.push_back(kDigits[byte >> 4]);
        hex.push_back(kDigits[byte & 15]);
    }
    return hex;
}

SealKey DeriveKey(std::string_view password, std::string_view salt, unsigned iterations) {
    SealKey key{};
    // The same password, salt and iteration count always give the same key, so a file's salt must
    // be kept to open it again.
    pbkdf2_hmac_sha256(password.size(), bytes(password), iterations, salt.size(), bytes(salt), key.size(), key.data());
    return key;
}

Sealer::Sealer(const SealKey& key) { gcm_aes256_set_key(&ctx_, key.data()); }

std::string Sealer::seal(std::string_view plaintext, std::string_view associated) {
    // A 10-byte plaintext gives 12 + 10 + 16 = 38 bytes.
    std::string sealed(kSealOverhead + plaintext.size(), '\0');
    std::uint8_t nonce[kNonceBytes];
    NextNonce(nonce);
    std::copy_n(nonce, kNonceBytes, bytes(sealed));
    // Setting the nonce restarts the GCM state, and associated data must go in before any
    // plaintext.
    gcm_aes256_set_iv(&ctx_, kNonceBytes, bytes(sealed));
    gcm_aes256_update(&ctx_, associated.size(), bytes(associated));
    gcm_aes256_encrypt(&ctx_, plaintext.size(), bytes(sealed) + kNonceBytes, bytes(plaintext));
    gcm_aes256_digest(&ctx_, kTagBytes, bytes(sealed) + kNonceBytes + plaintext.size());
    return sealed;
}

bool Sealer::unseal(std::string_view sealed, std::string_view associated, std::string& plaintext) {
    plaintext.clear();
    // Fewer than 28 bytes cannot even hold the nonce and tag.
    if (sealed.size() < kSealOverhead) return false;
    const std::size_t length = sealed.size() - kSealOverhead;
    plaintext.resize(length);
    gcm_aes256_set_iv(&ctx_, kNonceBytes, bytes(sealed));
    gcm_aes256_update(&ctx_, associated.size(), bytes(associated));
    gcm_aes256_decrypt(&ctx_, length, bytes(plaintext), bytes(sealed) + kNonceBytes);
    std::uint8_t tag[kTagBytes];
    gcm_aes256_digest(&ctx_, kTagBytes, tag);
    // The tag comparison takes constant time; on a mismatch the deciphered bytes are dropped so
    // none of an unverified payload reaches the caller.
    if (!nettle_memeql_sec(tag, bytes(sealed) + kNonceBytes + length, kTagBytes)) {
        plaintext.clear();
        return false;
    }
    return true;
}

// GCM enciphers the plaintext in counter mode: block k of the plaintext is
// XORed with the cipher of the 12-byte nonce followed by the 32-bit
// big-endian counter 2 + k (counter 1 is kept for the tag).
bool Sealer::peek(std::string_view sealed, std::size_t offset, std::size_t length, std::string& out) const {
    out.clear();
    // The bounds are tested by subtraction, so a huge offset + length cannot wrap around and pass.
    if (sealed.size() < kSealOverhead || offset > sealed.size() - kSealOverhead ||
        length > sealed.size() - kSealOverhead - offset)
        return false;
    out.resize(length);
    const std::uint8_t* ciphertext = bytes(sealed) + kNonceBytes;
    std::uint8_t counter[GCM_BLOCK_SIZE], stream[GCM_BLOCK_SIZE];
    std::copy_n(bytes(sealed), kNonceBytes, counter);
    // With offset 30 and length 4: bytes 30 and 31 lie in block 1 (counter 3), then bytes 32 and
    // 33 in block 2 (counter 4), so two AES calls.
    for (std::size_t at = offset; at < offset + length;) {
        const std::size_t block = at / GCM_BLOCK_SIZE;
        const auto count = static_cast<std::uint32_t>(block + 2);
        for (int i = 0; i < 4; ++i) counter[kNonceBytes + i] = static_cast<std::uint8_t>(count >> (8 * (3 - i)));
        // Only the key schedule is used, which leaves the GCM state untouched and lets peek() be
        // const.
        aes256_encrypt(&ctx_.cipher, GCM_BLOCK_SIZE, stream, counter);
        const std::size_t end = std::min(offset + length, (block + 1) * GCM_BLOCK_SIZE);
        for (; at < end; ++at) out[at - offset] = static_cast<char>(ciphertext[at] ^ stream[at % GCM_BLOCK_SIZE]);
    }
    return true;
}

} // namespace qs
