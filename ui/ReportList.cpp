#include "ui/ReportList.h"

#include <QApplication>
#include <QHeaderView>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QMouseEvent>
#include <QScopedValueRollback>
#include <QTimer>

#include <algorithm>

namespace qs::ui {

namespace {

constexpr int kRowHeight = 18;

// The selection shows only while the list has the focus.
QPalette withHiddenInactiveSelection(QPalette palette) {
    palette.setColor(QPalette::Inactive, QPalette::Highlight, palette.color(QPalette::Inactive, QPalette::Base));
    palette.setColor(QPalette::Inactive, QPalette::HighlightedText, palette.color(QPalette::Inactive, QPalette::Text));
    return palette;
}

// Cells whose text is a little wider than the room the style leaves inside
// its margins (a date such as 2026年12月11日 in its 100-pixel column) give
// up some of the margin rather than lose their end to an ellipsis. Only
// texts that do not fit even without margins are cut.
class CompactCellDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QStyleOptionViewItem cell(option);
        initStyleOption(&cell, index);
        const QStyle* style = cell.widget ? cell.widget->style() : QApplication::style();
        const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, cell.widget) + 1;
        const int needed = cell.fontMetrics.horizontalAdvance(cell.text) + 2 * margin;
        const int missing = needed - option.rect.width();
        if (missing <= 0 || missing > 2 * margin) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        // The text grows into the margins, which are blank; the cell's
        // background and the grid stay where they are.
        const int grow = (missing + 1) / 2;
        QStyleOptionViewItem wider(option);
        wider.rect.adjust(-grow, 0, grow, 0);
        painter->save();
        painter->setClipRect(option.rect);
        QStyledItemDelegate::paint(painter, wider, index);
        painter->restore();
    }
};

} // namespace

ReportList::ReportList(QWidget* parent) : QTableView(parent), model_(new ReportListModel(this)) {
    setModel(model_);
    setItemDelegate(new CompactCellDelegate(this));
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSortingEnabled(false);
    setShowGrid(true);
    setWordWrap(false);
    setTabKeyNavigation(false);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setPalette(withHiddenInactiveSelection(palette()));

    horizontalHeader()->setSectionsClickable(false);
    horizontalHeader()->setSortIndicatorShown(false);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setStretchLastSection(false);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setMinimumSectionSize(kRowHeight);
    verticalHeader()->setDefaultSectionSize(kRowHeight);

    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex& current) {
        if (userMove_ && current.isValid()) emit focusedRowChanged(current.row());
    });
}

void ReportList::setColumns(const QList<ReportColumn>& columns) {
    model_->setColumns(columns);
    for (int i = 0; i < columns.size(); ++i) setColumnWidth(i, columns[i].width);
}

int ReportList::columnCount() const { return static_cast<int>(model_->columns().size()); }

int ReportList::appendRow(const QString& firstColumnText) {
    const int row = model_->appendRow({firstColumnText});
    scheduleAnnouncement();
    return row;
}

int ReportList::insertRow(int index, const QString& firstColumnText) {
    index = std::clamp(index, 0, rowCount());
    model_->insertRow(index, {firstColumnText});
    return index;
}

void ReportList::appendRows(std::vector<std::vector<QString>> rows) { model_->appendRows(std::move(rows)); }

void ReportList::appendPackedRows(PackedRows rows) { model_->appendPackedRows(std::move(rows)); }

void ReportList::setCellText(int row, int column, const QString& text) { model_->setCellText(row, column, text); }

QString ReportList::cellText(int row, int column) const { return model_->cellText(row, column); }

int ReportList::rowCount() const { return model_->storedRowCount(); }

void ReportList::deleteRow(int row) { model_->removeRow(row); }

void ReportList::clear() { model_->clear(); }

int ReportList::selectedRow() const {
    announceRows();
    const QModelIndexList rows = selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
}

int ReportList::focusedRow() const {
    announceRows();
    const QModelIndex current = currentIndex();
    return current.isValid() ? current.row() : -1;
}

void ReportList::setSelectedRow(int row) {
    announceRows();
    if (row < 0 || row >= rowCount()) {
        clearSelection();
        return;
    }
    const QScopedValueRollback userMove(userMove_, true);
    selectionModel()->setCurrentIndex(model_->index(row, 0),
                                      QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void ReportList::mousePressEvent(QMouseEvent* event) {
    announceRows();
    // A press on empty space leaves no row selected, as in any report list.
    if (!indexAt(event->position().toPoint()).isValid()) clearSelection();
    const QScopedValueRollback userMove(userMove_, true);
    QTableView::mousePressEvent(event);
}

void ReportList::keyPressEvent(QKeyEvent* event) {
    announceRows();
    const QScopedValueRollback userMove(userMove_, true);
    QTableView::keyPressEvent(event);
}

// An item view that gains the focus without a current row makes its first
// row current, with a focus frame. Here no row is chosen until the user
// chooses one.
void ReportList::focusInEvent(QFocusEvent* event) {
    const bool hadCurrent = currentIndex().isValid();
    QTableView::focusInEvent(event);
    if (!hadCurrent && currentIndex().isValid()) selectionModel()->clearCurrentIndex();
}

void ReportList::mouseReleaseEvent(QMouseEvent* event) {
    QTableView::mouseReleaseEvent(event);
    if (event->button() == Qt::RightButton) emit rightClicked(rowAt(event->position().toPoint().y()));
}

void ReportList::mouseDoubleClickEvent(QMouseEvent* event) {
    QTableView::mouseDoubleClickEvent(event);
    if (event->button() == Qt::LeftButton) emit doubleClicked(rowAt(event->position().toPoint().y()));
}

void ReportList::showEvent(QShowEvent* event) {
    announceRows();
    QTableView::showEvent(event);
}

QModelIndex ReportList::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) {
    // Home and End go to the first and last row, as in a list; a table
    // would move along the current row.
    if ((cursorAction == MoveHome || cursorAction == MoveEnd) && model_->rowCount() > 0) {
        const int row = cursorAction == MoveHome ? 0 : model_->rowCount() - 1;
        return model_->index(row, std::max(0, currentIndex().column()));
    }
    return QTableView::moveCursor(cursorAction, modifiers);
}

void ReportList::announceRows() const { model_->announcePendingRows(); }

void ReportList::scheduleAnnouncement() {
    if (announcementScheduled_) return;
    announcementScheduled_ = true;
    QTimer::singleShot(0, this, [this] {
        announcementScheduled_ = false;
        announceRows();
    });
}

} // namespace qs::ui
