/*
 * Checks that a record number is written zero-padded to four digits and in full beyond that, that
 * the text reads back to the same number, and that reading any text takes only its leading number.
 */
#include <gtest/gtest.h>

#include "views/RecordNumberText.h"

namespace qs {
namespace {

TEST(RecordNumberText, FourDigitsUpTo9999ThenTheWholeNumber) {
    const std::pair<int, const char*> cases[] = {
        {1, "0001"}, {7, "0007"}, {123, "0123"}, {9999, "9999"}, {10000, "10000"}, {123456, "123456"},
    };
    for (const auto& [number, text] : cases) {
        EXPECT_EQ(RecordNumberText(number), QString(text)) << number;
        // Each written form must read back to the number it came from.
        EXPECT_EQ(RecordNumberOf(RecordNumberText(number)), number) << number;
    }
}

TEST(RecordNumberText, ReadsTheLeadingNumberOfAText) {
    // Text with no leading digits reads as 0, a fraction is cut at its point, surrounding spaces
    // are skipped, and a number too big for int reads as the int maximum.
    const std::pair<const char*, int> cases[] = {
        {"", 0}, {"0003", 3}, {"12.7", 12}, {" 42 ", 42}, {"abc", 0}, {"99999999999", 2147483647},
    };
    for (const auto& [text, number] : cases) EXPECT_EQ(RecordNumberOf(QString(text)), number) << text;
}

} // namespace
} // namespace qs
