// The single-instance guard between real processes: the built program runs
// in a folder of its own, and this test process starts a second time.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "StartUpFixture.h"
#include "WindowSearch.h"
#include "app/InstanceGuard.h"
#include "app/SplashWindow.h"

namespace qs::testing {
namespace {

using ui::Answer;

// Whether some other process holds the lock on `path` right now.
bool lockedElsewhere(const std::string& path) {
    const int fd = open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) return false;
    const bool locked = flock(fd, LOCK_EX | LOCK_NB) != 0;
    close(fd);  // also drops the lock if it was taken
    return locked;
}

class InstanceGuardTest : public StartUpFixture {
protected:
    InstanceGuardTest() {
        // The program's record files live beside its executable, so it gets
        // a folder of its own (and finds no record files there: it waits in
        // its first question, holding the guard).
        const QString copy = programFolder_.filePath(QStringLiteral("qingsong"));
        EXPECT_TRUE(QFile::copy(QStringLiteral(QS_PROGRAM_EXECUTABLE), copy));
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeDirectory_.path());
        first_.setProcessEnvironment(environment);
        first_.setProgram(copy);
    }
    ~InstanceGuardTest() override {
        first_.kill();
        first_.waitForFinished();
    }

    bool waitForTheFirstToHoldTheGuard() {
        const std::string lock = InstanceLockPath(SplashWindow::kInstanceName);
        for (int waited = 0; waited < 20000; waited += 20) {
            if (lockedElsewhere(lock)) return true;
            QTest::qWait(20);
        }
        return false;
    }

    QTemporaryDir programFolder_;
    QProcess first_;
};

TEST_F(InstanceGuardTest, ASecondStartIsRefusedWhileTheFirstLivesAndAcceptedOnceItWasKilled) {
    first_.start();
    ASSERT_TRUE(first_.waitForStarted());
    ASSERT_TRUE(waitForTheFirstToHoldTheGuard());

    boxes_.answerNext(Answer::Ok);
    start();
    ASSERT_EQ(boxes_.count(), 1);
    ASSERT_NE(splash(), nullptr);
    expectBox(0, QStringLiteral("程序已经运行！"), QStringLiteral("程序已运行"), ui::Buttons::Ok, ui::Icon::None,
              splash());
    EXPECT_FALSE(splash()->isVisible()) << "the refused start never shows its splash window";
    EXPECT_EQ(ends_.codes(), std::vector<int>{0});
    EXPECT_EQ(handOvers_, 0);
    EXPECT_EQ(first_.state(), QProcess::Running) << "the first instance is not touched";
    RunDeferredDeletes();
    EXPECT_EQ(splash(), nullptr);

    first_.kill();  // SIGKILL: no clean-up of any kind runs in the first
    ASSERT_TRUE(first_.waitForFinished());
    EXPECT_EQ(first_.exitStatus(), QProcess::CrashExit);

    boxes_.answerNext(Answer::Cancel);
    start();
    ASSERT_EQ(boxes_.count(), 2);
    EXPECT_EQ(boxes_.last().text, QStringLiteral("SJK数据库文件不存在，是否安装数据库？"))
        << "this start goes on to its record files";
    EXPECT_EQ(ends_.codes(), (std::vector<int>{0, 0}));
}

} // namespace
} // namespace qs::testing
