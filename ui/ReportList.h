#pragma once
// The report list: a table of text rows under a header of column titles.
// The header does not sort; a click selects the whole row and only one row;
// grid lines run between rows and columns; the selection is not drawn while
// the list does not have the focus.
//
// Events:
// - focusedRowChanged(row): the user made a row the focused row (a click on
//   it, the arrow, Home, End and page keys), or setSelectedRow did. Never
//   sent for "no row": emptying the list leaves it silent, and the list
//   gaining the keyboard focus makes no row current by itself.
// - rightClicked(row): the right button was released over the list; a press
//   on a row has made it the selected and focused row before, so the focus
//   event comes first. `row` is the row under the pointer, -1 on empty space
//   (a press on empty space clears the selection).
// - doubleClicked(row): a double click, `row` as above.
//
// Rows appended one at a time are announced to the view when the event loop
// next runs (or when something asks for the selection), so a fill of
// thousands of rows in one handler costs one view update.
#include <QList>
#include <QTableView>
#include <vector>

#include "ui/ReportListModel.h"

namespace qs::ui {

class ReportList : public QTableView {
    Q_OBJECT
public:
    explicit ReportList(QWidget* parent = nullptr);

    void setColumns(const QList<ReportColumn>& columns);
    int columnCount() const;

    // Cell operations. Row and column indices are 0-based; an index outside
    // the list is ignored by the setters and reads as the empty text.
    int appendRow(const QString& firstColumnText); // the new row's index
    int insertRow(int index, const QString& firstColumnText);
    void appendRows(std::vector<std::vector<QString>> rows);
    void appendPackedRows(PackedRows rows); // the compact way to fill
    void setCellText(int row, int column, const QString& text);
    QString cellText(int row, int column) const;
    int rowCount() const;
    void deleteRow(int row);
    void clear();

    int selectedRow() const;      // -1 when no row is selected
    int focusedRow() const;       // -1 when no row has the focus mark
    void setSelectedRow(int row); // -1 clears the selection

    ReportListModel* reportModel() const { return model_; }

signals:
    void focusedRowChanged(int row);
    void rightClicked(int row);
    void doubleClicked(int row);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void showEvent(QShowEvent* event) override;
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;

private:
    void announceRows() const;
    void scheduleAnnouncement();

    ReportListModel* model_;
    bool announcementScheduled_ = false;
    // Set while a user's click or key, or setSelectedRow, may move the
    // focused row: only such moves are announced.
    bool userMove_ = false;
};

} // namespace qs::ui
