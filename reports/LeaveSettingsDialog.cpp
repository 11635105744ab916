/*
 * Edits a LeaveRule: the constructor loads it into a check box and a spin box, and rule() reads it
 * back from them.
 */
#include "reports/LeaveSettingsDialog.h"

#include "ui_LeaveSettingsDialog.h"

namespace qs::reports {

LeaveSettingsDialog::LeaveSettingsDialog(QWidget* owner, const LeaveRule& rule)
    : QDialog(owner), form_(std::make_unique<Ui::LeaveSettingsDialog>()) {
    form_->setupUi(this);
    // The dialog cannot be resized, and it is placed centred on its owner.
    setFixedSize(size());
    setWindowModality(Qt::WindowModal);
    form_->年假天数框->setMaximum(kMaxAnnualLeaveDays);
    form_->发加班费框->setChecked(rule.restDayWorkPaid);
    form_->年假天数框->setValue(rule.annualLeaveDays);
    connect(form_->确定按钮, &QAbstractButton::clicked, this, &QDialog::accept);
    connect(form_->取消按钮, &QAbstractButton::clicked, this, &QDialog::reject);
    if (owner) move(owner->geometry().center() - rect().center());
}

LeaveSettingsDialog::~LeaveSettingsDialog() = default;

// The check box and the spin box give the LeaveRule fields, in that order.
LeaveRule LeaveSettingsDialog::rule() const { return {form_->发加班费框->isChecked(), form_->年假天数框->value()}; }

} // namespace qs::reports
