#pragma once
// The text-keyed cipher. Byte strings are std::string (any bytes, no
// terminator); the key text is used with all its bytes.
//
// Algorithm 1 frames the data with its length and enciphers it with DES in
// ECB mode under an 8-byte key folded from the key text; algorithm 2 is
// RC4 keyed with the key text. Only the value 2 selects RC4: every other
// value means algorithm 1.
#include <string>

namespace qs {

inline constexpr int kFramedDes = 1;
inline constexpr int kRc4 = 2;

// Algorithm 1: empty for empty data, otherwise the enciphered frame, whose
// length is the smallest multiple of 8 that holds the data and 4 bytes more.
std::string EncryptBytes(const std::string& data, const std::string& keyText,
                         int algorithm = kFramedDes);

// Algorithm 1: the data that went into the frame, or empty when the input is
// not a whole number of blocks or its length field does not fit the frame.
std::string DecryptBytes(const std::string& data, const std::string& keyText,
                         int algorithm = kFramedDes);

} // namespace qs
