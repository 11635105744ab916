#pragma once
// Small helpers for the store tests: a scratch folder removed at the end,
// a three-kind field list, and value shorthands.
#include <filesystem>
#include <string>
#include <vector>

#include "store/RecordStore.h"
#include "store/testing/ScratchFolder.h"

namespace qs::testing {

// Fields "Name" (text, 20), "Day" (date-time) and "Count" (integer).
std::vector<FieldDefinition> SampleFields();

inline FieldValue Text(std::string text) { return FieldValue::OfText(std::move(text)); }
inline FieldValue Date(DateTime value) { return FieldValue::OfDateTime(value); }
inline FieldValue Int(std::int32_t value) { return FieldValue::OfInteger(value); }

// A record of SampleFields() that tells itself apart by `n`.
FieldValues SampleRecord(int n);

// Creates `path` with SampleFields() and `count` records (SampleRecord(1)
// and so on), without access password, and leaves it closed.
void MakeSampleFile(const std::string& path, int count);

} // namespace qs::testing
