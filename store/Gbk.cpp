#include "store/Gbk.h"

#include <iconv.h>

#include <algorithm>
#include <bit>
#include <cerrno>

namespace qs {
namespace {

// One open conversion per thread: opening a converter costs far more than
// converting a field's few bytes.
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
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Length of the UTF-8 sequence led by `lead`, or 1 for a stray byte.
size_t utf8SequenceLength(unsigned char lead) {
    if (lead >= 0xF0) return 4;
    if (lead >= 0xE0) return 3;
    if (lead >= 0xC0) return 2;
    return 1;
}

// UTF-8 to GBK with iconv: a well-formed character GBK has no code for
// becomes '?', an invalid or truncated sequence nothing.
GbkResult toGbk(std::string_view in, Converter& converter) {
    GbkResult result;
    if (isAscii(in)) { // both encodings share ASCII byte for byte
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
    char buffer[16384]; // a call to iconv costs far more than a byte: few, large calls
    while (srcLeft > 0) {
        char* dst = buffer;
        size_t dstLeft = sizeof buffer;
        size_t rc = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
        result.text.append(buffer, sizeof buffer - dstLeft);
        if (rc != static_cast<size_t>(-1) || errno == E2BIG) continue;
        result.exact = false;
        if (errno != EILSEQ) break; // EINVAL: a sequence cut off at the end
        const auto lead = static_cast<unsigned char>(*src);
        size_t skip = std::min(utf8SequenceLength(lead), srcLeft);
        bool wellFormed = skip > 1;
        for (size_t i = 1; i < skip; ++i)
            if ((static_cast<unsigned char>(src[i]) & 0xC0) != 0x80) wellFormed = false;
        if (wellFormed)
            result.text += '?';
        else
            skip = 1;
        src += skip;
        srcLeft -= skip;
    }
    return result;
}

// GBK decoded by table: iconv is asked once for every byte that can begin
// a character and every pair, so decoding a text calls nothing. A pair
// iconv refuses is marked 0 (no pair decodes to U+0000), and the decoding
// then drops its first byte and goes on at the second, as iconv itself
// would be resumed there.
class GbkTable {
public:
    GbkTable() {
        Converter converter(std::endian::native == std::endian::little ? "UTF-16LE" : "UTF-16BE", "GBK");
        if (!converter.valid()) return;
        for (int lead = 0x80; lead < 0x100; ++lead) {
            char bytes[2] = {static_cast<char>(lead), 0};
            single_[lead - 0x80] = ask(converter, std::string_view(bytes, 1));
            if (single_[lead - 0x80]) continue;
            for (int trail = 0; trail < 0x100; ++trail) {
                bytes[1] = static_cast<char>(trail);
                pairs_[(lead - 0x80) << 8 | trail] = ask(converter, std::string_view(bytes, 2));
            }
        }
    }

    // Calls `put` with each code unit of `gbk` in turn; false when a byte
    // was dropped.
    template <typename Put>
    bool decode(std::string_view gbk, Put&& put) const {
        const auto* in = reinterpret_cast<const unsigned char*>(gbk.data());
        const std::size_t size = gbk.size();
        bool exact = true;
        for (std::size_t i = 0; i < size;) {
            const unsigned char byte = in[i];
            if (byte < 0x80) {
                put(byte);
                ++i;
            } else if (char16_t unit = single_[byte - 0x80]) {
                put(unit);
                ++i;
            } else if (i + 1 == size) {
                return false; // a lead byte cut off at the end
            } else if (char16_t pair = pairs_[(byte - 0x80) << 8 | in[i + 1]]) {
                put(pair);
                i += 2;
            } else {
                exact = false;
                ++i;
            }
        }
        return exact;
    }

private:
    // The one code unit that iconv makes of all of `bytes`, else 0.
    static char16_t ask(Converter& converter, std::string_view bytes) {
        iconv_t cd = converter.reset();
        char* src = const_cast<char*>(bytes.data());
        size_t srcLeft = bytes.size();
        char16_t unit = 0;
        char* dst = reinterpret_cast<char*>(&unit);
        size_t dstLeft = sizeof unit;
        if (iconv(cd, &src, &srcLeft, &dst, &dstLeft) == static_cast<size_t>(-1) || srcLeft != 0 || dstLeft != 0)
            return 0;
        return unit;
    }

    char16_t single_[0x80] = {};
    char16_t pairs_[0x80 * 0x100] = {};
};

const GbkTable& gbkTable() {
    static const GbkTable table;
    return table;
}

} // namespace

GbkResult Utf8ToGbk(std::string_view utf8) {
    thread_local Converter converter("GBK", "UTF-8");
    return toGbk(utf8, converter);
}

GbkResult GbkToUtf8(std::string_view gbk) {
    GbkResult result;
    if (isAscii(gbk)) {
        result.text.assign(gbk);
        return result;
    }
    // A GBK byte gives at most three UTF-8 bytes (a single byte may stand
    // for a character beyond U+07FF); every code unit lies in the basic
    // plane and none is a surrogate.
    result.text.resize(gbk.size() * 3);
    auto* out = reinterpret_cast<unsigned char*>(result.text.data());
    unsigned char* const start = out;
    result.exact = gbkTable().decode(gbk, [&out](char16_t unit) {
        if (unit < 0x80) {
            *out++ = static_cast<unsigned char>(unit);
        } else if (unit < 0x800) {
            *out++ = static_cast<unsigned char>(0xC0 | unit >> 6);
            *out++ = static_cast<unsigned char>(0x80 | (unit & 0x3F));
        } else {
            *out++ = static_cast<unsigned char>(0xE0 | unit >> 12);
            *out++ = static_cast<unsigned char>(0x80 | (unit >> 6 & 0x3F));
            *out++ = static_cast<unsigned char>(0x80 | (unit & 0x3F));
        }
    });
    result.text.resize(static_cast<std::size_t>(out - start));
    return result;
}

std::size_t GbkToUtf16(std::string_view gbk, char16_t* out) {
    char16_t* const start = out;
    gbkTable().decode(gbk, [&out](char16_t unit) { *out++ = unit; });
    return static_cast<std::size_t>(out - start);
}

std::string Gbk(std::string_view utf8) { return Utf8ToGbk(utf8).text; }

} // namespace qs
