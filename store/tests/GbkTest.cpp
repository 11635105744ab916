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
        {"a姓b", "a\xd0\xd5" "b", true},
        {"\xF0\x9F\x98\x80", "?", false},           // an emoji: no GBK code
        {"x\xF0\x9F\x98\x80y", "x?y", false},
        {"a\xE5\xA7" "b", "ab", false},             // a cut UTF-8 sequence is dropped
        {"\xC3", "", false},                        // a lone lead byte at the end
    };
    for (const auto& c : cases) {
        const GbkResult result = Utf8ToGbk(c.utf8);
        EXPECT_EQ(result.text, c.gbk) << c.utf8;
        EXPECT_EQ(result.exact, c.exact) << c.utf8;
    }
}

TEST(GbkTest, GbkToUtf8DropsABrokenSequence) {
    EXPECT_EQ(GbkToUtf8("\xd0\xd5\xc3\xfb").text, "姓名");
    const GbkResult cut = GbkToUtf8("ab\xd0\xd5\xc3");  // a name cut inside its second character
    EXPECT_EQ(cut.text, "ab姓");
    EXPECT_FALSE(cut.exact);
}

TEST(GbkTest, ConversionsDoNotCarryStateFromOneCallToTheNext) {
    // The converters are reused between calls: a call ending on a cut
    // character must not change how the next call begins.
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(GbkToUtf8("\xd0").exact);
        EXPECT_EQ(GbkToUtf8("\xc3\xfb").text, "名");
        EXPECT_FALSE(Utf8ToGbk("\xE5\xA7").exact);
        EXPECT_EQ(Utf8ToGbk("名").text, "\xc3\xfb");
    }
}

} // namespace
} // namespace qs
