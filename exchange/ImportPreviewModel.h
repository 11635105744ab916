#pragma once
// The rows of an import preview as a table: the line of the file, what
// happens to the row, and its eleven fields as they would be stored.
#include <QAbstractTableModel>

#include "exchange/core/CsvImport.h"

namespace qs {

class ImportPreviewModel : public QAbstractTableModel {
    Q_OBJECT

public:
    using QAbstractTableModel::QAbstractTableModel;

    void setPreview(const exchange::ImportPreview* preview, bool skipSameWorkDate);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // What happens to a row: "添加", "跳过（当天已有记录）", "添加（当天已有记录）", "有错误".
    QString stateText(int row) const;

private:
    const exchange::ImportPreview* preview_ = nullptr;
    bool skipSameWorkDate_ = true;
};

} // namespace qs
