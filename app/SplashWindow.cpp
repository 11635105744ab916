#include "app/SplashWindow.h"

#include <QPointer>
#include <QTimer>
#include <filesystem>
#include <system_error>

#include "accounts/core/PasswordDigest.h"
#include "app/InstanceGuard.h"
#include "app/Installation.h"
#include "backup/core/BackupFolder.h"
#include "ui_SplashWindow.h"
#include "store/ProgramConstants.h"
#include "store/RecordFiles.h"
#include "ui/GbkText.h"
#include "ui/MessageBox.h"
#include "ui/ProgramEnd.h"
#include "ui/Waiting.h"
#include "ui/WindowTemplate.h"
#include "ui/skin/SkinPictures.h"

namespace qs {

const char* const SplashWindow::kInstanceName = kProgramName;

namespace {

// How long into the wait the login window is made.
constexpr int kPrepareLoginAfterMs = 100;

bool fileExists(const std::string& path) {
    std::error_code error;
    return std::filesystem::exists(path, error);
}

} // namespace

void SplashWindow::Load(LoadLoginWindow loadLoginWindow, PrepareLoginWindow prepareLoginWindow) {
    (new SplashWindow(std::move(loadLoginWindow), std::move(prepareLoginWindow)))->start();
}

SplashWindow::SplashWindow(LoadLoginWindow loadLoginWindow, PrepareLoginWindow prepareLoginWindow)
    : ui_(new Ui::SplashWindow), loadLoginWindow_(std::move(loadLoginWindow)),
      prepareLoginWindow_(std::move(prepareLoginWindow)) {
    ui_->setupUi(this);
    ui_->透明标签2->setText(QString::fromUtf8(kCreditText));
    ui_->透明标签3->setText(QString::fromUtf8(kContactText));
    ui::ApplyWindowTemplate(this, ui::windows::Splash());
    setWindowIcon(ui::ProgramIcon());
}

SplashWindow::~SplashWindow() = default;

void SplashWindow::start() {
    ui::SetWindowBackground(this, ui::WindowBackgroundPicture());
    if (TakeInstanceGuard(kInstanceName, ProgramDirectory()) != GuardResult::Alone) {
        ui::OwnedMessageBox(this, QStringLiteral("程序已经运行！"), QStringLiteral("程序已运行"));
        deleteLater();
        ui::EndProgram(0);
        return;
    }
    // Only the process that holds the guard may touch the record files: a
    // restore cut short by a crash is finished here, before they are
    // checked, and never while another process may be restoring.
    backup::FinishInterruptedRestore(ProgramDirectory());
    show();
    // Every stored password digest depends on these very characters.
    SetSaltMaterial(ui::ToGbk(ui_->透明标签2->text()));
    checkRecordFiles();
}

void SplashWindow::checkRecordFiles() {
    QWidget* messageOwner = nullptr;
    while (!fileExists(WorkLogFilePath())) {
        messageOwner = this;
        if (InstallWorkLogFile(this) != InstallResult::Installed) return;
    }
    if (!fileExists(UserFilePath())) {
        if (InstallUserFile(messageOwner) == InstallResult::Installed) handOver();
        return;
    }
    QPointer<SplashWindow> self = this;
    // The login window is made during the wait, once the splash window has
    // had the time to show itself, so that it appears as the wait ends.
    if (prepareLoginWindow_)
        QTimer::singleShot(kPrepareLoginAfterMs, this, [this] {
            if (!handedOver_) prepareLoginWindow_();
        });
    ui::Delay(1000);
    if (self) handOver();
}

void SplashWindow::handOver() {
    handedOver_ = true;
    loadLoginWindow_();
    deleteLater();
}

} // namespace qs
