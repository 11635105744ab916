#include "ui/PackedRow.h"

namespace qs::ui {
namespace {

// A length below kLong takes one code unit; a longer one is kLong followed
// by the length in two units, low half first.
constexpr char16_t kLong = 0xFFFF;

QString lengthUnits(qsizetype size) {
    if (size < kLong) return QString(QChar(static_cast<char16_t>(size)));
    const auto length = static_cast<quint32>(size);
    const QChar units[] = {QChar(kLong), QChar(static_cast<char16_t>(length & 0xFFFF)),
                           QChar(static_cast<char16_t>(length >> 16))};
    return QString(units, 3);
}

} // namespace

PackedRow::PackedRow(const std::vector<QString>& cells) {
    qsizetype total = 0;
    for (const QString& cell : cells) total += cell.size() + 1;
    packed_.reserve(total);
    for (const QString& cell : cells) append(cell);
}

void PackedRow::append(QStringView cell) {
    packed_ += lengthUnits(cell.size());
    packed_ += cell;
}

bool PackedRow::find(int column, Cell& cell, int& count) const {
    const auto* units = reinterpret_cast<const char16_t*>(packed_.constData());
    qsizetype at = 0;
    for (count = 0; at < packed_.size(); ++count) {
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
        QString replacement = lengthUnits(text.size());
        replacement += text;
        packed_.replace(cell.start, cell.text + cell.size - cell.start, replacement);
        return;
    }
    for (; count < column; ++count) append({});
    append(text);
}

} // namespace qs::ui
