/*
 * Maps typed field values to and from the fixed-size plaintext of one record. The RecordLayout
 * constructor lays the fields out in order, noting each one's offset and case-folded name, and
 * adds the stored sizes to get the record size. The read, text, dateTime, integer, readInto and
 * write methods then use a field's offset and type to reach its bytes. Numbers are stored
 * little-endian whatever the host's byte order. A stored date-time is limited to the calendar
 * range when read, and a NaN reads as zero. KindOf, ZeroValue and ConvertForField fit values to
 * the kind of a field.
 */
#include "store/RecordLayout.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "store/NameRule.h"

namespace qs {
namespace {

// A date-time takes the 64 bits of a double and an integer takes 32 bits, whatever width the
// definition gives.
constexpr std::size_t kDateTimeBytes = 8;
constexpr std::size_t kIntegerBytes = 4;

// Only a text field uses its definition's width, which is why the layout's offsets and the readers
// all go through this function.
std::size_t storedSize(const FieldDefinition& field) {
    switch (field.type) {
        case FieldType::DateTime:
            return kDateTimeBytes;
        case FieldType::Integer:
            return kIntegerBytes;
        case FieldType::Text:
            break;
    }
    return static_cast<std::size_t>(field.width);
}

template <typename Unsigned>
Unsigned loadLittleEndian(const char* at) {
    Unsigned value = 0;
    // On a little-endian host the bytes are copied directly. Otherwise the value is built from the
    // highest-addressed byte down, so byte 0 ends up lowest; for example the bytes 01 00 00 00
    // give 1.
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(&value, at, sizeof value);
    } else {
        for (std::size_t i = sizeof(Unsigned); i-- > 0;)
            value = static_cast<Unsigned>((value << 8) | static_cast<unsigned char>(at[i]));
    }
    return value;
}

template <typename Unsigned>
void storeLittleEndian(char* at, Unsigned value) {
    // Writes the lowest byte first and shifts as it goes, so 0x12345678 is stored as 78 56 34 12
    // on any host.
    for (std::size_t i = 0; i < sizeof(Unsigned); ++i, value >>= 8) at[i] = static_cast<char>(value & 0xFF);
}

// Whole days-and-fractions to an integer: rounded to nearest, held inside
// the 32-bit range; a value that is not a number becomes 0.
std::int32_t toInteger(double value) {
    // NaN is handled first because clamp leaves a NaN as it is, and converting NaN to an integer
    // is undefined.
    if (std::isnan(value)) return 0;
    constexpr double low = std::numeric_limits<std::int32_t>::min();
    constexpr double high = std::numeric_limits<std::int32_t>::max();
    // Clamping before the cast keeps the conversion in range. For example, 2.5 rounds away from
    // zero to 3, and 1e12 becomes 2147483647.
    return static_cast<std::int32_t>(std::round(std::clamp(value, low, high)));
}

// A stored date-time is limited to the calendar's range when read; a stored
// value that is not a number reads as the zero date-time.
DateTime readableDateTime(double stored) { return std::isnan(stored) ? 0.0 : LimitDateTime(stored); }

} // namespace

ValueKind KindOf(FieldType type) {
    switch (type) {
        case FieldType::DateTime:
            return ValueKind::DateTime;
        case FieldType::Integer:
            return ValueKind::Integer;
        case FieldType::Text:
            break;
    }
    return ValueKind::Text;
}

FieldValue ZeroValue(FieldType type) {
    // Apart from the kind, every member keeps FieldValue's defaults.
    FieldValue zero;
    zero.kind = KindOf(type);
    return zero;
}

std::optional<FieldValue> ConvertForField(const FieldValue& value, FieldType type) {
    const ValueKind wanted = KindOf(type);
    if (value.kind == wanted) return value;
    // Text never converts either way; for example, a Text value offered to a DateTime field gives
    // nullopt.
    if (value.kind == ValueKind::Text || wanted == ValueKind::Text) return std::nullopt;
    // DateTime to Integer rounds through toInteger, while Integer to DateTime is a plain widening,
    // so 3 becomes 3.0.
    if (wanted == ValueKind::Integer) return FieldValue::OfInteger(toInteger(value.dateTime));
    return FieldValue::OfDateTime(static_cast<DateTime>(value.integer));
}

// Offsets build up as the fields come: a Text field of width 10, then a DateTime, then an Integer
// get offsets 0, 10 and 18, and the record size is 22.
RecordLayout::RecordLayout(std::vector<FieldDefinition> fields) : fields_(std::move(fields)) {
    for (const FieldDefinition& field : fields_) {
        foldedNames_.push_back(FoldCase(field.name));
        offsets_.push_back(recordSize_);
        recordSize_ += storedSize(field);
    }
}

// This is a linear search over the folded names, so with two fields whose names fold alike, the
// first one wins.
std::optional<std::size_t> RecordLayout::find(std::string_view name) const {
    const std::string folded = FoldCase(name);
    for (std::size_t i = 0; i < foldedNames_.size(); ++i)
        if (foldedNames_[i] == folded) return i;
    return std::nullopt;
}

FieldValue RecordLayout::read(std::string_view record, std::size_t index) const {
    FieldValue value;
    readInto(record, index, value);
    return value;
}

std::string_view RecordLayout::text(std::string_view record, std::size_t index) const {
    const FieldDefinition& field = fields_[index];
    if (field.type != FieldType::Text) return {};
    const char* at = record.data() + offsets_[index];
    const std::size_t width = storedSize(field);
    // The text ends at the first zero byte, or takes the whole width when the text fills its
    // field.
    const void* terminator = std::memchr(at, '\0', width);
    return {at, terminator ? static_cast<std::size_t>(static_cast<const char*>(terminator) - at) : width};
}

DateTime RecordLayout::dateTime(std::string_view record, std::size_t index) const {
    if (fields_[index].type != FieldType::DateTime) return 0.0;
    const char* at = record.data() + offsets_[index];
    // bit_cast reinterprets the 64 loaded bits as a double without any numeric conversion.
    return readableDateTime(std::bit_cast<double>(loadLittleEndian<std::uint64_t>(at)));
}

DateTime RecordLayout::dateTimeOfBytes(std::string_view stored) {
    // Any size other than 8 bytes reads as the zero date-time.
    return stored.size() == sizeof(std::uint64_t)
               ? readableDateTime(std::bit_cast<double>(loadLittleEndian<std::uint64_t>(stored.data())))
               : 0.0;
}

std::int32_t RecordLayout::integer(std::string_view record, std::size_t index) const {
    if (fields_[index].type != FieldType::Integer) return 0;
    // The unsigned load is then cast to a signed value, so the bytes FF FF FF FF read as -1.
    return static_cast<std::int32_t>(loadLittleEndian<std::uint32_t>(record.data() + offsets_[index]));
}

void RecordLayout::readInto(std::string_view record, std::size_t index, FieldValue& value) const {
    const FieldDefinition& field = fields_[index];
    const char* at = record.data() + offsets_[index];
    value.kind = KindOf(field.type);
    // The numeric members are reset because readInto may reuse a value last filled from a field of
    // another kind.
    value.dateTime = 0.0;
    value.integer = 0;
    switch (field.type) {
        case FieldType::DateTime:
            value.dateTime = readableDateTime(std::bit_cast<double>(loadLittleEndian<std::uint64_t>(at)));
            // clear() keeps the string's capacity, so repeated reads into the same value do not
            // keep allocating.
            value.text.clear();
            return;
        case FieldType::Integer:
            value.integer = static_cast<std::int32_t>(loadLittleEndian<std::uint32_t>(at));
            value.text.clear();
            return;
        case FieldType::Text:
            break;
    }
    const std::size_t width = storedSize(field);
    const void* terminator = std::memchr(at, '\0', width);
    value.text.assign(at, terminator ? static_cast<std::size_t>(static_cast<const char*>(terminator) - at) : width);
}

// The value's kind is not checked here: write takes dateTime, integer or text according to the
// field's type, so callers pass values already run through ConvertForField.
void RecordLayout::write(std::string& record, std::size_t index, const FieldValue& value) const {
    const FieldDefinition& field = fields_[index];
    char* at = record.data() + offsets_[index];
    switch (field.type) {
        case FieldType::DateTime:
            storeLittleEndian(at, std::bit_cast<std::uint64_t>(value.dateTime));
            return;
        case FieldType::Integer:
            storeLittleEndian(at, static_cast<std::uint32_t>(value.integer));
            return;
        case FieldType::Text:
            break;
    }
    // Cut to the width, or padded with zero bytes up to it.
    const std::size_t width = storedSize(field);
    // For a width of 4, "abcdef" is stored as "abcd" with no terminator, and "ab" as a, b, 0, 0.
    const std::size_t length = std::min(value.text.size(), width);
    std::memcpy(at, value.text.data(), length);
    std::memset(at + length, 0, width - length);
}

FieldValue FieldValue::OfText(std::string text) {
    FieldValue value;
    // The kind stays at FieldValue's default.
    value.text = std::move(text);
    return value;
}

FieldValue FieldValue::OfDateTime(DateTime dateTime) {
    FieldValue value;
    value.kind = ValueKind::DateTime;
    value.dateTime = dateTime;
    return value;
}

FieldValue FieldValue::OfInteger(std::int32_t integer) {
    FieldValue value;
    value.kind = ValueKind::Integer;
    value.integer = integer;
    return value;
}

} // namespace qs
