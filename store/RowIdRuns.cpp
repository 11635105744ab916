/*
 * Keeps a list of row ids as runs of consecutive ids (first id and count), with the list index of
 * each run's first id beside it, so positions and ids map to each other by binary search.
 * push_back grows the last run or starts one, erase rebuilds the runs around removed ids, and
 * encode and decode turn each run into 16 bytes and back, decode accepting only ascending runs
 * with gaps between them.
 */
#include "store/RowIdRuns.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace qs {
namespace {

constexpr std::size_t kRunBytes = 16; // first id and count, 8 bytes each, least significant first

void putInteger(std::string& bytes, std::uint64_t value) {
    for (int i = 0; i < 8; ++i) bytes += static_cast<char>((value >> (8 * i)) & 0xFF);
}

// Reads the first 8 bytes as putInteger wrote them, folding from index 7 down to the least
// significant byte; the view must hold at least 8 bytes.
std::uint64_t getInteger(std::string_view bytes) {
    std::uint64_t value = 0;
    for (int i = 7; i >= 0; --i) value = (value << 8) | static_cast<unsigned char>(bytes[i]);
    return value;
}

} // namespace

// index must be below the size. Example: runs {10,3},{20,2} have starts {0,3}; index 4 lands in
// run 1, after the last start not above it, giving 20 + (4 - 3) = 21.
std::int64_t RowIdRuns::at(std::size_t index) const {
    const auto after = std::upper_bound(starts_.begin(), starts_.end(), index);
    const std::size_t run = static_cast<std::size_t>(after - starts_.begin()) - 1;
    return runs_[run].first + static_cast<std::int64_t>(index - starts_[run]);
}

// The search on first ids needs runs in ascending order, as decode requires. With the runs above,
// 21 gives 3 + 1 = 4; 15 lies past run 0's 3 ids and 5 lies before every run, so both give
// nothing.
std::optional<std::size_t> RowIdRuns::indexOf(std::int64_t rowId) const {
    const auto after = std::upper_bound(runs_.begin(), runs_.end(), rowId,
                                        [](std::int64_t id, const Run& run) { return id < run.first; });
    if (after == runs_.begin()) return std::nullopt;
    const std::size_t run = static_cast<std::size_t>(after - runs_.begin()) - 1;
    const std::uint64_t offset = static_cast<std::uint64_t>(rowId) - static_cast<std::uint64_t>(runs_[run].first);
    if (offset >= runs_[run].count) return std::nullopt;
    return starts_[run] + static_cast<std::size_t>(offset);
}

void RowIdRuns::append(Run run) {
    runs_.push_back(run);
    starts_.push_back(size_);
    size_ += run.count;
}

void RowIdRuns::push_back(std::int64_t rowId) {
    if (!runs_.empty() && rowId - 1 == back()) {
        ++runs_.back().count;
        ++size_;
        return;
    }
    append({rowId, 1});
}

// Ids are subtracted as unsigned numbers: a run may span more than half the
// range of ids.
void RowIdRuns::erase(std::vector<std::int64_t> rowIds) {
    std::sort(rowIds.begin(), rowIds.end());
    const auto distance = [](std::int64_t from, std::int64_t to) {
        return static_cast<std::uint64_t>(to) - static_cast<std::uint64_t>(from);
    };
    // clear() also resets starts_ and size_, which append then builds up again from zero.
    const std::vector<Run> old = std::exchange(runs_, {});
    clear();
    auto removed = rowIds.begin();
    for (const Run& run : old) {
        const std::int64_t last = run.first + static_cast<std::int64_t>(run.count - 1);
        std::int64_t first = run.first; // the first id of the run not yet kept or removed
        bool rest = true;
        // The iterator only moves forward, since both runs and ids ascend, and ids outside every
        // run are stepped over. Example: run {10,5} with 11 and 14 removed keeps {10,1} and
        // {12,2}; a repeated 11 adds nothing, as first is already 12.
        for (removed = std::lower_bound(removed, rowIds.end(), first); removed != rowIds.end() && *removed <= last;
             ++removed) {
            if (*removed > first) append({first, distance(first, *removed)});
            if (*removed == last) {
                rest = false;
                break;
            }
            first = std::max(first, *removed + 1);
        }
        // Keeps the ids after the last removed one, unless that removed id was the run's last.
        if (rest) append({first, distance(first, last) + 1});
    }
}

void RowIdRuns::clear() {
    runs_.clear();
    starts_.clear();
    size_ = 0;
}

std::string RowIdRuns::encode() const {
    std::string bytes;
    bytes.reserve(runs_.size() * kRunBytes);
    for (const Run& run : runs_) {
        putInteger(bytes, static_cast<std::uint64_t>(run.first));
        putInteger(bytes, run.count);
    }
    return bytes;
}

std::optional<RowIdRuns> RowIdRuns::decode(std::string_view bytes) {
    // A length that is not a multiple of 16 ends in a partial run.
    if (bytes.size() % kRunBytes != 0) return std::nullopt;
    RowIdRuns runs;
    for (std::size_t at = 0; at < bytes.size(); at += kRunBytes) {
        const auto first = static_cast<std::int64_t>(getInteger(bytes.substr(at, 8)));
        const std::uint64_t count = getInteger(bytes.substr(at + 8, 8));
        // Each run starts above the end of the one before it, with a gap
        // between (touching runs are one), and ends within the id range.
        const auto last = static_cast<__int128>(first) + count - 1;
        const bool fits = count > 0 && last <= std::numeric_limits<std::int64_t>::max() &&
                          (runs.runs_.empty() || first > static_cast<__int128>(runs.back()) + 1);
        if (!fits) return std::nullopt;
        runs.append({first, count});
    }
    return runs;
}

} // namespace qs
