#pragma once
// The records of a file by the day of one of their date-time fields: for
// each day, the row ids of the records whose field falls on it. The index is
// kept in the file beside the records, in blocks of kDaysPerBlock days, each
// sealed on its own, so that finding a day opens one block and a write
// rewrites only the blocks of the days it touches. A head, sealed too,
// names the field, the blocks that hold days, and the stamp of the write
// that left the index; the index is trusted only while that stamp is the
// file's (see RecordDatabase).
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "store/DateTime.h"

namespace qs {

// A day as a whole number: DateOnly of a value.
using DayNumber = std::int32_t;

inline constexpr DayNumber kDaysPerBlock = 256;

DayNumber DayNumberOf(DateTime value);
// The block that holds `day`: days counted in blocks of kDaysPerBlock.
std::int32_t DayBlockOf(DayNumber day);

struct DayIndexHead {
    std::int64_t stamp = 0;        // of the write that left the index
    std::uint32_t field = 0;       // the date-time field it follows
    std::set<std::int32_t> blocks; // the blocks that hold at least one day

    std::string encode() const;
    // Nothing for bytes that are not a head this class wrote.
    static std::optional<DayIndexHead> decode(std::string_view bytes);
};

// The days of one block: each day with the row ids of its records, rising.
struct DayBlock {
    std::map<DayNumber, std::vector<std::int64_t>> days;

    void add(DayNumber day, std::int64_t rowId);
    // False when the day does not hold that row id.
    bool remove(DayNumber day, std::int64_t rowId);
    bool empty() const { return days.empty(); }

    std::string encode(std::int32_t number) const;
    // Nothing for bytes that are not block `number` as this class wrote it
    // (a day outside the block, ids out of order, a count that does not fit).
    static std::optional<DayBlock> decode(std::string_view bytes, std::int32_t number);
};

} // namespace qs
