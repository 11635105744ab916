// The login window as a person uses it, against a real user file.
#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QTest>
#include <filesystem>

#include "UserFileFixture.h"
#include "accounts/LoginWindow.h"
#include "accounts/core/PasswordDigest.h"
#include "store/RecordFiles.h"
#include "store/Vocabulary.h"
#include "ui/GbkText.h"
#include "ui/PictureButton.h"
#include "ui/testing/TabChain.h"
#include "ui/testing/ProgramEndRecorder.h"

namespace qs::testing {
namespace {

using ui::Answer;
using ui::Icon;

// The refusal text shared by a wrong name, a name with a leading space, and a wrong, wrongly cased
// or empty password. Only an empty name gets a message of its own.
const QString kWrongInput = QStringLiteral("输入错误！请联系管理人员，谢谢合作！");

// Objects given to deleteLater are deleted only by an event loop, and most tests run none.
// Flushing these posts here is what makes window_ turn null once the window has deleted itself.
void runDeferredDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

class LoginWindowTest : public UserFileFixture {
protected:
    // Each test starts from a new user file holding one record, the account "rowan" whose password
    // is also "rowan". storeAccount stores the password's digest, not its text.
    LoginWindowTest() {
        createUserFile();
        storeAccount("rowan", "rowan");
    }
    // window_ is null when the window already deleted itself, and deleting null does nothing. The
    // flush after it runs any deletion the window had posted before the next fixture starts.
    ~LoginWindowTest() override {
        delete window_.data();
        runDeferredDeletes();
    }

    void load() {
        // The callback stands in for opening the main window and checks the order of the
        // hand-over: the login window still exists, and the user file is already closed.
        window_ = LoginWindow::Load([this] {
            ++mainWindowsOpened_;
            EXPECT_TRUE(window_) << "the login window is still there while the main window is created";
            EXPECT_FALSE(userFileOpen()) << "the user file is closed before the main window takes input";
        });
        ASSERT_TRUE(window_);
    }
    // Widgets are looked up by object name: the same names that the tab chain and Attempt::focus
    // compare against.
    QLineEdit* userBox() { return window_->findChild<QLineEdit*>(QStringLiteral("用户框")); }
    QLineEdit* passwordBox() { return window_->findChild<QLineEdit*>(QStringLiteral("口令框")); }
    ui::PictureButton* button(const char* name) {
        return window_->findChild<ui::PictureButton*>(QString::fromUtf8(name));
    }
    // Both boxes are cleared first, so repeated attempts in one test never add to earlier text.
    // keyClicks sends real key events, so the box's own input handling applies, which is how
    // "ROWAN" becomes "rowan".
    void type(const QString& name, const QString& password) {
        userBox()->clear();
        passwordBox()->clear();
        QTest::keyClicks(userBox(), name);
        QTest::keyClicks(passwordBox(), password);
    }
    // Clicks 登录 without moving the focus, as the Enter key would.
    void logIn() { button("登录")->click(); }
    // The last scripted box must be an exclamation titled 错误 and owned by the login window, and no
    // main window may have opened. Deferred deletes are flushed before the visibility check, so a
    // window that posted its own deletion fails here.
    void expectRefused(const QString& text) {
        ASSERT_GE(boxes_.count(), 1);
        EXPECT_EQ(boxes_.last().text, text);
        EXPECT_EQ(boxes_.last().title, QStringLiteral("错误"));
        EXPECT_EQ(boxes_.last().icon, Icon::Exclamation);
        EXPECT_EQ(boxes_.last().owner, window_.data());
        EXPECT_EQ(mainWindowsOpened_, 0);
        runDeferredDeletes();
        EXPECT_TRUE(window_ && window_->isVisible());
    }

    QPointer<LoginWindow> window_;
    int mainWindowsOpened_ = 0;
};

TEST_F(LoginWindowTest, ShowsItsDesignRevealedAndCentred) {
    load();
    EXPECT_EQ(window_->windowTitle(), QStringLiteral("用户登录-青松记事簿"));
    EXPECT_EQ(window_->size(), QSize(300, 152));
    EXPECT_TRUE(window_->isVisible());
    EXPECT_EQ(window_->focusWidget(), userBox());
    // Tab order starting from the user box: the two boxes, then 登录, then 取消.
    EXPECT_EQ(ui::testing::TabChain(window_.data(), "用户框"), (QStringList{"用户框", "口令框", "登录", "取消"}));
    EXPECT_EQ(button("登录")->text(), QStringLiteral("登  录"));
    EXPECT_EQ(button("取消")->text(), QStringLiteral("退  出"));
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // The window's centre may be up to 8 pixels from the screen's centre on each axis.
    EXPECT_LE(std::abs(window_->geometry().center().x() - screen.center().x()), 8);
    EXPECT_LE(std::abs(window_->geometry().center().y() - screen.center().y()), 8);
}

TEST_F(LoginWindowTest, TheAccountLogsInAndTheMainWindowTakesOver) {
    load();
    type(QStringLiteral("rowan"), QStringLiteral("rowan"));
    logIn();

    // A successful login shows no box. The window outlives the callback and is gone only after the
    // deferred deletes run, so it removes itself with deleteLater.
    EXPECT_EQ(boxes_.count(), 0);
    EXPECT_EQ(mainWindowsOpened_, 1);
    EXPECT_FALSE(userFileOpen());
    runDeferredDeletes();
    EXPECT_FALSE(window_) << "the login window is destroyed after the hand-over";
}

TEST_F(LoginWindowTest, CapitalsTypedInTheUserBoxBecomeLowerCaseAndStillLogIn) {
    load();
    type(QStringLiteral("ROWAN"), QStringLiteral("rowan"));
    EXPECT_EQ(userBox()->text(), QStringLiteral("rowan"));
    // The password box shows one '*' per character: five for "rowan".
    EXPECT_EQ(passwordBox()->displayText(), QStringLiteral("*****"));
    logIn();
    EXPECT_EQ(mainWindowsOpened_, 1);
}

struct Attempt {
    const char* what;
    const char* name;
    const char* password;
    const char* message;
    // An object name, such as "用户框" or "口令框".
    const char* focus; // where the focus is afterwards
};

class LoginRefusal : public LoginWindowTest, public ::testing::WithParamInterface<Attempt> {};

// The focus is moved to the user box before the click, so where the focus ends up is chosen by the
// window and not left over from typing. answerNext answers the refusal box with Ok.
TEST_P(LoginRefusal, IsRefusedWithItsMessageAndFocus) {
    const Attempt& attempt = GetParam();
    load();
    type(QString::fromUtf8(attempt.name), QString::fromUtf8(attempt.password));
    userBox()->setFocus();
    boxes_.answerNext(Answer::Ok);
    logIn();
    expectRefused(QString::fromUtf8(attempt.message));
    EXPECT_EQ(window_->focusWidget()->objectName(), QString::fromUtf8(attempt.focus));
    EXPECT_EQ(passwordBox()->text(), QString::fromUtf8(attempt.password)) << "the password box keeps its text";
}

// A name mismatch puts the focus back in the user box and a password mismatch in the password box.
// A leading space is not trimmed, and passwords are compared case-sensitively.
INSTANTIATE_TEST_SUITE_P(
    Attempts, LoginRefusal,
    ::testing::Values(Attempt{"empty name", "", "rowan", "请输入用户名", "用户框"},
                      Attempt{"wrong name", "rowen", "rowan", "输入错误！请联系管理人员，谢谢合作！", "用户框"},
                      Attempt{"leading space", " rowan", "rowan", "输入错误！请联系管理人员，谢谢合作！", "用户框"},
                      Attempt{"wrong password", "rowan", "rowen", "输入错误！请联系管理人员，谢谢合作！", "口令框"},
                      Attempt{"password case", "rowan", "Rowan", "输入错误！请联系管理人员，谢谢合作！", "口令框"},
                      Attempt{"empty password", "rowan", "", "输入错误！请联系管理人员，谢谢合作！", "口令框"}),
    [](const ::testing::TestParamInfo<Attempt>& info) {
        // Test names come from `what`, with spaces replaced by underscores, since parameter names
        // may hold only letters, digits and underscores: "wrong name" becomes "wrong_name".
        std::string name = info.param.what;
        for (char& c : name)
            if (c == ' ') c = '_';
        return name;
    });

// Ten refusals in a row cause no lock-out. The count of 10 boxes afterwards shows that the
// eleventh, correct attempt showed none.
TEST_F(LoginWindowTest, TenFailuresInARowThenTheRightPasswordSucceeds) {
    load();
    for (int attempt = 1; attempt <= 10; ++attempt) {
        type(QStringLiteral("rowan"), QStringLiteral("wrong%1").arg(attempt));
        boxes_.answerNext(Answer::Ok);
        logIn();
        EXPECT_EQ(boxes_.last().text, kWrongInput);
    }
    EXPECT_TRUE(userFileOpen()) << "a failed attempt leaves the user file open";
    type(QStringLiteral("rowan"), QStringLiteral("rowan"));
    logIn();
    EXPECT_EQ(boxes_.count(), 10);
    EXPECT_EQ(mainWindowsOpened_, 1);
    EXPECT_FALSE(userFileOpen());
}

// storeAccount writes into the existing record, so the account's name becomes "Rowan". The user
// box lowers "Rowan" to "rowan" as it is typed, so the stored name can never be entered.
TEST_F(LoginWindowTest, AnAccountWithCapitalsInItsStoredNameCannotBeMatched) {
    storeAccount("Rowan", "rowan");
    load();
    type(QStringLiteral("Rowan"), QStringLiteral("rowan"));
    boxes_.answerNext(Answer::Ok);
    logIn();
    expectRefused(kWrongInput);
}

// The start-up makes sure the file is there, but it can vanish or be
// damaged: the user is told so, with the store's reason.
TEST_F(LoginWindowTest, AnUnreadableUserFileIsToldAsSuch) {
    // The file is removed after the window has loaded, so the failure comes when 登录 opens the
    // file. The message is a fixed prefix plus the store's not-found text, converted from GBK.
    load();
    std::filesystem::remove(UserFilePath());
    type(QStringLiteral("rowan"), QStringLiteral("rowan"));
    boxes_.answerNext(Answer::Ok);
    logIn();
    expectRefused(QStringLiteral("用户数据库无法打开：") + ui::FromGbk(StoreError(err::kFileNotFound)));
}

// A user file whose name or password field is not text stops the program
// when the login reads that field; it is never compared as an empty text.
TEST_F(LoginWindowTest, AFieldOfAnotherKindStopsTheProgram) {
    const struct {
        const char* what;
        FieldType nameType;
        FieldType passwordType;
    } userFiles[] = {
        {"name not text", FieldType::Integer, FieldType::Text},
        {"password not text", FieldType::Text, FieldType::Integer},
    };
    for (const auto& userFile : userFiles) {
        SCOPED_TRACE(userFile.what);
        // Each round closes the store's files and removes the user file, then creates it again
        // with one field of the wrong type.
        CloseAllFiles(store());
        std::filesystem::remove(UserFilePath());
        ASSERT_TRUE(CreateRecordFile(
            store(), UserFilePath(),
            {{user::kUserName, userFile.nameType, 10}, {user::kPassword, userFile.passwordType, 30}}, kUserAlias));
        {
            // A store of its own, limited to this block, adds the record. The name is written only
            // when its field is text; an integer name field keeps the blank record's value.
            RecordStore files;
            ASSERT_TRUE(OpenUserFile(files));
            ASSERT_TRUE(files.AddBlankRecord());
            if (userFile.nameType == FieldType::Text) {
                ASSERT_TRUE(files.WriteField(user::kUserName, FieldValue::OfText("rowan")));
            }
        }
        ui::testing::ProgramEndRecorder ends;
        load();
        type(QStringLiteral("rowan"), QStringLiteral("rowan"));
        const int before = boxes_.count();
        boxes_.answerNext(Answer::Ok);
        logIn();

        // The program is told to end exactly once, with code -1, after one more box than before
        // the click.
        EXPECT_EQ(ends.codes(), std::vector<int>{-1});
        ASSERT_EQ(boxes_.count(), before + 1);
        ExpectFatalStop(boxes_.last());
        EXPECT_EQ(mainWindowsOpened_, 0);
        // After the stop the window still exists, so it is deleted here before the next round
        // loads a new one.
        delete window_.data();
    }
}

TEST_F(LoginWindowTest, CloseRequestsAreRefused) {
    load();
    QTest::keyClick(userBox(), Qt::Key_Escape);
    EXPECT_TRUE(window_->isVisible());
    // close() returns false when the close event is ignored.
    EXPECT_FALSE(window_->close()) << "Alt+F4 asks the window to close in the same way";
    runDeferredDeletes();
    ASSERT_TRUE(window_);
    EXPECT_TRUE(window_->isVisible());
}

// The slide runs inside the program's event loop, which ends when the
// destroyed login window was the last window.
TEST_F(LoginWindowTest, TheExitButtonSlidesTheWindowAwayAndTheProgramEnds) {
    load();
    const QRect start = window_->geometry();
    QRect last;
    // The click runs inside the loop. `last` holds the geometry when the click returns, and the
    // checks below require it to be nearly off screen already, so the slide has finished by then.
    QTimer::singleShot(0, [&] {
        QTest::mouseClick(button("取消"), Qt::LeftButton);
        if (window_) last = window_->geometry();
    });
    bool timedOut = false;
    // A window that never goes would leave exec() running; after 10 seconds this quits the loop,
    // so the test fails instead of hanging.
    QTimer::singleShot(10000, [&] {
        timedOut = true;
        QCoreApplication::quit();
    });
    QCoreApplication::exec();

    EXPECT_FALSE(timedOut) << "the event loop should end with the last window";
    EXPECT_FALSE(window_);
    // Off the screen but for less than one step of 20 pixels.
    const QRect onScreen = last.intersected(QGuiApplication::primaryScreen()->geometry());
    EXPECT_NE(last.topLeft(), start.topLeft());
    // At the slide's final position, the part still on screen is narrower or shorter than one
    // 20-pixel step.
    EXPECT_TRUE(onScreen.width() < 20 || onScreen.height() < 20) << onScreen.width() << "x" << onScreen.height();
    EXPECT_EQ(last.size(), start.size());
    EXPECT_EQ(mainWindowsOpened_, 0);
    EXPECT_FALSE(userFileOpen());
}

} // namespace
} // namespace qs::testing
