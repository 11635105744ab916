// The main window's record display and its two modes, browsing and
// new-record entry, on the shared editing core: what this window shows
// beyond the shared controls, and where it differs from the detail window.
#include "editor/MainWindow.h"

#include "ui_MainWindow.h"
#include "ui/GbkText.h"
#include "ui/MenuItems.h"

namespace qs {

// Where this window differs from the detail window.
EditingPolicy MainWindow::editingPolicy() {
    EditingPolicy policy;
    policy.emptyFileBeginsNewRecord = true;
    policy.showRecordNumber = [this](int number, int count) { showRecordNumber(number, count); };
    policy.ownBrowsingStates = [this] { applyOwnModeStates(true); };
    policy.ownEntryStates = [this] { applyOwnModeStates(false); };
    policy.previousItem = ui_->previousAction;
    policy.nextItem = ui_->nextAction;
    policy.addSucceeded = {QStringLiteral("添加成功！")};
    policy.addButtonHiddenBeforeWrite = false;
    policy.modifyCancelledFlushes = true;
    policy.modifySucceeded = {QStringLiteral("修改完毕！")};
    policy.modifySucceededShowsAgain = false;
    policy.deleteQuestionTitle = QStringLiteral("确认？");
    policy.deleteSucceeded = {QStringLiteral("已删除！")};
    return policy;
}

// The number in 序号标签 and the count in the status bar.
void MainWindow::showRecordNumber(int number, int count) {
    ui_->最后修改->hide();
    ui_->序号标签->setText(QStringLiteral("序号：") + ui::FromGbk(FourDigitText(number)));
    ui_->状态条1->setPartText(1, QStringLiteral("共有: ") + QString::number(count) + QStringLiteral(" 条数据"));
    ui_->状态条1->setPartText(0, QStringLiteral("状态:数据库已连接"));
}

// The list button, the record menu's items and, while browsing, the two
// labels that cover the date boxes and the record number.
void MainWindow::applyOwnModeStates(bool browsing) {
    ui_->列表->setEnabled(browsing);
    for (QAction* item : {ui_->connectAction, ui_->reopenAction, ui_->newRecordAction})
        ui::SetItemEnabled(item, browsing);
    if (!browsing) {
        ui_->透明标签1->hide();
        ui_->透明标签2->hide();
        return;
    }
    ui::SetItemVisible(ui_->newRecordAction, true);
    ui::SetItemVisible(ui_->reopenAction, true);
    for (QWidget* control : {ui_->序号标签, ui_->透明标签1, ui_->透明标签2}) control->show();
}

void MainWindow::EnterNewRecordMode() { editor_->enterNewRecordMode(); }

void MainWindow::ShowCurrentRecord() { editor_->showRecord(); }

// "重新打开数据库" does not reopen anything: it shows the first record again.
void MainWindow::showFirstAgain() {
    RecordStore::Shared().GoFirst();
    ShowCurrentRecord();
}

} // namespace qs
