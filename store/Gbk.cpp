#include "store/Gbk.h"

#include <iconv.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>
#include <type_traits>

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
// iconv refuses is marked empty (no pair decodes to U+0000), and the
// decoding then drops its first byte and goes on at the second, as iconv
// itself would be resumed there. Each code is kept twice: as its UTF-16
// unit and as its UTF-8 bytes.
class GbkTable {
public:
    // Up to three bytes: every code lies in the basic plane.
    struct Utf8Code {
        char bytes[3] = {};
        unsigned char size = 0;
        explicit operator bool() const { return size != 0; }
    };

    GbkTable() {
        Converter converter(std::endian::native == std::endian::little ? "UTF-16LE" : "UTF-16BE", "GBK");
        if (!converter.valid()) return;
        for (int lead = 0x80; lead < 0x100; ++lead) {
            char bytes[2] = {static_cast<char>(lead), 0};
            set(lead - 0x80, single_, singleUtf8_, ask(converter, std::string_view(bytes, 1)));
            if (single_[lead - 0x80]) continue;
            for (int trail = 0; trail < 0x100; ++trail) {
                bytes[1] = static_cast<char>(trail);
                set((lead - 0x80) << 8 | trail, pairs_, pairsUtf8_, ask(converter, std::string_view(bytes, 2)));
            }
        }
    }

    // Into `out`, one unit per character; returns the units written.
    std::size_t toUtf16(std::string_view gbk, char16_t* out) const {
        char16_t* const start = out;
        decode(gbk, single_, pairs_, [&out](char16_t unit) { *out++ = unit; });
        return static_cast<std::size_t>(out - start);
    }

    // Into `out`, which has room for three bytes per byte of `gbk`; returns
    // the bytes written and sets `exact` false when a byte was dropped.
    std::size_t toUtf8(std::string_view gbk, char* out, bool& exact) const {
        char* const start = out;
        exact = decode(gbk, singleUtf8_, pairsUtf8_, [&out](auto code) {
            if constexpr (std::is_same_v<decltype(code), Utf8Code>) {
                std::memcpy(out, code.bytes, 3); // three bytes are always free
                out += code.size;
            } else {
                *out++ = static_cast<char>(code);
            }
        });
        return static_cast<std::size_t>(out - start);
    }

private:
    static constexpr std::size_t kPairs = 0x80 * 0x100;

    // Calls `put` with each ASCII byte and each code of `gbk` in turn; false
    // when a byte was dropped.
    template <typename Code, typename Put>
    static bool decode(std::string_view gbk, const Code (&single)[0x80], const Code (&pairs)[kPairs], Put&& put) {
        const auto* in = reinterpret_cast<const unsigned char*>(gbk.data());
        const std::size_t size = gbk.size();
        bool exact = true;
        for (std::size_t i = 0; i < size;) {
            const unsigned char byte = in[i];
            if (byte < 0x80) {
                put(byte);
                ++i;
            } else if (const Code& code = single[byte - 0x80]) {
                put(code);
                ++i;
            } else if (i + 1 == size) {
                return false; // a lead byte cut off at the end
            } else if (const Code& pair = pairs[(byte - 0x80) << 8 | in[i + 1]]) {
                put(pair);
                i += 2;
            } else {
                exact = false;
                ++i;
            }
        }
        return exact;
    }

    static void set(std::size_t at, char16_t* units, Utf8Code* codes, char16_t unit) {
        units[at] = unit;
        Utf8Code& code = codes[at];
        if (unit == 0) return;
        if (unit < 0x80) {
            code = {{static_cast<char>(unit)}, 1};
        } else if (unit < 0x800) {
            code = {{static_cast<char>(0xC0 | unit >> 6), static_cast<char>(0x80 | (unit & 0x3F))}, 2};
        } else {
            code = {{static_cast<char>(0xE0 | unit >> 12), static_cast<char>(0x80 | (unit >> 6 & 0x3F)),
                     static_cast<char>(0x80 | (unit & 0x3F))},
                    3};
        }
    }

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
    char16_t pairs_[kPairs] = {};
    Utf8Code singleUtf8_[0x80];
    Utf8Code pairsUtf8_[kPairs];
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
    result.text.resize(gbk.size() * 3);
    result.text.resize(gbkTable().toUtf8(gbk, result.text.data(), result.exact));
    return result;
}

std::size_t GbkToUtf8(std::string_view gbk, char* out) {
    bool exact = true;
    return gbkTable().toUtf8(gbk, out, exact);
}

std::size_t GbkToUtf16(std::string_view gbk, char16_t* out) { return gbkTable().toUtf16(gbk, out); }

std::string Gbk(std::string_view utf8) { return Utf8ToGbk(utf8).text; }

} // namespace qs
