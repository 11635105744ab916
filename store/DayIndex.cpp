/*
 * Writes and reads the day index's head and blocks as little-endian integers of fixed size. It
 * also maps a date-time to its day number and that day to its block. put appends a value's low
 * bytes, least significant first, and Reader reads them back the same way, refusing any read
 * longer than what is left. Both decode functions accept only what encode writes. Sizes must match
 * exactly, days and ids must strictly rise, and every day must fall in its block.
 */
#include "store/DayIndex.h"

#include <algorithm>

namespace qs {
namespace {

void put(std::string& bytes, std::uint64_t value, int size) {
    // Least significant byte first: 0x0102 in two bytes is 02 01.
    for (int i = 0; i < size; ++i) bytes += static_cast<char>((value >> (8 * i)) & 0xFF);
}

// Reads the bytes one value at a time; once a read runs past the end every
// later read fails too.
class Reader {
public:
    explicit Reader(std::string_view bytes) : bytes_(bytes) {}
    bool get(std::uint64_t& value, int size) {
        // at_ only advances after this check, so it never passes the size and the subtraction
        // cannot wrap.
        if (bytes_.size() - at_ < static_cast<std::size_t>(size)) return false;
        value = 0;
        // Builds the value from the last byte down, so the first byte ends up lowest.
        for (int i = size - 1; i >= 0; --i) value = (value << 8) | static_cast<unsigned char>(bytes_[at_ + i]);
        at_ += static_cast<std::size_t>(size);
        return true;
    }
    bool get32(std::int32_t& value) {
        std::uint64_t raw = 0;
        if (!get(raw, 4)) return false;
        // Going through uint32 makes the top bit of the four bytes the sign.
        value = static_cast<std::int32_t>(static_cast<std::uint32_t>(raw));
        return true;
    }
    std::size_t left() const { return bytes_.size() - at_; }

private:
    std::string_view bytes_;
    std::size_t at_ = 0;
};

} // namespace

DayNumber DayNumberOf(DateTime value) { return static_cast<DayNumber>(DateOnly(value)); }

std::int32_t DayBlockOf(DayNumber day) {
    // Rounds down for negative days: days -1 and -256 are in block -1, and day -257 is in block
    // -2. The 64-bit negation keeps the lowest int32 from overflowing.
    return day >= 0 ? day / kDaysPerBlock : -((-static_cast<std::int64_t>(day) - 1) / kDaysPerBlock) - 1;
}

// The stamp, the field, the count of blocks and each block's number.
std::string DayIndexHead::encode() const {
    std::string bytes;
    put(bytes, static_cast<std::uint64_t>(stamp), 8);
    put(bytes, field, 4);
    put(bytes, blocks.size(), 4);
    for (const std::int32_t block : blocks) put(bytes, static_cast<std::uint32_t>(block), 4);
    return bytes;
}

std::optional<DayIndexHead> DayIndexHead::decode(std::string_view bytes) {
    Reader reader(bytes);
    DayIndexHead head;
    std::uint64_t stamp = 0, field = 0, count = 0;
    // What follows must be exactly count four-byte block numbers, so extra or missing bytes fail.
    if (!reader.get(stamp, 8) || !reader.get(field, 4) || !reader.get(count, 4) || reader.left() != count * 4)
        return std::nullopt;
    head.stamp = static_cast<std::int64_t>(stamp);
    head.field = static_cast<std::uint32_t>(field);
    std::optional<std::int32_t> previous;
    for (std::uint64_t i = 0; i < count; ++i) {
        std::int32_t block = 0;
        // Cannot fail, because the length was checked above.
        reader.get32(block);
        // Blocks must strictly rise, as encode writes them from the set; a repeat or a fall
        // rejects the bytes.
        if (previous && block <= *previous) return std::nullopt;
        head.blocks.insert(block);
        previous = block;
    }
    return head;
}

void DayBlock::add(DayNumber day, std::int64_t rowId) {
    std::vector<std::int64_t>& ids = days[day];
    // upper_bound keeps the ids in rising order.
    ids.insert(std::upper_bound(ids.begin(), ids.end(), rowId), rowId);
}

bool DayBlock::remove(DayNumber day, std::int64_t rowId) {
    const auto found = days.find(day);
    if (found == days.end()) return false;
    std::vector<std::int64_t>& ids = found->second;
    const auto at = std::lower_bound(ids.begin(), ids.end(), rowId);
    if (at == ids.end() || *at != rowId) return false;
    ids.erase(at);
    // A day with no ids left is dropped, so encode never writes a count of zero, which decode
    // rejects.
    if (ids.empty()) days.erase(found);
    return true;
}

// The block's number, the count of days, and for each day its number, the
// count of its row ids and the ids.
std::string DayBlock::encode(std::int32_t number) const {
    std::string bytes;
    put(bytes, static_cast<std::uint32_t>(number), 4);
    put(bytes, days.size(), 4);
    for (const auto& [day, ids] : days) {
        put(bytes, static_cast<std::uint32_t>(day), 4);
        put(bytes, ids.size(), 4);
        for (const std::int64_t id : ids) put(bytes, static_cast<std::uint64_t>(id), 8);
    }
    return bytes;
}

std::optional<DayBlock> DayBlock::decode(std::string_view bytes, std::int32_t number) {
    Reader reader(bytes);
    std::int32_t stored = 0;
    std::uint64_t dayCount = 0;
    // The stored number must be the block asked for, so one block's bytes cannot pass as
    // another's.
    if (!reader.get32(stored) || stored != number || !reader.get(dayCount, 4)) return std::nullopt;
    DayBlock block;
    for (std::uint64_t d = 0; d < dayCount; ++d) {
        std::int32_t day = 0;
        std::uint64_t count = 0;
        // Checking count against the bytes left comes before reserve, so a huge count read from
        // bad bytes never reaches the allocation.
        if (!reader.get32(day) || !reader.get(count, 4) || count == 0 || reader.left() / 8 < count) return std::nullopt;
        if (DayBlockOf(day) != number || (!block.days.empty() && day <= block.days.rbegin()->first))
            return std::nullopt;
        std::vector<std::int64_t>& ids = block.days[day];
        ids.reserve(count);
        for (std::uint64_t i = 0; i < count; ++i) {
            std::uint64_t id = 0;
            // Cannot fail, because room for count ids was checked above.
            reader.get(id, 8);
            if (!ids.empty() && static_cast<std::int64_t>(id) <= ids.back()) return std::nullopt;
            ids.push_back(static_cast<std::int64_t>(id));
        }
    }
    // Bytes left after the last day mean the block is not one this class wrote.
    if (reader.left() != 0) return std::nullopt;
    return block;
}

} // namespace qs
