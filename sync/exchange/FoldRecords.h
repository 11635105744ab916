#pragma once
// The records the exchange's fold knows, looked up for every entry folded:
// each record's id held once, in the record, with its identity in the log
// and its values. A flat table of record numbers finds a record by its id
// (a slot or a few neighbours, then the id's text once), and another the
// record that last had an identity. Records stay where
// they are as others are added: a record found stays valid.
#include <cstdint>
#include <deque>
#include <limits>
#include <string_view>
#include <utility>
#include <vector>

#include "history/core/Entry.h"
#include "sync/core/Message.h"

namespace qs::sync {

class FoldRecords {
public:
    struct Record {
        RecordId uid;
        bool identified = false; // its identity known (the record present or removed)
        std::int64_t identity = 0;
        bool held = false; // its values known
        history::RecordTexts values;
    };

    std::size_t size() const { return records_.size(); }
    const std::deque<Record>& all() const { return records_; }
    void clear();
    void reserve(std::size_t count);

    // The record `uid`, nullptr when the fold knows nothing of it.
    Record* find(std::string_view uid);
    const Record* find(std::string_view uid) const;
    // The record `uid`, made (knowing nothing) when new.
    Record& at(std::string_view uid);
    // The values of `uid`, made empty when the fold held none.
    history::RecordTexts& values(std::string_view uid) {
        Record& record = at(uid);
        record.held = true;
        return record.values;
    }

    // The record `uid` has the identity `identity`, and is the record of
    // that identity (an identity given to another record before is taken
    // from it; that record keeps its own identity until told otherwise).
    Record& identify(std::int64_t identity, std::string_view uid);
    // Only the second half: `uid` is the record of `identity`. False when
    // the identity named a record already.
    bool link(std::int64_t identity, std::string_view uid);
    // The record that last had `identity`, nullptr when none.
    const Record* ofIdentity(std::int64_t identity) const;

    // The identities with their records, by identity; the records by id.
    std::vector<std::pair<std::int64_t, const Record*>> identitiesInOrder() const;
    std::vector<const Record*> inIdOrder() const;

private:
    static constexpr std::uint32_t kFree = std::numeric_limits<std::uint32_t>::max();
    struct Slot {
        std::uint32_t hash = 0; // the id's hash, compared before its text
        std::uint32_t number = kFree;
    };
    struct IdentitySlot {
        std::int64_t identity = 0;
        std::uint32_t number = kFree;
    };

    // The slot that holds `uid`, or the free one where it goes.
    std::size_t slotOf(std::string_view uid, std::uint32_t hash) const;
    std::size_t slotOf(std::int64_t identity) const;
    // Room for `count` ids, and for `identities` identities.
    void grow(std::size_t count);
    void growIdentities(std::size_t identities);
    // The number of the record `uid`, made when new.
    std::uint32_t numberOf(std::string_view uid);

    std::deque<Record> records_;
    // Each a power of two of slots, at most 3/4 taken.
    std::vector<Slot> slots_;
    std::vector<IdentitySlot> identitySlots_;
    std::size_t identities_ = 0;
};

} // namespace qs::sync
