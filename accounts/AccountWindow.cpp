#include "accounts/AccountWindow.h"

#include "accounts/core/PasswordDigest.h"
#include "accounts/UserFileCursor.h"
#include "ui_AccountWindow.h"
#include "store/RecordFiles.h"
#include "store/RecordStore.h"
#include "ui/GbkText.h"
#include "ui/MessageBox.h"
#include "ui/WindowTemplate.h"
#include "ui/skin/SkinPictures.h"

namespace qs {

using ui::Buttons;
using ui::Icon;

namespace {

// The width of the user name field in bytes.
constexpr int kUserNameBytes = 10;

} // namespace

void AccountWindow::Run(QWidget* parent) {
    AccountWindow window(parent);
    window.exec();
}

AccountWindow::AccountWindow(QWidget* parent)
    : QDialog(parent), ui_(new Ui::AccountWindow), previousCurrentFile_(RecordStore::Shared().CurrentFilePath()) {
    ui_->setupUi(this);
    ui::ApplyWindowTemplate(this, ui::windows::Account());
    ui::SetWindowBackground(this, ui::WindowBackgroundPicture());
    for (ui::PictureButton* button : {ui_->确认, ui_->取消})
        button->setPictures(ui::ButtonNormalPicture(), ui::ButtonHotPicture(), ui::ButtonDisabledPicture());

    // What is stored is what was typed, and what is stored can log in: the
    // login box turns letters into lower case, so this box does too, and it
    // takes no more than the field holds.
    ui::LimitGbkInput(ui_->用户名编辑框, kUserNameBytes, ui::LetterCase::Lower);
    ui::LimitGbkInput(ui_->密码编辑框);

    connect(ui_->确认, &QAbstractButton::clicked, this, &AccountWindow::confirm);
    connect(ui_->取消, &QAbstractButton::clicked, this, &QDialog::reject);
}

AccountWindow::~AccountWindow() = default;

void AccountWindow::confirm() {
    RecordStore& store = RecordStore::Shared();
    OpenUserFile(store);
    // A click after a failed save finds the file open already; it is then
    // still the current file and the save goes on with it.
    const std::string openFailure = IsUserFileCurrent(store) ? std::string() : LastErrorMessage();

    const QString name = ui_->用户名编辑框->text();
    const QString password = ui_->密码编辑框->text();
    SetLastPasswordDigest(ui::ToGbk(password));
    if (name.isEmpty()) return refuse(QStringLiteral("请输入用户名"), ui_->用户名编辑框);
    if (password.isEmpty()) return refuse(QStringLiteral("请输入你要设置的密码"), ui_->密码编辑框);

    // Never write the account into whichever other file happens to be current.
    if (!IsUserFileCurrent(store)) return reportFailure(openFailure);

    SetLastPasswordDigest(PasswordDigest(ui::ToGbk(password)));
    if (store.RecordCount() == 0) store.AddBlankRecord();
    // Both writes are made; a failure is reported with the message of the
    // write that failed first.
    std::string failure;
    if (!store.WriteField(user::kUserName, FieldValue::OfText(ui::ToGbk(name)))) failure = LastErrorMessage();
    if (!store.WriteField(user::kPassword, FieldValue::OfText(LastPasswordDigest())) && failure.empty())
        failure = LastErrorMessage();
    if (!failure.empty()) return reportFailure(failure);

    ui::OwnedMessageBox(this, QStringLiteral("操作成功！"), QStringLiteral("信息："), Buttons::Ok, Icon::Information);
    store.Close(kUserAlias);
    accept();
}

void AccountWindow::refuse(const QString& text, QWidget* focus) {
    ui::OwnedMessageBox(this, text, QStringLiteral("错误:"), Buttons::Ok, Icon::Error);
    focus->setFocus();
    RecordStore::Shared().Close(kUserAlias);
}

// The window stays open; the user file stays open and current, so the next
// click tries again on it.
void AccountWindow::reportFailure(const std::string& storeMessage) {
    ui::OwnedMessageBox(this, QStringLiteral("操作错误：") + ui::FromGbk(storeMessage), QStringLiteral("错误："),
                        Buttons::Ok, Icon::Error);
}

void AccountWindow::done(int result) {
    RecordStore& store = RecordStore::Shared();
    // A failed save leaves the user file open and current; left open, it
    // would make every later save here open it in vain.
    if (IsUserFileCurrent(store) && !IsUserFilePath(previousCurrentFile_)) store.Close(kUserAlias);
    if (!previousCurrentFile_.empty() && store.CurrentFilePath() != previousCurrentFile_)
        store.MakeCurrent(previousCurrentFile_);
    QDialog::done(result);
}

} // namespace qs
