/*
 * Adds a reminder-time item to the 打卡 menu, runs the once-a-day clock-out reminder from the
 * window's clock ticks, and on connecting asks for a clock-out left open on an earlier working
 * day. The reminder minute is kept in the hours settings and read afresh on each check.
 * editReminder therefore only saves it and resets the two fields that stop checkReminder from
 * re-reading the setting or reminding twice. Both dialogs are built from timeBox and okCancel.
 * askForForgottenClockOut writes through the punch core into the shared store and then has the
 * editor show the record.
 */
#include "editor/ReminderController.h"

#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTimeEdit>
#include <QVBoxLayout>

#include <utility>

#include "editing/RecordEditor.h"
#include "editor/DayTexts.h"
#include "notify/DesktopNotification.h"
#include "punch/core/Punch.h"
#include "reports/HoursSettings.h"
#include "reports/core/WorkDay.h"
#include "store/RecordStore.h"
#include "ui/MenuLook.h"
#include "ui/MessageBox.h"
#include "ui/SystemTray.h"

namespace qs {
namespace {

const QString kReminderTitle = QStringLiteral("下班提醒");

// Splits a minute of the day into hours and minutes; for example 1080 gives 18:00 (1080 / 60 = 18,
// 1080 % 60 = 0).
QTimeEdit* timeBox(QWidget* parent, const QString& name, int minuteOfDay) {
    auto* box = new QTimeEdit(QTime(minuteOfDay / 60, minuteOfDay % 60), parent);
    box->setObjectName(name);
    box->setDisplayFormat(QStringLiteral("HH:mm"));
    return box;
}

QDialogButtonBox* okCancel(QDialog* dialog) {
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    // Tests find this box by its object name 按钮 to click OK or Cancel, so the name must stay.
    buttons->setObjectName(QStringLiteral("按钮"));
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("确定"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("取消"));
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return buttons;
}

// The inverse of timeBox's split: 17:30 gives 17 * 60 + 30 = 1050.
int minuteOf(const QTimeEdit* box) { return box->time().hour() * 60 + box->time().minute(); }

} // namespace

// The controller is parented to the window, so Qt deletes it with the window. The punch menu is
// used unguarded and must not be null.
ReminderController::ReminderController(Window window) : QObject(window.window), window_(std::move(window)) {
    QMenu* menu = window_.punchMenu;
    menu->addSeparator();
    QAction* action = menu->addAction(QStringLiteral("下班提醒…"));
    connect(action, &QAction::triggered, this, &ReminderController::editReminder);
    ui::ApplyMenuLook(menu);
}

void ReminderController::editReminder() {
    // No value means no reminder is set: the box then starts at 18:00 and stays disabled until the
    // check box is ticked.
    const std::optional<int> current = reports::LoadReminderMinute();
    QDialog dialog(window_.window);
    dialog.setObjectName(QStringLiteral("下班提醒对话框"));
    dialog.setWindowTitle(kReminderTitle);
    auto* layout = new QVBoxLayout(&dialog);
    auto* on = new QCheckBox(QStringLiteral("到时提醒我下班打卡"), &dialog);
    on->setObjectName(QStringLiteral("提醒复选框"));
    on->setChecked(current.has_value());
    QTimeEdit* time = timeBox(&dialog, QStringLiteral("提醒时间"), current.value_or(18 * 60));
    time->setEnabled(on->isChecked());
    connect(on, &QCheckBox::toggled, time, &QWidget::setEnabled);
    layout->addWidget(on);
    layout->addWidget(time);
    layout->addWidget(okCancel(&dialog));
    // Cancelling or closing the dialog leaves the setting as it was.
    if (dialog.exec() != QDialog::Accepted) return;
    const std::optional<int> chosen = on->isChecked() ? std::optional<int>(minuteOf(time)) : std::nullopt;
    // An unchanged choice, including off left off, saves nothing and keeps today's once-a-day
    // state, so pressing OK without a change does not re-arm the reminder.
    if (chosen == current) return;
    if (!reports::SaveReminderMinute(chosen)) {
        ui::ShowMessageBox(QStringLiteral("下班提醒没有保存成功，请稍后再试。"), {}, ui::Buttons::Ok,
                           ui::Icon::Exclamation);
        return;
    }
    // A new time reminds again today, from the next tick on.
    remindedDay_ = 0;
    // Clearing the checked minute makes the next tick read the setting again instead of waiting
    // for the minute to change.
    reminderCheckedMinute_ = -1;
}

// Called on every tick of the window's clock. The setting is read afresh so
// that a change made elsewhere counts at once.
void ReminderController::checkReminder() {
    const DateTime now = CurrentDateTime();
    const DateTime today = DateOnly(now);
    // remindedDay_ holds a whole day, so a new day re-arms the reminder without any reset.
    if (remindedDay_ == today || !window_.isConnected()) return;
    // Once a minute is enough, and spares reading the file on every tick.
    const double minuteNow = today * 1440 + HourOf(now) * 60 + MinuteOf(now);
    if (minuteNow == reminderCheckedMinute_) return;
    reminderCheckedMinute_ = minuteNow;
    const std::optional<int> minute = reports::LoadReminderMinute();
    // With the time set to 18:00 (1080), the reminder fires on the first checked minute at or
    // after 18:00, so a window that connects later in the evening still reminds once.
    if (!minute || HourOf(now) * 60 + MinuteOf(now) < *minute) return;
    const std::optional<reports::WorkDay> day = punch::FindDay(RecordStore::Shared(), today);
    // Reminds only when today's record exists and has a clock-in but no clock-out.
    if (!day || day->times.clockIn.empty() || !day->times.clockOut.empty()) return;
    // Once a day: set before telling, as a message box lets the clock tick on.
    remindedDay_ = today;
    const QString text =
        QStringLiteral("今天上班 ") + QString::fromStdString(day->times.clockIn) + QStringLiteral("，还没有下班打卡。");
    const QString action = QString::fromUtf8(punch::KindText(punch::Kind::ClockOut));
    // The notification's button runs window_.clockOut. When ShowDesktopNotification returns false,
    // the same text goes through the tray instead.
    if (notify::ShowDesktopNotification(window_.window, kReminderTitle, text, action, window_.clockOut)) return;
    ui::TellThroughTray(window_.tray, window_.window, kReminderTitle, text);
}

// After connecting: the last working day's clock-out, when it was forgotten.
// The day is the one a clock-out punch asks about (punch::ForgottenClockOut).
void ReminderController::askForForgottenClockOut() {
    RecordStore& store = RecordStore::Shared();
    // ForgottenClockOut decides which day counts; when it finds none, nothing is asked.
    const std::optional<punch::OpenDay> open = punch::ForgottenClockOut(store, CurrentDateTime());
    if (!open) return;
    const DateTime day = open->day;
    QDialog dialog(window_.window);
    dialog.setObjectName(QStringLiteral("补下班时间对话框"));
    dialog.setWindowTitle(QStringLiteral("下班时间"));
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(new QLabel(DateText(day) + QStringLiteral("上班 ") + QString::fromStdString(open->clockIn) +
                                     QStringLiteral(" 还没有下班时间。\n请填写那天的下班时间："),
                                 &dialog));
    // The box starts at 18:00, since the day's real end is not known.
    QTimeEdit* time = timeBox(&dialog, QStringLiteral("下班时间"), 18 * 60);
    layout->addWidget(time);
    layout->addWidget(okCancel(&dialog));
    if (dialog.exec() != QDialog::Accepted) return;
    punch::Request request;
    request.kind = punch::Kind::ClockOut;
    request.day = day;
    request.minuteOfDay = minuteOf(time);
    request.surface = history::Surface::Reminder;
    // The request carries the open day and the typed minute rather than the current time, is
    // flagged as a forgotten clock-out, and is marked as coming from the reminder surface.
    request.forgottenClockOut = true;
    const punch::Outcome outcome = punch::Punch(store, request);
    // Only Failed shows an error, with the store's code and message; other results that wrote
    // nothing return quietly just below.
    if (outcome.result == punch::Result::Failed) {
        ui::ShowMessageBox(QStringLiteral("下班时间写入失败：") + QString::number(outcome.code) +
                               QString::fromStdString(outcome.message),
                           {}, ui::Buttons::Ok, ui::Icon::Error);
        return;
    }
    if (!outcome.written()) return;
    // The store's cache is flushed after a write, and only then does the editor show the record.
    store.FlushCache();
    window_.editor->showRecord();
}

} // namespace qs
