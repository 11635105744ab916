// The account settings window as a person uses it: typing, 确认 and the ways
// out, with real record files and the message boxes answered from a script.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>
#include <filesystem>
#include <functional>

#include "UserFileFixture.h"
#include "accounts/AccountWindow.h"
#include "accounts/core/PasswordDigest.h"
#include "accounts/UserFileCursor.h"
#include "store/RecordFiles.h"
#include "store/Vocabulary.h"
#include "ui/GbkText.h"
#include "ui/PictureButton.h"
#include "ui/testing/TabChain.h"
#include "ui/testing/NoticeCheck.h"

namespace qs::testing {
namespace {

using ui::Answer;
using ui::Icon;

class AccountWindowTest : public UserFileFixture {
protected:
    AccountWindowTest() {
        createUserFile();
        window_.show();
    }

    QLineEdit* nameBox() { return window_.findChild<QLineEdit*>(QStringLiteral("用户名编辑框")); }
    QLineEdit* passwordBox() { return window_.findChild<QLineEdit*>(QStringLiteral("密码编辑框")); }
    void click(const char* button) {
        QTest::mouseClick(window_.findChild<ui::PictureButton*>(QString::fromUtf8(button)), Qt::LeftButton);
    }
    void enter(const QString& name, const QString& password) {
        nameBox()->setText(name);
        passwordBox()->setText(password);
    }
    void saveExpectingSuccess() {
        boxes_.answerNext(Answer::Ok, [this](const ui::MessageBoxRequest&) {
            EXPECT_TRUE(window_.isVisible()) << "the success message shows while the window is there";
        });
        click("确认");
        ASSERT_EQ(boxes_.count(), 1);
        EXPECT_EQ(boxes_.last().text, QStringLiteral("操作成功！"));
        EXPECT_EQ(boxes_.last().title, QStringLiteral("信息："));
        EXPECT_EQ(boxes_.last().icon, Icon::Information);
    }

    AccountWindow window_;
};

// 301 x 155 from frame edge to frame edge, its controls inside the rest.
TEST_F(AccountWindowTest, IsAFramedWindowOf301By155WithEveryControlInside) {
    EXPECT_EQ(window_.size(), QSize(301 - 6, 155 - 29));
    EXPECT_EQ(window_.minimumSize(), window_.maximumSize());
    for (QWidget* child : window_.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        EXPECT_TRUE(window_.rect().contains(child->geometry())) << child->objectName().toStdString();
}

// Both boxes sit in a sunken edge, as the login window's do: darker along
// the top and left than along the bottom and right, white inside.
TEST_F(AccountWindowTest, TheBoxesHaveASunkenEdge) {
    enter(QStringLiteral("worker"), QStringLiteral("s3cret"));
    ui::testing::SaveShot(&window_, "account");
    enter({}, {});
    for (QLineEdit* box : {nameBox(), passwordBox()}) {
        SCOPED_TRACE(box->objectName().toStdString());
        const QImage image = box->grab().toImage();
        const int w = image.width(), h = image.height();
        EXPECT_LT(image.pixelColor(w / 2, 0).lightness(), image.pixelColor(w / 2, h - 1).lightness());
        EXPECT_LT(image.pixelColor(0, h / 2).lightness(), image.pixelColor(w - 1, h / 2).lightness());
        EXPECT_EQ(image.pixelColor(w - 5, h / 2), QColor(Qt::white));
    }
}

TEST_F(AccountWindowTest, TabFollowsTheLayout) {
    EXPECT_EQ(ui::testing::TabChain(&window_, "用户名编辑框"),
              (QStringList{"用户名编辑框", "密码编辑框", "确认", "取消"}));
}

TEST_F(AccountWindowTest, SavesTheNameAndTheDigestOfThePasswordInTheOneRecord) {
    enter(QStringLiteral("worker"), QStringLiteral("s3cret"));
    saveExpectingSuccess();

    EXPECT_FALSE(window_.isVisible());
    EXPECT_EQ(window_.result(), QDialog::Accepted);
    const StoredAccount account = storedAccount();
    EXPECT_EQ(account.records, 1);
    EXPECT_EQ(account.name, "worker");
    EXPECT_EQ(account.digest, PasswordDigest("s3cret"));
    EXPECT_EQ(LastPasswordDigest(), PasswordDigest("s3cret"));
    EXPECT_FALSE(userFileOpen());
    EXPECT_FALSE(store().HasCurrentFile());
}

TEST_F(AccountWindowTest, SavingOverAnAccountOverwritesTheOneRecord) {
    storeAccount("rowan", "rowan");
    enter(QStringLiteral("li"), QStringLiteral("新密码"));
    saveExpectingSuccess();

    const StoredAccount account = storedAccount();
    EXPECT_EQ(account.records, 1);
    EXPECT_EQ(account.name, "li");
    EXPECT_EQ(account.digest, PasswordDigest("\xd0\xc2\xc3\xdc\xc2\xeb")); // 新密码 in GBK
}

struct Refusal {
    const char* name;
    const char* password;
    const char* message;
    const char* focus;
};

class AccountWindowRefusal : public AccountWindowTest, public ::testing::WithParamInterface<Refusal> {};

// The user name is looked at before the password; a refusal writes nothing,
// closes the user file again and leaves the window open.
TEST_P(AccountWindowRefusal, RefusesMissingInputBeforeTouchingTheFile) {
    const Refusal& refusal = GetParam();
    enter(QString::fromUtf8(refusal.name), QString::fromUtf8(refusal.password));
    boxes_.answerNext(Answer::Ok);
    click("确认");

    ASSERT_EQ(boxes_.count(), 1);
    EXPECT_EQ(boxes_.last().text, QString::fromUtf8(refusal.message));
    EXPECT_EQ(boxes_.last().title, QStringLiteral("错误:"));
    EXPECT_EQ(boxes_.last().icon, Icon::Error);
    EXPECT_EQ(boxes_.last().owner, &window_);
    EXPECT_EQ(window_.focusWidget()->objectName(), QString::fromUtf8(refusal.focus));
    EXPECT_TRUE(window_.isVisible());
    EXPECT_FALSE(userFileOpen());
    EXPECT_EQ(storedAccount().records, 0);
}

INSTANTIATE_TEST_SUITE_P(InOrder, AccountWindowRefusal,
                         ::testing::Values(Refusal{"", "", "请输入用户名", "用户名编辑框"},
                                           Refusal{"", "secret", "请输入用户名", "用户名编辑框"},
                                           Refusal{"worker", "", "请输入你要设置的密码", "密码编辑框"}));

// Whatever the account window saves, the login window can match: its user
// box turns letters into lower case, and the field holds 10 bytes.
TEST_F(AccountWindowTest, UserNameBoxTakesLowerCaseAndAtMostTenBytes) {
    QTest::keyClicks(nameBox(), QStringLiteral("WorkerABCDEFG"));
    EXPECT_EQ(nameBox()->text(), QStringLiteral("workerabcd"));

    nameBox()->clear();
    for (const QChar character : QStringLiteral("青松工作室记")) nameBox()->insert(character);
    EXPECT_EQ(nameBox()->text(), QStringLiteral("青松工作室")) << "five Chinese characters fill 10 bytes";

    QTest::keyClicks(passwordBox(), QStringLiteral("MixedCase"));
    saveExpectingSuccess();
    EXPECT_EQ(storedAccount().name, "\xc7\xe0\xcb\xc9\xb9\xa4\xd7\xf7\xca\xd2"); // 青松工作室 in GBK
    EXPECT_EQ(storedAccount().digest, PasswordDigest("MixedCase")) << "the password keeps its case";
}

TEST_F(AccountWindowTest, PasswordShowsAsStars) {
    QTest::keyClicks(passwordBox(), QStringLiteral("abc"));
    EXPECT_EQ(passwordBox()->echoMode(), QLineEdit::Password);
    EXPECT_EQ(passwordBox()->displayText(), QStringLiteral("***"));
}

// 取消, the close box (or Alt+F4) and Esc all leave the user file as it was.
TEST_F(AccountWindowTest, EveryWayOutWithoutSavingLeavesTheFileUntouched) {
    const std::vector<std::pair<const char*, std::function<void()>>> waysOut = {
        {"取消", [this] { click("取消"); }},
        {"close box", [this] { window_.close(); }},
        {"Esc", [this] { QTest::keyClick(nameBox(), Qt::Key_Escape); }},
    };
    for (const auto& [how, leave] : waysOut) {
        SCOPED_TRACE(how);
        window_.show();
        enter(QStringLiteral("worker"), QStringLiteral("secret"));
        leave();
        EXPECT_FALSE(window_.isVisible());
        EXPECT_EQ(window_.result(), QDialog::Rejected);
    }
    EXPECT_EQ(boxes_.count(), 0);
    EXPECT_EQ(storedAccount().records, 0);
    EXPECT_FALSE(userFileOpen());
}

// A user file without the password field: the name is written, the digest
// is not. The failure is told with the store's message, the window stays and
// the file stays current for another try; leaving closes it.
TEST_F(AccountWindowTest, FailedWriteIsReportedAndLeavingClosesTheUserFile) {
    std::filesystem::remove(UserFilePath());
    ASSERT_TRUE(CreateRecordFile(store(), UserFilePath(), {{user::kUserName, FieldType::Text, 10}}, kUserAlias));
    enter(QStringLiteral("worker"), QStringLiteral("secret"));
    boxes_.answerNext(Answer::Ok);
    click("确认");

    ASSERT_EQ(boxes_.count(), 1);
    EXPECT_EQ(boxes_.last().text, QStringLiteral("操作错误：") + ui::FromGbk(StoreError(err::kNoSuchField)));
    EXPECT_EQ(boxes_.last().title, QStringLiteral("错误："));
    EXPECT_EQ(boxes_.last().icon, Icon::Error);
    EXPECT_TRUE(window_.isVisible());
    EXPECT_TRUE(IsUserFilePath(store().CurrentFilePath()));

    boxes_.answerNext(Answer::Ok);
    click("确认");
    EXPECT_EQ(boxes_.count(), 2) << "the second try finds the file still open and fails the same way";
    EXPECT_EQ(boxes_.last().text, boxes_.boxes()[0].text);

    click("取消");
    EXPECT_FALSE(store().HasCurrentFile());
    EXPECT_FALSE(userFileOpen());
}

// Opened from the main window, the work-log file is current on some record;
// afterwards it is current again on the same record, whatever happened.
TEST_F(AccountWindowTest, TheFileCurrentBeforeIsCurrentAgainOnTheSameRecord) {
    window_.hide();
    openWorkLogFile(5);
    store().GoTo(3);
    const std::string workLog = store().CurrentFilePath();

    const std::vector<std::pair<const char*, std::function<void(AccountWindow&)>>> sessions = {
        {"saved",
         [this](AccountWindow& w) {
             w.findChild<QLineEdit*>(QStringLiteral("用户名编辑框"))->setText(QStringLiteral("worker"));
             w.findChild<QLineEdit*>(QStringLiteral("密码编辑框"))->setText(QStringLiteral("secret"));
             boxes_.answerNext(Answer::Ok);
             w.findChild<ui::PictureButton*>(QStringLiteral("确认"))->click();
         }},
        {"refused, then cancelled",
         [this](AccountWindow& w) {
             boxes_.answerNext(Answer::Ok);
             w.findChild<ui::PictureButton*>(QStringLiteral("确认"))->click();
             w.findChild<ui::PictureButton*>(QStringLiteral("取消"))->click();
         }},
    };
    for (const auto& [how, session] : sessions) {
        SCOPED_TRACE(how);
        AccountWindow window;
        window.show();
        session(window);
        EXPECT_FALSE(window.isVisible());
        EXPECT_EQ(store().CurrentFilePath(), workLog);
        EXPECT_EQ(store().RecordNumber(), 3);
        EXPECT_EQ(store().ReadField(worklog::kName).text, "name 3");
    }
    EXPECT_EQ(storedAccount().name, "worker");
}

// Without a user file the account must not land in whatever file is
// current: the work-log file gets no blank record and no write.
TEST_F(AccountWindowTest, MissingUserFileIsReportedAndNothingElseIsWritten) {
    window_.hide();
    std::filesystem::remove(UserFilePath());
    openWorkLogFile(0);
    AccountWindow window;
    window.show();
    window.findChild<QLineEdit*>(QStringLiteral("用户名编辑框"))->setText(QStringLiteral("worker"));
    window.findChild<QLineEdit*>(QStringLiteral("密码编辑框"))->setText(QStringLiteral("secret"));
    boxes_.answerNext(Answer::Ok);
    window.findChild<ui::PictureButton*>(QStringLiteral("确认"))->click();

    ASSERT_EQ(boxes_.count(), 1);
    EXPECT_TRUE(boxes_.last().text.startsWith(QStringLiteral("操作错误："))) << boxes_.last().text.toStdString();
    EXPECT_GT(boxes_.last().text.size(), 5) << "the store's reason follows";
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(store().RecordCount(), 0);
    EXPECT_FALSE(std::filesystem::exists(UserFilePath()));
}

} // namespace
} // namespace qs::testing
