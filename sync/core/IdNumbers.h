#pragma once
// Ids (a record's, a machine's) to the small numbers the merge gives them,
// looked up for every change applied. Ids of 32 characters, which every
// record and machine has, are held in one flat table, each in its slot
// beside its number: a lookup reads a slot or a few neighbours, not a node,
// then the id's own text apart. Ids of any other length go to a map.
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace qs::sync::detail {

class IdNumbers {
public:
    static constexpr std::uint32_t kAbsent = std::numeric_limits<std::uint32_t>::max();

    std::size_t size() const { return count_ + others_.size(); }

    // The number of `id`, kAbsent when it has none.
    std::uint32_t find(std::string_view id) const {
        if (id.size() != kIdSize) {
            auto found = others_.find(std::string(id));
            return found == others_.end() ? kAbsent : found->second;
        }
        return slots_.empty() ? kAbsent : slots_[slotOf(id)].number;
    }

    // The number of `id`: the one it has, or else `number`, given it now.
    std::uint32_t add(std::string_view id, std::uint32_t number) {
        if (id.size() != kIdSize) return others_.emplace(std::string(id), number).first->second;
        reserve(count_ + 1);
        Slot& slot = slots_[slotOf(id)];
        if (slot.number == kAbsent) {
            std::memcpy(slot.id, id.data(), kIdSize);
            slot.number = number;
            ++count_;
        }
        return slot.number;
    }

    // Room for `count` ids of 32 characters, the table at most 3/4 full.
    void reserve(std::size_t count) {
        if (count * 4 <= slots_.size() * 3) return;
        std::size_t size = 16;
        while (count * 4 > size * 3) size *= 2;
        std::vector<Slot> old(size);
        old.swap(slots_);
        for (const Slot& slot : old)
            if (slot.number != kAbsent) slots_[slotOf({slot.id, kIdSize})] = slot;
    }

private:
    static constexpr std::size_t kIdSize = 32;

    struct Slot {
        char id[kIdSize] = {};
        std::uint32_t number = kAbsent;
    };

    // The slot that holds `id`, or the free one where it goes (the table
    // is never full).
    std::size_t slotOf(std::string_view id) const {
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t at = std::hash<std::string_view>{}(id)&mask;; at = (at + 1) & mask) {
            const Slot& slot = slots_[at];
            if (slot.number == kAbsent || std::memcmp(slot.id, id.data(), kIdSize) == 0) return at;
        }
    }

    std::vector<Slot> slots_; // a power of two of them
    std::size_t count_ = 0;
    std::unordered_map<std::string, std::uint32_t> others_;
};

} // namespace qs::sync::detail
