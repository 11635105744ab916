// The main window's part of syncing: 同步… at the end of 工具, the
// exchanges of the run, and what the window shows after one.
#include "editor/MainWindow.h"

#include <QApplication>
#include <QMenu>

#include <algorithm>

#include "sync/SyncDialog.h"
#include "sync/SyncSession.h"
#include "ui/MenuItems.h"
#include "ui/StatusBar.h"
#include "ui/WindowTemplate.h"
#include "ui_MainWindow.h"

namespace qs {

// After 校验修改记录, behind a separator. An exchange changes records only
// while the user is not typing one and no window is asking something.
void MainWindow::setUpSync() {
    ui_->toolsMenu->addSeparator();
    QAction* item = ui_->toolsMenu->addAction(QStringLiteral("同步…"));
    ui::FollowControlEnabled(item, ui_->列表);
    connect(item, &QAction::triggered, this, &MainWindow::openSync);
    sync_ = new sync::SyncSession(this, [this] {
        return isBrowsing() && !editor_->hasUnsavedChanges() && QApplication::activeModalWidget() == nullptr;
    });
    connect(sync_, &sync::SyncSession::exchanged, this, &MainWindow::showExchange);
}

void MainWindow::openSync() {
    if (!isBrowsing()) return;
    sync::SyncDialog::Run(this, *sync_);
    ui::GiveKeyboardBack(this);
}

// Changes from the other machines show at once: the record shown is read
// again (the same record, wherever it moved; when it went, its number or
// the last), and the open list and detail
// windows follow. New conflicts and failures are told in the status bar.
void MainWindow::showExchange() {
    const std::optional<sync::ExchangeReport>& report = sync_->lastReport();
    if (!report) return;
    if (report->applied > 0 && isConnected()) {
        RecordStore& records = RecordStore::Shared();
        records.FlushAllCaches();
        const int count = records.RecordCount();
        // The exchange left the cursor on the record shown, wherever it moved.
        const int shown = records.RecordNumber() > 0 ? records.RecordNumber() : editor_->shownRecordNumber();
        if (isBrowsing() && !editor_->hasUnsavedChanges() && count > 0) {
            records.GoTo(std::clamp(shown, 1, count));
            ShowCurrentRecord();
        }
        refillListWindow();
    }
    QString told;
    if (!report->newConflicts.empty())
        told = QStringLiteral("同步发现%1处新冲突").arg(report->newConflicts.size());
    else if (!report->outcome.ok())
        told = QStringLiteral("同步没有完成，见“同步…”"); // the dialog says why
    else if (report->applied > 0)
        told = QStringLiteral("同步收到%1处修改").arg(report->applied);
    if (!told.isEmpty()) ui_->状态条1->setPartText(1, told);
}

} // namespace qs
