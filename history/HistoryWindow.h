#pragma once
// The 修改记录 window: the change history of the work-log file, one row for
// each field an entry changed (its moment, source, record, and the value
// before and after). It opens on the history of the record the main window
// shows, that record's earlier lives included (a record removed and brought
// back by an undo); 全部记录 shows every entry, or with 工作日期 only those
// of the records whose work date, before or after the change, lies between
// the two dates. The last line gives the history's head: the number of
// entries and the last entry's hash. Modal over its owner; Esc or 关闭
// closes it.
#include <QDialog>
#include <cstdint>
#include <memory>
#include <vector>

#include "history/core/Entry.h"

class QDate;

namespace qs {
class RecordStore;
} // namespace qs

namespace qs::history {

namespace Ui {
class HistoryWindow;
} // namespace Ui
class HistoryRows;

class HistoryWindow : public QDialog {
    Q_OBJECT

public:
    // Opens the window over the store's current file on record
    // `recordNumber` (0: none shown, the whole history), offering the month
    // of `workDate` to filter by, and returns once it has gone. A history
    // that cannot be read is reported in a message box.
    static void Run(QWidget* owner, RecordStore& store, int recordNumber, const QDate& workDate);

    // The window that is open, or null (tests reach it while Run waits).
    static HistoryWindow* Current();

    HistoryWindow(RecordStore& store, int recordNumber, const QDate& workDate, QWidget* owner = nullptr);
    ~HistoryWindow() override;

    // The text of a cell of the table, as shown.
    QString cellText(int row, int column) const;
    int rowCount() const;

    // Reads the history again as the controls ask; false (and a message box)
    // when it cannot be read.
    bool refresh();

private:
    bool readEntries(std::vector<Entry>& entries);
    void showHead();

    std::unique_ptr<Ui::HistoryWindow> ui_;
    RecordStore& store_;
    std::int64_t identity_ = 0; // the record's, 0 when none is shown
    int recordNumber_ = 0;
    HistoryRows* rows_ = nullptr;
};

} // namespace qs::history
