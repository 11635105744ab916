#include "crypto/Cipher.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <numeric>

#include <nettle/arcfour.h>
#include <nettle/des.h>

namespace qs {
namespace {

constexpr std::size_t kBlockSize = DES_BLOCK_SIZE;
constexpr std::size_t kLengthSize = 4;

const std::uint8_t* bytesOf(const std::string& text) { return reinterpret_cast<const std::uint8_t*>(text.data()); }

std::uint8_t* bytesOf(std::string& text) { return reinterpret_cast<std::uint8_t*>(text.data()); }

std::uint8_t reverseBits(std::uint8_t byte) {
    std::uint8_t reversed = 0;
    for (int bit = 0; bit < 8; ++bit) reversed |= ((byte >> bit) & 1) << (7 - bit);
    return reversed;
}

// The key text is folded into 8 bytes by XOR. The key schedule counts key
// bits from the low bit of each byte, so standard DES sees every key byte
// bit-reversed: the bit it drops as parity is then our 0x80 bit. Parity is
// never checked and weak keys are used like any other.
des_ctx desKeyFor(const std::string& keyText) {
    std::array<std::uint8_t, DES_KEY_SIZE> key{};
    for (std::size_t i = 0; i < keyText.size(); ++i) key[i % key.size()] ^= static_cast<std::uint8_t>(keyText[i]);
    std::transform(key.begin(), key.end(), key.begin(), reverseBits);
    des_ctx context;
    des_set_key(&context, key.data()); // 0 only means "weak key"
    return context;
}

void putLength(std::string& frame, std::uint32_t n) {
    for (std::size_t i = 0; i < kLengthSize; ++i) frame[i] = static_cast<char>(n >> (8 * i));
}

std::uint32_t getLength(const std::string& frame) {
    std::uint32_t n = 0;
    for (std::size_t i = 0; i < kLengthSize; ++i) n |= std::uint32_t{static_cast<std::uint8_t>(frame[i])} << (8 * i);
    return n;
}

// The length field has 32 bits; longer data cannot be framed.
constexpr std::size_t kLargestFramedData = UINT32_MAX - kLengthSize - kBlockSize;

std::string encryptFramedDes(const std::string& data, const std::string& keyText) {
    if (data.empty() || data.size() > kLargestFramedData) return {};
    const std::size_t blocks = (data.size() + kLengthSize + kBlockSize - 1) / kBlockSize;
    std::string frame(blocks * kBlockSize, '\0');
    putLength(frame, static_cast<std::uint32_t>(data.size()));
    std::copy(data.begin(), data.end(), frame.begin() + kLengthSize);

    const des_ctx context = desKeyFor(keyText);
    des_encrypt(&context, frame.size(), bytesOf(frame), bytesOf(frame));
    return frame;
}

std::string decryptFramedDes(const std::string& data, const std::string& keyText) {
    const std::size_t size = data.size();
    if (size == 0 || size % kBlockSize != 0) return {};
    std::string frame(size, '\0');
    const des_ctx context = desKeyFor(keyText);
    des_decrypt(&context, size, bytesOf(frame), bytesOf(data));

    // A frame holds its data and at most 7 bytes of padding.
    const std::size_t n = getLength(frame);
    if (n == 0 || n > size - kLengthSize || size >= n + kLengthSize + kBlockSize) return {};
    return frame.substr(kLengthSize, n);
}

// RC4's key schedule walks 256 positions and takes key byte (i mod length)
// at each, so bytes past the 256th never count. An empty key leaves the
// permutation as it starts, the identity.
arcfour_ctx rc4KeyFor(const std::string& keyText) {
    arcfour_ctx context;
    if (keyText.empty()) {
        std::iota(std::begin(context.S), std::end(context.S), 0);
        context.i = context.j = 0;
    } else {
        arcfour_set_key(&context, std::min<std::size_t>(keyText.size(), ARCFOUR_MAX_KEY_SIZE), bytesOf(keyText));
    }
    return context;
}

std::string rc4(const std::string& data, const std::string& keyText) {
    std::string result(data.size(), '\0');
    arcfour_ctx context = rc4KeyFor(keyText);
    arcfour_crypt(&context, data.size(), bytesOf(result), bytesOf(data));
    return result;
}

} // namespace

std::string EncryptBytes(const std::string& data, const std::string& keyText, CipherAlgorithm algorithm) {
    return algorithm == CipherAlgorithm::Rc4 ? rc4(data, keyText) : encryptFramedDes(data, keyText);
}

std::string DecryptBytes(const std::string& data, const std::string& keyText, CipherAlgorithm algorithm) {
    return algorithm == CipherAlgorithm::Rc4 ? rc4(data, keyText) : decryptFramedDes(data, keyText);
}

} // namespace qs
