#pragma once
// 工时设置: the standard day and the lunch break, asked the first time
// 工时统计 opens (while hours.ini gives neither), with the common 8 hours and
// 60 minutes offered. It only edits the values; the window saves them.
#include <QDialog>
#include <memory>

#include "reports/core/HoursTotals.h"

namespace qs::reports {

namespace Ui {
class HoursRuleDialog;
} // namespace Ui

class HoursRuleDialog : public QDialog {
    Q_OBJECT

public:
    HoursRuleDialog(QWidget* owner, const HoursRule& offered);
    ~HoursRuleDialog() override;

    HoursRule rule() const;

private:
    std::unique_ptr<Ui::HoursRuleDialog> form_;
};

// What the dialog offers: an 8-hour day and a lunch break of an hour.
inline constexpr HoursRule kOfferedHoursRule{.breakMinutes = 60, .standardMinutes = 480};

} // namespace qs::reports
