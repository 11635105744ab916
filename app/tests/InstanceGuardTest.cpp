// The single-instance guard between real processes: the built program runs
// in a folder of its own, and this test process starts a second time.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "StartUpFixture.h"
#include "WindowSearch.h"
#include "app/InstanceGuard.h"
#include "app/SplashWindow.h"
#include "store/RecordFiles.h"

namespace qs::testing {
namespace {

using ui::Answer;

// Whether some other process holds the lock on `path` (a file or a folder)
// right now.
bool lockedElsewhere(const std::string& path) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool locked = flock(fd, LOCK_EX | LOCK_NB) != 0;
    close(fd); // also drops the lock if it was taken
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
        firstEnvironment_ = environment;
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
    QProcessEnvironment firstEnvironment_;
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

    first_.kill(); // SIGKILL: no clean-up of any kind runs in the first
    ASSERT_TRUE(first_.waitForFinished());
    EXPECT_EQ(first_.exitStatus(), QProcess::CrashExit);

    boxes_.answerNext(Answer::Cancel);
    start();
    ASSERT_EQ(boxes_.count(), 2);
    EXPECT_EQ(boxes_.last().text, QStringLiteral("SJK数据库文件不存在，是否安装数据库？"))
        << "this start goes on to its record files";
    EXPECT_EQ(ends_.codes(), (std::vector<int>{0, 0}));
}

// Two starts on the same program folder, each with a runtime directory of
// its own: the guard in the runtime directory cannot see the other, the
// lock on the record folder does.
TEST_F(InstanceGuardTest, ASecondStartOnTheSameRecordsIsRefusedWhateverItsRuntimeDirectory) {
    QTemporaryDir otherRuntime;
    firstEnvironment_.insert(QStringLiteral("XDG_RUNTIME_DIR"), otherRuntime.path());
    first_.setProcessEnvironment(firstEnvironment_);
    first_.start();
    ASSERT_TRUE(first_.waitForStarted());
    const std::string folder = QFile::encodeName(programFolder_.path()).toStdString();
    bool held = false;
    for (int waited = 0; waited < 20000 && !held; waited += 20) {
        held = lockedElsewhere(folder);
        if (!held) QTest::qWait(20);
    }
    ASSERT_TRUE(held);

    SetProgramDirectory(folder);
    boxes_.answerNext(Answer::Ok);
    start();
    ASSERT_EQ(boxes_.count(), 1);
    expectBox(0, QStringLiteral("程序已经运行！"), QStringLiteral("程序已运行"), ui::Buttons::Ok, ui::Icon::None,
              splash());
    EXPECT_EQ(ends_.codes(), std::vector<int>{0});
    EXPECT_EQ(handOvers_, 0);
    RunDeferredDeletes();

    first_.kill();
    ASSERT_TRUE(first_.waitForFinished());
    boxes_.answerNext(Answer::Cancel);
    start();
    ASSERT_EQ(boxes_.count(), 2);
    EXPECT_EQ(boxes_.last().text, QStringLiteral("SJK数据库文件不存在，是否安装数据库？"));
}

// A lock folder that someone else could have made or can write into cannot
// be trusted to say whether the program runs: the start is refused, saying
// which folder is at fault, and nothing else happens.
TEST_F(StartUpFixture, AnUnsafeLockFolderRefusesTheStartClearly) {
    const std::string base = QFile::encodeName(runtimeDirectory_.path()).toStdString();
    const struct {
        const char* what;
        std::function<std::string()> make;
    } cases[] = {
        {"open to others",
         [&] {
             const std::string dir = base + "/open";
             mkdir(dir.c_str(), 0700);
             chmod(dir.c_str(), 0777);
             return dir;
         }},
        {"a link to a folder of this user",
         [&] {
             const std::string dir = base + "/link";
             symlink(base.c_str(), dir.c_str());
             return dir;
         }},
        {"owned by another user",
         [&] {
             const std::string dir = base + "/other";
             mkdir(dir.c_str(), 0700);
             if (chown(dir.c_str(), 65534, 65534) != 0) return std::string();
             return dir;
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string dir = c.make();
        if (dir.empty()) continue; // not root: no folder of another user can be made
        qputenv("XDG_RUNTIME_DIR", QByteArray::fromStdString(dir));
        const int before = boxes_.count();
        boxes_.answerNext(Answer::Ok);
        start();
        ASSERT_EQ(boxes_.count(), before + 1);
        const ui::MessageBoxRequest& box = boxes_.last();
        EXPECT_TRUE(box.text.startsWith(QStringLiteral("程序无法启动：文件夹“%1”").arg(QString::fromStdString(dir))))
            << box.text.toStdString();
        EXPECT_EQ(box.title, QStringLiteral("错误"));
        EXPECT_EQ(box.icon, ui::Icon::Error);
        EXPECT_EQ(ends_.codes().back(), 0);
        EXPECT_EQ(handOvers_, 0);
        RunDeferredDeletes();
        EXPECT_EQ(splash(), nullptr);
    }
}

} // namespace
} // namespace qs::testing
