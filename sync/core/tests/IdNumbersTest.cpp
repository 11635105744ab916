// The merge's table of ids: every id added is found with its number, as the
// table grows, whatever the ids' lengths and however alike they are.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "sync/core/IdNumbers.h"
#include "sync/core/Message.h"

namespace qs::sync::detail {
namespace {

TEST(IdNumbersTest, FindsEveryIdAddedWithItsFirstNumberAsTheTableGrows) {
    std::map<std::string, std::uint32_t> expected;
    IdNumbers numbers;
    // Random ids, ids that differ in their last character only, and ids of
    // other lengths (the empty one included).
    std::vector<std::string> ids;
    for (int i = 0; i < 3000; ++i) ids.push_back(NewRandomId());
    for (char c : std::string("0123456789abcdef")) ids.push_back(std::string(31, '0') + c);
    for (std::string id : {"", "short", "a-record-id-longer-than-thirty-two-characters"}) ids.push_back(id);

    for (const std::string& id : ids) {
        const auto number = static_cast<std::uint32_t>(expected.size());
        ASSERT_EQ(numbers.find(id), IdNumbers::kAbsent) << id;
        ASSERT_EQ(numbers.add(id, number), number) << id;
        expected.emplace(id, number);
        // Added again, an id keeps its first number.
        ASSERT_EQ(numbers.add(id, number + 1), number) << id;
    }
    EXPECT_EQ(numbers.size(), expected.size());
    for (const auto& [id, number] : expected) EXPECT_EQ(numbers.find(id), number) << id;
    EXPECT_EQ(numbers.find(std::string(31, '0') + 'g'), IdNumbers::kAbsent);

    // A copy holds the same; reserving room keeps every number.
    IdNumbers copy = numbers;
    copy.reserve(100'000);
    for (const auto& [id, number] : expected) EXPECT_EQ(copy.find(id), number) << id;
}

} // namespace
} // namespace qs::sync::detail
