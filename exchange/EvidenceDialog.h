#pragma once
// 导出存证包: a month (that of the shown record to begin with) and a file;
// the package (exchange/core/EvidenceMonth.h) holds the month's PDF as
// 工时统计 prints it, its records as CSV and the holiday arrangement of its
// year, and is written with a progress bar, the dialog saying where it went.
// It reads the current file of the shared store, as 工时统计 does, without
// moving its cursor.
#include <QDialog>

#include "exchange/core/EvidenceMonth.h"
#include "store/DateTime.h"

namespace qs {

namespace Ui {
class EvidenceDialog;
} // namespace Ui

class EvidenceDialog : public QDialog {
    Q_OBJECT

public:
    explicit EvidenceDialog(DateTime shownWorkDate, QWidget* parent = nullptr);
    ~EvidenceDialog() override;

    // The month's history entries for the package; none without it.
    void setHistory(exchange::HistoryJson history) { history_ = std::move(history); }

private:
    void browse();
    void exportPackage();
    void monthChanged();
    DateTime month() const;
    QString defaultFileName() const;

    Ui::EvidenceDialog* ui_;
    exchange::HistoryJson history_;
};

} // namespace qs
