// The main window's tools: going to a record by number or work date, and
// restoring the record files from a backup.
#include "editor/MainWindow.h"

#include <QMenu>

#include "backup/AutomaticBackups.h"
#include "backup/RestoreWindow.h"
#include "editor/GoToDialog.h"
#include "ui_MainWindow.h"
#include "ui/MenuItems.h"
#include "ui/MessageBox.h"

namespace qs {

void MainWindow::setUpTools() {
    ui::SetItemHotkey(ui_->goToAction, QKeySequence(Qt::CTRL | Qt::Key_G));
    connect(ui_->goToAction, &QAction::triggered, this, &MainWindow::goToRecord);
    connect(ui_->restoreAction, &QAction::triggered, this, &MainWindow::restoreFromBackup);
    // A restore is offered while disconnected and while browsing, never in
    // the middle of entering a record.
    connect(ui_->toolsMenu, &QMenu::aboutToShow, this, [this] {
        ui::SetItemEnabled(ui_->restoreAction, !isConnected() || isBrowsing());
        ui::SetItemEnabled(ui_->goToAction, isBrowsing());
    });
}

bool MainWindow::isBrowsing() const { return isConnected() && ui_->添加按钮->isHidden(); }

void MainWindow::goToRecord() {
    if (!isBrowsing()) return;
    const int number = GoToDialog::Ask(this);
    if (number == 0) return;
    RecordStore::Shared().GoTo(number);
    ShowCurrentRecord();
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
