/*
 * A modal dialog that lists the program's backups and lets the user restore one that passed its
 * check. fill reads the folder and shows each backup's time and size, plus what its summary
 * claims. It then starts checkNext, which verifies one backup per pass of the event loop through
 * zero-delay timers. Each result goes into states_ and damage_, and showState and
 * updateRestoreButton read those vectors back. restoreSelected asks for confirmation and calls
 * releaseFiles before asking the folder to restore. On success it accepts the dialog; on failure
 * it fills the list anew.
 */
#include "backup/RestoreWindow.h"

#include <QDir>
#include <QHeaderView>
#include <QPushButton>
#include <QStyle>
#include <QTimer>

#include "backup/AutomaticBackups.h"
#include "backup/core/Verification.h"
#include "store/RecordFiles.h"
#include "ui/FitToWorkArea.h"
#include "ui/GbkText.h"
#include "ui/MarkedRows.h"
#include "ui/MessageBox.h"
#include "ui_RestoreWindow.h"

namespace qs::backup {
namespace {

// The column order is the table's column order. The constructor's width table and showState's loop
// over columns rely on it.
enum Column { kTime, kCount, kFirst, kLast, kSize, kState };

// Builds the date text followed by a two-digit hour, minute and second joined by colons.
QString timeText(Moment moment) {
    const DateTime value = DateTimeOf(moment);
    return ui::FromGbk(DateTimeToText(DateOnly(value))) + QStringLiteral(" ") +
           ui::FromGbk(TwoDigitText(HourOf(value))) + ':' + ui::FromGbk(TwoDigitText(MinuteOf(value))) + ':' +
           ui::FromGbk(TwoDigitText(SecondOf(value)));
}

QString dayText(const std::optional<DateTime>& day) {
    return day ? ui::FromGbk(DateTimeToText(DateOnly(*day))) : QStringLiteral("—");
}

// Below 1 MiB the size is rounded up to whole KB: 1 byte gives 1 KB, 1025 bytes give 2 KB, 0 gives
// 0 KB. From 1 MiB up it shows MB with one decimal: 1572864 bytes give 1.5 MB.
QString sizeText(std::uintmax_t bytes) {
    if (bytes < 1024 * 1024) return QString::number((bytes + 1023) / 1024) + QStringLiteral(" KB");
    return QString::number(static_cast<double>(bytes) / (1024.0 * 1024.0), 'f', 1) + QStringLiteral(" MB");
}

// A record file of a backup as the user knows it.
QString fileText(const std::string& name) {
    // Compared by position in the list of backed-up names: the first is labelled the work-log
    // file, the second the user file, the third the calendar file. Any other name is shown bare.
    const auto& names = BackedUpFileNames();
    const QString file = QString::fromStdString(name);
    if (name == names[0]) return QStringLiteral("工作记录文件 ") + file;
    if (names.size() > 1 && name == names[1]) return QStringLiteral("用户文件 ") + file;
    if (names.size() > 2 && name == names[2]) return QStringLiteral("日历文件 ") + file;
    return file;
}

// What the check found, in a few words for the list and in full.
struct DamageTexts {
    QString brief, full;
};

// Finding::Kind::None, or any value the switch misses, gets an empty brief text. showState then
// shows only the damaged state, with no words after it.
DamageTexts damageTexts(const Finding& finding) {
    const QString file = fileText(finding.file);
    switch (finding.kind) {
        case Finding::Kind::NoSummary:
            return {QStringLiteral("缺少摘要"), QStringLiteral("备份的摘要文件缺失或不完整，无法核对备份的文件。")};
        case Finding::Kind::FileChanged:
            return {QStringLiteral("文件被改动"), file + QStringLiteral(" 与备份时不同：文件缺失，或有字节被改动。")};
        case Finding::Kind::FailsIntegrity:
            return {QStringLiteral("文件结构损坏"), file + QStringLiteral(" 没有通过完整性检查。")};
        case Finding::Kind::DoesNotOpen:
            return {QStringLiteral("打不开"), file + QStringLiteral(" 打不开（错误 %1）。").arg(finding.number)};
        case Finding::Kind::RecordUnreadable:
            return {QStringLiteral("第 %1 条读不出").arg(finding.number),
                    file + QStringLiteral(" 的第 %1 条记录读不出。").arg(finding.number)};
        case Finding::Kind::None:
            break;
    }
    return {QString(), QStringLiteral("备份没有通过检查。")};
}

// Any horizontal alignment passed in is combined with vertical centring.
QTableWidgetItem* cell(const QString& text, Qt::Alignment alignment = Qt::AlignLeft) {
    auto* item = new QTableWidgetItem(text);
    item->setTextAlignment(alignment | Qt::AlignVCenter);
    return item;
}

} // namespace

// ProgramBackups is read once here, so the window keeps using that folder even if the program
// directory changes while it is open.
RestoreWindow::RestoreWindow(QWidget* owner, std::function<void()> releaseFiles)
    : QDialog(owner), ui_(new Ui::RestoreWindow), folder_(ProgramBackups()), releaseFiles_(std::move(releaseFiles)) {
    ui_->setupUi(this);
    ui::FitToWorkArea(this);
    ui_->说明标签->setText(
        QStringLiteral(
            "备份保存在 %1。\n选中一个备份，按“恢复”用它替换当前的记录文件；当前的记录文件会先另存为一个备份。")
            .arg(QDir::toNativeSeparators(QString::fromStdString(folder_.location().string()))));
    QHeaderView* header = ui_->备份列表->horizontalHeader();
    const int widths[] = {150, 60, 110, 110, 70};
    // Only the columns before kState get a fixed width, widths[0] to widths[4]. The state column
    // keeps the header's own sizing.
    for (int column = kTime; column < kState; ++column) header->resizeSection(column, widths[column]);
    connect(ui_->备份列表, &QTableWidget::itemSelectionChanged, this, &RestoreWindow::updateRestoreButton);
    connect(ui_->恢复按钮, &QPushButton::clicked, this, &RestoreWindow::restoreSelected);
    connect(ui_->关闭按钮, &QPushButton::clicked, this, &QDialog::reject);
    fill();
}

RestoreWindow::~RestoreWindow() { delete ui_; }

bool RestoreWindow::Run(QWidget* owner, std::function<void()> releaseFiles) {
    RestoreWindow window(owner, std::move(releaseFiles));
    return window.exec() == QDialog::Accepted;
}

// Lists what the summaries say at once, then checks the backups one by one
// while the window stays usable.
void RestoreWindow::fill() {
    // Every call starts over: the entries are read again, each state goes back to Unchecked,
    // damage texts are cleared and checking restarts at row 0.
    entries_ = folder_.list();
    states_.assign(entries_.size(), State::Unchecked);
    damage_.assign(entries_.size(), {});
    nextToCheck_ = 0;
    QTableWidget* list = ui_->备份列表;
    list->setRowCount(static_cast<int>(entries_.size()));
    for (std::size_t row = 0; row < entries_.size(); ++row) {
        const BackupEntry& entry = entries_[row];
        const int r = static_cast<int>(row);
        list->setItem(r, kTime, cell(timeText(entry.takenAt)));
        list->setItem(r, kSize, cell(sizeText(entry.size), Qt::AlignRight));
        // Every cell of the row exists before showState and checkNext run, since they call setText
        // on item() without a null test.
        for (int column : {kCount, kFirst, kLast, kState}) list->setItem(r, column, cell({}));
        // Count and dates are shown only when a summary exists and holds a record count. Otherwise
        // the cells stay empty until a check fills them.
        if (entry.summary && entry.summary->recordCount) {
            list->item(r, kCount)->setText(QString::number(*entry.summary->recordCount));
            list->item(r, kFirst)->setText(dayText(entry.summary->firstWorkDate));
            list->item(r, kLast)->setText(dayText(entry.summary->lastWorkDate));
        }
        showState(row);
    }
    // The whole date and time of every backup.
    list->resizeColumnToContents(kTime);
    ui_->进度标签->setText(entries_.empty() ? QStringLiteral("还没有备份。") : QString());
    // A folder that fails its own check replaces the "no backups yet" text, since this line is set
    // last.
    if (const Outcome usable = folder_.check(); !usable.ok())
        ui_->进度标签->setText(QStringLiteral("备份文件夹是一个链接或不属于当前用户，程序不会使用它。"));
    if (!entries_.empty()) {
        list->selectRow(0);
        // The first check is queued rather than run here, so the window appears before any backup
        // is verified.
        QTimer::singleShot(0, this, &RestoreWindow::checkNext);
    }
}

void RestoreWindow::checkNext() {
    // Guards a call that arrives after the last row, so nextToCheck_ never indexes past entries_.
    if (allChecked()) return;
    const std::size_t row = nextToCheck_++;
    ui_->进度标签->setText(QStringLiteral("正在检查第 %1 个备份，共 %2 个…").arg(row + 1).arg(entries_.size()));
    Summary read;
    const Outcome outcome = VerifyBackup(entries_[row].folder, read);
    const bool good = outcome.ok();
    states_[row] = good ? State::Good : State::Damaged;
    // tellDamage runs before showState below, so the brief damage text is already in damage_ when
    // the state cell is written.
    if (!good) tellDamage(row, outcome);
    if (good) {
        // What the files really hold, should the summary say otherwise.
        entries_[row].summary = read;
        // A verified backup without a record count in what was read shows 0.
        ui_->备份列表->item(static_cast<int>(row), kCount)->setText(QString::number(read.recordCount.value_or(0)));
        ui_->备份列表->item(static_cast<int>(row), kFirst)->setText(dayText(read.firstWorkDate));
        ui_->备份列表->item(static_cast<int>(row), kLast)->setText(dayText(read.lastWorkDate));
    }
    showState(row);
    updateRestoreButton();
    if (allChecked())
        ui_->进度标签->setText(QStringLiteral("检查完毕。"));
    else
        QTimer::singleShot(0, this, &RestoreWindow::checkNext);
}

// What the check of a damaged backup found, in full: the reason, and how
// many records of which days still read, beside what the backup held.
void RestoreWindow::tellDamage(std::size_t row, const Outcome& outcome) {
    // DescribeRecords reads whatever records still read from the damaged backup, independent of
    // the verification that failed. Example: if 120 records read and the summary claimed 150, the
    // text gains the count and the first and last work dates of the 120, followed by the note "150
    // at backup time". When no record reads, only the "not one record reads" sentence is added.
    const DamageTexts texts = damageTexts(FindingOf(outcome));
    Summary readable;
    DescribeRecords(entries_[row].folder, readable);
    QString full = texts.full;
    const int reads = readable.recordCount.value_or(0);
    if (reads > 0) {
        full += QStringLiteral("能读出的记录有 %1 条").arg(reads);
        if (readable.firstWorkDate)
            full += QStringLiteral("，上班日期从 %1 到 %2")
                        .arg(dayText(readable.firstWorkDate), dayText(readable.lastWorkDate));
        if (const auto& held = entries_[row].summary; held && held->recordCount && *held->recordCount != reads)
            full += QStringLiteral("（备份时有 %1 条）").arg(*held->recordCount);
        full += QStringLiteral("。");
    } else {
        full += QStringLiteral("一条记录也读不出。");
    }
    damage_[row] = {texts.brief, full};
    // Without a summary to say what the backup held, what still reads.
    const auto& held = entries_[row].summary;
    // When the summary already gave a count, those cells keep what the backup held. The readable
    // count appears only in the tooltip and the explanation label.
    if ((!held || !held->recordCount) && reads > 0) {
        const int r = static_cast<int>(row);
        ui_->备份列表->item(r, kCount)->setText(QString::number(reads));
        ui_->备份列表->item(r, kFirst)->setText(dayText(readable.firstWorkDate));
        ui_->备份列表->item(r, kLast)->setText(dayText(readable.lastWorkDate));
    }
}

void RestoreWindow::showState(std::size_t row) {
    // Indexed by the State value, so the order must follow the enum: Unchecked, Good, Damaged.
    static const QString texts[] = {QStringLiteral("检查中…"), QStringLiteral("完好"), QStringLiteral("已损坏")};
    const int r = static_cast<int>(row);
    QString text = texts[static_cast<int>(states_[row])];
    if (states_[row] == State::Damaged && !damage_[row].first.isEmpty())
        text += QStringLiteral("：") + damage_[row].first;
    ui_->备份列表->item(r, kState)->setText(text);
    // Good and unchecked rows keep the table's default colours and get no tooltip.
    if (states_[row] != State::Damaged) return;
    // A damaged backup stands out, readable under any theme, and its state carries a mark.
    const ui::ColourPair colours = ui::MarkedRowColours(ui::RowMark::Problem, ui_->备份列表->palette());
    // Every cell of the row carries the full finding as its tooltip, so hovering anywhere on the
    // row shows it.
    for (int column = 0; column < ui_->备份列表->columnCount(); ++column) {
        QTableWidgetItem* item = ui_->备份列表->item(r, column);
        item->setForeground(colours.text);
        item->setBackground(colours.background);
        item->setToolTip(damage_[row].second);
    }
    ui_->备份列表->item(r, kState)->setIcon(style()->standardIcon(QStyle::SP_MessageBoxWarning));
}

// Only a backup found whole can be restored; of a damaged one the window
// tells what its check found.
void RestoreWindow::updateRestoreButton() {
    // currentRow is -1 with no selection, which counts as Unchecked. The button is then disabled
    // and the label cleared, as it is for a row not yet checked.
    const int row = ui_->备份列表->currentRow();
    const bool listed = row >= 0 && static_cast<std::size_t>(row) < states_.size();
    const State state = listed ? states_[static_cast<std::size_t>(row)] : State::Unchecked;
    ui_->恢复按钮->setEnabled(state == State::Good);
    ui_->检查说明标签->setText(state == State::Damaged ? QStringLiteral("这个备份已损坏，不能用来恢复：") +
                                                             damage_[static_cast<std::size_t>(row)].second
                                                       : QString());
}

void RestoreWindow::restoreSelected() {
    const int row = ui_->备份列表->currentRow();
    // The state is checked again here, since the button could be clicked before a selection change
    // updated it.
    if (row < 0 || states_[static_cast<std::size_t>(row)] != State::Good) return;
    const BackupEntry& entry = entries_[static_cast<std::size_t>(row)];
    const QString when = timeText(entry.takenAt);
    if (ui::OwnedMessageBox(
            this, QStringLiteral("用 %1 的备份替换当前的记录文件吗？\r\n当前的记录文件会先另存为一个备份。").arg(when),
            QStringLiteral("从备份恢复"), ui::Buttons::OkCancel, ui::Icon::Question) != ui::Answer::Ok)
        return;
    // Called only after the user confirms, and just before the files are replaced, so that the
    // caller lets go of the work-log file at that point.
    if (releaseFiles_) releaseFiles_();
    const Outcome outcome = folder_.restore(entry.name, MomentOf(CurrentDateTime()));
    if (!outcome.ok()) {
        ui::OwnedMessageBox(
            this,
            QStringLiteral("恢复没有完成：") + ProblemText(outcome) + QStringLiteral("\r\n当前的记录文件没有改动。"),
            QStringLiteral("从备份恢复"), ui::Buttons::Ok, ui::Icon::Exclamation);
        // Lists the folder again after a failed restore, since the attempt may have changed what
        // it holds, and restarts the checks.
        fill();
        return;
    }
    ui::OwnedMessageBox(this, QStringLiteral("已用 %1 的备份恢复了记录文件。").arg(when), QStringLiteral("从备份恢复"),
                        ui::Buttons::Ok, ui::Icon::Information);
    // Accepting makes Run return true, telling the caller that the record files were replaced.
    accept();
}

} // namespace qs::backup
