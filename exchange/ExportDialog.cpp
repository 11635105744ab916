/*
 * Dialog that exports the shared store's records, for a date range or all of them, to an Excel
 * workbook, CSV or iCalendar file. The dates start as the first and last day of the shown record's
 * month. The suggested file name follows the range and the format until the user picks a name of
 * their own. On export the name is forced to the format's extension, replacing an existing file is
 * confirmed, and the range is checked. The records then go through StoreRecords to the chosen
 * writer, with a progress bar, and the result is told in a message box.
 */
#include "exchange/ExportDialog.h"

#include <QCoreApplication>
#include <algorithm>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include "exchange/core/CsvExport.h"
#include "exchange/core/ExportFile.h"
#include "ui/FileDialogs.h"
#include "exchange/core/IcsExport.h"
#include "exchange/core/XlsxExport.h"
#include "reports/HoursSettings.h"
#include "ui/DateBoxDates.h"
#include "ui/FitToWorkArea.h"
#include "ui/GbkText.h"
#include "ui/MessageBox.h"
#include "ui_ExportDialog.h"

namespace qs {
namespace {

using namespace exchange;

// The order must match the items of 格式框. The index of the current item is used directly as a
// Format, as an index into kFilters, and cast to ExportFormat.
enum Format { Workbook, Csv, Calendar };
const char* const kFilters[] = {"Excel 工作簿 (*.xlsx)", "CSV 文本 (*.csv)", "iCalendar 日历 (*.ics)"};
const QString kTitle = QStringLiteral("导出");

// The extension of the format chosen at `index` of 格式框.
QLatin1String extensionOf(int index) { return QLatin1String(ExportExtension(static_cast<ExportFormat>(index))); }

void tell(const QString& text, ui::Icon icon) { ui::ShowMessageBox(text, kTitle, ui::Buttons::Ok, icon); }

} // namespace

ExportDialog::ExportDialog(RecordStore& store, DateTime shownWorkDate, QWidget* parent)
    : QDialog(parent), ui_(new Ui::ExportDialog), store_(store) {
    ui_->setupUi(this);
    // The dialog is fitted to the work area after setupUi has given it its designed size.
    ui::FitToWorkArea(this);
    const WorkDateRange month = WorkDateRange::MonthOf(shownWorkDate);
    ui_->起始日期框->setDate(ui::QDateOf(*month.first));
    ui_->截止日期框->setDate(ui::QDateOf(*month.last));
    ui_->文件名编辑框->setText(defaultFileName());
    connect(ui_->全部选择框, &QCheckBox::toggled, this, &ExportDialog::onAllToggled);
    connect(ui_->格式框, &QComboBox::currentIndexChanged, this, &ExportDialog::onFormatChanged);
    connect(ui_->浏览按钮, &QPushButton::clicked, this, &ExportDialog::browse);
    connect(ui_->导出按钮, &QPushButton::clicked, this, &ExportDialog::exportRecords);
    connect(ui_->取消按钮, &QPushButton::clicked, this, &QDialog::reject);
}

ExportDialog::~ExportDialog() { delete ui_; }

// "工作记录-2010-05.xlsx" in the documents folder, or "工作记录-全部.xlsx".
QString ExportDialog::defaultFileName() const {
    // A start date of 2010-05-17 gives "工作记录-2010-05"; with 全部 checked the part is "全部" whatever
    // the dates are.
    const QString part = ui_->全部选择框->isChecked() ? QStringLiteral("全部")
                                                      : ui_->起始日期框->date().toString(QStringLiteral("yyyy-MM"));
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!QDir(folder).exists()) folder = QDir::homePath();
    return QDir(folder).filePath(QStringLiteral("工作记录-") + part + extensionOf(ui_->格式框->currentIndex()));
}

void ExportDialog::onAllToggled(bool all) {
    // With 全部 checked the dates are not used, so both boxes are disabled.
    ui_->起始日期框->setEnabled(!all);
    ui_->截止日期框->setEnabled(!all);
    const QFileInfo file(ui_->文件名编辑框->text());
    // A name the program suggested follows the range; one the user chose stays.
    if (file.completeBaseName().startsWith(QStringLiteral("工作记录-")))
        ui_->文件名编辑框->setText(QDir(file.path()).filePath(QFileInfo(defaultFileName()).fileName()));
}

void ExportDialog::onFormatChanged(int format) {
    QString name = ui_->文件名编辑框->text();
    // Any known extension at the end is chopped before the new one is added, so "a.csv" becomes
    // "a.xlsx" when Workbook is chosen. A name that would be left empty is left as it was.
    for (const int other : {Workbook, Csv, Calendar})
        if (name.endsWith(extensionOf(other), Qt::CaseInsensitive)) name.chop(extensionOf(other).size());
    if (!name.isEmpty()) ui_->文件名编辑框->setText(name + extensionOf(format));
}

// The file dialog does not ask about an existing file: 导出 asks, for a
// chosen name and a typed one alike.
void ExportDialog::browse() {
    const int format = ui_->格式框->currentIndex();
    // The file dialog's filter is the one for the current format.
    const QString chosen = ui::AskFileToSave(this, QStringLiteral("导出到文件"), ui_->文件名编辑框->text(),
                                             QString::fromUtf8(kFilters[format]));
    if (chosen.isEmpty()) return;
    // A chosen name also gets the format's extension, for example when the user typed none.
    ui_->文件名编辑框->setText(withFormatSuffix(chosen));
}

// The name with the chosen format's extension (exchange::WithExportExtension).
QString ExportDialog::withFormatSuffix(const QString& path) const {
    return QString::fromStdString(
        WithExportExtension(path.toStdString(), static_cast<ExportFormat>(ui_->格式框->currentIndex())));
}

void ExportDialog::exportRecords() {
    const QString typed = ui_->文件名编辑框->text().trimmed();
    if (typed.isEmpty()) {
        tell(QStringLiteral("请先选择要导出到的文件。"), ui::Icon::Exclamation);
        return;
    }
    // The file's extension always names what it holds.
    const QString path = withFormatSuffix(typed);
    // When the extension had to change, the new name is shown and the user must agree before
    // anything is written.
    if (path != typed) {
        ui_->文件名编辑框->setText(path);
        const QString format = ui_->格式框->currentText();
        if (ui::ShowMessageBox(QStringLiteral("文件名的扩展名与所选格式“%1”不符，已改为“%2”。\n要导出到这个文件吗？")
                                   .arg(format, path),
                               kTitle, ui::Buttons::OkCancel, ui::Icon::Question) != ui::Answer::Ok)
            return;
    }
    if (QFileInfo::exists(path) && ui::ShowMessageBox(QStringLiteral("“%1”已经存在。\n要替换它吗？").arg(path), kTitle,
                                                      ui::Buttons::OkCancel, ui::Icon::Exclamation) != ui::Answer::Ok)
        return;
    // The range stays default-constructed when 全部 is checked and is passed on like that.
    WorkDateRange range;
    if (!ui_->全部选择框->isChecked()) {
        range = {ui::DateTimeOf(ui_->起始日期框->date()), ui::DateTimeOf(ui_->截止日期框->date())};
        // A reversed range is refused before any file is touched.
        if (*range.first > *range.last) {
            tell(QStringLiteral("起始日期晚于截止日期，请重新选择。"), ui::Icon::Exclamation);
            return;
        }
    }
    // The maximum is at least 1, so an empty store still gives a range of 0 to 1 rather than 0 to
    // 0, which Qt shows as a busy indicator.
    ui_->进度条->setRange(0, std::max(store_.RecordCount(), 1));
    ui_->进度条->setValue(0);
    ui_->进度条->setTextVisible(true);
    ui_->导出按钮->setEnabled(false);
    ui_->取消按钮->setEnabled(false);
    // Each progress report sets the bar and repaints it without taking user input; the buttons are
    // disabled above for the same span.
    const StoreRecords records(store_, range, [this](int done, int) {
        ui_->进度条->setValue(done);
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    });
    // The path is encoded as a local file name for the writers, which take a std::string.
    const std::string target = QFile::encodeName(path).toStdString();
    Scan scan;
    Outcome outcome;
    QString bookNote;
    switch (ui_->格式框->currentIndex()) {
        // The totals sheet counts with the break and standard day of 工时统计,
        // and the kinds of dates of its calendar book.
        case Workbook: {
            int bookError = 0;
            // A calendar book that fails to open is not fatal. Its error code only adds a note to
            // the success message.
            reports::HoursCalendar calendar = reports::LoadHoursCalendar(reports::LoadLeaveRule(), bookError);
            if (bookError != 0)
                bookNote =
                    QStringLiteral("\n日历文件打不开（错误 %1），工时合计按内置的节假日安排计算。").arg(bookError);
            outcome = WriteWorkbook(records, target, {range, reports::LoadHoursRule(), std::move(calendar)}, &scan);
            break;
        }
        case Csv:
            outcome = WriteCsv(records, target, &scan);
            break;
        default:
            outcome = WriteCalendar(records, target, &scan);
            break;
    }
    ui_->导出按钮->setEnabled(true);
    ui_->取消按钮->setEnabled(true);
    // This is checked before ok(), so an export with nothing in it is told as information, not as
    // a failure.
    if (outcome.error == kNothingToExport) {
        ui_->进度条->setValue(0);
        tell(QString::fromUtf8(kNothingToExport), ui::Icon::Information);
        return;
    }
    if (!outcome.ok()) {
        ui_->进度条->setValue(0);
        tell(QStringLiteral("导出失败：") + QString::fromStdString(outcome.error), ui::Icon::Error);
        return;
    }
    QString done = QStringLiteral("已导出 %1 条记录到“%2”。").arg(scan.records).arg(path);
    if (!scan.unreadable.empty())
        done += QStringLiteral("\n另有 %1 条记录已损坏，无法读取，没有导出。").arg(scan.unreadable.size());
    // The calendar book note is shown only when the export succeeded.
    tell(done + bookNote, ui::Icon::Information);
    accept();
}

} // namespace qs
