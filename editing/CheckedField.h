#pragma once
// Reading one field of the current record with the kind check that every
// reader makes: a value of another kind than its field's stops the program.
#include <QString>
#include <optional>
#include <string>

#include "store/RecordStore.h"

namespace qs {

// The value, or nothing after FatalStop (the caller then returns at once).
std::optional<FieldValue> ReadCheckedField(RecordStore& store, const std::string& field, ValueKind kind);

// A text field as the windows show it.
std::optional<QString> ReadCheckedText(RecordStore& store, const std::string& field);

// A date-time field as its date text ("2010年5月24日").
std::optional<QString> ReadCheckedDateText(RecordStore& store, const std::string& field);

} // namespace qs
