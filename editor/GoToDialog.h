#pragma once
// 转到: asks for a record number or a work date and finds the record in the
// current file. A work date may be typed as the list shows it or in the
// short forms ("2026-1-5"); without its year ("1-5") it is a day of this
// year. A day of several records finds the first of them. A number out of
// range or a day without a record is said in the dialog, which stays open
// for another try.
#include <QDialog>
#include <vector>

#include "store/DateTime.h"

namespace qs {

// The records of the current file whose work date is `day`, in record
// order; read without moving the shared record.
std::vector<int> RecordsOnDay(DateTime day);

namespace Ui {
class GoToDialog;
} // namespace Ui

class GoToDialog : public QDialog {
    Q_OBJECT

public:
    explicit GoToDialog(QWidget* owner);
    ~GoToDialog() override;

    // Once accepted: the record to go to, and how many records the work
    // date typed has (0 when a record number was typed).
    int recordNumber() const { return recordNumber_; }
    int recordsOnDay() const { return recordsOnDay_; }
    DateTime day() const { return day_; }

private:
    void tryToGo();

    Ui::GoToDialog* ui_;
    int recordNumber_ = 0;
    int recordsOnDay_ = 0;
    DateTime day_ = 0;
};

} // namespace qs
