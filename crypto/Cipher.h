#pragma once
// The text-keyed cipher. Byte strings are std::string (any bytes, no
// terminator); the key text is used with all its bytes.
//
// FramedDes frames the data with its length and enciphers it with DES in
// ECB mode under an 8-byte key folded from the key text; Rc4 is RC4 keyed
// with the key text (the same call enciphers and deciphers). Only Rc4
// selects RC4: any other value, also one outside the enumeration, means
// FramedDes.
#include <string>

namespace qs {

enum class CipherAlgorithm { FramedDes = 1, Rc4 = 2 };

// FramedDes: empty for empty data, otherwise the enciphered frame, whose
// length is the smallest multiple of 8 that holds the data and 4 bytes more.
std::string EncryptBytes(const std::string& data, const std::string& keyText,
                         CipherAlgorithm algorithm = CipherAlgorithm::FramedDes);

// FramedDes: the data that went into the frame, or empty when the input is
// not a whole number of blocks or its length field does not fit the frame.
std::string DecryptBytes(const std::string& data, const std::string& keyText,
                         CipherAlgorithm algorithm = CipherAlgorithm::FramedDes);

} // namespace qs
