// The main window's writes: add, modify, delete, and cancelling an entry.
#include "editor/MainWindow.h"

#include "ui_MainWindow.h"
#include "backup/AutomaticBackups.h"
#include "editor/StoreFailure.h"
#include "ui/MenuItems.h"
#include "ui/MessageBox.h"

namespace qs {
namespace {

RecordStore& store() { return RecordStore::Shared(); }

bool confirmed(const QString& question, const QString& title) {
    return ui::ShowMessageBox(question, title, ui::Buttons::OkCancel, ui::Icon::Exclamation) == ui::Answer::Ok;
}

void showFailure(const QString& text, const QString& title = {}) {
    ui::ShowMessageBox(text, title, ui::Buttons::Ok, ui::Icon::Exclamation);
}

} // namespace

void MainWindow::addRecord() {
    if (!confirmed(QStringLiteral("确定添加数据吗？"), QStringLiteral("确认添加"))) return;
    if (!store().AddRecord(CollectRecordValues(form_))) {
        // Everything typed stays in the boxes for another try.
        showFailure(FailureWithCode(QStringLiteral("添加数据失败，原因为")), QStringLiteral("错误"));
        return;
    }
    ui_->添加按钮->hide();
    ui_->修改按钮->show();
    ui_->删除按钮->setText(QStringLiteral("删除"));
    ui::SetItemEnabled(ui_->previousAction, true);
    for (QWidget* control : {ui_->上一条按钮, ui_->到最前, ui_->修改按钮, ui_->删除按钮, ui_->列表})
        control->setEnabled(true);
    ui::SetItemEnabled(ui_->reopenAction, true);
    ui::SetItemEnabled(ui_->newRecordAction, true);
    store().FlushCache();
    ShowCurrentRecord();
    ui_->提示信息->setText(QStringLiteral("添加成功！"));
}

void MainWindow::modifyRecord() {
    if (!confirmed(QStringLiteral("确定修改数据吗？"), QStringLiteral("确认修改吗？"))) {
        store().FlushCache();
        return;
    }
    if (!store().Modify(CollectRecordValues(form_))) {
        showFailure(FailureWithCode(QStringLiteral("修改数据失败，原因为")), QStringLiteral("错误"));
        return;
    }
    ui_->提示信息->setText(QStringLiteral("修改完毕！"));
}

// The button deletes while browsing and cancels during new-record entry; its
// caption tells which.
void MainWindow::deleteOrCancel() {
    if (ui_->删除按钮->text() == QStringLiteral("删除"))
        deleteShownRecord();
    else
        cancelNewRecord();
}

void MainWindow::deleteShownRecord() {
    if (!confirmed(QStringLiteral("你确定删除这条记录吗？"), QStringLiteral("确认？"))) return;
    backup::BeforeDestructiveChange();
    // A record marked deleted but not removed (the purge failed) is still
    // in the file and still shown: that is a failed delete, not a done one.
    if (!store().Delete() || !store().PurgeDeleted()) {
        showFailure(FailureWithMessage(QStringLiteral("删除失败！")));
        return;
    }
    store().GoLast();
    ShowCurrentRecord();
    ui_->提示信息->setText(QStringLiteral("已删除！"));
}

void MainWindow::cancelNewRecord() {
    const ui::Answer answer = ui::OwnedMessageBox(this, QStringLiteral("还完成操作，要取消吗？"), QStringLiteral("取消"),
                                                  ui::Buttons::OkCancel, ui::Icon::Question);
    if (answer == ui::Answer::Ok) goLast();
}

} // namespace qs
