#include "app/Installation.h"

#include <QString>
#include <filesystem>
#include <system_error>

#include "accounts/AccountWindow.h"
#include "accounts/core/PasswordDigest.h"
#include "store/RecordFiles.h"
#include "store/RecordStore.h"
#include "ui/GbkText.h"
#include "ui/MessageBox.h"
#include "ui/ProgramEnd.h"

namespace qs {

using ui::Answer;
using ui::Buttons;
using ui::Icon;

namespace {

const QString kInstallTitle = QStringLiteral("数据库 安装\\恢复");

const char* const kInitialName = "rowan";
const char* const kInitialPassword = "rowan";

bool createFile(const std::string& path, const std::vector<FieldDefinition>& fields, const char* alias,
                const std::vector<FieldValues>& records = {}) {
    std::error_code error;
    if (std::filesystem::exists(path, error)) return false;
    return CreateRecordFile(RecordStore::Shared(), path, fields, alias, records);
}

// The user file comes into being with the initial account in it, so that a
// start killed while the account window is open never leaves a user file
// that no login can pass.
std::vector<FieldValues> initialAccount() {
    return {{FieldValue::OfText(kInitialName), FieldValue::OfText(PasswordDigest(kInitialPassword))}};
}

// Whether the current user record still holds the initial account.
bool holdsInitialAccount(RecordStore& store) {
    return store.ReadField(user::kUserName) == FieldValue::OfText(kInitialName) &&
           store.ReadField(user::kPassword) == FieldValue::OfText(PasswordDigest(kInitialPassword));
}

// OK goes on; anything else ends the program.
bool userAgrees(QWidget* owner, const QString& question) {
    if (ui::OwnedMessageBox(owner, question, QStringLiteral("错误"), Buttons::OkCancel, Icon::Error) == Answer::Ok)
        return true;
    ui::EndProgram(0);
    return false;
}

InstallResult reportFailure(QWidget* owner, const std::string& storeMessage) {
    ui::OwnedMessageBox(owner, QStringLiteral("数据库无法完成安装！") + ui::FromGbk(storeMessage), kInstallTitle,
                        Buttons::Ok, Icon::Error);
    return InstallResult::Failed;
}

// A user file that holds no usable account would refuse every login; it
// goes, so that the next start installs it again.
InstallResult abandonUserFile(QWidget* owner) {
    const std::string message = LastErrorMessage();
    RecordStore::Shared().Close(kUserAlias);
    std::error_code error;
    std::filesystem::remove(UserFilePath(), error);
    return reportFailure(owner, message);
}

} // namespace

bool CreateWorkLogFile() { return createFile(WorkLogFilePath(), WorkLogFields(), kWorkLogAlias); }

bool CreateUserFile() { return createFile(UserFilePath(), UserFields(), kUserAlias, initialAccount()); }

bool WriteDefaultAccount() {
    RecordStore& store = RecordStore::Shared();
    // Already open and current: this open fails and changes nothing.
    OpenUserFile(store);
    SetLastPasswordDigest(PasswordDigest(kInitialPassword));
    if (store.RecordCount() == 0) store.AddBlankRecord();
    return store.WriteField(user::kUserName, FieldValue::OfText(kInitialName)) &&
           store.WriteField(user::kPassword, FieldValue::OfText(LastPasswordDigest()));
}

InstallResult InstallWorkLogFile(QWidget* splash) {
    if (!userAgrees(splash, QStringLiteral("SJK数据库文件不存在，是否安装数据库？"))) return InstallResult::Ended;
    if (!CreateWorkLogFile()) return reportFailure(splash, LastErrorMessage());
    return InstallResult::Installed;
}

InstallResult InstallUserFile(QWidget* messageOwner) {
    if (!userAgrees(messageOwner, QStringLiteral("DLK数据库文件不存在，是否安装DLK数据库？")))
        return InstallResult::Ended;
    if (!CreateUserFile()) return reportFailure(messageOwner, LastErrorMessage());

    AccountWindow::Run();

    RecordStore& store = RecordStore::Shared();
    if (!OpenUserFile(store)) return abandonUserFile(messageOwner);
    const FieldValue name = store.ReadField(user::kUserName);
    if (name.kind != ValueKind::Text) {
        ui::FatalStop();
        return InstallResult::Ended;
    }
    if (name.text.empty() && !WriteDefaultAccount()) return abandonUserFile(messageOwner);
    // The account window left the initial account: the program goes on with
    // its digest, as when the initial account is written here.
    if (holdsInitialAccount(store)) SetLastPasswordDigest(PasswordDigest(kInitialPassword));

    ui::OwnedMessageBox(messageOwner,
                        QStringLiteral("数据库安装成功,请重新启动程序！如果你没有设置密码，初始用户名密码为“rowan”。"),
                        kInstallTitle, Buttons::Ok, Icon::Information);
    store.Close();
    store.FlushAllCaches();
    return InstallResult::Installed;
}

} // namespace qs
