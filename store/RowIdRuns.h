#pragma once
// The row ids of a file's records, in order, held as runs of consecutive
// ids. Records are appended with the next id, so a file holds one run until
// a record in the middle is purged; each such purge adds at most one run.
// The runs are small enough to be kept in the file itself and read back at
// the next opening instead of walking every row.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qs {

class RowIdRuns {
public:
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    // The row id of the record at `index` (in range).
    std::int64_t at(std::size_t index) const;
    // The index of the record with row id `rowId`; nothing when none has it.
    std::optional<std::size_t> indexOf(std::int64_t rowId) const;
    std::int64_t front() const { return runs_.front().first; }
    // Counted from the run's first id without passing the last: a run may
    // end at the largest id.
    std::int64_t back() const { return runs_.back().first + static_cast<std::int64_t>(runs_.back().count - 1); }

    // Adds `rowId`, which is above every id held.
    void push_back(std::int64_t rowId);
    // Removes the ids in `rowIds` that are held; the others are ignored.
    void erase(std::vector<std::int64_t> rowIds);
    void clear();

    // Calls `visit(index, rowId)` for every record in order; stops when it
    // returns false.
    template <typename Visit>
    void forEach(Visit&& visit) const {
        std::size_t index = 0;
        for (const Run& run : runs_)
            for (std::size_t i = 0; i < run.count; ++i, ++index)
                if (!visit(index, run.first + static_cast<std::int64_t>(i))) return;
    }

    // The runs as bytes to keep in the file, and back; `decode` refuses
    // bytes that are not runs this class wrote (overlapping, out of order
    // or empty runs).
    std::string encode() const;
    static std::optional<RowIdRuns> decode(std::string_view bytes);

    bool operator==(const RowIdRuns& other) const { return runs_ == other.runs_; }

private:
    struct Run {
        std::int64_t first;
        std::uint64_t count;
        bool operator==(const Run&) const = default;
    };
    void append(Run run);

    std::vector<Run> runs_;
    std::vector<std::size_t> starts_; // the index of each run's first record
    std::size_t size_ = 0;
};

} // namespace qs
