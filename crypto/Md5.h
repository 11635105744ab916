#pragma once
#include <string>

namespace qs {

// The MD5 digest of the bytes as 32 lower-case hexadecimal characters, high
// nibble first.
std::string Md5Text(const std::string& data);

} // namespace qs
