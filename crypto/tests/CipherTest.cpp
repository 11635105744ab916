#include "crypto/Cipher.h"

#include <gtest/gtest.h>

#include "crypto/tests/Hex.h"

namespace qs {
namespace {

using test::fromHex;
using test::toHex;

// The program's cipher key text.
const std::string kKeyText = "Qs7kLm";

// Expected values below were printed by accounts/core/tests/digest_reference.py,
// which enciphers with its own DES and RC4 written from their definitions.

TEST(FramedDes, MatchesTheReferenceImplementation) {
    const struct {
        std::string data, keyText, cipherHex;
    } cases[] = {
        {"rowan", "Qs7kLm", "4afb807f90f4131451493d00fc2d40f4"},
        {"a", "Qs7kLm", "fd4740bfc53d9d01"},
        {"Hello, world", "key", "74488c8d14bd90425b7189e2269255c4"},
        {"twenty bytes of text", "0123456789A", // key text longer than 8 bytes folds
         "4afabfde82dcf7b2af87c9c9f228a6087e5ff7bb457369b8"},
        {"abc", "", "12cd1361e3332898"}, // all-zero key, a weak key
    };
    for (const auto& c : cases) {
        EXPECT_EQ(toHex(EncryptBytes(c.data, c.keyText)), c.cipherHex) << c.data;
        EXPECT_EQ(DecryptBytes(fromHex(c.cipherHex), c.keyText), c.data) << c.data;
    }
}

// In ECB the second block of a frame enciphers on its own, so 4 filler bytes
// followed by a DES known-answer plaintext put that plaintext in block two.
// Keying with every byte bit-reversed must then give the published answer.
TEST(FramedDes, IsStandardDesWithBitReversedKeyBytes) {
    const struct {
        const char* reversedKey; // standard key with each byte bit-reversed
        const char* plain;
        const char* cipher;
    } knownAnswers[] = {
        {"c82cea9ed93dfb8f", "0123456789abcdef", "85e813540f0ab405"}, // key 133457799BBCDFF1
        {"80c4a2e691d5b3f7", "4e6f772069732074", "3fa40e8a984d4815"}, // key 0123456789ABCDEF
        {"8080808080808080", "8000000000000000", "95f8a5e5dd31d900"}, // weak key 0101010101010101
    };
    for (const auto& k : knownAnswers) {
        const std::string enciphered = EncryptBytes("fill" + fromHex(k.plain), fromHex(k.reversedKey));
        ASSERT_EQ(enciphered.size(), 16u);
        EXPECT_EQ(toHex(enciphered.substr(8)), k.cipher) << k.plain;
    }
}

TEST(FramedDes, FrameIsTheSmallestMultipleOfEightHoldingTheLength) {
    const struct { std::size_t from, to, frame; } ranges[] = {{1, 4, 8}, {5, 12, 16}, {13, 20, 24}, {21, 28, 32}};
    for (const auto& r : ranges) {
        for (std::size_t n = r.from; n <= r.to; ++n) {
            const std::string data(n, static_cast<char>('A' + n));
            const std::string enciphered = EncryptBytes(data, kKeyText);
            EXPECT_EQ(enciphered.size(), r.frame) << n;
            EXPECT_EQ(DecryptBytes(enciphered, kKeyText), data) << n;
        }
    }
    EXPECT_EQ(EncryptBytes("", kKeyText), "");
}

TEST(FramedDes, RoundTripsEveryByteValue) {
    std::string everyByte;
    for (int b = 0; b < 256; ++b) everyByte += static_cast<char>(b);
    EXPECT_EQ(DecryptBytes(EncryptBytes(everyByte, kKeyText), kKeyText), everyByte);
}

TEST(FramedDes, DecryptRejectsWhatIsNotAWholeFrame) {
    const std::string good = EncryptBytes("rowan", kKeyText);
    EXPECT_EQ(DecryptBytes("", kKeyText), "");
    EXPECT_EQ(DecryptBytes(std::string(7, 'x'), kKeyText), "");
    EXPECT_EQ(DecryptBytes(std::string(9, 'x'), kKeyText), "");
    EXPECT_EQ(DecryptBytes(good.substr(0, 8), kKeyText), "") << "length beyond the frame";
    EXPECT_EQ(DecryptBytes(good + good.substr(0, 8), kKeyText), "") << "padding too long";
    EXPECT_EQ(DecryptBytes(good, "QS7KLM"), "") << "another key";
}

TEST(FramedDes, DecryptChecksTheLengthFieldAgainstTheFrame) {
    // Frames built by hand: the length field n must satisfy 0 < n <= L-4 and L < n+12.
    auto frame = [](std::uint32_t n, std::size_t size) {
        std::string plain(size, '\0');
        for (int i = 0; i < 4; ++i) plain[i] = static_cast<char>(n >> (8 * i));
        return plain;
    };
    // An 8-byte key text folds to itself; this one folds to the all-zero key.
    const std::string zeroKey(8, '\0');
    auto encipher = [&](const std::string& plain) {
        // Encipher block by block through the second block of a 12-byte frame.
        std::string out;
        for (std::size_t i = 0; i < plain.size(); i += 8)
            out += EncryptBytes("fill" + plain.substr(i, 8), zeroKey).substr(8);
        return out;
    };
    const struct {
        std::uint32_t n;
        std::size_t size;
        bool accepted;
    } cases[] = {
        {0, 8, false},  {1, 8, true},    {4, 8, true},   {5, 8, false},           {5, 16, true},
        {12, 16, true}, {13, 16, false}, {4, 16, false}, {0xFFFFFFFF, 16, false},
    };
    for (const auto& c : cases) {
        const std::string decrypted = DecryptBytes(encipher(frame(c.n, c.size)), zeroKey);
        EXPECT_EQ(decrypted.size(), c.accepted ? c.n : 0u) << c.n << " in " << c.size;
    }
}

TEST(Rc4, MatchesPublishedVectors) {
    const struct {
        std::string key, plain, cipherHex;
    } vectors[] = {
        {"Key", "Plaintext", "bbf316e8d940af0ad3"},
        {"Wiki", "pedia", "1021bf0420"},
        {"Secret", "Attack at dawn", "45a01f645fc35b383552544b9bf5"},
        // 40-bit key 0102030405, key stream bytes 0 to 31
        {fromHex("0102030405"), std::string(32, '\0'),
         "b2396305f03dc027ccc3524a0a1118a86982944f18fc82d589c403a47a0d0919"},
    };
    for (const auto& v : vectors) {
        EXPECT_EQ(toHex(EncryptBytes(v.plain, v.key, CipherAlgorithm::Rc4)), v.cipherHex) << v.plain;
        EXPECT_EQ(DecryptBytes(fromHex(v.cipherHex), v.key, CipherAlgorithm::Rc4), v.plain) << v.plain;
    }
}

TEST(Rc4, EmptyAndLongKeysFollowTheKeySchedule) {
    // Empty key: the identity permutation (reference script).
    EXPECT_EQ(toHex(EncryptBytes("abc", "", CipherAlgorithm::Rc4)), "636764");
    // 287-byte key 00 01 .. ff followed by 31 more bytes (reference script):
    // the schedule reads only the first 256.
    std::string longKey;
    for (int b = 0; b < 256; ++b) longKey += static_cast<char>(b);
    longKey += "tail bytes past 256 never count";
    EXPECT_EQ(toHex(EncryptBytes("Plaintext", longKey, CipherAlgorithm::Rc4)), "0e42d6db63f2e33707");
    EXPECT_EQ(EncryptBytes("", "Key", CipherAlgorithm::Rc4), "");
}

TEST(Cipher, OnlyTwoSelectsRc4) {
    const std::string data = "rowan";
    const std::string framed = EncryptBytes(data, kKeyText);
    ASSERT_EQ(framed.size(), 16u);
    for (const int algorithm : {0, 1, 3, -2, 256})
        EXPECT_EQ(EncryptBytes(data, kKeyText, static_cast<CipherAlgorithm>(algorithm)), framed) << algorithm;
    EXPECT_EQ(EncryptBytes(data, kKeyText, CipherAlgorithm::Rc4).size(), data.size());
    EXPECT_NE(EncryptBytes(data, kKeyText, CipherAlgorithm::Rc4), framed.substr(0, data.size()));
}

TEST(Cipher, AccessPasswordDeciphersToAnElevenBytePrintableText) {
    // The access password of the record files as the program keeps it.
    const std::string cipher = fromHex("dda20753bf31a288471b8a");
    const std::string password = DecryptBytes(cipher, kKeyText, CipherAlgorithm::Rc4);
    EXPECT_EQ(password, "qingsong#mk"); // reference script
}

} // namespace
} // namespace qs
