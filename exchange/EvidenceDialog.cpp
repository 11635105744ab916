/*
 * Dialog that exports one month as an evidence package to a zip file. The month box starts at the
 * shown record's month, and the file name follows the month while it still has the program's
 * prefix. On export, the month's 工时统计 PDF is made first as progress step 1. Then
 * exchange::WriteMonthEvidence writes the package, and its steps are shifted up by one on the bar.
 * The bar's range is therefore kEvidenceSteps + 1. Success shows the count of records and of
 * unreadable ones and closes the dialog; any failure keeps it open.
 */
#include "exchange/EvidenceDialog.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include "reports/HoursPrint.h"
#include "reports/HoursWindow.h"
#include "store/RecordFiles.h"
#include "store/RecordStore.h"
#include "ui/DateBoxDates.h"
#include "ui/FileDialogs.h"
#include "ui/MessageBox.h"
#include "ui_EvidenceDialog.h"

namespace qs {
namespace {

const QString kTitle = QStringLiteral("导出存证包");
// monthChanged treats a base name that begins with this prefix as one the program suggested.
const QString kPrefix = QStringLiteral("存证包-");

void tell(const QString& text, ui::Icon icon) { ui::ShowMessageBox(text, kTitle, ui::Buttons::Ok, icon); }

QString text(const std::string& utf8) { return QString::fromStdString(utf8); }

// The month's report as 工时统计 prints it (its break and standard day, its
// calendar book): made by the window itself, never shown.
QByteArray monthPdf(DateTime month) {
    // The window is built without a parent and never shown. Printed() gives what it would print,
    // with its own break, standard day and calendar book. exportPackage treats an empty PDF as a
    // failure.
    reports::HoursWindow window(nullptr, month);
    return reports::HoursPdf(window.Printed());
}

} // namespace

EvidenceDialog::EvidenceDialog(DateTime shownWorkDate, QWidget* parent) : QDialog(parent), ui_(new Ui::EvidenceDialog) {
    ui_->setupUi(this);
    const QDate shown = ui::QDateOf(shownWorkDate);
    // The month box always holds the first day of a month; the shown record's day is dropped.
    ui_->月份框->setDate(QDate(shown.year(), shown.month(), 1));
    ui_->文件名编辑框->setText(defaultFileName());
    // One step more than the package has, for the PDF made before it.
    ui_->进度条->setRange(0, exchange::kEvidenceSteps + 1);
    connect(ui_->月份框, &QDateEdit::dateChanged, this, &EvidenceDialog::monthChanged);
    connect(ui_->浏览按钮, &QPushButton::clicked, this, &EvidenceDialog::browse);
    connect(ui_->导出按钮, &QPushButton::clicked, this, &EvidenceDialog::exportPackage);
    connect(ui_->取消按钮, &QPushButton::clicked, this, &QDialog::reject);
}

EvidenceDialog::~EvidenceDialog() { delete ui_; }

DateTime EvidenceDialog::month() const {
    const QDate chosen = ui_->月份框->date();
    // The day is forced to 1, so month() is the same whatever day the box shows.
    return ui::DateTimeOf(QDate(chosen.year(), chosen.month(), 1));
}

// "存证包-2026年3月.zip" in the documents folder.
QString EvidenceDialog::defaultFileName() const {
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // When the documents folder does not exist, the home folder is used instead.
    if (!QDir(folder).exists()) folder = QDir::homePath();
    return QDir(folder).filePath(text(exchange::MonthStem("存证包", month())) + QStringLiteral(".zip"));
}

// A name the program suggested follows the month; one the user chose stays.
void EvidenceDialog::monthChanged() {
    const QFileInfo file(ui_->文件名编辑框->text());
    // Only the file name is replaced; the folder the user may have moved it to is kept.
    if (file.completeBaseName().startsWith(kPrefix))
        ui_->文件名编辑框->setText(QDir(file.path()).filePath(QFileInfo(defaultFileName()).fileName()));
}

void EvidenceDialog::browse() {
    const QString chosen = ui::AskFileToSave(this, QStringLiteral("存证包保存到"), ui_->文件名编辑框->text(),
                                             QStringLiteral("zip 压缩包 (*.zip)"));
    // An empty result means the file dialog was cancelled, and the typed name stays.
    if (!chosen.isEmpty()) ui_->文件名编辑框->setText(chosen);
}

void EvidenceDialog::exportPackage() {
    QString path = ui_->文件名编辑框->text().trimmed();
    if (path.isEmpty()) {
        tell(QStringLiteral("请先选择存证包要保存到的文件。"), ui::Icon::Exclamation);
        return;
    }
    if (!path.endsWith(QStringLiteral(".zip"), Qt::CaseInsensitive)) path += QStringLiteral(".zip");
    // The name with its added .zip is written back, so the field shows the file actually used.
    ui_->文件名编辑框->setText(path);
    if (QFileInfo::exists(path) && ui::ShowMessageBox(QStringLiteral("“%1”已经存在。\n要替换它吗？").arg(path), kTitle,
                                                      ui::Buttons::OkCancel, ui::Icon::Exclamation) != ui::Answer::Ok)
        return;
    // The buttons stay disabled until the outcome is known. advance repaints the bar through
    // processEvents while excluding user input.
    ui_->导出按钮->setEnabled(false);
    ui_->取消按钮->setEnabled(false);
    const auto advance = [this](int done) {
        ui_->进度条->setValue(done);
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
    advance(0);
    const DateTime chosen = month();
    const QByteArray pdf = monthPdf(chosen);
    advance(1);
    exchange::Outcome outcome;
    exchange::Scan scan;
    if (pdf.isEmpty()) {
        outcome.error = "无法生成这个月的工时统计 PDF。";
    } else {
        // The package takes the month, the PDF entry (its name, its bytes and a description), the
        // history entries set through setHistory, and the path of the calendar book.
        const exchange::MonthEvidence evidence{
            chosen,
            {exchange::MonthStem("工时统计", chosen) + ".pdf", pdf.toStdString(), "这个月的工时统计（与打印的一样）"},
            history_,
            CalendarBookPath(),
        };
        // Package step n is shown as n + 1, after the PDF's step.
        outcome = exchange::WriteMonthEvidence(RecordStore::Shared(), evidence, QFile::encodeName(path).toStdString(),
                                               &scan, [&advance](int done, int) { advance(done + 1); });
    }
    ui_->导出按钮->setEnabled(true);
    ui_->取消按钮->setEnabled(true);
    if (!outcome.ok()) {
        ui_->进度条->setValue(0);
        // An empty month is told as information, naming the month, rather than as a failure.
        const bool nothing = outcome.error == exchange::kNothingToExport;
        tell(nothing ? QStringLiteral("%1没有记录，没有导出。").arg(text(exchange::MonthText(chosen)))
                     : QStringLiteral("导出失败：") + text(outcome.error),
             nothing ? ui::Icon::Information : ui::Icon::Error);
        return;
    }
    QString done = QStringLiteral(
                       "已把 %1的存证包（%2 条记录）导出到“%3”。\n"
                       "请按包中“说明.txt”的步骤，尽快请可信的时间戳服务为清单盖上时间戳。")
                       .arg(text(exchange::MonthText(chosen)))
                       .arg(scan.records)
                       .arg(path);
    // Records that could not be read are counted separately and added to the message.
    if (!scan.unreadable.empty())
        done += QStringLiteral("\n另有 %1 条记录已损坏，无法读取，没有导出。").arg(scan.unreadable.size());
    tell(done, ui::Icon::Information);
    // The dialog is accepted only on success. On failure it stays open with the bar reset, so the
    // export can be tried again.
    accept();
}

} // namespace qs
