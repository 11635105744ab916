// The fold's records: found by id and by identity whatever their number,
// each found record staying where it is as others are added.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "sync/exchange/FoldRecords.h"

namespace qs::sync {
namespace {

std::string IdOf(int n) {
    std::string id = std::to_string(n);
    return std::string(32 - id.size(), '0') + id;
}

TEST(FoldRecordsTest, ManyRecordsAreFoundByIdAndByIdentityAndStayWhereTheyAre) {
    FoldRecords records;
    const FoldRecords::Record& first = records.identify(1, IdOf(0));
    std::vector<const FoldRecords::Record*> made;
    for (int n = 0; n < 5000; ++n) {
        made.push_back(&records.identify(n + 1, IdOf(n)));
        records.values(IdOf(n)).push_back({"备注", std::to_string(n)});
    }
    // Ids of other lengths are records as well.
    records.values("short").push_back({"备注", "短"});
    EXPECT_EQ(records.size(), 5001u);
    EXPECT_EQ(&first, made.front());
    for (int n = 0; n < 5000; ++n) {
        const FoldRecords::Record* record = records.find(IdOf(n));
        ASSERT_EQ(record, made[n]) << n;
        EXPECT_EQ(record->uid, IdOf(n));
        EXPECT_EQ(record->identity, n + 1);
        EXPECT_EQ(record->values, (history::RecordTexts{{"备注", std::to_string(n)}}));
        EXPECT_EQ(records.ofIdentity(n + 1), record);
    }
    EXPECT_FALSE(records.find(IdOf(5000)));
    EXPECT_FALSE(records.find(IdOf(1).substr(1)));
    EXPECT_FALSE(records.ofIdentity(5001));
    ASSERT_TRUE(records.find("short"));
    EXPECT_FALSE(records.find("short")->identified);

    const std::vector<const FoldRecords::Record*> byId = records.inIdOrder();
    ASSERT_EQ(byId.size(), records.size());
    EXPECT_TRUE(std::is_sorted(byId.begin(), byId.end(), [](auto* a, auto* b) { return a->uid < b->uid; }));
    records.clear();
    EXPECT_FALSE(records.find(IdOf(0)));
    EXPECT_FALSE(records.ofIdentity(1));
}

// An identity given to another record names that one from then on; the
// record it named keeps its own identity. link() names without giving.
TEST(FoldRecordsTest, AnIdentityNamesTheRecordItWasLastGivenTo) {
    FoldRecords records;
    records.identify(7, IdOf(1));
    records.identify(7, IdOf(2));
    EXPECT_EQ(records.ofIdentity(7)->uid, IdOf(2));
    EXPECT_EQ(records.find(IdOf(1))->identity, 7);
    records.identify(8, IdOf(2));
    EXPECT_EQ(records.ofIdentity(7)->uid, IdOf(2));
    EXPECT_EQ(records.ofIdentity(8)->uid, IdOf(2));

    EXPECT_TRUE(records.link(9, IdOf(3)));
    EXPECT_FALSE(records.link(9, IdOf(1)));
    EXPECT_EQ(records.ofIdentity(9)->uid, IdOf(3));
    EXPECT_FALSE(records.find(IdOf(3))->identified);
}

} // namespace
} // namespace qs::sync
