#include "store/Gbk.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>

namespace qs {
namespace {

// One open conversion per direction and thread: opening a converter costs
// far more than converting a field's few bytes.
class Converter {
public:
    Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
    ~Converter() {
        if (valid()) iconv_close(cd_);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    bool valid() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
    iconv_t reset() {
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        return cd_;
    }

private:
    iconv_t cd_;
};

bool isAscii(std::string_view text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Length of the UTF-8 sequence led by `lead`, or 1 for a stray byte.
size_t utf8SequenceLength(unsigned char lead) {
    if (lead >= 0xF0) return 4;
    if (lead >= 0xE0) return 3;
    if (lead >= 0xC0) return 2;
    return 1;
}

enum class Input { Utf8, Gbk };

// Converts with iconv, replacing what cannot be converted: a well-formed
// character the target has no code for by `replacement`, an invalid or
// truncated sequence by nothing.
GbkResult convert(std::string_view in, Converter& converter, std::string_view replacement, Input input) {
    GbkResult result;
    if (isAscii(in)) {  // both encodings share ASCII byte for byte
        result.text.assign(in);
        return result;
    }
    if (!converter.valid()) {
        result.exact = false;
        return result;
    }
    iconv_t cd = converter.reset();
    result.text.reserve(in.size() * 2);
    char* src = const_cast<char*>(in.data());
    size_t srcLeft = in.size();
    char buffer[16384];  // a call to iconv costs far more than a byte: few, large calls
    while (srcLeft > 0) {
        char* dst = buffer;
        size_t dstLeft = sizeof buffer;
        size_t rc = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
        result.text.append(buffer, sizeof buffer - dstLeft);
        if (rc != static_cast<size_t>(-1) || errno == E2BIG) continue;
        result.exact = false;
        if (errno != EILSEQ) break;  // EINVAL: a sequence cut off at the end
        size_t skip = 1;
        if (input == Input::Utf8) {
            const auto lead = static_cast<unsigned char>(*src);
            skip = std::min(utf8SequenceLength(lead), srcLeft);
            bool wellFormed = skip > 1;
            for (size_t i = 1; i < skip; ++i)
                if ((static_cast<unsigned char>(src[i]) & 0xC0) != 0x80) wellFormed = false;
            if (wellFormed) result.text.append(replacement);
            else skip = 1;
        }
        src += skip;
        srcLeft -= skip;
    }
    return result;
}

} // namespace

GbkResult Utf8ToGbk(std::string_view utf8) {
    thread_local Converter toGbk("GBK", "UTF-8");
    return convert(utf8, toGbk, "?", Input::Utf8);
}

GbkResult GbkToUtf8(std::string_view gbk) {
    thread_local Converter fromGbk("UTF-8", "GBK");
    return convert(gbk, fromGbk, "", Input::Gbk);
}

std::string Gbk(std::string_view utf8) { return Utf8ToGbk(utf8).text; }

} // namespace qs
