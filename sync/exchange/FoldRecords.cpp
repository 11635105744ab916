/*
 * Holds every record the fold knows in a deque, whose elements never move as more are added, and
 * finds them through two open-addressed tables of record numbers probed linearly: one by id, one
 * by identity. Each table is a power of two at most three quarters full, so every probe reaches a
 * free slot. Each adding call grows a table before probing it, since growing moves every slot.
 */
#include "sync/exchange/FoldRecords.h"

#include <algorithm>
#include <functional>

namespace qs::sync {
namespace {

// Cut to 32 bits to fit Slot::hash; grow() reuses the stored value rather than hashing the id
// again.
std::uint32_t HashOf(std::string_view uid) { return static_cast<std::uint32_t>(std::hash<std::string_view>{}(uid)); }

// Identities are mostly numbers in a row: spread over the table.
std::size_t IdentityHash(std::int64_t identity) {
    // Takes bits from 32 up of the product, not the identity's low bits, which for identities in a
    // row would fill neighbouring slots.
    return static_cast<std::size_t>((static_cast<std::uint64_t>(identity) * 0x9E3779B97F4A7C15ull) >> 32);
}

// The slots a table of `count` entries needs, at most 3/4 taken: `size` as
// it is when that is room enough.
std::size_t TableSize(std::size_t count, std::size_t size) {
    // Example: 12 entries fit 16 slots (48 ≤ 48), 13 do not (52 > 48) and get 32; a count of 0
    // keeps an empty table.
    if (count * 4 <= size * 3) return size;
    std::size_t grown = 16;
    while (count * 4 > grown * 3) grown *= 2;
    return grown;
}

} // namespace

void FoldRecords::clear() {
    records_.clear();
    slots_.clear();
    identitySlots_.clear();
    identities_ = 0;
}

void FoldRecords::reserve(std::size_t count) {
    grow(count);
    growIdentities(count);
}

FoldRecords::Record* FoldRecords::find(std::string_view uid) {
    return const_cast<Record*>(std::as_const(*this).find(uid));
}

const FoldRecords::Record* FoldRecords::find(std::string_view uid) const {
    // slotOf has no mask on an empty table, so lookups return here until an add grows it.
    if (slots_.empty()) return nullptr;
    const Slot& slot = slots_[slotOf(uid, HashOf(uid))];
    return slot.number == kFree ? nullptr : &records_[slot.number];
}

FoldRecords::Record& FoldRecords::at(std::string_view uid) { return records_[numberOf(uid)]; }

std::uint32_t FoldRecords::numberOf(std::string_view uid) {
    // Grows before finding the slot, since growing rehashes and would leave a slot index found
    // earlier pointing into the old table.
    grow(records_.size() + 1);
    const std::uint32_t hash = HashOf(uid);
    Slot& slot = slots_[slotOf(uid, hash)];
    if (slot.number == kFree) {
        // The record's number is its place in the deque; only clear() removes records, so numbers
        // stay valid.
        slot = {hash, static_cast<std::uint32_t>(records_.size())};
        records_.emplace_back().uid = uid;
    }
    return slot.number;
}

FoldRecords::Record& FoldRecords::identify(std::int64_t identity, std::string_view uid) {
    const std::uint32_t number = numberOf(uid);
    growIdentities(identities_ + 1);
    IdentitySlot& slot = identitySlots_[slotOf(identity)];
    if (slot.number == kFree) ++identities_;
    // Replaces any earlier record's number; that record's own identity field is left as it was.
    slot = {identity, number};
    Record& record = records_[number];
    record.identified = true;
    record.identity = identity;
    return record;
}

bool FoldRecords::link(std::int64_t identity, std::string_view uid) {
    // The record is made even when false is returned, and only the table is written: the record's
    // identified and identity are left for the caller to set.
    const std::uint32_t number = numberOf(uid);
    growIdentities(identities_ + 1);
    IdentitySlot& slot = identitySlots_[slotOf(identity)];
    if (slot.number != kFree) return false;
    slot = {identity, number};
    ++identities_;
    return true;
}

const FoldRecords::Record* FoldRecords::ofIdentity(std::int64_t identity) const {
    if (identitySlots_.empty()) return nullptr;
    const IdentitySlot& slot = identitySlots_[slotOf(identity)];
    return slot.number == kFree ? nullptr : &records_[slot.number];
}

std::vector<std::pair<std::int64_t, const FoldRecords::Record*>> FoldRecords::identitiesInOrder() const {
    std::vector<std::pair<std::int64_t, const Record*>> identities;
    identities.reserve(identities_);
    for (const IdentitySlot& slot : identitySlots_)
        if (slot.number != kFree) identities.emplace_back(slot.identity, &records_[slot.number]);
    std::sort(identities.begin(), identities.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    return identities;
}

std::vector<const FoldRecords::Record*> FoldRecords::inIdOrder() const {
    std::vector<const Record*> records;
    records.reserve(records_.size());
    for (const Record& record : records_) records.push_back(&record);
    std::sort(records.begin(), records.end(), [](const Record* a, const Record* b) { return a->uid < b->uid; });
    return records;
}

std::size_t FoldRecords::slotOf(std::string_view uid, std::uint32_t hash) const {
    const std::size_t mask = slots_.size() - 1;
    // Stops at a free slot or at uid's, comparing the stored hash first so most mismatches cost no
    // string compare.
    for (std::size_t at = hash & mask;; at = (at + 1) & mask) {
        const Slot& slot = slots_[at];
        if (slot.number == kFree || (slot.hash == hash && records_[slot.number].uid == uid)) return at;
    }
}

std::size_t FoldRecords::slotOf(std::int64_t identity) const {
    const std::size_t mask = identitySlots_.size() - 1;
    for (std::size_t at = IdentityHash(identity) & mask;; at = (at + 1) & mask) {
        const IdentitySlot& slot = identitySlots_[at];
        if (slot.number == kFree || slot.identity == identity) return at;
    }
}

void FoldRecords::growIdentities(std::size_t identities) {
    const std::size_t size = TableSize(identities, identitySlots_.size());
    if (size == identitySlots_.size()) return;
    std::vector<IdentitySlot> old(size);
    // After the swap the new, all-free table is in place and `old` holds the previous slots, so
    // slotOf probes the new one.
    old.swap(identitySlots_);
    for (const IdentitySlot& slot : old)
        if (slot.number != kFree) identitySlots_[slotOf(slot.identity)] = slot;
}

void FoldRecords::grow(std::size_t count) {
    const std::size_t size = TableSize(count, slots_.size());
    if (size == slots_.size()) return;
    std::vector<Slot> old(size);
    old.swap(slots_);
    const std::size_t mask = size - 1;
    for (const Slot& slot : old) {
        if (slot.number == kFree) continue;
        // Each id was in the old table once, so slots are placed by stored hash without comparing
        // ids.
        std::size_t at = slot.hash & mask;
        while (slots_[at].number != kFree) at = (at + 1) & mask;
        slots_[at] = slot;
    }
}

} // namespace qs::sync
