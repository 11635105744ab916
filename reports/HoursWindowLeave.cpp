// The 工时统计 window's 调休 and leave: the calendar book read when the
// window opens (and again after a mark), the line under the totals with the
// 调休 balance at the range's last date and the year's 年假, and the
// 调休与年假… settings.
#include <QLabel>

#include "reports/HoursSettings.h"
#include "reports/HoursWindow.h"
#include "reports/LeaveSettingsDialog.h"
#include "reports/core/HoursFormat.h"
#include "reports/core/HoursText.h"
#include "ui/MessageBox.h"
#include "ui/PictureButton.h"
#include "ui/TransparentLabel.h"

namespace qs::reports {

void HoursWindow::setUpLeave() {
    leaveLabel_ = new ui::TransparentLabel(this);
    leaveLabel_->setObjectName(QStringLiteral("调休余额标签"));
    leaveLabel_->setGeometry(12, 525, 560, 18);
    auto* button = new ui::PictureButton(this);
    button->setObjectName(QStringLiteral("调休设置按钮"));
    button->setText(QStringLiteral("调休与年假…"));
    button->setGeometry(660, 12, 128, 24);
    connect(button, &QAbstractButton::clicked, this, &HoursWindow::editLeaveRule);
    calendar_ = LoadHoursCalendar(LoadLeaveRule(), bookError_);
}

void HoursWindow::reloadCalendar() {
    calendar_ = LoadHoursCalendar(calendar_.leaveRule, bookError_);
    refresh();
}

void HoursWindow::editLeaveRule() {
    LeaveSettingsDialog dialog(this, calendar_.leaveRule);
    if (dialog.exec() != QDialog::Accepted || dialog.rule() == calendar_.leaveRule) return;
    calendar_.leaveRule = dialog.rule();
    if (!SaveLeaveRule(calendar_.leaveRule))
        ui::OwnedMessageBox(this, QStringLiteral("无法保存设置文件：") + HoursSettingsPath(), windowTitle(),
                            ui::Buttons::Ok, ui::Icon::Exclamation);
    refresh();
}

void HoursWindow::showLeave() {
    if (!leaveLabel_) return;
    if (bookError_ != 0) {
        leaveLabel_->setText(
            QStringLiteral("日历文件打不开（错误 %1），调休、请假和手工标记的日期未计入").arg(bookError_));
        return;
    }
    const LeaveTotals& leave = report_.leave;
    QString line =
        QString::fromStdString(InLieuBalanceText(leave.inLieuBalanceMinutes) + "　" + AnnualLeaveText(leave.annual));
    // A 调休 past what there is is flagged beside the balance, in red; each
    // one is in its day's 提示 and in the label's tip.
    QStringList warnings;
    for (const InLieuWarning& warning : leave.inLieuWarnings)
        warnings << QString::fromStdString(InLieuWarningText(warning));
    if (!warnings.isEmpty()) line += QStringLiteral("　调休超出（%1 处，见每日明细的提示）").arg(warnings.size());
    leaveLabel_->setText(line);
    leaveLabel_->setToolTip(warnings.join(QLatin1Char('\n')));
    QPalette palette = leaveLabel_->palette();
    palette.setColor(QPalette::WindowText, warnings.isEmpty() ? QColor(Qt::black) : QColor(0xc8, 0x1e, 0x1e));
    leaveLabel_->setPalette(palette);
}

} // namespace qs::reports
