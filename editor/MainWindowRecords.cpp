// The main window's record display, its two modes of entering and browsing
// records, and navigation.
#include "editor/MainWindow.h"

#include "ui_MainWindow.h"
#include "ui/GbkText.h"
#include "ui/MenuItems.h"
#include "ui/MessageBox.h"
#include "editor/DamagedRecord.h"

namespace qs {
namespace {

RecordStore& store() { return RecordStore::Shared(); }

} // namespace

void MainWindow::EnterNewRecordMode() {
    SetDateBox(form_.workDate, DateOnly(CurrentDateTime()));
    ui_->透明标签1->hide();
    ui_->修改按钮->hide();
    ui_->透明标签2->hide();
    form_.clearDayFields();
    ui_->修改按钮->setEnabled(false);
    ui_->添加按钮->show();
    ui_->添加按钮->setEnabled(true);
    ui_->列表->setEnabled(false);
    ui::SetItemEnabled(ui_->connectAction, false);
    ui::SetItemEnabled(ui_->reopenAction, false);
    ui::SetItemEnabled(ui_->newRecordAction, false);
    DisablePreviousGroup();
    DisableNextGroup();
    // The button keeps its enabled state: after connecting to an empty file
    // there is nothing to go back to.
    ui_->删除按钮->setText(QStringLiteral("取消"));
}

void MainWindow::DisablePreviousGroup() {
    ui::SetItemEnabled(ui_->previousAction, false);
    ui_->上一条按钮->setEnabled(false);
    ui_->到最前->setEnabled(false);
}

void MainWindow::DisableNextGroup() {
    ui_->下一条按钮->setEnabled(false);
    ui::SetItemEnabled(ui_->nextAction, false);
    ui_->到最后->setEnabled(false);
}

void MainWindow::ShowCurrentRecord() {
    const int count = store().RecordCount();
    if (count == 0) {
        ui::ShowMessageBox(QStringLiteral("数据库为空!"), {}, ui::Buttons::Ok, ui::Icon::Exclamation);
        EnterNewRecordMode();
        return;
    }
    settleStalePosition();
    const int number = store().RecordNumber();

    if (!ShowRecordFields(store(), form_)) return;  // the program is stopping
    ui_->最后修改->hide();
    ui_->序号标签->setText(QStringLiteral("序号：") + ui::FromGbk(FourDigitText(number)));
    ui_->提示信息->clear();
    if (CurrentRecordIsDamaged(store())) ui_->提示信息->setText(DamagedRowText());
    applyBrowsingStates();

    if (number == 1) DisablePreviousGroup();
    if (number == count) DisableNextGroup();

    ui_->状态条1->setPartText(1, QStringLiteral("共有: ") + QString::number(count) + QStringLiteral(" 条数据"));
    ui_->状态条1->setPartText(0, QStringLiteral("状态:数据库已连接"));
}

// Another window (the list, the detail window) may have left the shared
// position before the first record or after the last one while this window
// was hidden. Reading there would give the zero values of no record and a
// record number that does not exist, so the position first steps onto the
// nearest real record: record 1 from before the first, the last record from
// after the last. The display then always shows a record that exists, under
// its own number, with the groups at the ends disabled as for any record.
void MainWindow::settleStalePosition() {
    const int count = store().RecordCount();
    const int number = store().RecordNumber();
    if (number < 1) store().GoFirst();
    if (number > count) store().GoLast();
}

void MainWindow::applyBrowsingStates() {
    ui::SetItemEnabled(ui_->previousAction, true);
    ui::SetItemEnabled(ui_->nextAction, true);
    for (QWidget* control : {ui_->上一条按钮, ui_->下一条按钮, ui_->到最前, ui_->到最后,
                             ui_->修改按钮, ui_->删除按钮})
        control->setEnabled(true);
    ui_->添加按钮->hide();
    ui_->列表->setEnabled(true);
    ui::SetItemEnabled(ui_->connectAction, true);
    ui::SetItemEnabled(ui_->reopenAction, true);
    ui::SetItemEnabled(ui_->newRecordAction, true);
    ui::SetItemVisible(ui_->newRecordAction, true);
    ui::SetItemVisible(ui_->reopenAction, true);
    for (QWidget* control : {static_cast<QWidget*>(ui_->序号标签), static_cast<QWidget*>(ui_->修改按钮),
                             static_cast<QWidget*>(ui_->透明标签1), static_cast<QWidget*>(ui_->透明标签2)})
        control->show();
    ui_->删除按钮->setText(QStringLiteral("删除"));
}

void MainWindow::goFirst() {
    store().GoFirst();
    ShowCurrentRecord();
    DisablePreviousGroup();
}

// "重新打开数据库" does not reopen anything: it shows the first record again.
void MainWindow::showFirstAgain() {
    store().GoFirst();
    ShowCurrentRecord();
}

void MainWindow::goPrevious() {
    store().Skip(-1);
    ShowCurrentRecord();
}

void MainWindow::goNext() {
    store().Skip();
    ShowCurrentRecord();
}

void MainWindow::goLast() {
    store().GoLast();
    ShowCurrentRecord();
    DisableNextGroup();
}

} // namespace qs
