#pragma once
// 调休与年假: whether rest-day work is paid instead of earning 调休, and the
// 年假 days of a year. Opened from the 工时统计 window; it only edits the
// values, the window saves them.
#include <QDialog>
#include <memory>

#include "reports/core/HoursCalendar.h"

namespace qs::reports {

namespace Ui {
class LeaveSettingsDialog;
} // namespace Ui

class LeaveSettingsDialog : public QDialog {
    Q_OBJECT

public:
    LeaveSettingsDialog(QWidget* owner, const LeaveRule& rule);
    ~LeaveSettingsDialog() override;

    LeaveRule rule() const;

private:
    std::unique_ptr<Ui::LeaveSettingsDialog> form_;
};

} // namespace qs::reports
