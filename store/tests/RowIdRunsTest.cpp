// The runs of row ids against a plain list of ids, through the appends and
// purges a file sees, and the bytes kept in the file.
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <random>

#include "store/RowIdRuns.h"

namespace qs {
namespace {

// Compares the runs with a plain list in four ways: size, the forEach walk, at() for every index,
// and back(). The callback returns true on every id, and the visited list must still equal `ids`,
// so the walk has to reach every id in order with indices 0, 1, 2 and so on.
void expectSame(const RowIdRuns& runs, const std::vector<std::int64_t>& ids) {
    ASSERT_EQ(runs.size(), ids.size());
    std::vector<std::int64_t> visited;
    runs.forEach([&](std::size_t index, std::int64_t rowId) {
        EXPECT_EQ(index, visited.size());
        visited.push_back(rowId);
        return true;
    });
    EXPECT_EQ(visited, ids);
    // ASSERT inside the loop stops at the first index that differs, and the message names that
    // index.
    for (std::size_t i = 0; i < ids.size(); ++i) ASSERT_EQ(runs.at(i), ids[i]) << "index " << i;
    // back() is checked only when the list holds at least one id.
    if (!ids.empty()) {
        EXPECT_EQ(runs.back(), ids.back());
    }
}

// Seed 7 makes every run repeat the same 200 rounds. Each round takes 30 steps of appends or
// purges, and after each step the runs are checked against a plain vector and against an
// encode/decode round trip.
TEST(RowIdRuns, FollowAppendsAndPurgesAsAListOfIdsWould) {
    std::mt19937 random(7);
    for (int round = 0; round < 200; ++round) {
        RowIdRuns runs;
        std::vector<std::int64_t> ids;
        // Every third round starts at -5, so its ids run through negatives and across zero.
        std::int64_t next = round % 3 == 0 ? -5 : 1; // damaged files may hold any id
        for (int step = 0; step < 30; ++step) {
            // An empty list always appends. Otherwise about two steps in three append and the rest
            // purge.
            if (ids.empty() || random() % 3 != 0) {
                // One append in four skips three ids, so a new run has to begin. The others
                // continue the last run.
                next += random() % 4 == 0 ? 3 : 0; // a gap left by purges at the end
                // Each append adds 1 to 5 consecutive ids.
                for (int n = random() % 5 + 1; n > 0; --n) {
                    runs.push_back(next);
                    ids.push_back(next++);
                }
            } else {
                // Purge a few held ids, maybe the first or last, with ids
                // that are not held among them.
                std::vector<std::int64_t> purged = {ids[random() % ids.size()], ids.back(), next + 10};
                // The random pick may equal back() or front(), so `purged` can name an id twice.
                // next + 10 is above every held id, so erase also meets an id it does not hold.
                if (random() % 2) purged.push_back(ids.front());
                runs.erase(purged);
                // The model drops every id that appears anywhere in `purged`.
                std::erase_if(ids, [&](std::int64_t id) { return std::count(purged.begin(), purged.end(), id) > 0; });
            }
            ASSERT_NO_FATAL_FAILURE(expectSame(runs, ids)) << "round " << round << ", step " << step;
            // The bytes from encode must decode to runs equal to the current ones at every step.
            const std::optional<RowIdRuns> kept = RowIdRuns::decode(runs.encode());
            ASSERT_TRUE(kept);
            EXPECT_TRUE(*kept == runs);
        }
    }
}

// Holds ids at both ends of int64_t. The first erase takes both extremes and top - 2, leaving
// bottom + 1, 0 and top - 1. The second erase leaves only 0.
TEST(RowIdRuns, IdsAtTheEndsOfTheRange) {
    const std::int64_t top = std::numeric_limits<std::int64_t>::max();
    const std::int64_t bottom = std::numeric_limits<std::int64_t>::min();
    RowIdRuns runs;
    for (std::int64_t id : {bottom, bottom + 1, std::int64_t{0}, top - 2, top - 1, top}) runs.push_back(id);
    runs.erase({top, bottom, top - 2});
    expectSame(runs, {bottom + 1, 0, top - 1});
    runs.erase({top - 1, bottom + 1});
    expectSame(runs, {0});
}

// Builds raw input as 16 bytes per run: the first id, then the count, each as 8 bytes with the
// lowest byte first.
TEST(RowIdRuns, DecodeRefusesBytesItNeverWrote) {
    const auto bytes = [](std::vector<std::pair<std::int64_t, std::uint64_t>> runs) {
        std::string out;
        for (auto [first, count] : runs)
            for (std::uint64_t value : {static_cast<std::uint64_t>(first), count})
                for (int i = 0; i < 8; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
        return out;
    };
    const std::int64_t top = std::numeric_limits<std::int64_t>::max();
    // Empty input is accepted.
    EXPECT_TRUE(RowIdRuns::decode(""));
    EXPECT_TRUE(RowIdRuns::decode(bytes({{1, 5}, {8, 2}})));
    EXPECT_TRUE(RowIdRuns::decode(bytes({{top, 1}})));
    // A run from 1 with count top covers ids 1 through 1 + top - 1 = top, so back() is top and
    // size() is top.
    const std::optional<RowIdRuns> everyId = RowIdRuns::decode(bytes({{1, top}}));
    ASSERT_TRUE(everyId);
    EXPECT_EQ(everyId->back(), top);
    EXPECT_EQ(everyId->size(), static_cast<std::size_t>(top));
    // Each case breaks one rule. 15 bytes is not a whole number of runs. {1,5} ends at 5, so a run
    // at 6 touches it. {top,2} would need id top + 1. A run after one ending at top cannot come
    // later in order.
    const struct {
        const char* what;
        std::string bytes;
    } refused[] = {
        {"not whole runs", bytes({{1, 5}}).substr(0, 15)},
        {"an empty run", bytes({{1, 0}})},
        {"runs that touch", bytes({{1, 5}, {6, 2}})},
        {"runs that overlap", bytes({{1, 5}, {3, 2}})},
        {"runs out of order", bytes({{10, 1}, {1, 1}})},
        {"a run past the largest id", bytes({{top, 2}})},
        {"a count past every id", bytes({{1, ~std::uint64_t{0}}})},
        {"a run after one that ends at the largest id", bytes({{1, top}, {5, 1}})},
    };
    // The message names the case that decode accepted.
    for (const auto& c : refused) EXPECT_FALSE(RowIdRuns::decode(c.bytes)) << c.what;
}

} // namespace
} // namespace qs
