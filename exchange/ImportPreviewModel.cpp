/*
 * Presents an ImportPreview as a flat table. Two leading columns hold the file line and what
 * happens to the row, and then one column follows per field. The model only borrows the preview
 * through the pointer setPreview sets, resetting the model so that views ask again for everything.
 * A null pointer shows an empty table.
 */
#include "exchange/ImportPreviewModel.h"

#include <QBrush>
#include <QGuiApplication>

#include "exchange/core/CsvLayout.h"
#include "store/CivilDate.h"
#include "ui/GbkText.h"
#include "ui/MarkedRows.h"

namespace qs {
namespace {

using exchange::RowState;
namespace column = exchange::column;

// Field columns start after these two, so table column c shows field c - kLeading.
constexpr int kLeading = 2; // line, state

QString fieldText(const FieldValue& value, int field) {
    switch (field) {
        case column::DateJoined:
        case column::WorkDate:
            return QString::fromStdString(IsoText(value.dateTime));
        case column::Modified:
            return QString::fromStdString(exchange::StampText(value.dateTime));
        default:
            return ui::FromGbk(value.text);
    }
}

} // namespace

// Only the pointer is kept: the preview must outlive the model or be detached with nullptr before
// it changes.
void ImportPreviewModel::setPreview(const exchange::ImportPreview* preview, bool skipSameWorkDate) {
    beginResetModel();
    preview_ = preview;
    skipSameWorkDate_ = skipSameWorkDate;
    endResetModel();
}

int ImportPreviewModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() || !preview_ ? 0 : static_cast<int>(preview_->rows.size());
}

int ImportPreviewModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kLeading + column::Count;
}

QString ImportPreviewModel::stateText(int row) const {
    switch (preview_->rows[row].state) {
        case RowState::Add:
            return QStringLiteral("添加");
        case RowState::SameWorkDate:
            return skipSameWorkDate_ ? QStringLiteral("跳过（当天已有记录）") : QStringLiteral("添加（当天已有记录）");
        case RowState::Rejected:
            // Rejected rows, and any state outside the switch, show 有错误.
            break;
    }
    return QStringLiteral("有错误");
}

QVariant ImportPreviewModel::data(const QModelIndex& index, int role) const {
    if (!preview_ || !index.isValid()) return {};
    const exchange::ImportRow& row = preview_->rows[index.row()];
    if (role == Qt::BackgroundRole || role == Qt::ForegroundRole) {
        // The row's text and background as one pair, for the theme's palette.
        if (row.state == RowState::Add) return {};
        const ui::ColourPair colours = ui::MarkedRowColours(
            row.state == RowState::Rejected ? ui::RowMark::Problem : ui::RowMark::Warning, QGuiApplication::palette());
        return QBrush(role == Qt::BackgroundRole ? colours.background : colours.text);
    }
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole) return {};
    if (index.column() == 0) return row.line;
    if (index.column() == 1) return stateText(index.row());
    const int field = index.column() - kLeading;
    const FieldValue& value = row.values[field];
    // A date that failed to read holds 0 in a rejected row, and it is shown blank instead of
    // formatted.
    if (row.state == RowState::Rejected && value.kind == ValueKind::DateTime && value.dateTime == 0)
        return QString(); // a date that did not read
    QString text = fieldText(value, field);
    // In the table a line break shows as ↵ so that each row stays on one line; the tooltip keeps
    // the breaks.
    if (role == Qt::DisplayRole) text.replace(QLatin1Char('\n'), QChar(0x21B5));
    return text;
}

QVariant ImportPreviewModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal)
        return QAbstractTableModel::headerData(section, orientation, role);
    if (section == 0) return QStringLiteral("行");
    if (section == 1) return QStringLiteral("处理");
    // Header sections past the leading two take the field titles the CSV layout uses.
    return QString::fromStdString(exchange::FieldTitles()[section - kLeading]);
}

} // namespace qs
