/*
 * Stores a row's cells in one string of UTF-16 units, each cell being a one- or three-unit length
 * header followed by its text. Reads walk the headers from the start through find, so reaching a
 * cell costs time linear in its column. The builder fills a reused buffer, reserving a long header
 * when the room needs one and shrinking it once the real length is known.
 */
#include "ui/PackedRow.h"

#include <algorithm>

namespace qs::ui {
namespace {

// A length below kLong takes one code unit; a longer one is kLong followed
// by the length in two units, low half first.
constexpr char16_t kLong = 0xFFFF;

std::size_t headerSize(qsizetype size) { return size < kLong ? 1 : 3; }

void writeHeader(char16_t* at, qsizetype size) {
    if (size < kLong) {
        at[0] = static_cast<char16_t>(size);
        return;
    }
    const auto length = static_cast<quint32>(size);
    at[0] = kLong;
    at[1] = static_cast<char16_t>(length & 0xFFFF);
    // A cell of 70000 units is written as 0xFFFF, 0x1170 and 0x0001, since 70000 is 65536 plus
    // 4464.
    at[2] = static_cast<char16_t>(length >> 16);
}

QString packedCell(QStringView cell) {
    QString packed(static_cast<qsizetype>(headerSize(cell.size())) + cell.size(), Qt::Uninitialized);
    auto* at = reinterpret_cast<char16_t*>(packed.data());
    writeHeader(at, cell.size());
    std::copy(cell.utf16(), cell.utf16() + cell.size(), at + headerSize(cell.size()));
    return packed;
}

} // namespace

PackedRow::PackedRow(const std::vector<QString>& cells) {
    PackedRowBuilder builder;
    for (const QString& cell : cells) builder.append(cell);
    // Built through the builder so the string is allocated once at its final size.
    packed_ = builder.row().packed_;
}

void PackedRow::append(QStringView cell) { packed_ += packedCell(cell); }

bool PackedRow::find(int column, Cell& cell, int& count) const {
    const auto* units = reinterpret_cast<const char16_t*>(packed_.constData());
    qsizetype at = 0;
    for (count = 0; at < packed_.size(); ++count) {
        // Fields in order start, text and size; a size of kLong means the real length sits in the
        // next two units.
        cell = {at, at + 1, units[at]};
        if (cell.size == kLong) {
            cell.size = units[at + 1] | (static_cast<qsizetype>(units[at + 2]) << 16);
            cell.text = at + 3;
        }
        if (count == column) return true;
        at = cell.text + cell.size;
    }
    return false;
}

int PackedRow::cellCount() const {
    Cell cell;
    int count = 0;
    // Column -1 never matches, so the walk covers the whole row and leaves the cell total in
    // count.
    find(-1, cell, count);
    return count;
}

QString PackedRow::cell(int column) const {
    Cell cell;
    int count = 0;
    return column >= 0 && find(column, cell, count) ? packed_.mid(cell.text, cell.size) : QString();
}

void PackedRow::setCell(int column, QStringView text) {
    if (column < 0) return;
    Cell cell;
    int count = 0;
    if (find(column, cell, count)) {
        packed_.replace(cell.start, cell.text + cell.size - cell.start, packedCell(text));
        return;
    }
    // A row of two cells set at column 4 gets empty cells 2 and 3, then the text as cell 4.
    for (; count < column; ++count) append({});
    append(text);
}

void PackedRowBuilder::append(QStringView cell) {
    char16_t* at = beginCell(cell.size());
    std::copy(cell.utf16(), cell.utf16() + cell.size(), at);
    endCell(cell.size());
}

char16_t* PackedRowBuilder::beginCell(qsizetype maxUnits) {
    cellStart_ = units_.size();
    headerSize_ = headerSize(maxUnits);
    units_.resize(cellStart_ + headerSize_ + static_cast<std::size_t>(maxUnits));
    return units_.data() + cellStart_ + headerSize_;
}

// A cell that came out shorter than its room may need a shorter header.
void PackedRowBuilder::endCell(qsizetype units) {
    const std::size_t header = headerSize(units);
    if (header != headerSize_)
        units_.erase(cellStart_, headerSize_ - header);
    writeHeader(units_.data() + cellStart_, units);
    units_.resize(cellStart_ + header + static_cast<std::size_t>(units));
}

PackedRow PackedRowBuilder::row() const {
    return PackedRow(QString(reinterpret_cast<const QChar*>(units_.data()), static_cast<qsizetype>(units_.size())));
}

} // namespace qs::ui
