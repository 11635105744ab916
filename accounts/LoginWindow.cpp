/*
 * Prepare builds one hidden window ahead of time and keeps it in gPrepared; Load takes that window
 * or makes a new one, gives it the callback that opens the main window, and reveals it. logIn
 * opens the user file on the shared store and checks the typed name, then the digest of the typed
 * password, against the stored fields. Only a full match closes the file, runs the callback and
 * schedules the window's deletion. Every refusal leaves the window open for another try.
 */
#include "accounts/LoginWindow.h"

#include <QCloseEvent>
#include <QPointer>

#include "accounts/core/PasswordDigest.h"
#include "accounts/UserFileCursor.h"
#include "ui_LoginWindow.h"
#include "store/RecordFiles.h"
#include "store/RecordStore.h"
#include "ui/GbkText.h"
#include "ui/MessageBox.h"
#include "ui/ProgramEnd.h"
#include "ui/WindowTemplate.h"
#include "ui/effects/WindowEffects.h"
#include "ui/skin/SkinPictures.h"

namespace qs {

namespace {

// The window Prepare made, until Load reveals it.
QPointer<LoginWindow> gPrepared;

const QString kErrorTitle = QStringLiteral("错误");
const QString kWrongInput = QStringLiteral("输入错误！请联系管理人员，谢谢合作！");

// A field of the user record as text; any other kind stops the program.
bool readText(RecordStore& store, const std::string& field, std::string& text) {
    const FieldValue value = store.ReadField(field);
    if (value.kind != ValueKind::Text) {
        ui::FatalStop();
        return false;
    }
    text = value.text;
    return true;
}

} // namespace

void LoginWindow::Prepare() {
    if (gPrepared) return;
    // Made with an empty callback; Load sets the real one before the window is shown.
    gPrepared = new LoginWindow({});
    gPrepared->ensurePolished();
    gPrepared->create();
}

LoginWindow* LoginWindow::Load(OpenMainWindow openMainWindow) {
    // Both pointers are QPointers. A prepared window deleted in the meantime reads as null here,
    // so a new one is made. The window returned reads as null if it was destroyed during
    // RevealWindow.
    QPointer<LoginWindow> window = gPrepared ? gPrepared.data() : new LoginWindow({});
    // Cleared so that a later Prepare or Load never hands out this shown window again.
    gPrepared.clear();
    window->openMainWindow_ = std::move(openMainWindow);
    ui::RevealWindow(window.data(), 15, 6);
    return window.data();
}

LoginWindow::LoginWindow(OpenMainWindow openMainWindow)
    : ui_(new Ui::LoginWindow), openMainWindow_(std::move(openMainWindow)) {
    ui_->setupUi(this);
    ui::ApplyWindowTemplate(this, ui::windows::Login());
    setWindowTitle(windowTitle() + QStringLiteral("-青松记事簿"));
    ui::SetWindowBackground(this, ui::LoginBackgroundPicture());
    for (ui::PictureButton* button : {ui_->登录, ui_->取消})
        button->setPictures(ui::ButtonNormalPicture(), ui::ButtonHotPicture(), ui::ButtonDisabledPicture());
    ui::LimitGbkInput(ui_->用户框, 0, ui::LetterCase::Lower);
    ui::LimitGbkInput(ui_->口令框);
    ui_->用户框->setFocus();

    connect(ui_->登录, &QAbstractButton::clicked, this, &LoginWindow::logIn);
    connect(ui_->取消, &QAbstractButton::clicked, this, &LoginWindow::leave);
}

LoginWindow::~LoginWindow() = default;

void LoginWindow::logIn() {
    RecordStore& store = RecordStore::Shared();
    OpenUserFile(store);
    // The open's error is taken at once, before later store calls can replace the last error
    // message.
    const std::string openFailure = IsUserFileCurrent(store) ? std::string() : LastErrorMessage();

    const std::string password = ui::ToGbk(ui_->口令框->text());
    SetLastPasswordDigest(password);
    if (ui_->用户框->text().isEmpty()) return refuse(QStringLiteral("请输入用户名"), ui_->用户框);

    // A missing or damaged user file is told as such, not as a wrong input.
    if (!openFailure.empty()) return refuse(QStringLiteral("用户数据库无法打开：") + ui::FromGbk(openFailure));

    std::string storedName;
    if (!readText(store, user::kUserName, storedName)) return;
    if (storedName != ui::ToGbk(ui_->用户框->text())) return refuse(kWrongInput);

    std::string storedDigest;
    const std::string digest = PasswordDigest(password);
    if (!readText(store, user::kPassword, storedDigest)) return;
    // A wrong password puts focus in the password box; a wrong name passes no focus and leaves it
    // where it was.
    if (storedDigest != digest) return refuse(kWrongInput, ui_->口令框);

    // The user file is closed and this window takes no more clicks before
    // the main window's creation lets events run.
    setEnabled(false);
    store.Close(kUserAlias);
    openMainWindow_();
    // deleteLater, not delete: the window is still inside its own click handler here.
    deleteLater();
}

void LoginWindow::refuse(const QString& text, QWidget* focus) {
    ui::OwnedMessageBox(this, text, kErrorTitle, ui::Buttons::Ok, ui::Icon::Exclamation);
    if (focus) focus->setFocus();
}

void LoginWindow::leave() { ui::SlideWindow(this, 20, 0, false); }

// Ignoring the event keeps the window up; leaving goes through leave, which slides the window away
// instead.
void LoginWindow::closeEvent(QCloseEvent* event) { event->ignore(); }

} // namespace qs
