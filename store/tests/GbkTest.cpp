#include <gtest/gtest.h>
#include <iconv.h>

#include <cerrno>
#include <string>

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

// What iconv itself makes of GBK bytes, resumed after each byte it refuses
// and stopped at a lead byte cut off at the end: the decoding the tables
// are built from, asked afresh here for whole texts.
GbkResult iconvGbkToUtf8(std::string_view gbk) {
    GbkResult result;
    const iconv_t cd = iconv_open("UTF-8", "GBK");
    EXPECT_NE(cd, reinterpret_cast<iconv_t>(-1));
    char* src = const_cast<char*>(gbk.data());
    std::size_t srcLeft = gbk.size();
    while (srcLeft > 0) {
        char buffer[64];
        char* dst = buffer;
        std::size_t dstLeft = sizeof buffer;
        const std::size_t rc = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
        result.text.append(buffer, sizeof buffer - dstLeft);
        if (rc != static_cast<std::size_t>(-1) || errno == E2BIG) continue;
        result.exact = false;
        if (errno != EILSEQ) break;
        ++src;
        --srcLeft;
    }
    iconv_close(cd);
    return result;
}

std::u16string fromUtf8(const std::string& utf8) {
    std::u16string out;
    for (std::size_t i = 0; i < utf8.size();) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        char32_t code = lead & (0xFF >> (length + (length > 1)));
        for (std::size_t k = 1; k < length; ++k) code = (code << 6) | (utf8[i + k] & 0x3F);
        if (code > 0xFFFF) {
            out += static_cast<char16_t>(0xD800 + ((code - 0x10000) >> 10));
            out += static_cast<char16_t>(0xDC00 + (code & 0x3FF));
        } else {
            out += static_cast<char16_t>(code);
        }
        i += length;
    }
    return out;
}

std::u16string utf16(std::string_view gbk) {
    std::u16string out(gbk.size(), u'\0');
    out.resize(GbkToUtf16(gbk, out.data()));
    return out;
}

// The table decodings give what iconv gives, byte for byte, for every
// byte pair (valid pairs, pairs iconv refuses, single bytes above 0x7F it
// takes or refuses alone) between ASCII, and for every lead byte cut off
// at the end.
TEST(GbkTest, TableDecodingMatchesIconvForEveryBytePair) {
    int differences = 0;
    const auto check = [&](const std::string& gbk) {
        const GbkResult expected = iconvGbkToUtf8(gbk);
        const GbkResult utf8 = GbkToUtf8(gbk);
        std::string buffer(gbk.size() * 3, '\0');
        buffer.resize(GbkToUtf8(gbk, buffer.data()));
        if ((utf8.text != expected.text || utf8.exact != expected.exact || buffer != expected.text ||
             utf16(gbk) != fromUtf8(expected.text)) &&
            ++differences <= 5) {
            std::string bytes;
            for (unsigned char c : gbk) bytes += " " + std::to_string(c);
            ADD_FAILURE() << "bytes" << bytes;
        }
    };
    for (int first = 0x80; first < 0x100; ++first) {
        for (int second = 0; second < 0x100; ++second)
            check({'a', static_cast<char>(first), static_cast<char>(second), 'z'});
        check({'a', static_cast<char>(first)});
        check({static_cast<char>(first), static_cast<char>(first), static_cast<char>(first)});
    }
    EXPECT_EQ(differences, 0);
}

TEST(GbkTest, TableDecodingOfLongTexts) {
    std::string longText;
    for (int i = 0; i < 6000; ++i) longText += "\xd0\xd5x\x81\x20"; // 姓x, a refused pair, 30,000 bytes
    longText += "\xd0";
    const GbkResult utf8 = GbkToUtf8(longText);
    EXPECT_EQ(utf8.text, iconvGbkToUtf8(longText).text);
    EXPECT_FALSE(utf8.exact);
    EXPECT_EQ(utf16(longText).size(), 18000u);
    EXPECT_EQ(utf16(""), u"");
    EXPECT_EQ(GbkToUtf8("").text, "");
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
