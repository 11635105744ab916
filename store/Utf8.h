#pragma once
// Well-formed UTF-8 (RFC 3629): no overlong forms, no surrogates, nothing
// past U+10FFFF. Inline: the history's and the exchange's readers check
// every text they read with it.
#include <cstddef>
#include <string_view>

namespace qs {

// Length of the well-formed UTF-8 character at the front of `s`, or 0.
inline std::size_t Utf8CharacterLength(std::string_view s) {
    const auto b = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    const auto tail = [&](std::size_t i) { return i < s.size() && (b(i) & 0xC0) == 0x80; };
    if (s.empty()) return 0;
    if (b(0) < 0x80) return 1;
    if (b(0) >= 0xC2 && b(0) <= 0xDF) return tail(1) ? 2 : 0;
    if (b(0) >= 0xE0 && b(0) <= 0xEF) {
        if (!tail(1) || !tail(2)) return 0;
        if (b(0) == 0xE0 && b(1) < 0xA0) return 0;  // overlong
        if (b(0) == 0xED && b(1) >= 0xA0) return 0; // surrogate
        return 3;
    }
    if (b(0) >= 0xF0 && b(0) <= 0xF4) {
        if (!tail(1) || !tail(2) || !tail(3)) return 0;
        if (b(0) == 0xF0 && b(1) < 0x90) return 0;  // overlong
        if (b(0) == 0xF4 && b(1) >= 0x90) return 0; // past U+10FFFF
        return 4;
    }
    return 0;
}

// Whether all of `bytes` is well-formed UTF-8.
inline bool IsUtf8(std::string_view bytes) {
    while (!bytes.empty()) {
        const std::size_t length = Utf8CharacterLength(bytes);
        if (length == 0) return false;
        bytes.remove_prefix(length);
    }
    return true;
}

} // namespace qs
