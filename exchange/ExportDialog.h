#pragma once
// The export dialog: a range of work dates (the month of the shown record,
// or every record), a format and a file; the export runs with a progress
// bar and reports how it went. The file's extension follows the format,
// and a file that exists is replaced only when the user says so.
#include <QDialog>

#include "store/RecordStore.h"

namespace qs {

namespace Ui {
class ExportDialog;
} // namespace Ui

class ExportDialog : public QDialog {
    Q_OBJECT

public:
    // `shownWorkDate` is the work date of the record the main window shows.
    ExportDialog(RecordStore& store, DateTime shownWorkDate, QWidget* parent = nullptr);
    ~ExportDialog() override;

private:
    void onAllToggled(bool all);
    void onFormatChanged(int format);
    void browse();
    void exportRecords();
    QString defaultFileName() const;
    QString withFormatSuffix(const QString& path) const;

    Ui::ExportDialog* ui_;
    RecordStore& store_;
};

} // namespace qs
