// The single-instance guard between real processes: the built program runs
// in a folder of its own, and this test process starts a second time.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <grp.h>
#include <poll.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "StartUpFixture.h"
#include "WindowSearch.h"
#include "app/InstanceGuard.h"
#include "app/SplashWindow.h"
#include "backup/core/BackupFolder.h"
#include "store/RecordFiles.h"

namespace qs::testing {
namespace {

namespace fs = std::filesystem;
using ui::Answer;

const QString kWorkLogQuestion = QStringLiteral("SJK数据库文件不存在，是否安装数据库？");

mode_t modeOf(const std::string& path) {
    struct stat info;
    return lstat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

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
// lock in the program folder does.
TEST_F(InstanceGuardTest, ASecondStartOnTheSameRecordsIsRefusedWhateverItsRuntimeDirectory) {
    QTemporaryDir otherRuntime;
    firstEnvironment_.insert(QStringLiteral("XDG_RUNTIME_DIR"), otherRuntime.path());
    first_.setProcessEnvironment(firstEnvironment_);
    first_.start();
    ASSERT_TRUE(first_.waitForStarted());
    const std::string folder = QFile::encodeName(programFolder_.path()).toStdString();
    bool held = false;
    for (int waited = 0; waited < 20000 && !held; waited += 20) {
        held = lockedElsewhere(FolderLockPath(SplashWindow::kInstanceName, folder));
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

// A runtime directory that is not a real folder of this user closed to
// everyone else cannot hold the guard: it is passed over, nothing is made
// in it, and the start goes on to its record files, kept apart from another
// start by the lock in the program folder.
TEST_F(StartUpFixture, ARuntimeFolderUnfitForTheGuardIsPassedOver) {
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
             mkdir((base + "/target").c_str(), 0700);
             symlink((base + "/target").c_str(), dir.c_str());
             return dir;
         }},
        {"owned by another user",
         [&] {
             const std::string dir = base + "/other";
             mkdir(dir.c_str(), 0700);
             if (chown(dir.c_str(), 65534, 65534) != 0) return std::string();
             return dir;
         }},
        {"not set", [] { return std::string("-"); }},
    };
    const std::string folderLock = FolderLockPath(SplashWindow::kInstanceName, ProgramDirectory());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string dir = c.make();
        if (dir.empty()) continue; // not root: no folder of another user can be made
        if (dir == "-")
            qunsetenv("XDG_RUNTIME_DIR");
        else
            qputenv("XDG_RUNTIME_DIR", QByteArray::fromStdString(dir));
        // Passed over for the folder a desktop login makes, where there is one.
        const std::string login = RuntimeFolderOf(nullptr, kPerUserRuntimeBase);
        EXPECT_EQ(InstanceLockPath(SplashWindow::kInstanceName),
                  login.empty() ? "" : login + "/" + SplashWindow::kInstanceName + ".lock");
        const int before = boxes_.count();
        boxes_.answerNext(Answer::Cancel);
        start();
        ASSERT_EQ(boxes_.count(), before + 1);
        EXPECT_EQ(boxes_.last().text, kWorkLogQuestion) << boxes_.last().text.toStdString();
        EXPECT_FALSE(std::filesystem::exists(dir + "/" + SplashWindow::kInstanceName + ".lock"));
        EXPECT_TRUE(lockedElsewhere(folderLock)) << "the program folder's lock is held all the same";
        EXPECT_EQ(ends_.codes().back(), 0);
        EXPECT_EQ(handOvers_, 0);
        RunDeferredDeletes();
    }
}

// A command's short run on the program folder (here the util-linux `flock`
// holding its lock for a second and a half, as a punch or a backup holds
// it) is no running copy: the start waits for it and goes on.
TEST_F(StartUpFixture, AStartWaitsForACommandOnTheFolder) {
    const std::string lock = FolderLockPath(SplashWindow::kInstanceName, ProgramDirectory());
    close(open(lock.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0600));
    QProcess command;
    command.start(QStringLiteral("flock"),
                  {QStringLiteral("-x"), QString::fromStdString(lock), QStringLiteral("sleep"), QStringLiteral("1.5")});
    ASSERT_TRUE(command.waitForStarted());
    for (int waited = 0; waited < 5000 && !lockedElsewhere(lock); waited += 20) QTest::qWait(20);
    ASSERT_TRUE(lockedElsewhere(lock));
    boxes_.answerNext(Answer::Cancel);
    start();
    ASSERT_EQ(boxes_.count(), 1);
    EXPECT_EQ(boxes_.last().text, kWorkLogQuestion) << boxes_.last().text.toStdString();
    command.waitForFinished();
    RunDeferredDeletes();
}

// The user's runtime folder: the one named when it is fit, else the one a
// desktop login makes, /run/user/<uid> (under a base of the test's here),
// when that is a real folder of this user closed to everyone else, so that
// a command from cron and the windows of the desktop find the same one.
TEST(RuntimeFolder, IsTheNamedOneOrTheOneALoginMakes) {
    QTemporaryDir base;
    const std::string root = QFile::encodeName(base.path()).toStdString();
    const std::string perUser = root + "/" + std::to_string(geteuid());
    const std::string named = root + "/named";
    mkdir(named.c_str(), 0700);
    const std::string open = root + "/open";
    mkdir(open.c_str(), 0700);
    chmod(open.c_str(), 0755);
    const struct {
        const char* what;
        const char* given;
        mode_t perUserMode; // 0: none made
        std::string expected;
    } cases[] = {
        {"named and fit", named.c_str(), 0700, named},
        {"not named (cron)", nullptr, 0700, perUser},
        {"named but open to others", open.c_str(), 0700, perUser},
        {"named but not a full path", "run/user", 0700, perUser},
        {"not named, the login's folder open to others", nullptr, 0755, ""},
        {"not named and no login's folder", nullptr, 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        rmdir(perUser.c_str());
        if (c.perUserMode != 0) {
            ASSERT_EQ(mkdir(perUser.c_str(), 0700), 0);
            chmod(perUser.c_str(), c.perUserMode);
        }
        EXPECT_EQ(RuntimeFolderOf(c.given, root), c.expected);
    }
    EXPECT_EQ(std::string(kPerUserRuntimeBase), "/run/user");
}

// The start closes a program folder of this user to everyone else, and
// leaves the mode of another user's folder alone.
TEST_F(StartUpFixture, TheStartClosesTheProgramFolderToOthers) {
    const struct {
        mode_t before;
        bool othersFolder;
        mode_t after;
    } cases[] = {
        {0755, false, 0700}, {0777, false, 0700}, {0750, false, 0700},
        {0701, false, 0700}, {0700, false, 0700}, {0777, true, 0777},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.before) + (c.othersFolder ? " of another user" : ""));
        QTemporaryDir folder;
        const std::string path = QFile::encodeName(folder.path()).toStdString();
        chmod(path.c_str(), c.before);
        if (c.othersFolder && chown(path.c_str(), 65534, 65534) != 0) continue; // not root
        SetProgramDirectory(path);
        boxes_.answerNext(Answer::Cancel);
        start();
        EXPECT_EQ(boxes_.last().text, kWorkLogQuestion);
        EXPECT_EQ(modeOf(path), c.after);
        RunDeferredDeletes();
    }
}

// Another user of this machine, made for the test (a throwaway account,
// removed at the end), in whose name a child process does what any other
// user could do and keeps what it holds until it is released.
class OtherUser {
public:
    OtherUser() {
        const std::string name = "qsguard" + std::to_string(getpid());
        const std::string add =
            "useradd --system --no-create-home --shell /usr/sbin/nologin --user-group " + name + " >/dev/null 2>&1";
        if (std::system(add.c_str()) == 0) {
            name_ = name;
            if (const passwd* entry = getpwnam(name.c_str())) {
                uid_ = entry->pw_uid;
                gid_ = entry->pw_gid;
            }
        }
    }
    ~OtherUser() {
        release();
        if (!name_.empty()) std::system(("userdel " + name_ + " >/dev/null 2>&1").c_str());
    }
    OtherUser(const OtherUser&) = delete;
    OtherUser& operator=(const OtherUser&) = delete;

    // Runs `act` as this user in a child process that stays until
    // release(); true when `act` succeeded.
    bool hold(const std::function<bool()>& act) {
        int ends[2];
        if (pipe(ends) != 0) return false;
        child_ = fork();
        if (child_ == 0) {
            close(ends[0]);
            const char done = setgroups(0, nullptr) == 0 && setresgid(gid_, gid_, gid_) == 0 &&
                                      setresuid(uid_, uid_, uid_) == 0 && act()
                                  ? 1
                                  : 0;
            if (write(ends[1], &done, 1) != 1) _exit(2);
            for (;;) pause();
        }
        close(ends[1]);
        char done = 0;
        const bool told = read(ends[0], &done, 1) == 1;
        close(ends[0]);
        return told && done == 1;
    }

    void release() {
        if (child_ <= 0) return;
        kill(child_, SIGKILL);
        waitpid(child_, nullptr, 0);
        child_ = -1;
    }

private:
    std::string name_;
    // Without an account, an id that no account has: the kernel knows no other.
    uid_t uid_ = 47000 + static_cast<uid_t>(getpid() % 1000);
    gid_t gid_ = 47000 + static_cast<gid_t>(getpid() % 1000);
    pid_t child_ = -1;
};

// What another user of the machine can do before this user starts the
// program: none of it may stop the start, and the program folder ends up
// closed to them with the lock in it held by this user.
TEST_F(StartUpFixture, AnotherUserCannotStopAStart) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root: the test adds a second user and acts in its name";
    OtherUser other;
    const std::string pid = std::to_string(getpid());
    const std::string fallback = "/tmp/" + std::string(SplashWindow::kInstanceName) + "-" + std::to_string(getuid());
    const std::string theirs = "/tmp/qs-guard-theirs-" + pid;
    const std::string bait = "/tmp/qs-guard-bait-" + pid;
    const std::string ownRuntime = QFile::encodeName(runtimeDirectory_.path()).toStdString();
    enum class Runtime { Own, None, Theirs };
    using Move = std::function<bool(const std::string& folder, const std::string& lock)>;
    const struct {
        const char* what;
        mode_t folderMode; // of the program folder before the start
        Runtime runtime;
        Move move;
    } attacks[] = {
        {"made the fallback folder in /tmp first", 0700, Runtime::None,
         [&](const std::string&, const std::string&) { return mkdir(fallback.c_str(), 0700) == 0; }},
        {"put a link by the fallback folder's name", 0700, Runtime::None,
         [&](const std::string&, const std::string&) { return symlink("/tmp", fallback.c_str()) == 0; }},
        {"locked a program folder open to reading", 0755, Runtime::Own,
         [](const std::string& folder, const std::string&) {
             const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY);
             return fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) == 0;
         }},
        {"made and locked the lock file in a program folder open to writing", 0777, Runtime::Own,
         [](const std::string&, const std::string& lock) {
             const int fd = open(lock.c_str(), O_RDWR | O_CREAT | O_EXCL, 0644);
             return fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) == 0;
         }},
        {"linked the lock file's name to a file they hold locked", 0777, Runtime::Own,
         [&](const std::string&, const std::string& lock) {
             const int fd = open(bait.c_str(), O_RDWR | O_CREAT | O_EXCL, 0644);
             return fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) == 0 && symlink(bait.c_str(), lock.c_str()) == 0;
         }},
        {"own the folder the runtime directory names", 0700, Runtime::Theirs,
         [&](const std::string&, const std::string&) { return mkdir(theirs.c_str(), 0700) == 0; }},
    };
    const auto clear = [&] {
        std::error_code ignored;
        for (const std::string& path : {fallback, theirs, bait}) fs::remove_all(path, ignored);
    };
    for (const auto& attack : attacks) {
        SCOPED_TRACE(attack.what);
        clear();
        QTemporaryDir programFolder(QStringLiteral("/tmp/qs-guard-XXXXXX"));
        const std::string folder = QFile::encodeName(programFolder.path()).toStdString();
        const std::string lock = FolderLockPath(SplashWindow::kInstanceName, folder);
        chmod(folder.c_str(), attack.folderMode);
        SetProgramDirectory(folder);
        if (attack.runtime == Runtime::None)
            qunsetenv("XDG_RUNTIME_DIR");
        else
            qputenv("XDG_RUNTIME_DIR", QByteArray::fromStdString(attack.runtime == Runtime::Own ? ownRuntime : theirs));
        ASSERT_TRUE(other.hold([&] { return attack.move(folder, lock); })) << "the other user's move failed";

        const int before = boxes_.count();
        boxes_.answerNext(Answer::Cancel);
        start();
        ASSERT_EQ(boxes_.count(), before + 1);
        EXPECT_EQ(boxes_.last().text, kWorkLogQuestion) << boxes_.last().text.toStdString();
        EXPECT_EQ(modeOf(folder), 0700u);
        struct stat info;
        ASSERT_EQ(lstat(lock.c_str(), &info), 0);
        EXPECT_TRUE(S_ISREG(info.st_mode));
        EXPECT_EQ(info.st_uid, geteuid());
        EXPECT_EQ(info.st_mode & 077, 0u);
        EXPECT_TRUE(lockedElsewhere(lock)) << "this start holds the program folder's lock";

        other.release();
        RunDeferredDeletes();
    }
    clear();
    qputenv("XDG_RUNTIME_DIR", QByteArray::fromStdString(ownRuntime));
}

// Waits until some process closes the file `name` in the folder `watch`
// watches; false after 20 s.
bool closedBySomeone(int watch, const std::string& name) {
    alignas(inotify_event) char buffer[4096];
    for (int waited = 0; waited < 20000; waited += 50) {
        pollfd ready{watch, POLLIN, 0};
        if (poll(&ready, 1, 50) <= 0) continue;
        const ssize_t got = read(watch, buffer, sizeof buffer);
        for (ssize_t at = 0; at < got;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            if (event->len > 0 && name == event->name) return true;
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
    }
    return false;
}

int workLogRecords() {
    RecordStore files;
    const int count = OpenWorkLogFile(files) ? static_cast<int>(files.RecordCount()) : -1;
    CloseAllFiles(files);
    return count;
}

// A restore holds the guard from the copies it stages to the renames that
// put them in place. A second start in the middle (a double click on the
// desktop entry is enough) is refused before it touches any of it, and
// the restore then completes.
TEST_F(InstanceGuardTest, ASecondStartDuringARestoreLeavesItsCopiesAlone) {
    const std::string folder = QFile::encodeName(programFolder_.path()).toStdString();
    SetProgramDirectory(folder);
    createUserFile();
    openWorkLogFile(3);
    CloseAllFiles(store());
    backup::BackupFolder backups(folder);
    const std::string three = backups.take(backup::MomentOf(CurrentDateTime())).name;
    ASSERT_FALSE(three.empty());
    {
        RecordStore files;
        ASSERT_TRUE(OpenWorkLogFile(files));
        for (const char* name : {"name 4", "name 5"}) ASSERT_TRUE(files.AddRecord({FieldValue::OfText(name)}));
        CloseAllFiles(files);
    }
    ASSERT_EQ(workLogRecords(), 5);

    // This process restores: it holds the guard, as the program does, and
    // has staged its copies beside the record files.
    ASSERT_EQ(TakeInstanceGuard(SplashWindow::kInstanceName, folder), GuardResult::Alone);
    const std::vector<std::string> staged{folder + "/MRK.edb.restoring", folder + "/DLK.edb.restoring"};
    fs::copy_file(backups.location() / three / "MRK.edb", staged[0]);
    fs::copy_file(backups.location() / three / "DLK.edb", staged[1]);

    const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(inotify_add_watch(watch, QFile::encodeName(runtimeDirectory_.path()).constData(), IN_CLOSE), 0);
    first_.start(); // the second start, the real program
    ASSERT_TRUE(first_.waitForStarted());
    const bool triedTheGuard = closedBySomeone(watch, std::string(SplashWindow::kInstanceName) + ".lock");
    close(watch);
    ASSERT_TRUE(triedTheGuard) << "the second start never reached the guard";
    for (const std::string& copy : staged) EXPECT_TRUE(fs::exists(copy)) << copy;
    EXPECT_EQ(workLogRecords(), 5);
    EXPECT_EQ(first_.state(), QProcess::Running) << "it waits in its 程序已经运行！";
    first_.kill();
    first_.waitForFinished();

    // The restore goes on: its mark, then the copies take their places.
    std::ofstream(folder + "/.restore-ready").close();
    backup::FinishInterruptedRestore(folder);
    EXPECT_EQ(workLogRecords(), 3);
    for (const std::string& copy : staged) EXPECT_FALSE(fs::exists(copy)) << copy;
}

} // namespace
} // namespace qs::testing
