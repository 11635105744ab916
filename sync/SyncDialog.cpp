/*
 * Turns syncing on and off through a SyncSession. Every action (choose folder, start, stop,
 * exchange now, open conflicts) calls the session and then showState(). showState() rebuilds the
 * fields, buttons and result text from the session's settings, machine name and last report. It
 * also runs after each exchanged signal and on every edit of the name. The folder box's modified
 * flag marks a folder chosen but not yet joined, which keeps showState() from overwriting it.
 */
#include "sync/SyncDialog.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QPushButton>

#include "sync/ConflictsWindow.h"
#include "sync/SyncSession.h"
#include "sync/core/Machine.h"
#include "ui/FileDialogs.h"
#include "ui/FitToWorkArea.h"
#include "ui/MessageBox.h"
#include "ui_SyncDialog.h"

namespace qs::sync {
namespace {

const QString kTitle = QStringLiteral("同步");

} // namespace

SyncDialog::SyncDialog(QWidget* owner, SyncSession& session)
    : QDialog(owner), ui_(new Ui::SyncDialog), session_(session) {
    ui_->setupUi(this);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    connect(ui_->选择按钮, &QPushButton::clicked, this, &SyncDialog::chooseFolder);
    connect(ui_->开始按钮, &QPushButton::clicked, this, &SyncDialog::start);
    connect(ui_->停止按钮, &QPushButton::clicked, this, &SyncDialog::stop);
    connect(ui_->立即按钮, &QPushButton::clicked, this, &SyncDialog::exchangeNow);
    connect(ui_->冲突按钮, &QPushButton::clicked, this, &SyncDialog::openConflicts);
    connect(ui_->按钮, &QDialogButtonBox::rejected, this, &QDialog::reject);
    ui_->按钮->button(QDialogButtonBox::Close)->setText(QStringLiteral("关闭"));
    // The dialog refreshes after any exchange, including ones started by the session's timers
    // while it is open.
    connect(&session_, &SyncSession::exchanged, this, &SyncDialog::showState);
    // Start's enabled state depends on the name, so each edit re-checks it.
    connect(ui_->名称框, &QLineEdit::textChanged, this, [this] { showState(); });
    showState();
    ui::FitToWorkArea(this);
}

SyncDialog::~SyncDialog() = default;

void SyncDialog::Run(QWidget* owner, SyncSession& session) {
    SyncDialog dialog(owner, session);
    dialog.exec();
}

// What can be done follows from the settings: a folder chosen and a name
// given start syncing; while syncing, the folder can be changed (start
// again), an exchange run, the conflicts seen, syncing stopped.
void SyncDialog::showState() {
    const std::optional<SyncSettings> settings = session_.settings();
    const std::string named = session_.machineName();
    // A folder chosen but not yet joined is left in place.
    if (settings && !ui_->文件夹框->isModified())
        ui_->文件夹框->setText(QString::fromStdString(settings->folder.string()));
    // A machine is named once.
    if (!named.empty()) {
        ui_->名称框->setText(QString::fromStdString(named));
        ui_->名称框->setReadOnly(true);
    }
    // The password fields appear only when no account password is held for the run.
    const bool passwordKnown = SyncSession::HasAccountPassword();
    ui_->密码标签->setVisible(!passwordKnown);
    ui_->密码框->setVisible(!passwordKnown);
    // For example, syncing to X with X still in the box leaves Start disabled. Choosing Y enables
    // it once a name is present.
    const bool chosenElsewhere = !ui_->文件夹框->text().isEmpty() &&
                                 (!settings || ui_->文件夹框->text().toStdString() != settings->folder.string());
    ui_->开始按钮->setEnabled(chosenElsewhere && !ui_->名称框->text().trimmed().isEmpty());
    ui_->立即按钮->setEnabled(settings.has_value());
    ui_->停止按钮->setEnabled(settings.has_value());
    const std::optional<ExchangeReport>& report = session_.lastReport();
    ui_->冲突按钮->setEnabled(settings.has_value());
    // The count of open conflicts is shown in the button text.
    ui_->冲突按钮->setText(report && report->openConflicts > 0
                               ? QStringLiteral("同步冲突（%1）…(&C)").arg(report->openConflicts)
                               : QStringLiteral("同步冲突…(&C)"));
    if (!settings)
        ui_->结果框->setPlainText(QStringLiteral("同步没有开启。"));
    else if (report)
        ui_->结果框->setPlainText(ReportText(*report));
    else
        ui_->结果框->setPlainText(QStringLiteral("本次运行还没有同步过。"));
}

void SyncDialog::chooseFolder() {
    const QString folder = ui::AskFolder(this, QStringLiteral("选择同步文件夹"), ui_->文件夹框->text());
    if (folder.isEmpty()) return;
    ui_->文件夹框->setText(folder);
    // setText does not mark the box as modified, so it is marked here to keep showState() from
    // replacing the choice.
    ui_->文件夹框->setModified(true);
    showState();
}

void SyncDialog::start() {
    const QString name = ui_->名称框->text().trimmed();
    if (!IsMachineName(name.toStdString())) {
        tell(QStringLiteral("本机名称要有1到32个字，不能换行。"));
        ui_->名称框->setFocus();
        return;
    }
    // When the field is hidden, an empty password is passed and join uses the run's password.
    const std::string password = ui_->密码框->isVisible() ? ui_->密码框->text().toStdString() : std::string();
    if (ui_->密码框->isVisible() && password.empty()) {
        tell(QStringLiteral("请输入账户密码。"));
        ui_->密码框->setFocus();
        return;
    }
    Outcome joined;
    {
        // The wait cursor covers the join, which flushes caches and writes the folder's files.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        joined = session_.join(ui_->文件夹框->text(), name, password);
        QApplication::restoreOverrideCursor();
    }
    // The typed password is cleared whether or not the join succeeded.
    ui_->密码框->clear();
    if (!joined.ok()) {
        tell(QString::fromStdString(Text(joined)));
        return;
    }
    // The folder now matches the settings, so showState() may update the box again.
    ui_->文件夹框->setModified(false);
    session_.exchangeNow();
    showState();
}

void SyncDialog::stop() {
    if (ui::OwnedMessageBox(this,
                            QStringLiteral("停止同步后，本机的修改不再送到同步文件夹，也不再收到其他电脑的修改。"
                                           "已有的记录都留在本机。要停止同步吗？"),
                            kTitle, ui::Buttons::OkCancel, ui::Icon::Question) != ui::Answer::Ok)
        return;
    const Outcome left = session_.leave();
    // The folder box is cleared even when leaving failed. showState() then refills it from
    // whatever settings remain.
    if (!left.ok()) tell(QString::fromStdString(Text(left)));
    ui_->文件夹框->clear();
    ui_->文件夹框->setModified(false);
    showState();
}

void SyncDialog::exchangeNow() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    session_.exchangeNow();
    QApplication::restoreOverrideCursor();
    showState();
}

void SyncDialog::openConflicts() {
    // Resolving conflicts can change the counts, so the state is refreshed once the window closes.
    ConflictsWindow::Run(this, session_);
    showState();
}

void SyncDialog::tell(const QString& text) {
    ui::OwnedMessageBox(this, text, kTitle, ui::Buttons::Ok, ui::Icon::Exclamation);
}

} // namespace qs::sync
