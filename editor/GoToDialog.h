#pragma once
// 转到: asks for a record number or a work date and finds the record in the
// current file. A number out of range or a day without a record is said
// in the dialog, which stays open for another try.
#include <QDialog>

namespace qs {

namespace Ui {
class GoToDialog;
} // namespace Ui

class GoToDialog : public QDialog {
    Q_OBJECT

public:
    explicit GoToDialog(QWidget* owner);
    ~GoToDialog() override;

    // Shows the dialog modally: the record number chosen, 0 when cancelled.
    static int Ask(QWidget* owner);

    int recordNumber() const { return recordNumber_; }

private:
    void tryToGo();

    Ui::GoToDialog* ui_;
    int recordNumber_ = 0;
};

} // namespace qs
