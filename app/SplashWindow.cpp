#include "app/SplashWindow.h"

#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <filesystem>
#include <system_error>

#include "accounts/core/PasswordDigest.h"
#include "app/InstanceGuard.h"
#include "app/Installation.h"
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

const char* const SplashWindow::kInstanceName = "青松记事簿";

namespace {

bool fileExists(const std::string& path) {
    std::error_code error;
    return std::filesystem::exists(path, error);
}

} // namespace

void SplashWindow::Load(LoadLoginWindow loadLoginWindow) { (new SplashWindow(std::move(loadLoginWindow)))->start(); }

SplashWindow::SplashWindow(LoadLoginWindow loadLoginWindow)
    : ui_(new Ui::SplashWindow), loadLoginWindow_(std::move(loadLoginWindow)) {
    ui_->setupUi(this);
    ui_->透明标签2->setText(QString::fromUtf8(kCreditText));
    ui_->透明标签3->setText(QString::fromUtf8(kContactText));
    ui::ApplyWindowTemplate(this, ui::windows::Splash());
    setWindowIcon(ui::ProgramIcon());
}

SplashWindow::~SplashWindow() = default;

void SplashWindow::start() {
    ui::SetWindowBackground(this, ui::WindowBackgroundPicture());
    const GuardResult guard = TakeInstanceGuard(kInstanceName, ProgramDirectory());
    if (guard != GuardResult::Alone) {
        if (guard == GuardResult::AnotherRuns) {
            ui::OwnedMessageBox(this, QStringLiteral("程序已经运行！"), QStringLiteral("程序已运行"));
        } else {
            const QString folder = QFileInfo(QFile::decodeName(InstanceLockPath(kInstanceName).c_str())).path();
            ui::OwnedMessageBox(this,
                                QStringLiteral("程序无法启动：文件夹“%1”不属于当前用户，或者其他用户也能访问它，"
                                               "无法确认程序是否已经运行。请删除这个文件夹后重新启动程序。")
                                    .arg(folder),
                                QStringLiteral("错误"), ui::Buttons::Ok, ui::Icon::Error);
        }
        deleteLater();
        ui::EndProgram(0);
        return;
    }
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
    ui::Delay(1000);
    if (self) handOver();
}

void SplashWindow::handOver() {
    loadLoginWindow_();
    deleteLater();
}

} // namespace qs
