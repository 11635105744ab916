#pragma once
// The plaintext of one record: its fields one after another in field order,
// a text field in exactly `width` bytes (zero-padded, or cut without a
// terminator), a date-time as an 8-byte little-endian double and an integer
// as a 4-byte little-endian two's-complement number.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "store/FieldTypes.h"

namespace qs {

ValueKind KindOf(FieldType type);
FieldValue ZeroValue(FieldType type);

// The value in the kind of a field of `type`: the numeric kinds convert into
// one another, nothing else converts (nullopt).
std::optional<FieldValue> ConvertForField(const FieldValue& value, FieldType type);

class RecordLayout {
public:
    explicit RecordLayout(std::vector<FieldDefinition> fields);

    const std::vector<FieldDefinition>& fields() const { return fields_; }
    std::size_t fieldCount() const { return fields_.size(); }
    std::size_t recordSize() const { return recordSize_; }
    // Where the field at `index` starts in the record.
    std::size_t offset(std::size_t index) const { return offsets_[index]; }

    // The index of the field of that name, without regard to letter case.
    std::optional<std::size_t> find(std::string_view name) const;

    std::string zeroRecord() const { return std::string(recordSize_, '\0'); }

    // `record` must be recordSize() bytes; `value` of the field's own kind.
    FieldValue read(std::string_view record, std::size_t index) const;
    // A field read in place: the text of a text field up to its first zero
    // byte, the value of a date-time or integer field; a field of another
    // type reads as a zero value.
    std::string_view text(std::string_view record, std::size_t index) const;
    DateTime dateTime(std::string_view record, std::size_t index) const;
    // The value of a date-time field from its 8 stored bytes, as dateTime() reads it.
    static DateTime dateTimeOfBytes(std::string_view stored);
    std::int32_t integer(std::string_view record, std::size_t index) const;
    // The same value as read() into `value`, reusing its text's storage.
    void readInto(std::string_view record, std::size_t index, FieldValue& value) const;
    void write(std::string& record, std::size_t index, const FieldValue& value) const;

private:
    std::vector<FieldDefinition> fields_;
    std::vector<std::string> foldedNames_;
    std::vector<std::size_t> offsets_;
    std::size_t recordSize_ = 0;
};

} // namespace qs
