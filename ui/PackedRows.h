#pragma once
// The rows of a report list with their texts packed: a row is its cell
// count followed by its cells, a cell its length followed by its code
// units, and rows lie one after another in large blocks. A row owns no
// allocation of its own, so a hundred thousand rows cost their texts and a
// pointer each. A row that is changed or removed leaves its old units
// behind until they outweigh the live ones; then the blocks are rewritten.
// Cells beyond a row's end read as empty.
#include <QString>
#include <QStringView>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace qs::ui {

// Gathers one row's cells in a buffer kept from row to row. A cell can be
// written in place, for instance decoded straight into the buffer.
class PackedRowBuilder {
public:
    PackedRowBuilder() { clear(); }
    void clear() { units_.assign(1, u'\0'); }
    void append(QStringView cell);
    // Room for a cell of at most `maxUnits` code units; endCell() then says
    // how many were written.
    char16_t* beginCell(qsizetype maxUnits);
    void endCell(qsizetype units);

    std::u16string_view packed() const { return units_; }

private:
    std::u16string units_;
    std::size_t cellStart_ = 0;
    std::size_t headerSize_ = 0;
};

class PackedRows {
public:
    PackedRows() = default;
    PackedRows(PackedRows&&) noexcept = default;
    PackedRows& operator=(PackedRows&&) noexcept = default;

    int rowCount() const { return static_cast<int>(rows_.size()); }
    void reserve(int rows) { rows_.reserve(static_cast<std::size_t>(rows)); }
    void append(const PackedRowBuilder& row) { rows_.push_back(place(row.packed())); }
    void append(const std::vector<QString>& cells);
    void appendAll(const PackedRows& other);
    void insert(int index, const std::vector<QString>& cells); // index within 0..rowCount()
    void remove(int index);                                    // index within the rows
    // A column beyond the row's end adds empty cells up to it.
    void setCell(int row, int column, QStringView text);
    void clear();

    int cellCount(int row) const;
    QString cell(int row, int column) const; // empty outside the rows or cells

    // Code units held in the blocks, left-behind ones included.
    std::size_t heldUnits() const { return live_ + dead_; }

private:
    const char16_t* place(std::u16string_view packed);
    void forget(const char16_t* row);
    void compactIfWasteful();

    struct Block {
        std::unique_ptr<char16_t[]> units;
        std::size_t size = 0;
        std::size_t used = 0;
    };
    std::vector<Block> blocks_;
    std::vector<const char16_t*> rows_;
    std::size_t live_ = 0;
    std::size_t dead_ = 0;
    PackedRowBuilder scratch_; // kept from one changed cell to the next
};

} // namespace qs::ui
