/*
 * Finds the record to go to from the typed text. A number is checked against the record count;
 * other text is read as a day of this year and looked up in the file's day index. RecordsOnDay
 * takes candidates for the work-date field and rereads each in place, keeping only real matches.
 * tryToGo fills recordNumber_, recordsOnDay_ and day_ for the caller. It accepts only when a
 * record was found, and otherwise shows a hint and selects the text.
 */
#include "editor/GoToDialog.h"

#include <QDialogButtonBox>
#include <QPushButton>

#include "editing/DayQuery.h"
#include "store/RecordFiles.h"
#include "store/RecordStore.h"
#include "ui/FitToWorkArea.h"
#include "ui/GbkText.h"
#include "ui_GoToDialog.h"

namespace qs {

// The records the file's index of days names, each read to be sure it is of
// that day.
std::vector<int> RecordsOnDay(DateTime day) {
    RecordStore& store = RecordStore::Shared();
    const auto workDate = store.FindField(worklog::kWorkDate);
    std::vector<int> candidates, found;
    // A missing work-date field or a failed index lookup gives an empty list, which tryToGo treats
    // as no record on that day.
    if (!workDate || !store.RecordsOfDate(workDate->index, day, candidates)) return found;
    for (const int number : candidates)
        store.ReadRecordInPlace(number, [&](const RecordStore::RecordInPlace& record) {
            // Both sides go through DateOnly, so a time of day in the stored value does not stop
            // the match.
            if (DateOnly(record.dateTime(workDate->index)) == DateOnly(day)) found.push_back(number);
        });
    return found;
}

GoToDialog::GoToDialog(QWidget* owner) : QDialog(owner), ui_(new Ui::GoToDialog) {
    ui_->setupUi(this);
    ui::FitToWorkArea(this);
    ui_->按钮框->button(QDialogButtonBox::Ok)->setText(QStringLiteral("转到"));
    ui_->按钮框->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("取消"));
    connect(ui_->按钮框, &QDialogButtonBox::accepted, this, &GoToDialog::tryToGo);
    connect(ui_->按钮框, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

GoToDialog::~GoToDialog() { delete ui_; }

void GoToDialog::tryToGo() {
    const QString text = ui_->转到编辑框->text().trimmed();
    // Cleared on each try, so the getters show only this attempt.
    recordNumber_ = 0;
    recordsOnDay_ = 0;
    const int count = RecordStore::Shared().RecordCount();
    bool isNumber = false;
    const int number = text.toInt(&isNumber);
    QString hint;
    if (isNumber) {
        // Example: with 40 records, "15" is taken, while "0" or "41" gives the hint naming 40.
        if (number >= 1 && number <= count)
            recordNumber_ = number;
        else
            hint = QStringLiteral("没有第 %1 条记录，共有 %2 条。").arg(text).arg(count);
    } else if (const auto query = ReadDayQuery(text)) {
        const int thisYear = YearOf(CurrentDateTime());
        // Gives nothing when the day does not exist in this year, such as 2-29 outside a leap
        // year.
        if (const auto day = query->in(thisYear)) {
            const std::vector<int> records = RecordsOnDay(*day);
            recordsOnDay_ = static_cast<int>(records.size());
            recordNumber_ = records.empty() ? 0 : records.front();
            day_ = *day;
            if (records.empty())
                hint = QStringLiteral("没有上班日期为 %1 的记录。").arg(ui::FromGbk(DateTimeToText(*day)));
        } else {
            hint = QStringLiteral("%1年没有%2月%3日。").arg(thisYear).arg(query->month).arg(query->day);
        }
    } else {
        hint = QStringLiteral("请输入记录号（如 15）或上班日期（如 2026-1-5）。");
    }
    ui_->提示标签->setText(hint);
    if (recordNumber_ > 0)
        accept();
    else
        ui_->转到编辑框->selectAll();
}

} // namespace qs
