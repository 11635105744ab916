#pragma once
// Whole numbers written in one base rewritten in another, for bases 2 to 36
// with the digits 0-9 and A-Z, at any length.
#include <string>

namespace qs {

inline constexpr char kRadixDigits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";

// Returned in place of a result when a character is not a digit of the
// source base. It holds characters that are digits of no base, so it never
// equals a real result.
inline constexpr char kRadixDigitMarker[] = "65b31684sdf130sdgghj034.6103";

// A base outside 2..36 gives the text "参数错误-进制只能在2-36之间" (GBK) in
// place of a result. `number` is GBK text. Once both bases are valid it is replaced by its
// normalised form: full-width letters, digits and signs become ASCII and
// letters upper case (other double-byte characters stay as they are).
// Equal bases give the normalised text back unchanged, leading zeros and
// all; otherwise the result is upper case without leading zeros, and "0"
// for a value of zero or an empty number.
std::string ConvertRadix(std::string& number, int fromBase, const int& toBase);

} // namespace qs
