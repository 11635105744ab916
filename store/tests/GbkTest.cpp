#include <gtest/gtest.h>

#include "store/Gbk.h"

namespace qs {
namespace {

struct ToGbkCase {
    const char* utf8;
    std::string gbk;
    bool exact;
};

TEST(GbkTest, Utf8ToGbkReplacesOnlyWhatGbkCannotHold) {
    const ToGbkCase cases[] = {
        {"", "", true},
        {"rowan 123", "rowan 123", true},
        {"姓名", "\xd0\xd5\xc3\xfb", true},
        {"a姓b",
         "a\xd0\xd5"
         "b",
         true},
        {"\xF0\x9F\x98\x80", "?", false}, // an emoji: no GBK code
        {"x\xF0\x9F\x98\x80y", "x?y", false},
        {"a\xE5\xA7"
         "b",
         "ab", false},       // a cut UTF-8 sequence is dropped
        {"\xC3", "", false}, // a lone lead byte at the end
    };
    for (const auto& c : cases) {
        const GbkResult result = Utf8ToGbk(c.utf8);
        EXPECT_EQ(result.text, c.gbk) << c.utf8;
        EXPECT_EQ(result.exact, c.exact) << c.utf8;
    }
}

TEST(GbkTest, GbkToUtf8DropsABrokenSequence) {
    EXPECT_EQ(GbkToUtf8("\xd0\xd5\xc3\xfb").text, "姓名");
    const GbkResult cut = GbkToUtf8("ab\xd0\xd5\xc3"); // a name cut inside its second character
    EXPECT_EQ(cut.text, "ab姓");
    EXPECT_FALSE(cut.exact);
}

// The one-step decoding for the windows gives exactly what the UTF-8 path
// gives, for every byte pair (valid pairs, broken pairs, cut lead bytes)
// and for texts longer than the UTF-8 path's buffer.
TEST(GbkTest, GbkToUtf16AgreesWithGbkToUtf8) {
    auto utf16 = [](std::string_view gbk) {
        std::u16string out(gbk.size(), u'\0');
        out.resize(GbkToUtf16(gbk, out.data()));
        return out;
    };
    auto viaUtf8 = [](std::string_view gbk) {
        const std::string utf8 = GbkToUtf8(gbk).text;
        std::u16string out;
        for (std::size_t i = 0; i < utf8.size();) { // GBK lies in the basic plane: up to 3 UTF-8 bytes
            const auto lead = static_cast<unsigned char>(utf8[i]);
            const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : 3;
            char32_t code = length == 1 ? lead : length == 2 ? lead & 0x1F : lead & 0x0F;
            for (std::size_t k = 1; k < length; ++k) code = (code << 6) | (utf8[i + k] & 0x3F);
            out += static_cast<char16_t>(code);
            i += length;
        }
        return out;
    };
    int differences = 0;
    for (int first = 0x80; first < 0x100; ++first) {
        for (int second = 0; second < 0x100; ++second) {
            const std::string gbk{'a', static_cast<char>(first), static_cast<char>(second), 'z'};
            if (utf16(gbk) != viaUtf8(gbk) && ++differences <= 5)
                ADD_FAILURE() << "bytes " << std::hex << first << " " << second;
        }
        const std::string cut{'a', static_cast<char>(first)};
        EXPECT_EQ(utf16(cut), viaUtf8(cut)) << std::hex << first;
    }
    EXPECT_EQ(differences, 0);
    std::string longText;
    for (int i = 0; i < 600; ++i) longText += "\xd0\xd5x"; // 姓x, 1,800 bytes
    longText += "\xd0";
    EXPECT_EQ(utf16(longText), viaUtf8(longText));
    EXPECT_EQ(utf16(longText).size(), 1200u);
    EXPECT_EQ(utf16(""), u"");
}

TEST(GbkTest, ConversionsDoNotCarryStateFromOneCallToTheNext) {
    // The converters are reused between calls: a call ending on a cut
    // character must not change how the next call begins.
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(GbkToUtf8("\xd0").exact);
        EXPECT_EQ(GbkToUtf8("\xc3\xfb").text, "名");
        EXPECT_FALSE(Utf8ToGbk("\xE5\xA7").exact);
        EXPECT_EQ(Utf8ToGbk("名").text, "\xc3\xfb");
        char16_t out[2];
        EXPECT_EQ(GbkToUtf16("\xd0", out), 0u);
        EXPECT_EQ(GbkToUtf16("\xc3\xfb", out), 1u);
        EXPECT_EQ(out[0], u'名');
    }
}

} // namespace
} // namespace qs
