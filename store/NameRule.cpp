/*
 * Classifies GBK characters by taking bytes below 0x80 singly and all others in pairs. IsValidName
 * uses this walk to refuse names with any character that is not a letter, digit or Chinese, or
 * that begin with a digit. FoldCase lowers half- and full-width capitals in place. Both step over
 * a two-byte character whole, so a trail byte that looks like an ASCII capital is never folded.
 */
#include "store/NameRule.h"

#include <cstddef>

namespace qs {
namespace {

constexpr std::size_t kMaxNameBytes = 16;
constexpr unsigned char kFullWidthLead = 0xA3; // GBK row of full-width ASCII

enum class CharClass { Letter, Digit, Chinese, Other };

bool inRange(unsigned char c, unsigned char low, unsigned char high) { return c >= low && c <= high; }

// Chinese characters of GBK: the GB 2312 block (B0–F7 × A1–FE) and the two
// extension blocks (81–A0 × 40–FE and AA–FE × 40–A0, both without 7F).
bool isChinese(unsigned char lead, unsigned char trail) {
    // 0x7F lies inside both extension blocks' trail ranges, so it is refused before any range
    // test.
    if (trail == 0x7F) return false;
    if (inRange(lead, 0xB0, 0xF7) && inRange(trail, 0xA1, 0xFE)) return true;
    if (inRange(lead, 0x81, 0xA0) && inRange(trail, 0x40, 0xFE)) return true;
    return inRange(lead, 0xAA, 0xFE) && inRange(trail, 0x40, 0xA0);
}

CharClass classifySingle(unsigned char c) {
    if (inRange(c, 'A', 'Z') || inRange(c, 'a', 'z')) return CharClass::Letter;
    if (inRange(c, '0', '9')) return CharClass::Digit;
    return CharClass::Other;
}

CharClass classifyDouble(unsigned char lead, unsigned char trail) {
    if (lead == kFullWidthLead) {
        // Full-width capitals C1–DA and smalls E1–FA count as letters, B0–B9 as digits, and every
        // other trail of this row as Other.
        if (inRange(trail, 0xC1, 0xDA) || inRange(trail, 0xE1, 0xFA)) return CharClass::Letter;
        if (inRange(trail, 0xB0, 0xB9)) return CharClass::Digit;
        return CharClass::Other;
    }
    return isChinese(lead, trail) ? CharClass::Chinese : CharClass::Other;
}

} // namespace

bool IsValidName(std::string_view gbk) {
    if (gbk.empty() || gbk.size() > kMaxNameBytes) return false;
    bool first = true;
    // `first` turns false after each character, not each byte, so a leading full-width digit is
    // refused as well. For example, "a1" passes, "1a" fails, and 17 bytes fail before the walk.
    for (std::size_t i = 0; i < gbk.size(); first = false) {
        const auto lead = static_cast<unsigned char>(gbk[i]);
        CharClass kind;
        if (lead < 0x80) {
            kind = classifySingle(lead);
            i += 1;
        } else {
            if (i + 1 >= gbk.size()) return false; // a lead byte cut off
            kind = classifyDouble(lead, static_cast<unsigned char>(gbk[i + 1]));
            i += 2;
        }
        if (kind == CharClass::Other || (first && kind == CharClass::Digit)) return false;
    }
    return true;
}

std::string FoldCase(std::string_view gbk) {
    std::string folded(gbk);
    for (std::size_t i = 0; i < folded.size();) {
        auto lead = static_cast<unsigned char>(folded[i]);
        if (lead < 0x80) {
            if (inRange(lead, 'A', 'Z')) folded[i] = static_cast<char>(lead + ('a' - 'A'));
            i += 1;
            continue;
        }
        if (i + 1 < folded.size() && lead == kFullWidthLead) {
            auto trail = static_cast<unsigned char>(folded[i + 1]);
            // A capital trail of C1–DA plus 0x20 lands on the small range E1–FA. A lone lead byte
            // at the end is stepped past unchanged.
            if (inRange(trail, 0xC1, 0xDA)) folded[i + 1] = static_cast<char>(trail + 0x20);
        }
        i += 2;
    }
    return folded;
}

} // namespace qs
