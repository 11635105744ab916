#pragma once
// Bytes written as lower-case hexadecimal, two digits a byte, and read back:
// the sync key's file, a message's bytes in its 同步 entry, and the tests'
// kept bytes.
#include <optional>
#include <string>
#include <string_view>

namespace qs::sync {

inline void AppendHex(std::string& text, std::string_view bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    for (const unsigned char byte : bytes) {
        text.push_back(kDigits[byte >> 4]);
        text.push_back(kDigits[byte & 15]);
    }
}

inline std::string Hex(std::string_view bytes) {
    std::string text;
    text.reserve(bytes.size() * 2);
    AppendHex(text, bytes);
    return text;
}

// Nothing when `text` is not whole bytes of lower-case digits.
inline std::optional<std::string> FromHex(std::string_view text) {
    if (text.size() % 2) return std::nullopt;
    const auto digit = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        return -1;
    };
    std::string bytes;
    bytes.reserve(text.size() / 2);
    for (std::size_t i = 0; i < text.size(); i += 2) {
        const int high = digit(text[i]), low = digit(text[i + 1]);
        if (high < 0 || low < 0) return std::nullopt;
        bytes.push_back(static_cast<char>(high * 16 + low));
    }
    return bytes;
}

} // namespace qs::sync
