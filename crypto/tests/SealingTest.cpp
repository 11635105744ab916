// Sealing: a payload opens only as it was sealed, and a peek at part of it
// reads the same bytes that opening it gives.
#include <gtest/gtest.h>

#include <string>

#include "crypto/Sealing.h"

namespace qs {
namespace {

SealKey testKey() {
    SealKey key{};
    for (std::size_t i = 0; i < key.size(); ++i) key[i] = static_cast<std::uint8_t>(i * 7 + 1);
    return key;
}

std::string samplePlaintext(std::size_t size) {
    std::string text(size, '\0');
    for (std::size_t i = 0; i < size; ++i) text[i] = static_cast<char>((i * 31 + 5) & 0xFF);
    return text;
}

TEST(Sealing, OpensOnlyWhatWasSealedWithItsPlace) {
    Sealer sealer(testKey());
    const std::string plaintext = samplePlaintext(1212);
    std::string sealed = sealer.seal(plaintext, "row 1");
    std::string opened;
    ASSERT_TRUE(sealer.unseal(sealed, "row 1", opened));
    EXPECT_EQ(opened, plaintext);
    EXPECT_FALSE(sealer.unseal(sealed, "row 2", opened));
    EXPECT_TRUE(opened.empty());
    sealed[100] ^= 1;
    EXPECT_FALSE(sealer.unseal(sealed, "row 1", opened));
}

TEST(Sealing, APeekReadsTheSameBytesAsOpening) {
    Sealer sealer(testKey());
    const std::string plaintext = samplePlaintext(1212);
    const std::string sealed = sealer.seal(plaintext, "row 7");
    struct Slice {
        std::size_t offset, length;
    };
    // Inside one block, across blocks, at the very start and end, and none.
    const Slice slices[] = {{640, 8}, {0, 16}, {0, 1212}, {15, 2}, {1204, 8}, {1211, 1}, {33, 100}, {500, 0}};
    std::string seen;
    for (const Slice& slice : slices) {
        ASSERT_TRUE(sealer.peek(sealed, slice.offset, slice.length, seen)) << slice.offset;
        EXPECT_EQ(seen, plaintext.substr(slice.offset, slice.length)) << slice.offset << "+" << slice.length;
    }
    // Beyond the plaintext, or a payload cut short: nothing to show.
    EXPECT_FALSE(sealer.peek(sealed, 1205, 8, seen));
    EXPECT_TRUE(seen.empty());
    EXPECT_FALSE(sealer.peek(sealed, static_cast<std::size_t>(-4), 8, seen));
    EXPECT_FALSE(sealer.peek(sealed.substr(0, 20), 0, 1, seen));
    // A peek is no check: an altered byte shows altered, and only unseal refuses it.
    std::string altered = sealed;
    altered[12 + 641] ^= 0x40;
    ASSERT_TRUE(sealer.peek(altered, 640, 8, seen));
    EXPECT_EQ(seen[1], static_cast<char>(plaintext[641] ^ 0x40));
    std::string opened;
    EXPECT_FALSE(sealer.unseal(altered, "row 7", opened));
}

} // namespace
} // namespace qs
