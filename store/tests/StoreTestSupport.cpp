/*
 * Builds a three-field sample file for the store tests. MakeSampleFile creates it, opens it, adds
 * `count` records from SampleRecord in one call, then closes it.
 */
#include "store/tests/StoreTestSupport.h"

#include <gtest/gtest.h>
#include <unistd.h>

namespace qs::testing {

std::vector<FieldDefinition> SampleFields() {
    return {{"Name", FieldType::Text, 20}, {"Day", FieldType::DateTime, 0}, {"Count", FieldType::Integer, 0}};
}

FieldValues SampleRecord(int n) { return {Text("record " + std::to_string(n)), Date(40000.0 + n), Int(n)}; }

// Failing ASSERTs return from this void helper at once, with LastErrorCode() in the message.
// Callers therefore see only a fatal failure in the current test.
void MakeSampleFile(const std::string& path, int count) {
    RecordStore store;
    ASSERT_TRUE(store.Create(path, SampleFields())) << LastErrorCode();
    ASSERT_TRUE(store.Open(path, "sample")) << LastErrorCode();
    std::vector<FieldValues> records;
    for (int n = 1; n <= count; ++n) records.push_back(SampleRecord(n));
    ASSERT_TRUE(store.AddRecords(records)) << LastErrorCode();
    store.Close();
}

} // namespace qs::testing
