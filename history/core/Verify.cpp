/*
 * Checks a record file's history in one forward pass over the journal, then one pass over the
 * records. Verify reads entries from number 1 and checks the numbering, that each entry reads, its
 * head line, the hash chain, that 起始 comes only at entry 1, and the subject identity, keeping the
 * first failure as a chain break. Each entry that passes is hashed into the chain, matched against
 * the given heads and handed to Replay. Replay keeps, per record identity, the digest and liveness
 * its last entry left, plus the digests records had at 起始. Replay::compare then holds the file's
 * records and the 起始 digest against that state, and the lower-numbered of the two breaks is
 * reported.
 */
#include "history/core/Verify.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <unordered_map>

#include "store/StoreErrors.h"

namespace qs::history {
namespace {

std::string entryName(std::int64_t number) { return "第" + std::to_string(number) + "条修改记录"; }

// What the entries replayed so far say of one record.
struct Touched {
    std::string digest;    // its values after the last entry ("-": unknown)
    std::int64_t last = 0; // that entry
    bool live = true;      // false once an entry removed it
};

class Replay {
public:
    // One entry's head line, in number order.
    void apply(const HeadLine& head) {
        if (head.action == Action::Start) {
            // Only the digest of the records at 起始 is kept here; it is checked in compare, once
            // start_ has been rebuilt.
            startDigest_ = std::string(head.digestBefore);
            return;
        }
        if (head.action == Action::Note) return;
        auto found = touched_.find(head.identity);
        if (head.action == Action::Add) {
            // Adding an identity that is still live is a break; an identity whose last entry
            // removed it may be added again.
            if (found != touched_.end() && found->second.live)
                breakAt(head.number, head.identity, entryName(head.number) + "添加的记录在此之前已经存在");
            touched_[head.identity] = {std::string(head.digestAfter), head.number, true};
            return;
        }
        if (found == touched_.end()) {
            // No earlier entry touched this record, so its before digest is its value at 起始, kept
            // for the start check.
            start_[head.identity] = std::string(head.digestBefore);
        } else if (!found->second.live) {
            breakAt(head.number, head.identity,
                    entryName(head.number) + "改动的记录已被" + entryName(found->second.last) + "删除");
        } else if (head.digestBefore != "-" && found->second.digest != "-" &&
                   head.digestBefore != found->second.digest) {
            breakAt(head.number, head.identity,
                    entryName(head.number) + "记下的修改前的值与" + entryName(found->second.last) + "记下的不符");
        }
        // A Remove leaves the record known but not live, so a later entry on it, or the record
        // found in the file, is a break.
        touched_[head.identity] = {std::string(head.digestAfter), head.number, head.action != Action::Remove};
    }

    // The records as they are now, after the last entry.
    bool compare(RecordStore& store) {
        const std::vector<std::string> names = FieldNamesOf(store.Fields());
        std::unordered_map<std::int64_t, bool> seen;
        const bool read = store.ReadAll([&](const RecordStore::RecordRead& record) {
            const std::int64_t identity = store.RecordIdentity(record.recordNumber);
            // An unreadable record gets "-", which never equals a recorded hex digest, so a
            // touched record that cannot be read breaks at its last entry.
            const std::string digest = record.code == err::kNone ? ValuesDigest(TextsOf(names, record.values)) : "-";
            const auto found = touched_.find(identity);
            if (found == touched_.end()) {
                // No entry ever touched this record, so its current digest is also its digest at
                // 起始.
                start_[identity] = digest;
                return true;
            }
            seen[identity] = true;
            const std::string number = std::to_string(record.recordNumber);
            if (!found->second.live)
                breakAt(found->second.last, identity,
                        "第" + number + "条记录已被" + entryName(found->second.last) + "删除，却又出现，没有修改记录");
            else if (found->second.digest != digest)
                breakAt(found->second.last, identity,
                        "第" + number + "条记录在" + entryName(found->second.last) + "之后被改动，没有修改记录");
            return true;
        });
        if (!read) return false;
        // Records the history still holds live but the file no longer has were removed without an
        // entry.
        for (const auto& [identity, touched] : touched_)
            if (touched.live && !seen.contains(identity))
                breakAt(touched.last, identity, entryName(touched.last) + "记下的记录已不在，删除它的修改记录没有留下");
        // start_ now holds every record present at 起始: untouched ones at their current digest,
        // touched ones at the before digest of their first entry. A mismatch is charged to 起始,
        // entry 1, with no record.
        if (startDigest_ && StartDigest(start_) != *startDigest_)
            breakAt(1, 0, "修改记录开始以来，有记录被改动、删除或加入而没有修改记录：与起始时记下的记录对不上");
        return true;
    }

    const std::optional<Break>& first() const { return first_; }
    void breakAt(std::int64_t entry, std::int64_t identity, std::string reason) {
        // The earliest entry wins, and on equal numbers the first one reported stays. Example:
        // breaks reported at entries 9, 4 and then 4 again keep the first break at 4.
        if (first_ && first_->entry <= entry) return;
        // recordNumber stays 0 here; Verify fills it in from identity_ when this break is the one
        // reported.
        first_ = Break{entry, 0, std::move(reason)};
        identity_ = identity;
    }
    std::int64_t brokenIdentity() const { return identity_; }

private:
    std::unordered_map<std::int64_t, Touched> touched_;
    std::map<std::int64_t, std::string> start_; // the records as they were at 起始
    std::optional<std::string> startDigest_;
    std::optional<Break> first_;
    std::int64_t identity_ = 0;
};

std::string lowered(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

} // namespace

bool IsHeadText(std::string_view text) {
    // A 16-digit sheet prefix passes and 15 digits fail; either case passes, since Verify
    // lowercases heads before matching.
    return text.size() >= 16 && text.size() <= 64 &&
           std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isxdigit(c) != 0; });
}

std::optional<Verdict> Verify(RecordStore& store, const std::vector<std::string>& heads) {
    Verdict verdict;
    std::vector<std::string> wanted;
    for (const std::string& head : heads) wanted.push_back(lowered(head));
    std::vector<bool> found(wanted.size(), false);
    std::optional<Break> chainBreak;
    Replay replay;
    std::string previous(kNoHash);
    // Numbers must run 1, 2, 3 with no gap; a gap is charged to the missing number, not to the
    // entry that was read.
    std::int64_t expected = 1;
    const auto breakChain = [&](std::int64_t entry, std::string reason) {
        chainBreak = Break{entry, 0, std::move(reason)};
        return false;
    };
    const bool read = store.ReadJournal({}, [&](const JournalRead& read) {
        const std::int64_t number = read.entry.number;
        if (number != expected) return breakChain(expected, entryName(expected) + "不见了");
        if (read.code != err::kNone) return breakChain(number, entryName(number) + "已损坏或在文件中被改动、移动过");
        const std::optional<HeadLine> head = ReadHeadLine(read.entry.bytes);
        if (!head || head->number != number) return breakChain(number, entryName(number) + "的内容不是本程序写下的");
        // previous starts at kNoHash, so entry 1 must carry kNoHash as its previous hash.
        if (head->previousHash != previous)
            return breakChain(number, entryName(number) + "与前一条接不上：前一条被改动、删除或调换过");
        if ((number == 1) != (head->action == Action::Start))
            return breakChain(number,
                              number == 1 ? entryName(1) + "不是起始记录" : entryName(number) + "是第二个起始记录");
        if (read.entry.subject != head->identity) return breakChain(number, entryName(number) + "的记录编号与内容不符");
        // The hash of these bytes is both the previous hash the next entry must carry and, after
        // the last entry, the head.
        previous = HashOf(read.entry.bytes);
        for (std::size_t i = 0; i < wanted.size(); ++i)
            if (!found[i] && previous.starts_with(wanted[i])) found[i] = true;
        replay.apply(*head);
        ++expected;
        return true;
    });
    if (!read) return std::nullopt;
    // Counts only the entries that passed every check, since expected advances only at the end of
    // a passing entry.
    verdict.entries = expected - 1;
    if (verdict.entries > 0) verdict.head.hash = previous;
    verdict.head.entries = verdict.entries;
    // After a chain break the replay stopped early, so the records are not held against it and
    // compare is skipped.
    if (!chainBreak && !replay.compare(store)) return std::nullopt;
    verdict.broken = replay.first();
    // On equal entry numbers the chain break is reported and carries no record number.
    if (chainBreak && (!verdict.broken || chainBreak->entry <= verdict.broken->entry))
        verdict.broken = chainBreak;
    else if (verdict.broken && replay.brokenIdentity() != 0)
        verdict.broken->recordNumber = store.RecordNumberOf(replay.brokenIdentity());
    for (std::size_t i = 0; i < wanted.size(); ++i)
        if (!found[i]) verdict.missingHeads.push_back(heads[i]);
    return verdict;
}

} // namespace qs::history
