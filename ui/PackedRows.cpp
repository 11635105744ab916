#include "ui/PackedRows.h"

#include <algorithm>
#include <cstring>

namespace qs::ui {
namespace {

// A length below kLong takes one code unit; a longer one is kLong followed
// by the length in two units, low half first.
constexpr char16_t kLong = 0xFFFF;
constexpr std::size_t kBlockUnits = 32 * 1024;

std::size_t headerSize(std::size_t size) { return size < kLong ? 1 : 3; }

void writeHeader(char16_t* at, std::size_t size) {
    if (size < kLong) {
        at[0] = static_cast<char16_t>(size);
        return;
    }
    const auto length = static_cast<std::uint32_t>(size);
    at[0] = kLong;
    at[1] = static_cast<char16_t>(length & 0xFFFF);
    at[2] = static_cast<char16_t>(length >> 16);
}

// The cells of a packed row, one after another.
class CellReader {
public:
    explicit CellReader(const char16_t* row) : left_(row[0]), at_(row + 1) {}
    bool next(std::u16string_view& cell) {
        if (left_ == 0) return false;
        --left_;
        std::size_t size = at_[0];
        std::size_t header = 1;
        if (size == kLong) {
            size = at_[1] | (static_cast<std::size_t>(at_[2]) << 16);
            header = 3;
        }
        cell = {at_ + header, size};
        at_ += header + size;
        return true;
    }
    const char16_t* end() { // the end of the row, once every cell is read
        std::u16string_view cell;
        while (next(cell)) {
        }
        return at_;
    }

private:
    std::size_t left_;
    const char16_t* at_;
};

std::size_t rowSize(const char16_t* row) { return static_cast<std::size_t>(CellReader(row).end() - row); }

QString toQString(std::u16string_view cell) {
    return QString(reinterpret_cast<const QChar*>(cell.data()), static_cast<qsizetype>(cell.size()));
}

PackedRowBuilder build(const std::vector<QString>& cells) {
    PackedRowBuilder builder;
    for (const QString& cell : cells) builder.append(cell);
    return builder;
}

} // namespace

void PackedRowBuilder::append(QStringView cell) {
    char16_t* at = beginCell(cell.size());
    std::copy(cell.utf16(), cell.utf16() + cell.size(), at);
    endCell(cell.size());
}

char16_t* PackedRowBuilder::beginCell(qsizetype maxUnits) {
    cellStart_ = units_.size();
    headerSize_ = headerSize(static_cast<std::size_t>(maxUnits));
    units_.resize(cellStart_ + headerSize_ + static_cast<std::size_t>(maxUnits));
    return units_.data() + cellStart_ + headerSize_;
}

// A cell that came out shorter than its room may take a shorter header.
void PackedRowBuilder::endCell(qsizetype units) {
    const auto size = static_cast<std::size_t>(units);
    const std::size_t header = headerSize(size);
    if (header != headerSize_) units_.erase(cellStart_, headerSize_ - header);
    writeHeader(units_.data() + cellStart_, size);
    units_.resize(cellStart_ + header + size);
    ++units_[0];
}

void PackedRows::append(const std::vector<QString>& cells) { append(build(cells)); }

void PackedRows::appendAll(const PackedRows& other) {
    rows_.reserve(rows_.size() + other.rows_.size());
    for (const char16_t* row : other.rows_) rows_.push_back(place({row, rowSize(row)}));
}

void PackedRows::insert(int index, const std::vector<QString>& cells) {
    rows_.insert(rows_.begin() + index, place(build(cells).packed()));
}

void PackedRows::remove(int index) {
    forget(rows_[index]);
    rows_.erase(rows_.begin() + index);
    compactIfWasteful();
}

void PackedRows::setCell(int row, int column, QStringView text) {
    if (row < 0 || row >= rowCount() || column < 0) return;
    PackedRowBuilder& builder = scratch_;
    builder.clear();
    CellReader reader(rows_[row]);
    std::u16string_view cell;
    for (int c = 0; reader.next(cell) || c <= column; ++c) {
        if (c == column)
            builder.append(text);
        else
            builder.append(QStringView(cell.data(), static_cast<qsizetype>(cell.size())));
        cell = {};
    }
    forget(rows_[row]);
    rows_[row] = place(builder.packed());
    compactIfWasteful();
}

// The row placed last is taken back for reuse (a row being filled cell by
// cell); any other row's units are left behind.
void PackedRows::forget(const char16_t* row) {
    const std::size_t size = rowSize(row);
    live_ -= size;
    Block& last = blocks_.back();
    if (row + size == last.units.get() + last.used)
        last.used -= size;
    else
        dead_ += size;
}

void PackedRows::clear() {
    rows_.clear();
    blocks_.clear();
    live_ = dead_ = 0;
}

int PackedRows::cellCount(int row) const { return row >= 0 && row < rowCount() ? rows_[row][0] : 0; }

QString PackedRows::cell(int row, int column) const {
    if (row < 0 || row >= rowCount() || column < 0) return {};
    CellReader reader(rows_[row]);
    std::u16string_view cell;
    for (int c = 0; reader.next(cell); ++c)
        if (c == column) return toQString(cell);
    return {};
}

// Into the last block while it has room; a row larger than a block gets a
// block of its own size.
const char16_t* PackedRows::place(std::u16string_view packed) {
    if (blocks_.empty() || blocks_.back().size - blocks_.back().used < packed.size()) {
        const std::size_t size = std::max(kBlockUnits, packed.size());
        blocks_.push_back({std::make_unique<char16_t[]>(size), size, 0});
    }
    Block& block = blocks_.back();
    char16_t* at = block.units.get() + block.used;
    std::copy(packed.begin(), packed.end(), at);
    block.used += packed.size();
    live_ += packed.size();
    return at;
}

void PackedRows::compactIfWasteful() {
    if (dead_ <= live_ || dead_ < kBlockUnits) return;
    PackedRows compact;
    compact.appendAll(*this);
    *this = std::move(compact);
}

} // namespace qs::ui
