#pragma once
// Little-endian numbers and length-prefixed texts, written and read back
// with every read bounded by what is there.
#include <cstdint>
#include <string>
#include <string_view>

namespace qs::sync {

class ByteWriter {
public:
    void reserve(std::size_t size) { out_.reserve(size); }
    std::size_t size() const { return out_.size(); }

    void u8(std::uint8_t value) { out_.push_back(static_cast<char>(value)); }
    void u32(std::uint32_t value) { little(value, 4); }
    void u64(std::uint64_t value) { little(value, 8); }
    void text(std::string_view value) {
        u32(static_cast<std::uint32_t>(value.size()));
        out_.append(value);
    }
    // A text whose bytes `write` appends, its length filled in once known:
    // what text() of those bytes gives, without building them apart first.
    template <class Write>
    void textOf(Write write) {
        const std::size_t at = out_.size();
        u32(0);
        write();
        const auto length = static_cast<std::uint32_t>(out_.size() - at - 4);
        for (int i = 0; i < 4; ++i) out_[at + i] = static_cast<char>((length >> (8 * i)) & 0xff);
    }
    void raw(std::string_view value) { out_.append(value); }
    std::string take() { return std::move(out_); }

private:
    void little(std::uint64_t value, int size) {
        char bytes[8];
        for (int i = 0; i < size; ++i) bytes[i] = static_cast<char>((value >> (8 * i)) & 0xff);
        out_.append(bytes, static_cast<std::size_t>(size));
    }

    std::string out_;
};

// Each read fails (and every later one with it) once the bytes run out.
class ByteReader {
public:
    explicit ByteReader(std::string_view bytes) : in_(bytes) {}
    bool ok() const { return ok_; }
    bool atEnd() const { return in_.empty(); }
    std::size_t left() const { return in_.size(); }

    std::uint8_t u8() { return static_cast<std::uint8_t>(number(1)); }
    std::uint32_t u32() { return static_cast<std::uint32_t>(number(4)); }
    std::uint64_t u64() { return number(8); }
    std::string text() {
        const std::uint32_t size = u32();
        return raw(size);
    }
    // The same text as a view into the bytes read, not copied.
    std::string_view view() {
        const std::uint32_t size = u32();
        if (!ok_ || in_.size() < size) return fail(), std::string_view();
        const std::string_view out = in_.substr(0, size);
        in_.remove_prefix(size);
        return out;
    }
    std::string raw(std::size_t size) {
        if (!ok_ || in_.size() < size) return fail(), std::string();
        std::string out(in_.substr(0, size));
        in_.remove_prefix(size);
        return out;
    }

private:
    std::uint64_t number(int size) {
        if (!ok_ || in_.size() < static_cast<std::size_t>(size)) return fail(), 0;
        std::uint64_t value = 0;
        for (int i = 0; i < size; ++i) value |= std::uint64_t(static_cast<unsigned char>(in_[i])) << (8 * i);
        in_.remove_prefix(size);
        return value;
    }
    void fail() {
        ok_ = false;
        in_ = {};
    }

    std::string_view in_;
    bool ok_ = true;
};

} // namespace qs::sync
