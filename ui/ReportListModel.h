#pragma once
// The rows of a report list: texts packed in PackedRows, cells beyond a
// row's end read as empty. Rows appended one by one are announced to the
// view together (see ReportList), so filling thousands of rows costs one
// notification, not one per row.
#include <QAbstractTableModel>
#include <QList>
#include <QString>
#include <vector>

#include "ui/PackedRows.h"

namespace qs::ui {

struct ReportColumn {
    QString title;
    int width = 70;
    Qt::Alignment alignment = Qt::AlignLeft;
};

class ReportListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using Row = std::vector<QString>;

    explicit ReportListModel(QObject* parent = nullptr);

    void setColumns(const QList<ReportColumn>& columns);
    const QList<ReportColumn>& columns() const { return columns_; }

    // The rows as the list holds them, announced to the view or not.
    int storedRowCount() const { return rows_.rowCount(); }
    int appendRow(Row row);                 // announced later by announcePendingRows()
    void appendRows(std::vector<Row> rows); // announced at once
    void appendPackedRows(PackedRows rows); // announced at once
    void insertRow(int index, Row row);     // announced at once
    void removeRow(int index);
    void clear();
    bool setCellText(int row, int column, const QString& text);
    QString cellText(int row, int column) const;

    void announcePendingRows();
    bool hasPendingRows() const { return announced_ < storedRowCount(); }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    QList<ReportColumn> columns_;
    PackedRows rows_;
    int announced_ = 0;
};

} // namespace qs::ui
