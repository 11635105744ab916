#pragma once
// The export dialog: a range of work dates (the month of the shown record,
// or every record), a format and a file; the export runs with a progress
// bar and reports how it went.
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

    Ui::ExportDialog* ui_;
    RecordStore& store_;
};

} // namespace qs
