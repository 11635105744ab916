// The first installation killed at each call that changes a file, through
// the real windows: a child process (this test program again, with the
// crash tests' tracer preloaded) answers both questions, leaves the account
// window and is killed on the way. The next start, in this process,
// installs what is missing (or finds nothing missing); then the work-log
// file opens with the access password, as the main window's connection
// opens it, and the initial account is there to log in with.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <filesystem>
#include <iostream>

#include "StartUpFixture.h"
#include "WindowSearch.h"
#include "accounts/AccountWindow.h"
#include "accounts/core/PasswordDigest.h"
#include "store/RecordFiles.h"
#include "ui/PictureButton.h"

namespace qs::testing {
namespace {

using ui::Answer;

const char* const kFolderVariable = "QS_KILLED_INSTALLATION_FOLDER";
const QString kWorkLogQuestion = QStringLiteral("SJK数据库文件不存在，是否安装数据库？");
const QString kUserQuestion = QStringLiteral("DLK数据库文件不存在，是否安装DLK数据库？");
const QString kInstalled =
    QStringLiteral("数据库安装成功,请重新启动程序！如果你没有设置密码，初始用户名密码为“rowan”。");

class KilledInstallation : public StartUpFixture {
protected:
    void leaveTheAccountWindow() {
        WhenShown<AccountWindow>(&watches_, [](AccountWindow* window) {
            window->findChild<ui::PictureButton*>(QStringLiteral("取消"))->click();
        });
    }

    // The child's first start, unless killed on the way.
    void startInChild() {
        SetProgramDirectory(qgetenv(kFolderVariable).toStdString());
        for (int i = 0; i < 3; ++i) boxes_.answerNext(Answer::Ok);
        leaveTheAccountWindow();
        start();
    }

    // Runs the child in `folder`, killed before its `killAt`-th file call.
    // True when it was killed.
    static bool runChild(const QString& folder, const QString& log, long killAt) {
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromUtf8(kFolderVariable), folder);
        environment.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(QS_TRACE_SHIM));
        environment.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("verify_asan_link_order=0:detect_leaks=0"));
        environment.insert(QStringLiteral("QS_TRACE_DIR"), folder);
        environment.insert(QStringLiteral("QS_TRACE_LOG"), log);
        environment.insert(QStringLiteral("QS_KILL_AT"), QString::number(killAt));
        child.setProcessEnvironment(environment);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--gtest_also_run_disabled_tests"),
                     QStringLiteral("--gtest_filter=KilledInstallation.DISABLED_ChildInstalls")});
        EXPECT_TRUE(child.waitForFinished(60000));
        if (child.exitStatus() == QProcess::CrashExit) return true;
        EXPECT_EQ(child.exitCode(), 0) << child.readAllStandardOutput().toStdString();
        return false;
    }
};

TEST_F(KilledInstallation, DISABLED_ChildInstalls) { startInChild(); }

TEST_F(KilledInstallation, TheNextStartInstallsWhatIsMissingAndTheRecordsOpen) {
    int kills = 0;
    for (long killAt = 1; killAt < 200; ++killAt) {
        SCOPED_TRACE("killed at file call " + std::to_string(killAt));
        QTemporaryDir folder;
        const bool killed = runChild(folder.path(), folder.path() + ".log", killAt);
        std::filesystem::remove((folder.path() + ".log").toStdString());
        if (!killed) break;
        ++kills;

        SetProgramDirectory(folder.path().toStdString());
        const bool workLogThere = std::filesystem::exists(WorkLogFilePath());
        const bool userFileThere = std::filesystem::exists(UserFilePath());
        const int questions = (workLogThere ? 0 : 1) + (userFileThere ? 0 : 1);
        const int before = boxes_.count();
        if (questions > 0) {
            for (int i = 0; i <= questions; ++i) boxes_.answerNext(Answer::Ok);
            leaveTheAccountWindow();
        }
        start();

        ASSERT_EQ(boxes_.count(), before + (questions > 0 ? questions + 1 : 0));
        if (questions > 0) {
            EXPECT_EQ(boxes_.boxes()[before].text, workLogThere ? kUserQuestion : kWorkLogQuestion);
            EXPECT_EQ(boxes_.last().text, kInstalled);
        }
        RecordStore connection;
        EXPECT_TRUE(OpenWorkLogFile(connection)) << "the connection fails with " << LastErrorCode();
        connection.Close();
        const StoredAccount account = storedAccount();
        EXPECT_EQ(account.name, "rowan") << "no account to log in with";
        EXPECT_EQ(account.digest, PasswordDigest("rowan"));
        RunDeferredDeletes();
        CloseAllFiles(store());
    }
    EXPECT_GT(kills, 3) << "the child made no file calls to be killed at";
    std::cout << "the first installation killed at each of its " << kills << " file calls\n";
}

} // namespace
} // namespace qs::testing
