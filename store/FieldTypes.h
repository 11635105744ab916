#pragma once
// The types of a record's fields and of their values: what a field list
// declares, and what a record holds, field by field.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "store/DateTime.h"

namespace qs {

enum class FieldType : int { Text = 1, DateTime = 2, Integer = 3 };

enum class ValueKind { Text, DateTime, Integer };

struct FieldDefinition {
    std::string name; // GBK, 1 to 16 bytes; the list ends at the first empty name
    FieldType type = FieldType::Text;
    int width = 20; // text fields only: 1 to 1024 bytes
};

struct FieldValue {
    ValueKind kind = ValueKind::Text;
    std::string text;         // kind Text
    DateTime dateTime = 0.0;  // kind DateTime
    std::int32_t integer = 0; // kind Integer

    static FieldValue OfText(std::string text);
    static FieldValue OfDateTime(DateTime value);
    static FieldValue OfInteger(std::int32_t value);
    bool operator==(const FieldValue&) const = default;
};

// Values in field order; an omitted value (nullopt) leaves its field zero
// when appending and unchanged when modifying.
using FieldValues = std::vector<std::optional<FieldValue>>;

} // namespace qs
