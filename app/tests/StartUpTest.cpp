// The program's start: the splash window, the check of the record files and
// their installation, driven through the real windows.
#include <gtest/gtest.h>

#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>
#include <filesystem>

#include "StartUpFixture.h"
#include "WindowSearch.h"
#include "accounts/AccountWindow.h"
#include "accounts/LoginWindow.h"
#include "accounts/core/PasswordDigest.h"
#include "app/Installation.h"
#include "app/SplashWindow.h"
#include "store/ProgramConstants.h"
#include "store/RecordFiles.h"
#include "ui/GbkText.h"
#include "ui/PictureButton.h"
#include "ui/TransparentLabel.h"
#include "ui/Waiting.h"

namespace qs::testing {
namespace {

using ui::Answer;
using ui::Buttons;
using ui::Icon;

const QString kWorkLogQuestion = QStringLiteral("SJK数据库文件不存在，是否安装数据库？");
const QString kUserQuestion = QStringLiteral("DLK数据库文件不存在，是否安装DLK数据库？");
const QString kInstalled =
    QStringLiteral("数据库安装成功,请重新启动程序！如果你没有设置密码，初始用户名密码为“rowan”。");
const QString kInstallTitle = QStringLiteral("数据库 安装\\恢复");
const QString kCannotInstall = QStringLiteral("数据库无法完成安装！");

bool exists(const std::string& path) { return std::filesystem::exists(path); }

class StartUpTest : public StartUpFixture {
protected:
    // What the user does in the account window the installation opens.
    void inAccountWindow(std::function<void(AccountWindow*)> act) {
        WhenShown<AccountWindow>(&watches_, std::move(act));
    }
    static void click(QWidget* window, const char* button) {
        window->findChild<ui::PictureButton*>(QString::fromUtf8(button))->click();
    }
    static void leaveEmpty(AccountWindow* window) { click(window, "取消"); }
};

TEST_F(StartUpTest, SplashWindowShowsItsDesignAndDerivesTheSaltFromItsCredit) {
    createUserFile();
    openWorkLogFile(0);
    CloseAllFiles(store());
    ReleaseSaltMaterial();
    QPointer<QWidget> shown;
    handOver_ = [&] { shown = splash(); };
    start();

    ASSERT_TRUE(shown) << "the splash window is there until the hand-over";
    EXPECT_TRUE(shown->isVisible());
    EXPECT_EQ(shown->size(), QSize(328, 176));
    EXPECT_EQ(shown->windowTitle(), QStringLiteral("青松日志助手"));
    auto* credit = shown->findChild<ui::TransparentLabel*>(QStringLiteral("透明标签2"));
    EXPECT_EQ(credit->text(), QString::fromUtf8(kCreditText));
    EXPECT_EQ(shown->findChild<ui::TransparentLabel*>(QStringLiteral("透明标签3"))->text(),
              QString::fromUtf8(kContactText));
    EXPECT_FALSE(shown->findChild<ui::TransparentLabel*>(QStringLiteral("透明标签3"))->isEnabled());

    const std::string salt = SaltMaterial();
    SetSaltMaterial(ui::ToGbk(credit->text()));
    EXPECT_FALSE(salt.empty());
    EXPECT_EQ(salt, SaltMaterial());
}

TEST_F(StartUpTest, WithBothFilesThereItWaitsAndHandsOverWithoutAsking) {
    createUserFile();
    openWorkLogFile(0);
    CloseAllFiles(store());
    // Runs only if the start lets events run before it hands over.
    bool splashShownDuringTheWait = false;
    QTimer::singleShot(0, [&] { splashShownDuringTheWait = handOvers_ == 0 && splash() && splash()->isVisible(); });
    start();

    EXPECT_TRUE(splashShownDuringTheWait);
    EXPECT_EQ(boxes_.count(), 0);
    EXPECT_EQ(handOvers_, 1);
    EXPECT_FALSE(ends_.ended());
    RunDeferredDeletes();
    EXPECT_EQ(splash(), nullptr) << "the splash window goes after the hand-over";
}

// The login window is made while the splash window waits, hidden, and the
// window revealed after the wait is that one, which lets the user in.
TEST_F(StartUpTest, TheLoginWindowIsMadeDuringTheWaitAndRevealedAfterIt) {
    createUserFile();
    storeAccount("rowan", "rowan");
    openWorkLogFile(0);
    CloseAllFiles(store());
    QPointer<LoginWindow> prepared;
    QPointer<LoginWindow> login;
    int preparations = 0;
    int mainWindows = 0;
    prepareLogin_ = [&] {
        ++preparations;
        EXPECT_EQ(handOvers_, 0);
        LoginWindow::Prepare();
        LoginWindow::Prepare(); // a window already made is kept
        prepared = FindWindow<LoginWindow>();
        ASSERT_TRUE(prepared);
        EXPECT_FALSE(prepared->isVisible());
        EXPECT_TRUE(splash() && splash()->isVisible());
    };
    handOver_ = [&] { login = LoginWindow::Load([&] { ++mainWindows; }); };
    // The wait of a true start, shortened (the tests wait for nothing otherwise).
    ui::SetDelayScale(0.3);
    start();
    ui::SetDelayScale(0.0);

    EXPECT_EQ(preparations, 1);
    ASSERT_TRUE(login);
    EXPECT_EQ(login, prepared);
    EXPECT_TRUE(login->isVisible());
    int loginWindows = 0;
    for (QWidget* window : QApplication::topLevelWidgets())
        loginWindows += qobject_cast<LoginWindow*>(window) != nullptr;
    EXPECT_EQ(loginWindows, 1);
    login->findChild<QLineEdit*>(QStringLiteral("用户框"))->setText(QStringLiteral("rowan"));
    login->findChild<QLineEdit*>(QStringLiteral("口令框"))->setText(QStringLiteral("rowan"));
    click(login, "登录");
    EXPECT_EQ(mainWindows, 1);
    RunDeferredDeletes();
    EXPECT_FALSE(login);
}

// The first start: both questions, the account window left empty, the
// initial account, and the login window that then lets "rowan" in.
TEST_F(StartUpTest, FirstStartInstallsBothFilesWithTheInitialAccountThatLogsIn) {
    QPointer<LoginWindow> login;
    int mainWindows = 0;
    handOver_ = [&] { login = LoginWindow::Load([&] { ++mainWindows; }); };
    for (int i = 0; i < 3; ++i) boxes_.answerNext(Answer::Ok);
    inAccountWindow(leaveEmpty);
    start();

    QWidget* const splashWindow = splash();
    expectBox(0, kWorkLogQuestion, QStringLiteral("错误"), Buttons::OkCancel, Icon::Error, splashWindow);
    expectBox(1, kUserQuestion, QStringLiteral("错误"), Buttons::OkCancel, Icon::Error, splashWindow);
    expectBox(2, kInstalled, kInstallTitle, Buttons::Ok, Icon::Information, splashWindow);
    EXPECT_TRUE(exists(WorkLogFilePath()));
    const StoredAccount account = storedAccount();
    EXPECT_EQ(account.records, 1);
    EXPECT_EQ(account.name, "rowan");
    EXPECT_EQ(account.digest, PasswordDigest("rowan"));
    EXPECT_EQ(LastPasswordDigest(), PasswordDigest("rowan"));
    EXPECT_FALSE(store().HasCurrentFile());
    EXPECT_FALSE(userFileOpen());
    EXPECT_EQ(handOvers_, 1);
    EXPECT_FALSE(ends_.ended());

    ASSERT_TRUE(login);
    login->findChild<QLineEdit*>(QStringLiteral("用户框"))->setText(QStringLiteral("rowan"));
    login->findChild<QLineEdit*>(QStringLiteral("口令框"))->setText(QStringLiteral("rowan"));
    click(login, "登录");
    EXPECT_EQ(mainWindows, 1);
    RunDeferredDeletes();
    EXPECT_EQ(splash(), nullptr);
    EXPECT_FALSE(login);
}

// A first installation killed part-way leaves at most its unfinished file
// under a temporary name (the crash tests prove which states a kill can
// leave). The next start installs again, and the work-log file it makes
// opens with the access password, as the main window's connection does.
TEST_F(StartUpTest, AnInstallationKilledPartWayIsDoneAgainWhole) {
    {
        RecordStore unfinished;
        ASSERT_TRUE(unfinished.Create(WorkLogFilePath() + ".new", WorkLogFields()));
        QFile journal(QString::fromStdString(WorkLogFilePath() + ".new-journal"));
        ASSERT_TRUE(journal.open(QIODevice::WriteOnly));
        journal.write(QByteArray(512, '\0'));
    }
    for (int i = 0; i < 3; ++i) boxes_.answerNext(Answer::Ok);
    inAccountWindow(leaveEmpty);
    start();

    ASSERT_EQ(boxes_.count(), 3);
    EXPECT_EQ(boxes_.boxes()[0].text, kWorkLogQuestion);
    EXPECT_EQ(boxes_.boxes()[2].text, kInstalled);
    EXPECT_FALSE(exists(WorkLogFilePath() + ".new"));
    EXPECT_FALSE(exists(WorkLogFilePath() + ".new-journal"));
    RecordStore connection;
    EXPECT_TRUE(OpenWorkLogFile(connection)) << LastErrorCode();
    EXPECT_EQ(handOvers_, 1);
}

TEST_F(StartUpTest, AnAccountSetDuringTheInstallationIsKeptAndNoInitialOneIsWritten) {
    for (int i = 0; i < 4; ++i) boxes_.answerNext(Answer::Ok);
    inAccountWindow([](AccountWindow* window) {
        window->findChild<QLineEdit*>(QStringLiteral("用户名编辑框"))->setText(QStringLiteral("worker"));
        window->findChild<QLineEdit*>(QStringLiteral("密码编辑框"))->setText(QStringLiteral("secret"));
        click(window, "确认");
    });
    start();

    ASSERT_EQ(boxes_.count(), 4);
    EXPECT_EQ(boxes_.boxes()[2].text, QStringLiteral("操作成功！"));
    expectBox(3, kInstalled, kInstallTitle, Buttons::Ok, Icon::Information, splash());
    const StoredAccount account = storedAccount();
    EXPECT_EQ(account.records, 1);
    EXPECT_EQ(account.name, "worker");
    EXPECT_EQ(account.digest, PasswordDigest("secret"));
    EXPECT_EQ(handOvers_, 1);
}

TEST_F(StartUpTest, OnlyTheUserFileMissingAsksOnceWithNoOwner) {
    openWorkLogFile(2);
    CloseAllFiles(store());
    boxes_.answerNext(Answer::Ok);
    boxes_.answerNext(Answer::Ok);
    inAccountWindow(leaveEmpty);
    start();

    ASSERT_EQ(boxes_.count(), 2);
    expectBox(0, kUserQuestion, QStringLiteral("错误"), Buttons::OkCancel, Icon::Error, nullptr);
    expectBox(1, kInstalled, kInstallTitle, Buttons::Ok, Icon::Information, nullptr);
    EXPECT_EQ(storedAccount().name, "rowan");
    EXPECT_EQ(handOvers_, 1);
}

struct Refusal {
    const char* what;
    std::vector<Answer> answers;
    bool workLogFileMade;
};

class RefusedInstallation : public StartUpTest, public ::testing::WithParamInterface<Refusal> {};

// Any answer but OK ends the program with 0 at once; nothing more is made.
TEST_P(RefusedInstallation, EndsTheProgramAndCreatesNothingMore) {
    for (Answer answer : GetParam().answers) boxes_.answerNext(answer);
    start();

    EXPECT_EQ(ends_.codes(), std::vector<int>{0});
    EXPECT_EQ(exists(WorkLogFilePath()), GetParam().workLogFileMade);
    EXPECT_FALSE(exists(UserFilePath()));
    EXPECT_EQ(handOvers_, 0);
    EXPECT_EQ(FindWindow<AccountWindow>(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Questions, RefusedInstallation,
                         ::testing::Values(Refusal{"first", {Answer::Cancel}, false},
                                           Refusal{"second", {Answer::Ok, Answer::Cancel}, true}),
                         [](const auto& info) { return std::string(info.param.what); });

// A program directory below a plain file: no record file can be made there.
TEST_F(StartUpTest, WhenNothingCanBeCreatedTheFailureIsToldAndTheSplashStays) {
    const std::string plainFile = directory_.filePath("plain-file");
    QFile(QString::fromStdString(plainFile)).open(QIODevice::WriteOnly);
    SetProgramDirectory(plainFile + "/program");
    boxes_.answerNext(Answer::Ok);
    boxes_.answerNext(Answer::Ok);
    start();

    ASSERT_EQ(boxes_.count(), 2);
    const QString failure = boxes_.boxes()[1].text;
    EXPECT_TRUE(failure.startsWith(kCannotInstall)) << failure.toStdString();
    EXPECT_GT(failure.size(), kCannotInstall.size()) << "the store's reason follows";
    expectBox(1, failure, kInstallTitle, Buttons::Ok, Icon::Error, splash());
    EXPECT_FALSE(ends_.ended());
    EXPECT_EQ(handOvers_, 0);
    RunDeferredDeletes();
    ASSERT_NE(splash(), nullptr);
    EXPECT_TRUE(splash()->isVisible());
}

// The user file turns unusable while the account window is open (here: it
// is swapped for a damaged one, or for one without the password field). The
// installation tells so, removes the file so that the next start installs
// it again, and does not claim success.
TEST_F(StartUpTest, AUserFileThatCannotTakeTheAccountIsReportedAndRemoved) {
    const std::vector<std::pair<const char*, std::function<void()>>> damages = {
        {"damaged",
         [] {
             std::filesystem::remove(UserFilePath());
             QFile file(QString::fromStdString(UserFilePath()));
             file.open(QIODevice::WriteOnly);
             file.write("not a record file");
         }},
        {"no password field",
         [this] {
             std::filesystem::remove(UserFilePath());
             ASSERT_TRUE(
                 CreateRecordFile(store(), UserFilePath(), {{user::kUserName, FieldType::Text, 10}}, kUserAlias));
         }},
    };
    openWorkLogFile(0);
    CloseAllFiles(store());
    for (const auto& [what, damage] : damages) {
        SCOPED_TRACE(what);
        const int before = boxes_.count();
        boxes_.answerNext(Answer::Ok);
        boxes_.answerNext(Answer::Ok);
        inAccountWindow([damage = damage](AccountWindow* window) {
            damage();
            leaveEmpty(window);
        });
        start();

        ASSERT_EQ(boxes_.count(), before + 2);
        EXPECT_TRUE(boxes_.last().text.startsWith(kCannotInstall)) << boxes_.last().text.toStdString();
        EXPECT_EQ(boxes_.last().icon, Icon::Error);
        EXPECT_FALSE(exists(UserFilePath()));
        EXPECT_FALSE(ends_.ended()) << "no fatal stop";
        EXPECT_EQ(handOvers_, 0);
        EXPECT_FALSE(store().HasCurrentFile());
        RunDeferredDeletes();
        ASSERT_NE(splash(), nullptr);
        delete splash();
    }
}

// The account window is left with a user file whose name field is not text
// in its place: the installation reads the name, finds the wrong kind and
// stops the program rather than write an account into it.
TEST_F(StartUpTest, AUserNameOfAnotherKindStopsTheProgram) {
    openWorkLogFile(0);
    CloseAllFiles(store());
    boxes_.answerNext(Answer::Ok);
    boxes_.answerNext(Answer::Ok);
    inAccountWindow([this](AccountWindow* window) {
        std::filesystem::remove(UserFilePath());
        ASSERT_TRUE(CreateRecordFile(store(), UserFilePath(),
                                     {{user::kUserName, FieldType::Integer, 0}, {user::kPassword, FieldType::Text, 30}},
                                     kUserAlias));
        leaveEmpty(window);
    });
    start();

    EXPECT_EQ(ends_.codes(), std::vector<int>{-1});
    ASSERT_EQ(boxes_.count(), 2);
    ExpectFatalStop(boxes_.last());
    EXPECT_EQ(handOvers_, 0);
    EXPECT_EQ(storedAccount().records, 0) << "nothing was written";
}

} // namespace
} // namespace qs::testing
