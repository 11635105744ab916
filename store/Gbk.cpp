#include "store/Gbk.h"

#include <iconv.h>

#include <cerrno>

namespace qs {
namespace {

// Converts with iconv, replacing what cannot be converted: an unconvertible
// character by `replacement`, an invalid or truncated sequence by nothing.
GbkResult convert(std::string_view in, const char* to, const char* from,
                  std::string_view replacement, int inputUnit) {
    GbkResult result;
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        result.exact = false;
        return result;
    }
    result.text.reserve(in.size() * 2);
    char* src = const_cast<char*>(in.data());
    size_t srcLeft = in.size();
    char buffer[512];
    while (srcLeft > 0) {
        char* dst = buffer;
        size_t dstLeft = sizeof buffer;
        size_t rc = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
        result.text.append(buffer, sizeof buffer - dstLeft);
        if (rc != static_cast<size_t>(-1)) continue;
        if (errno == E2BIG) continue;
        result.exact = false;
        if (errno == EILSEQ) {
            // Skip one whole input character: for UTF-8 input its full
            // sequence, for GBK input a single byte.
            size_t skip = 1;
            if (inputUnit == 0) {
                unsigned char lead = static_cast<unsigned char>(*src);
                if (lead >= 0xF0) skip = 4;
                else if (lead >= 0xE0) skip = 3;
                else if (lead >= 0xC0) skip = 2;
                if (skip > srcLeft) skip = srcLeft;
                // A malformed UTF-8 sequence is dropped; a valid character
                // GBK has no code for is replaced.
                bool wellFormed = true;
                for (size_t i = 1; i < skip; ++i)
                    if ((static_cast<unsigned char>(src[i]) & 0xC0) != 0x80) wellFormed = false;
                if (wellFormed && !(skip == 1 && lead >= 0x80)) result.text.append(replacement);
                else skip = 1;
            }
            src += skip;
            srcLeft -= skip;
        } else {  // EINVAL: incomplete sequence at the end of the input
            break;
        }
    }
    iconv_close(cd);
    return result;
}

} // namespace

GbkResult Utf8ToGbk(std::string_view utf8) { return convert(utf8, "GBK", "UTF-8", "?", 0); }

GbkResult GbkToUtf8(std::string_view gbk) { return convert(gbk, "UTF-8", "GBK", "", 1); }

std::string Gbk(std::string_view utf8) { return Utf8ToGbk(utf8).text; }

} // namespace qs
