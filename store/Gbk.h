#pragma once
// GBK text at the byte level. Record files, field widths and digests all
// count GBK bytes; the rest of the program holds UTF-8 (or QString) and
// converts here.
#include <cstddef>
#include <string>
#include <string_view>

namespace qs {

struct GbkResult {
    std::string text;  // the converted bytes
    bool exact = true; // false when something could not be represented
};

// UTF-8 to GBK. A character GBK cannot hold becomes '?' and clears `exact`.
GbkResult Utf8ToGbk(std::string_view utf8);

// GBK to UTF-8. A broken sequence (such as a lead byte cut off at the end)
// is dropped and clears `exact`.
GbkResult GbkToUtf8(std::string_view gbk);
// The same into `out`, which has room for 3 × gbk.size() bytes; returns
// the bytes written. For writers that convert much text into one buffer.
std::size_t GbkToUtf8(std::string_view gbk, char* out);

// GBK to UTF-16 in one step, into `out`, which has room for gbk.size()
// code units; returns the units written. Broken sequences are dropped as
// GbkToUtf8 drops them.
std::size_t GbkToUtf16(std::string_view gbk, char16_t* out);

// Shorthand for program constants written in UTF-8 source: their GBK bytes.
std::string Gbk(std::string_view utf8);

} // namespace qs
