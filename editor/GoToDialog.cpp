#include "editor/GoToDialog.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QRegularExpression>

#include "store/RecordFiles.h"
#include "store/RecordStore.h"
#include "ui/GbkText.h"
#include "ui_GoToDialog.h"

namespace qs {
namespace {

// "2026-1-5", "2026/01/05", "2026.1.5", "2026年1月5日".
std::optional<DateTime> dayOf(const QString& text) {
    static const QRegularExpression pattern(
        QStringLiteral(R"(^(\d{4})\s*[-/.年]\s*(\d{1,2})\s*[-/.月]\s*(\d{1,2})\s*日?$)"));
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch()) return std::nullopt;
    const int year = match.captured(1).toInt(), month = match.captured(2).toInt(), day = match.captured(3).toInt();
    const DateTime value = MakeDateTime(year, month, day);
    if (YearOf(value) != year || MonthOf(value) != month || DayOf(value) != day) return std::nullopt;
    return value;
}

// The first record of the current file whose work date is `day`; 0 for none.
int recordOnDay(DateTime day) {
    std::size_t workDate = 0;
    const auto fields = WorkLogFields();
    while (workDate < fields.size() && fields[workDate].name != worklog::kWorkDate) ++workDate;
    int found = 0;
    RecordStore::Shared().ReadAll([&](const RecordStore::RecordRead& read) {
        if (read.code == 0 && workDate < read.values.size() && DateOnly(read.values[workDate].dateTime) == day)
            found = read.recordNumber;
        return found == 0;
    });
    return found;
}

} // namespace

GoToDialog::GoToDialog(QWidget* owner) : QDialog(owner), ui_(new Ui::GoToDialog) {
    ui_->setupUi(this);
    ui_->按钮框->button(QDialogButtonBox::Ok)->setText(QStringLiteral("转到"));
    ui_->按钮框->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("取消"));
    connect(ui_->按钮框, &QDialogButtonBox::accepted, this, &GoToDialog::tryToGo);
    connect(ui_->按钮框, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

GoToDialog::~GoToDialog() { delete ui_; }

int GoToDialog::Ask(QWidget* owner) {
    GoToDialog dialog(owner);
    return dialog.exec() == QDialog::Accepted ? dialog.recordNumber() : 0;
}

void GoToDialog::tryToGo() {
    const QString text = ui_->转到编辑框->text().trimmed();
    const int count = RecordStore::Shared().RecordCount();
    bool isNumber = false;
    const int number = text.toInt(&isNumber);
    QString hint;
    if (isNumber) {
        if (number >= 1 && number <= count)
            recordNumber_ = number;
        else
            hint = QStringLiteral("没有第 %1 条记录，共有 %2 条。").arg(text).arg(count);
    } else if (const auto day = dayOf(text)) {
        recordNumber_ = recordOnDay(*day);
        if (recordNumber_ == 0)
            hint = QStringLiteral("没有上班日期为 %1 的记录。").arg(ui::FromGbk(DateTimeToText(*day)));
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
