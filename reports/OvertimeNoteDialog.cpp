/*
 * Edits one OvertimeNote for a fixed date. The constructor fills a channel list keyed by channel
 * number and loads any existing note. note() rebuilds a note from the boxes, with date_ kept from
 * construction.
 */
#include "reports/OvertimeNoteDialog.h"

#include "reports/core/DayKind.h"
#include "reports/core/HoursText.h"
#include "store/CivilDate.h"
#include "ui/GbkText.h"
#include "ui_OvertimeNoteDialog.h"

namespace qs::reports {

OvertimeNoteDialog::OvertimeNoteDialog(QWidget* owner, calendar::Date date,
                                       const std::optional<calendar::OvertimeNote>& note)
    : QDialog(owner), form_(std::make_unique<Ui::OvertimeNoteDialog>()), date_(date) {
    form_->setupUi(this);
    setFixedSize(size());
    setWindowModality(Qt::WindowModal);
    const DateTime day = DateTimeOf(date);
    form_->日期标签->setText(QString::fromStdString(DateText(day) + " " + WeekdayText(day)));
    // Each channel is added with its number as item data. findData and note() use that number to
    // map between list entries and channels.
    for (calendar::OvertimeChannel channel : calendar::kAllOvertimeChannels)
        form_->方式框->addItem(QString::fromStdString(std::string(calendar::OvertimeChannelName(channel))),
                               calendar::OvertimeChannelNumber(channel));
    // The arranger and work boxes are limited by their GBK byte counts, not by characters.
    ui::LimitGbkInput(form_->安排人框, static_cast<int>(calendar::kMaxArrangerBytes));
    ui::LimitGbkInput(form_->内容框, static_cast<int>(calendar::kMaxOvertimeWorkBytes));
    if (note) {
        form_->安排人框->setText(QString::fromStdString(note->arranger));
        form_->方式框->setCurrentIndex(form_->方式框->findData(calendar::OvertimeChannelNumber(note->channel)));
        form_->内容框->setPlainText(QString::fromStdString(note->work));
    }
    connect(form_->确定按钮, &QAbstractButton::clicked, this, &QDialog::accept);
    connect(form_->取消按钮, &QAbstractButton::clicked, this, &QDialog::reject);
    // The dialog is centred on the owner's top-level window, so it also centres over the month
    // view inside the window.
    if (owner) move(owner->window()->geometry().center() - rect().center());
}

OvertimeNoteDialog::~OvertimeNoteDialog() = default;

calendar::OvertimeNote OvertimeNoteDialog::note() const {
    // A current number that maps to no channel falls back to Spoken.
    const auto channel = calendar::OvertimeChannelOfNumber(form_->方式框->currentData().toInt());
    return {date_, form_->安排人框->text().toStdString(), channel.value_or(calendar::OvertimeChannel::Spoken),
            form_->内容框->toPlainText().toStdString()};
}

} // namespace qs::reports
