#pragma once
// The texts of one report-list row packed into one string: each cell is its
// length followed by its code units. One allocation per row instead of one
// per cell keeps a list of a hundred thousand rows small. Cells beyond the
// row's end read as empty.
#include <QString>
#include <QStringView>
#include <string>
#include <vector>

namespace qs::ui {

class PackedRowBuilder;

class PackedRow {
public:
    PackedRow() = default;
    explicit PackedRow(const std::vector<QString>& cells);

    // Adds a cell after the last one.
    void append(QStringView cell);
    // Sets a cell; a column beyond the end adds empty cells up to it.
    void setCell(int column, QStringView text);

    int cellCount() const;
    QString cell(int column) const;  // empty beyond the end

    // The code units held, cell lengths included.
    qsizetype packedSize() const { return packed_.size(); }

private:
    struct Cell {
        qsizetype start = 0;  // of the length
        qsizetype text = 0;   // of the first code unit
        qsizetype size = 0;
    };
    // Walks the cells up to `column`: true with the cell found, or false
    // with the number of cells the row has in `count`.
    bool find(int column, Cell& cell, int& count) const;

    friend class PackedRowBuilder;
    explicit PackedRow(QString packed) : packed_(std::move(packed)) {}

    QString packed_;
};

// Gathers one row's cells at a time in a buffer kept from row to row, then
// makes the row in one allocation of its exact size. A cell can be written
// in place, for instance decoded straight into the buffer.
class PackedRowBuilder {
public:
    void clear() { units_.clear(); }
    void append(QStringView cell);
    // Room for a cell of at most `maxUnits` code units; endCell() then says
    // how many were written.
    char16_t* beginCell(qsizetype maxUnits);
    void endCell(qsizetype units);
    PackedRow row() const;

private:
    std::u16string units_;
    std::size_t cellStart_ = 0;
    std::size_t headerSize_ = 0;
};

} // namespace qs::ui
