// The main window's connection to the work-log file: connecting, which shows
// the first record or begins a new one, and disconnecting.
#include "editor/MainWindow.h"

#include <QAbstractSpinBox>
#include <QLineEdit>
#include <QPlainTextEdit>

#include "ui_MainWindow.h"
#include "backup/AutomaticBackups.h"
#include "editing/StoreFailure.h"
#include "editor/ReminderController.h"
#include "store/RecordFiles.h"
#include "store/Vocabulary.h"
#include "ui/MenuItems.h"
#include "ui/MessageBox.h"

namespace qs {
namespace {

RecordStore& store() { return RecordStore::Shared(); }

const QString kConnectCaption = QStringLiteral("打开数据库");
const QString kDisconnectCaption = QStringLiteral("断开数据库连接");

// Opens the work-log file and makes it current on its first record. A file
// that some other step left open (it is open, just not current) is taken
// up again rather than refused.
bool openWorkLog() {
    if (OpenWorkLogFile(store())) return true;
    if (LastErrorCode() != err::kAlreadyOpen) return false;
    return store().MakeCurrent(WorkLogFilePath()) && store().GoFirst();
}

// Every edit box of the window, whatever its name; the text boxes inside the
// date boxes are parts of those and not edit boxes of their own.
void emptyEditBoxes(QWidget* window) {
    for (QLineEdit* box : window->findChildren<QLineEdit*>())
        if (qobject_cast<QAbstractSpinBox*>(box->parentWidget()) == nullptr) box->clear();
    for (QPlainTextEdit* box : window->findChildren<QPlainTextEdit*>()) box->clear();
}

} // namespace

// The item's caption is the only record of the connection.
bool MainWindow::isConnected() const { return ui_->connectAction->text() == kDisconnectCaption; }

void MainWindow::toggleConnection() {
    if (isConnected())
        disconnectWorkLog();
    else
        connectWorkLog();
}

void MainWindow::connectWorkLog() {
    if (!openWorkLog()) {
        // Without the file nothing can be read: say why and stay disconnected.
        const int code = LastErrorCode();
        ui::ShowMessageBox(FailureWithCode(QStringLiteral("打开数据库失败，原因为")), QStringLiteral("错误"),
                           ui::Buttons::Ok, ui::Icon::Exclamation);
        offerRestore(code);
        return;
    }
    backup::WorkLogConnected();
    ui_->connectAction->setText(kDisconnectCaption);
    ui::SetItemVisible(ui_->accountAction, true);
    // Whether the file is empty is asked of the file itself, not read off the
    // first record's last-modified stamp: a damaged first record reads as the
    // zero stamp of no record, and a file holding records would be offered as
    // empty.
    if (store().RecordCount() == 0) {
        ui::ShowMessageBox(QStringLiteral("当前数据库没有记录，请添加！"), {}, ui::Buttons::Ok, ui::Icon::Information);
        EnterNewRecordMode();
    } else {
        ShowCurrentRecord();
        reminder_->askForForgottenClockOut();
    }
}

void MainWindow::disconnectWorkLog() {
    store().FlushAllCaches();
    // Close the work-log file even if another window left a different file
    // current.
    store().MakeCurrent(WorkLogFilePath());
    store().Close();
    backup::WorkLogClosed();

    for (QAction* item : {ui_->reopenAction, ui_->newRecordAction, ui_->previousAction, ui_->nextAction})
        ui::SetItemEnabled(item, false);
    for (QWidget* control : {ui_->上一条按钮, ui_->下一条按钮, ui_->到最前, ui_->到最后, ui_->修改按钮, ui_->删除按钮,
                             ui_->添加按钮, ui_->列表})
        control->setEnabled(false);
    ui_->状态条1->setPartText(1, QStringLiteral("就绪"));
    ui_->状态条1->setPartText(0, QStringLiteral("状态:数据库断开"));
    emptyEditBoxes(this);
    ui_->序号标签->hide();
    ui_->connectAction->setText(kConnectCaption);
}

} // namespace qs
