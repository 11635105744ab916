/*
 * ConvertRadix is tested through a helper that takes the number by value, so literals can be
 * passed. The tests that check the in-place rewrite call ConvertRadix directly on a local string.
 * The cases cover conversion, equal bases, characters that are not digits, bad bases and
 * normalisation.
 */
#include "accounts/core/Radix.h"

#include <gtest/gtest.h>

#include "store/Gbk.h"

namespace qs {
namespace {

std::string convert(std::string number, int fromBase, int toBase) { return ConvertRadix(number, fromBase, toBase); }

// Worked case: ff in base 16 is 255, and 255 = 11 × 22 + 13. The digits 11 and 13 are B and D,
// which gives BD.
TEST(ConvertRadix, WritesTheValueInTheTargetBase) {
    const struct {
        std::string number;
        int from, to;
        std::string result;
    } cases[] = {
        {"ff", 16, 22, "BD"},
        {"FF", 16, 10, "255"},
        {"z", 36, 10, "35"},
        {"10", 36, 2, "100100"},
        {std::string(32, 'f'), 16, 22, "8H8B5GHEH7LEGF73FB0HAD7BHD3DD"},
        {"0", 16, 22, "0"},
        {"", 16, 22, "0"},
        {"0000", 2, 36, "0"},
        {"00ab", 16, 10, "171"},
        {"255", 10, 16, "FF"},
        {"ZZ", 36, 36, "ZZ"},
        // Far beyond 64 bits: 2^200 + 12345.
        {"100000000000000000000000000000000000000000000003039", 16, 36, "BNKLG118COMHA6GQURY14067GUR54N8WON6H3Y1"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(convert(c.number, c.from, c.to), c.result) << c.number << " " << c.from << "->" << c.to;
}

// Equal bases skip the value step, so leading zeros stay and the empty text stays empty instead of
// becoming 0.
TEST(ConvertRadix, EqualBasesGiveTheNormalisedTextBack) {
    EXPECT_EQ(convert("00ab", 16, 16), "00AB");
    EXPECT_EQ(convert("", 16, 16), "");
    EXPECT_EQ(convert(Gbk("ａｂ"), 16, 16), "AB");
}

// Signs, points, spaces, a NUL byte, and any double-byte character other than a full-width ASCII
// form are not digits. A lead byte left alone at the end is kept as a single byte and fails the
// digit check.
TEST(ConvertRadix, ReturnsTheMarkerForACharacterThatIsNotADigit) {
    const struct {
        std::string number;
        int from, to;
    } cases[] = {
        {"1g", 16, 22},
        {"12", 2, 10},
        {"-5", 10, 2},
        {"1.5", 10, 2},
        {" 5", 10, 2},
        {"5 ", 10, 2},
        {std::string("1\0", 2), 10, 2},
        {Gbk("青"), 16, 10},
        {Gbk("１青"), 10, 2},
        {"\xA3", 16, 10}, // lead byte cut off
    };
    for (const auto& c : cases) EXPECT_EQ(convert(c.number, c.from, c.to), kRadixDigitMarker) << c.number;
}

TEST(ConvertRadix, BadBasesGiveTheMessageWhateverTheDigits) {
    const std::string message = Gbk("参数错误-进制只能在2-36之间");
    // Both bases are checked before the text is touched. Out-of-range values on either side,
    // including zero and negatives, give the message and leave the number as it was.
    const struct { int from, to; } cases[] = {{1, 10}, {10, 1}, {37, 10}, {10, 37}, {0, 0}, {-16, 22}, {16, -22}};
    for (const auto& c : cases) {
        std::string number = "-x.5";
        EXPECT_EQ(ConvertRadix(number, c.from, c.to), message) << c.from << c.to;
        EXPECT_EQ(number, "-x.5") << "left as it was";
    }
}

TEST(ConvertRadix, NormalisesTheCallersTextInPlace) {
    const struct {
        std::string given; // UTF-8, handed over as GBK
        int from;
        std::string normalised; // UTF-8
        std::string result;     // in base 2
    } cases[] = {
        {"１２", 10, "12", "1100"},            // full-width digits
        {"ａｂ", 16, "AB", "10101011"},        // full-width small letters
        {"－５", 10, "-5", kRadixDigitMarker}, // a full-width sign, then not a digit
        {"１青ab", 36, "1青AB", kRadixDigitMarker},
        // The trail byte 0x61 ('a') of these characters stays as it is.
        {"乤癮", 36, "乤癮", kRadixDigitMarker},
    };
    // The text is normalised before the digit check, so it is rewritten even when the marker comes
    // back.
    for (const auto& c : cases) {
        std::string number = Gbk(c.given);
        EXPECT_EQ(ConvertRadix(number, c.from, 2), c.result) << c.given;
        EXPECT_EQ(number, Gbk(c.normalised)) << c.given;
    }
}

} // namespace
} // namespace qs
