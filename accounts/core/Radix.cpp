#include "accounts/core/Radix.h"

#include <cstring>

#include <gmpxx.h>

#include "store/Gbk.h"

namespace qs {
namespace {

constexpr int kLowestBase = 2;
constexpr int kHighestBase = 36;

bool isBase(int base) { return base >= kLowestBase && base <= kHighestBase; }

bool isLeadByte(unsigned char byte) { return byte >= 0x81 && byte <= 0xFE; }

// GBK keeps the full-width forms of ASCII 0x21..0x7E at 0xA3 0xA1..0xFE.
bool isFullWidthAscii(unsigned char lead, unsigned char trail) {
    return lead == 0xA3 && trail >= 0xA1 && trail <= 0xFE;
}

char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

std::string normalise(const std::string& text) {
    std::string result;
    result.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (!isLeadByte(byte) || i + 1 == text.size()) {
            result += upper(text[i]);
            continue;
        }
        const auto trail = static_cast<unsigned char>(text[++i]);
        if (isFullWidthAscii(byte, trail)) {
            result += upper(static_cast<char>(trail - 0x80));
        } else {
            result += text[i - 1];
            result += text[i];
        }
    }
    return result;
}

// The value of a digit of `base`, or -1 for any other byte. Only upper-case
// letters are digits: the text is normalised first.
int digitValue(char c, int base) {
    const void* found = c == '\0' ? nullptr : std::memchr(kRadixDigits, c, base);
    return found ? static_cast<int>(static_cast<const char*>(found) - kRadixDigits) : -1;
}

bool allDigitsOf(const std::string& text, int base) {
    for (const char c : text)
        if (digitValue(c, base) < 0) return false;
    return true;
}

mpz_class valueOf(const std::string& digits, int base) {
    mpz_class value = 0;
    for (const char c : digits) value = value * base + digitValue(c, base);
    return value;
}

// Returned in place of a result when a base lies outside 2..36.
const std::string& baseMessage() {
    static const std::string message = Gbk("参数错误-进制只能在2-36之间");
    return message;
}

} // namespace

std::string ConvertRadix(std::string& number, int fromBase, const int& toBase) {
    if (!isBase(fromBase) || !isBase(toBase)) return baseMessage();
    number = normalise(number);
    if (!allDigitsOf(number, fromBase)) return kRadixDigitMarker;
    if (fromBase == toBase) return number;
    // A negative base asks GMP for upper-case digits.
    return valueOf(number, fromBase).get_str(-toBase);
}

} // namespace qs
