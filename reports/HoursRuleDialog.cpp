/*
 * Shows the offered break and standard day, the day in hours, and reads them back as a HoursRule
 * in minutes; it saves nothing itself, so the caller reads rule() once exec() is accepted.
 */
#include "reports/HoursRuleDialog.h"

#include <cmath>

#include "ui_HoursRuleDialog.h"

namespace qs::reports {

HoursRuleDialog::HoursRuleDialog(QWidget* owner, const HoursRule& offered)
    : QDialog(owner), form_(std::make_unique<Ui::HoursRuleDialog>()) {
    form_->setupUi(this);
    setFixedSize(size());
    // A box: its title and a close button, nothing to minimise or maximise.
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setWindowModality(Qt::WindowModal);
    form_->午休框->setMaximum(kMaxBreakMinutes);
    form_->标准工时框->setValue(offered.standardMinutes / 60.0);
    form_->午休框->setValue(offered.breakMinutes);
    connect(form_->确定按钮, &QAbstractButton::clicked, this, &QDialog::accept);
    connect(form_->取消按钮, &QAbstractButton::clicked, this, &QDialog::reject);
    if (owner) move(owner->geometry().center() - rect().center());
}

HoursRuleDialog::~HoursRuleDialog() = default;

HoursRule HoursRuleDialog::rule() const {
    // The break box already holds minutes; the standard day is typed in hours and rounded to whole
    // minutes, so 7.75 hours gives 465.
    return {form_->午休框->value(), static_cast<int>(std::lround(form_->标准工时框->value() * 60))};
}

} // namespace qs::reports
