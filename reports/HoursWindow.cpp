/*
 * Runs the modal 工时统计 window: the work log is read once when it opens, and each change of month,
 * range or rule recomputes the report from those records. refresh() is the one path that rebuilds
 * every view: the title and summary labels, the day and week tables, the chart, the leave and the
 * month view. The flag filling_ marks changes the code makes to the boxes itself, so their
 * handlers neither save nor refresh twice. Rule changes are saved to the settings file at once,
 * and printing or PDF export builds the printed report from the current report plus the range's
 * history read at that moment. A static guarded pointer lets Current() find the open window.
 */
#include "reports/HoursWindow.h"

#include <QDate>
#include <QDir>
#include <QFileDialog>
#include <QHeaderView>
#include <QMenu>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QStandardPaths>
#include <QtCharts/QChartView>
#include <cmath>

#include "reports/HistoryPrint.h"
#include "reports/HoursChart.h"
#include "reports/HoursRuleDialog.h"
#include "reports/core/EnteredLate.h"
#include "reports/core/HoursFormat.h"
#include "reports/core/HoursRows.h"
#include "reports/core/HoursText.h"
#include "reports/HoursSettings.h"
#include "store/CivilDate.h"
#include "store/Gbk.h"
#include "ui/DateBoxDates.h"
#include "ui/FitToWorkArea.h"
#include "ui/MessageBox.h"
#include "ui/WindowTemplate.h"
#include "ui/skin/SkinPictures.h"
#include "ui_HoursWindow.h"

namespace qs::reports {
namespace {

// A QPointer, so it reads null once the window is destroyed; the destructor also clears it.
QPointer<HoursWindow> openWindow;

const QString kTitle = QStringLiteral("工时统计");

QString text(const std::string& utf8) { return QString::fromStdString(utf8); }

ui::WindowTemplate hoursTemplate() {
    ui::WindowTemplate t;
    t.size = {800 + 6, 556 + 29}; // frame included: a client area of 800 x 556
    t.frame = ui::Frame::FixedCloseBox;
    t.esc = ui::EscKey::CloseRequest;
    return t;
}

// Rebuilds the table from nothing: clear() drops every item and caption. A row shorter than the
// columns leaves cells without an item.
void fillTable(QTableWidget* table, const std::vector<std::string>& columns,
               const std::vector<std::vector<std::string>>& rows) {
    table->clear();
    table->setColumnCount(static_cast<int>(columns.size()));
    table->setRowCount(static_cast<int>(rows.size()));
    QStringList captions;
    for (const std::string& column : columns) captions << text(column);
    table->setHorizontalHeaderLabels(captions);
    for (int r = 0; r < static_cast<int>(rows.size()); ++r)
        for (int c = 0; c < static_cast<int>(rows[r].size()); ++c) {
            auto* item = new QTableWidgetItem(text(rows[r][c]));
            // The tip shows the whole text where the column cuts it short.
            item->setToolTip(item->text());
            table->setItem(r, c, item);
        }
}

// Cells without an item, as left by a short row, are skipped.
void paintRow(QTableWidget* table, int row, const QColor& colour) {
    for (int c = 0; c < table->columnCount(); ++c)
        if (QTableWidgetItem* item = table->item(row, c)) item->setBackground(colour);
}

} // namespace

// The rule is asked before the window is made, so the window's constructor loads the answer; the
// window lives on the stack until exec() returns.
void HoursWindow::Run(QWidget* owner, DateTime shownDate) {
    AskHoursRuleOnce(owner);
    HoursWindow window(owner, shownDate);
    window.exec();
}

void HoursWindow::AskHoursRuleOnce(QWidget* owner) {
    if (HoursRuleSaved()) return;
    // Not given yet: the common day and break are offered. 以后再说 keeps the
    // defaults for this time and asks again at the next opening.
    HoursRuleDialog dialog(owner, kOfferedHoursRule);
    if (dialog.exec() != QDialog::Accepted) return;
    // A failed save only warns; the window then opens with what LoadHoursRule can supply.
    if (!SaveHoursRule(dialog.rule()))
        ui::OwnedMessageBox(owner, QStringLiteral("无法保存设置文件：") + HoursSettingsPath(), kTitle, ui::Buttons::Ok,
                            ui::Icon::Exclamation);
}

// Null while no hours window is open.
HoursWindow* HoursWindow::Current() { return openWindow.data(); }

HoursWindow::HoursWindow(QWidget* owner, DateTime shownDate) : QDialog(owner), ui_(new Ui::HoursWindow) {
    ui_->setupUi(this);
    ui::ApplyWindowTemplate(this, hoursTemplate());
    ui::SetWindowBackground(this, ui::WindowBackgroundPicture());
    setWindowModality(Qt::WindowModal);
    setWindowIcon(ui::ProgramIcon());
    if (owner) move(owner->geometry().center() - rect().center());

    for (QTableWidget* table : {ui_->日表, ui_->周表}) {
        table->verticalHeader()->hide();
        table->verticalHeader()->setDefaultSectionSize(20);
        table->horizontalHeader()->setHighlightSections(false);
    }
    printMenu_ = new QMenu(this);
    printMenu_->setObjectName(QStringLiteral("打印菜单"));
    // The menu is owned by the window, and its two actions are the only ways the window prints or
    // exports.
    printMenu_->addAction(QStringLiteral("导出PDF…"), this, &HoursWindow::askPdfPath);
    printMenu_->addAction(QStringLiteral("打印…"), this, &HoursWindow::print);

    const HoursRule saved = LoadHoursRule();
    // Setting the boxes from the file is not a change by the user; filling_ keeps ruleChanged from
    // saving the values back.
    filling_ = true;
    ui_->休息框->setValue(saved.breakMinutes);
    // Minutes become hours here: 480 shows as 8.0.
    ui_->标准工时框->setValue(saved.standardMinutes / 60.0);
    filling_ = false;

    // Late entries are marked only on a log that was read; if marking fails, lateUnread_ adds a
    // line to the summary in refresh().
    if (!ReadWorkLog(RecordStore::Shared(), log_, WorkLogTexts::WithoutNotes))
        ui::OwnedMessageBox(this, QStringLiteral("读取记录失败：") + text(GbkToUtf8(LastErrorMessage()).text), kTitle,
                            ui::Buttons::Ok, ui::Icon::Error);
    else
        lateUnread_ = !MarkLateEntries(RecordStore::Shared(), log_);
    // Connected only after the boxes hold their loaded values.
    connectHandlers();
    setUpLeave();
    setUpMonthView();
    // Where the work area is too low, the tables and the chart give up
    // height; the rest scrolls.
    ui::FitDesignedToWorkArea(this, ui_->分页框, 160);
    // Set before the first refresh, so Current() already finds this window while it fills.
    openWindow = this;
    ShowMonth(shownDate);
}

HoursWindow::~HoursWindow() {
    // Cleared only when it still points here, since another window may have taken its place.
    if (openWindow == this) openWindow = nullptr;
    delete ui_;
}

void HoursWindow::connectHandlers() {
    // Moving the month changes 月份框, whose dateChanged leads to monthChosen and a refresh.
    connect(ui_->上月按钮, &QAbstractButton::clicked, this, [this] { stepMonth(-1); });
    connect(ui_->下月按钮, &QAbstractButton::clicked, this, [this] { stepMonth(1); });
    connect(ui_->月份框, &QDateEdit::dateChanged, this, &HoursWindow::monthChosen);
    connect(ui_->统计按钮, &QAbstractButton::clicked, this, &HoursWindow::rangeChosen);
    connect(ui_->休息框, &QSpinBox::valueChanged, this, &HoursWindow::ruleChanged);
    connect(ui_->标准工时框, &QDoubleSpinBox::valueChanged, this, &HoursWindow::ruleChanged);
    // The menu opens just below the button's lower left corner.
    connect(ui_->打印按钮, &QAbstractButton::clicked, this,
            [this] { printMenu_->exec(ui_->打印按钮->mapToGlobal(QPoint(0, ui_->打印按钮->height()))); });
    connect(ui_->关闭按钮, &QAbstractButton::clicked, this, &QDialog::reject);
}

DateTime HoursWindow::firstDate() const { return ui::DateTimeOf(ui_->起始日期框->date()); }
DateTime HoursWindow::lastDate() const { return ui::DateTimeOf(ui_->结束日期框->date()); }

HoursRule HoursWindow::rule() const {
    return {ui_->休息框->value(), static_cast<int>(std::lround(ui_->标准工时框->value() * 60))};
}

// The month box is set with filling_ on, so its signal does nothing; monthChosen is then called
// directly, which refreshes even when the box already showed that month and sent no signal.
void HoursWindow::ShowMonth(DateTime date) {
    const QDate month = ui::QDateOf(date);
    filling_ = true;
    ui_->月份框->setDate(QDate(month.year(), month.month(), 1));
    filling_ = false;
    monthChosen();
}

void HoursWindow::stepMonth(int months) { ui_->月份框->setDate(ui_->月份框->date().addMonths(months)); }

// The range becomes the whole chosen month: February 2024 gives the 1st to the 29th.
void HoursWindow::monthChosen() {
    if (filling_) return;
    const QDate month = ui_->月份框->date();
    filling_ = true;
    ui_->起始日期框->setDate(QDate(month.year(), month.month(), 1));
    ui_->结束日期框->setDate(QDate(month.year(), month.month(), month.daysInMonth()));
    filling_ = false;
    refresh();
}

// Dates typed in the range boxes count only when 统计 is clicked; a start after the end is refused
// and focus goes back to the start.
void HoursWindow::rangeChosen() {
    if (ui_->起始日期框->date() > ui_->结束日期框->date()) {
        ui::OwnedMessageBox(this, QStringLiteral("开始日期不能晚于结束日期。"), kTitle, ui::Buttons::Ok,
                            ui::Icon::Exclamation);
        ui_->起始日期框->setFocus();
        return;
    }
    refresh();
}

// Each change of either box is saved at once; even when saving fails, the report is recomputed
// with the values in the boxes.
void HoursWindow::ruleChanged() {
    if (filling_) return;
    if (!SaveHoursRule(rule()))
        ui::OwnedMessageBox(this, QStringLiteral("无法保存设置文件：") + HoursSettingsPath(), kTitle, ui::Buttons::Ok,
                            ui::Icon::Exclamation);
    refresh();
}

void HoursWindow::refresh() {
    // Recomputed from the whole log each time, for the range in the boxes and the rule as the
    // boxes give it.
    report_ = ComputeHours(log_.records, firstDate(), lastDate(), rule(), calendar_);
    // Notes are converted only for the days shown.
    ConvertNotesOfDays(report_, log_.records);
    // The printed form is built here only for the worker's name and company in the title.
    const PrintedHours printed = PrintedHoursOf(log_, report_, rule(), calendar_);
    ui_->标题标签->setText(
        QStringLiteral("%1　%2　%3至%4")
            .arg(printed.name, printed.company, text(DateText(firstDate())), text(DateText(lastDate()))));
    // Two lines: the summary, then the hours at each rate, the months past
    // the overtime cap, the years whose holidays are not known and the
    // records that cannot be read.
    QStringList second;
    if (!report_.days.empty()) second << text(RatesText(report_.total, report_.leave.restDayWorkPaid));
    for (const std::string& flag : RangeFlags(report_)) second << text(flag);
    // Names how many records could not be read and the number of the first; "等" follows when there
    // is more than one.
    if (!log_.unread.empty())
        second << QStringLiteral("另有 %1 条记录已损坏，无法读取（第 %2 条")
                          .arg(log_.unread.size())
                          .arg(log_.unread.front().recordNumber) +
                      (log_.unread.size() > 1 ? QStringLiteral("等）。") : QStringLiteral("）。"));
    if (lateUnread_) second << QStringLiteral("修改记录无法读取，没有标出事后录入和事后修改");
    // With no days, the summary says so and the rate line is left out.
    QString summary = report_.days.empty() ? QStringLiteral("这段时间没有记录。") : text(SummaryText(report_.total));
    if (!second.isEmpty()) summary += QLatin1Char('\n') + second.join(QStringLiteral("；"));
    ui_->合计标签->setText(summary);
    fillDays();
    fillWeeks();
    showChart();
    showLeave();
    showMonthView();
}

void HoursWindow::fillDays() {
    const std::vector<DayRow> days = DayRows(report_, log_.records, DayRowDates::RecordsOrLeave);
    std::vector<std::vector<std::string>> rows;
    for (const DayRow& day : days) rows.push_back(CellTexts(DayCells(day)));
    fillTable(ui_->日表, DayColumns(), rows);
    for (int r = 0; r < static_cast<int>(days.size()); ++r) {
        const DayRow& day = days[r];
        // Unreadable days are painted pink; readable days with more than one record are painted
        // yellow.
        if (!day.readable)
            paintRow(ui_->日表, r, QColor(255, 220, 220));
        else if (day.records.size() > 1)
            paintRow(ui_->日表, r, QColor(255, 246, 200));
    }
    // A kind marked by hand carries the mark; its note is the tip of the
    // cell and of the column's title.
    if (AnyHandMarked(days)) {
        ui_->日表->horizontalHeaderItem(kDayKind)->setToolTip(text(HandMarkNote()));
        for (int r = 0; r < static_cast<int>(days.size()); ++r)
            if (days[r].kindSource == KindSource::Hand) ui_->日表->item(r, kDayKind)->setToolTip(text(HandMarkNote()));
    }
    QHeaderView* header = ui_->日表->horizontalHeader();
    header->setSectionResizeMode(QHeaderView::ResizeToContents);
    // Every column fits its contents except the notes, which take the rest of the width.
    header->setSectionResizeMode(kDayNotes, QHeaderView::Stretch);
}

void HoursWindow::fillWeeks() {
    std::vector<std::vector<std::string>> rows;
    // One row per week, then the range total as the last row.
    for (const WeekTotal& week : report_.weeks) rows.push_back(CellTexts(PeriodCells(WeekRowOf(week))));
    rows.push_back(CellTexts(PeriodCells(RangeRowOf(report_.total))));
    fillTable(ui_->周表, PeriodColumns(), rows);
    // The total row is always there, so last is at least 0 and that row is bolded.
    const int last = static_cast<int>(rows.size()) - 1;
    for (int c = 0; c < ui_->周表->columnCount(); ++c) {
        QFont font = ui_->周表->item(last, c)->font();
        font.setBold(true);
        ui_->周表->item(last, c)->setFont(font);
    }
    // The date range shows whole; the kinds, the one free-length text, take
    // what is left, and a kinds cell cut short shows whole as its tip.
    for (int r = 0; r <= last; ++r) ui_->周表->item(r, 2)->setToolTip(ui_->周表->item(r, 2)->text());
    QHeaderView* header = ui_->周表->horizontalHeader();
    header->setSectionResizeMode(QHeaderView::ResizeToContents);
    header->setSectionResizeMode(2, QHeaderView::Stretch);
}

// The chart shows the whole range: a bar per date up to two months, per
// week or month beyond.
void HoursWindow::chartDates(DateTime& first, DateTime& last) const {
    // Both are the range in the boxes, the range report_ was computed for.
    first = firstDate();
    last = lastDate();
}

// When the chart's dates are the range, report_ is reused and nothing is computed again.
HoursReport HoursWindow::chartReport(DateTime first, DateTime last) const {
    return first == firstDate() && last == lastDate() ? report_
                                                      : ComputeHours(log_.records, first, last, rule(), calendar_);
}

void HoursWindow::showChart() {
    DateTime first = 0, last = 0;
    chartDates(first, last);
    // A new chart is made on each refresh; the view takes it over.
    QChart* chart = MakeHoursChart(chartReport(first, last), first, last, rule());
    if (!chartView_) {
        // Made with its first chart: a view made without one makes an empty
        // chart of its own only to give it up.
        chartView_ = new QChartView(chart, ui_->图表页);
        chartView_->setObjectName(QStringLiteral("图表"));
        chartView_->setRenderHint(QPainter::Antialiasing);
        ui_->图表布局->addWidget(chartView_);
        return;
    }
    QChart* old = chartView_->chart();
    chartView_->setChart(chart);
    delete old; // the view gives up a chart it no longer shows
}

// The history is read from the store afresh for the report's own first and last dates, so the
// print shows it as it stands then.
PrintedHours HoursWindow::Printed() const {
    // The chart of the window shows the whole range, as the printed one does.
    PrintedHours printed = PrintedHoursOf(log_, report_, rule(), calendar_);
    // The history as it stands at printing, with its head.
    AddPrintedHistory(printed, ReadRangeHistory(RecordStore::Shared(), report_.total.first, report_.total.last));
    return printed;
}

// Success and failure each show a message; the result is returned too.
bool HoursWindow::ExportPdf(const QString& path) {
    if (WriteHoursPdf(Printed(), path)) {
        ui::OwnedMessageBox(this, QStringLiteral("已导出到 %1").arg(path), kTitle, ui::Buttons::Ok,
                            ui::Icon::Information);
        return true;
    }
    ui::OwnedMessageBox(this, QStringLiteral("无法写入文件 %1").arg(path), kTitle, ui::Buttons::Ok, ui::Icon::Error);
    return false;
}

void HoursWindow::askPdfPath() {
    const QDate month = ui_->月份框->date();
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // Falls back to the home folder when the documents folder does not exist.
    if (!QDir(folder).exists()) folder = QDir::homePath();
    QFileDialog dialog(this, QStringLiteral("导出PDF"), folder, QStringLiteral("PDF 文件 (*.pdf)"));
    // Qt's own dialog is used because the label texts set below apply only to it.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QStringLiteral("pdf"));
    dialog.setLabelText(QFileDialog::LookIn, QStringLiteral("保存在："));
    dialog.setLabelText(QFileDialog::FileName, QStringLiteral("文件名："));
    dialog.setLabelText(QFileDialog::FileType, QStringLiteral("文件类型："));
    dialog.setLabelText(QFileDialog::Accept, QStringLiteral("保存"));
    dialog.setLabelText(QFileDialog::Reject, QStringLiteral("取消"));
    // The name offered comes from the month box, without a leading zero: March 2024 gives
    // 工时统计-2024年3月.pdf.
    dialog.selectFile(QStringLiteral("工时统计-%1年%2月.pdf").arg(month.year()).arg(month.month()));
    // Nothing is written when the dialog is cancelled or gives no file.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
    ExportPdf(dialog.selectedFiles().constFirst());
}

void HoursWindow::print() {
    // High resolution, so the layout is drawn at the printer's full resolution.
    QPrinter printer(QPrinter::HighResolution);
    QPrintDialog dialog(&printer, this);
    dialog.setWindowTitle(QStringLiteral("打印工时统计"));
    if (dialog.exec() != QDialog::Accepted) return;
    // The printed report is built only once the dialog has been accepted.
    if (!PrintHoursOn(Printed(), printer))
        ui::OwnedMessageBox(this, QStringLiteral("打印失败。"), kTitle, ui::Buttons::Ok, ui::Icon::Error);
}

} // namespace qs::reports
