/*
 * Holds report rows in a PackedRows store and serves them to a table view. The view sees only the
 * first announced_ rows: appendRow stores a row silently, and announcePendingRows later reports
 * every stored row past announced_ in one insertion. Insertions and removals announce pending rows
 * first, and resets set announced_ to the stored count, so the view's count matches before each
 * new notification.
 */
#include "ui/ReportListModel.h"

#include <algorithm>
#include <utility>

namespace qs::ui {

ReportListModel::ReportListModel(QObject* parent) : QAbstractTableModel(parent) {}

void ReportListModel::setColumns(const QList<ReportColumn>& columns) {
    beginResetModel();
    columns_ = columns;
    // A reset makes the view re-read rowCount, so every stored row counts as announced.
    announced_ = storedRowCount();
    endResetModel();
}

// No insertion signal: the row stays hidden from the view until announcePendingRows runs.
int ReportListModel::appendRow(Row row) {
    rows_.append(row);
    return storedRowCount() - 1;
}

void ReportListModel::appendRows(std::vector<Row> rows) {
    PackedRows packed;
    for (const Row& row : rows) packed.append(row);
    appendPackedRows(std::move(packed));
}

void ReportListModel::appendPackedRows(PackedRows rows) {
    // Pending single rows are announced first so the range below starts right after the rows the
    // view knows.
    announcePendingRows();
    if (rows.rowCount() == 0) return;
    const int first = storedRowCount();
    beginInsertRows({}, first, first + rows.rowCount() - 1);
    // An empty store takes the new rows whole, skipping the copy that appendAll makes into its
    // blocks.
    if (first == 0)
        rows_ = std::move(rows);
    else
        rows_.appendAll(rows);
    announced_ = storedRowCount();
    endInsertRows();
}

void ReportListModel::insertRow(int index, Row row) {
    announcePendingRows();
    // An index below 0 inserts first and one past the end appends; for example index 9 with 5 rows
    // becomes 5.
    index = std::clamp(index, 0, storedRowCount());
    beginInsertRows({}, index, index);
    rows_.insert(index, row);
    announced_ = storedRowCount();
    endInsertRows();
}

void ReportListModel::removeRow(int index) {
    if (index < 0 || index >= storedRowCount()) return;
    announcePendingRows();
    beginRemoveRows({}, index, index);
    rows_.remove(index);
    announced_ = storedRowCount();
    endRemoveRows();
}

void ReportListModel::clear() {
    beginResetModel();
    rows_.clear();
    announced_ = 0;
    endResetModel();
}

bool ReportListModel::setCellText(int row, int column, const QString& text) {
    if (row < 0 || row >= storedRowCount() || column < 0 || column >= columns_.size()) return false;
    rows_.setCell(row, column, text);
    // A row not yet announced is read when the view first learns of it, so it needs no change
    // signal.
    if (row < announced_) {
        const QModelIndex cell = index(row, column);
        emit dataChanged(cell, cell, {Qt::DisplayRole});
    }
    return true;
}

QString ReportListModel::cellText(int row, int column) const {
    if (row < 0 || row >= storedRowCount() || column < 0) return {};
    return rows_.cell(row, column);
}

void ReportListModel::announcePendingRows() {
    if (!hasPendingRows()) return;
    // The rows are in the vector already; the view only learns of them now.
    beginInsertRows({}, announced_, storedRowCount() - 1);
    announced_ = storedRowCount();
    endInsertRows();
}

int ReportListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : announced_; }

int ReportListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(columns_.size());
}

QVariant ReportListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    switch (role) {
        case Qt::DisplayRole:
            return cellText(index.row(), index.column());
        case Qt::TextAlignmentRole:
            return QVariant::fromValue(columns_[index.column()].alignment | Qt::AlignVCenter);
        default:
            return {};
    }
}

QVariant ReportListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= columns_.size()) return {};
    if (role == Qt::DisplayRole) return columns_[section].title;
    if (role == Qt::TextAlignmentRole) return QVariant::fromValue(columns_[section].alignment | Qt::AlignVCenter);
    return {};
}

} // namespace qs::ui
