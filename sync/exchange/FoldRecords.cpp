#include "sync/exchange/FoldRecords.h"

#include <algorithm>
#include <functional>

namespace qs::sync {
namespace {

std::uint32_t HashOf(std::string_view uid) { return static_cast<std::uint32_t>(std::hash<std::string_view>{}(uid)); }

} // namespace

void FoldRecords::clear() {
    records_.clear();
    slots_.clear();
    byIdentity_.clear();
}

void FoldRecords::reserve(std::size_t count) {
    grow(count);
    byIdentity_.reserve(count);
}

FoldRecords::Record* FoldRecords::find(std::string_view uid) {
    return const_cast<Record*>(std::as_const(*this).find(uid));
}

const FoldRecords::Record* FoldRecords::find(std::string_view uid) const {
    if (slots_.empty()) return nullptr;
    const Slot& slot = slots_[slotOf(uid, HashOf(uid))];
    return slot.number == kFree ? nullptr : &records_[slot.number];
}

FoldRecords::Record& FoldRecords::at(std::string_view uid) {
    grow(records_.size() + 1);
    const std::uint32_t hash = HashOf(uid);
    Slot& slot = slots_[slotOf(uid, hash)];
    if (slot.number == kFree) {
        slot = {hash, static_cast<std::uint32_t>(records_.size())};
        records_.emplace_back().uid = uid;
    }
    return records_[slot.number];
}

FoldRecords::Record& FoldRecords::identify(std::int64_t identity, std::string_view uid) {
    Record& record = at(uid);
    record.identified = true;
    record.identity = identity;
    byIdentity_.insert_or_assign(identity, slots_[slotOf(uid, HashOf(uid))].number);
    return record;
}

bool FoldRecords::link(std::int64_t identity, std::string_view uid) {
    at(uid);
    return byIdentity_.try_emplace(identity, slots_[slotOf(uid, HashOf(uid))].number).second;
}

const FoldRecords::Record* FoldRecords::ofIdentity(std::int64_t identity) const {
    const auto found = byIdentity_.find(identity);
    return found == byIdentity_.end() ? nullptr : &records_[found->second];
}

std::vector<std::pair<std::int64_t, const FoldRecords::Record*>> FoldRecords::identitiesInOrder() const {
    std::vector<std::pair<std::int64_t, const Record*>> identities;
    identities.reserve(byIdentity_.size());
    for (const auto& [identity, number] : byIdentity_) identities.emplace_back(identity, &records_[number]);
    std::sort(identities.begin(), identities.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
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
    for (std::size_t at = hash & mask;; at = (at + 1) & mask) {
        const Slot& slot = slots_[at];
        if (slot.number == kFree || (slot.hash == hash && records_[slot.number].uid == uid)) return at;
    }
}

void FoldRecords::grow(std::size_t count) {
    if (count * 4 <= slots_.size() * 3) return;
    std::size_t size = 16;
    while (count * 4 > size * 3) size *= 2;
    std::vector<Slot> old(size);
    old.swap(slots_);
    const std::size_t mask = size - 1;
    for (const Slot& slot : old) {
        if (slot.number == kFree) continue;
        std::size_t at = slot.hash & mask;
        while (slots_[at].number != kFree) at = (at + 1) & mask;
        slots_[at] = slot;
    }
}

} // namespace qs::sync
