// The main window's tools: going to a record by number or work date, on to
// the next record of the same work date, and restoring the record files
// from a backup.
#include "editor/MainWindow.h"

#include <QDateEdit>
#include <QMenu>

#include <algorithm>

#include "backup/AutomaticBackups.h"
#include "backup/RestoreWindow.h"
#include "editor/GoToDialog.h"
#include "ui_MainWindow.h"
#include "ui/MenuItems.h"
#include "ui/GbkText.h"
#include "ui/MessageBox.h"
#include "ui/Notice.h"

namespace qs {

void MainWindow::setUpTools() {
    ui::SetItemHotkey(ui_->goToAction, QKeySequence(Qt::CTRL | Qt::Key_G));
    connect(ui_->goToAction, &QAction::triggered, this, &MainWindow::goToRecord);
    ui::SetItemHotkey(ui_->sameDayNextAction, Qt::Key_F3);
    connect(ui_->sameDayNextAction, &QAction::triggered, this, &MainWindow::goToNextOfSameDay);
    connect(ui_->restoreAction, &QAction::triggered, this, &MainWindow::restoreFromBackup);
    // A restore is offered while disconnected and while browsing, never in
    // the middle of entering a record.
    connect(ui_->toolsMenu, &QMenu::aboutToShow, this, [this] {
        ui::SetItemEnabled(ui_->restoreAction, !isConnected() || isBrowsing());
        ui::SetItemEnabled(ui_->goToAction, isBrowsing());
        ui::SetItemEnabled(ui_->sameDayNextAction, isBrowsing());
    });
}

bool MainWindow::isBrowsing() const { return isConnected() && ui_->添加按钮->isHidden(); }

// A work date of several records goes to the first of them and says so
// beside the work date; F3 then goes on to the next.
void MainWindow::goToRecord() {
    if (!isBrowsing()) return;
    GoToDialog dialog(this);
    if (dialog.exec() != QDialog::Accepted || dialog.recordNumber() == 0) return;
    RecordStore::Shared().GoTo(dialog.recordNumber());
    ShowCurrentRecord();
    if (dialog.recordsOnDay() > 1)
        ui::ShowNotice(editor_->form().workDate, QStringLiteral("%1 有 %2 条记录，这是第 1 条；按 F3 转到下一条。")
                                                     .arg(ui::FromGbk(DateTimeToText(dialog.day())))
                                                     .arg(dialog.recordsOnDay()));
}

// F3: the next record of the work date shown, after the last of them the
// first again.
void MainWindow::goToNextOfSameDay() {
    if (!isBrowsing()) return;
    QWidget* workDateBox = editor_->form().workDate;
    const DateTime day = DateOnly(DateTimeFromDateBox(editor_->form().workDate));
    const QString dayText = ui::FromGbk(DateTimeToText(day));
    const std::vector<int> records = RecordsOnDay(day);
    if (records.size() < 2) {
        ui::ShowNotice(workDateBox, QStringLiteral("%1 没有别的记录。").arg(dayText));
        return;
    }
    auto next = std::upper_bound(records.begin(), records.end(), RecordStore::Shared().RecordNumber());
    if (next == records.end()) next = records.begin();
    RecordStore::Shared().GoTo(*next);
    ShowCurrentRecord();
    ui::ShowNotice(workDateBox, QStringLiteral("%1 的第 %2 条记录，共 %3 条。")
                                    .arg(dayText)
                                    .arg(next - records.begin() + 1)
                                    .arg(records.size()));
}

void MainWindow::restoreFromBackup() {
    if (isConnected() && !isBrowsing()) return;
    const bool wasConnected = isConnected();
    const bool restored = backup::RestoreWindow::Run(this, [this] {
        if (isConnected()) disconnectWorkLog();
    });
    // Restored: show the restored records from record 1. Not restored after
    // letting go of the file: take it up again as it was.
    if (restored || (wasConnected && !isConnected())) connectWorkLog();
}

// After the failure message of a connect: a missing or damaged work-log file
// can be restored from a backup before anything else is tried.
void MainWindow::offerRestore(int storeCode) {
    if (!backup::RestoreCanMend(storeCode) || backup::ProgramBackups().list().empty()) return;
    if (ui::ShowMessageBox(QStringLiteral("工作记录文件已损坏或不存在。\r\n要从自动备份中恢复吗？"),
                           QStringLiteral("从备份恢复"), ui::Buttons::OkCancel, ui::Icon::Question) != ui::Answer::Ok)
        return;
    if (backup::RestoreWindow::Run(this, {})) connectWorkLog();
}

} // namespace qs
