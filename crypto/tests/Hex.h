/*
 * Hexadecimal helpers for the tests: fromHex turns each pair of digits into one byte, and toHex
 * writes each byte as two lower-case digits.
 */
#pragma once
// Byte strings written as hexadecimal in the tests.
#include <cstdio>
#include <string>

namespace qs::test {

inline std::string fromHex(const std::string& hex) {
    std::string bytes;
    // Stepping by pairs while i + 1 is in range drops a trailing odd digit.
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    return bytes;
}

inline std::string toHex(const std::string& bytes) {
    std::string hex;
    char pair[3];
    for (const unsigned char byte : bytes) {
        std::snprintf(pair, sizeof pair, "%02x", byte);
        hex += pair;
    }
    return hex;
}

} // namespace qs::test
