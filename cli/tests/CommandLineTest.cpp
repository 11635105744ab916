// The command line as a script or a person at a terminal meets it: the
// built program run as a subprocess on real record files, each command with
// its exit code, its output and what it left in the files.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sqlite3.h>
#include <grp.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <QDate>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QStringList>

#include "accounts/core/PasswordDigest.h"
#include "backup/core/BackupFolder.h"
#include "calendar/core/CalendarBook.h"
#include "cli/CommandOptions.h"
#include "cli/Commands.h"
#include "history/core/Entry.h"
#include "history/evidence/tests/ToolRun.h"
#include "reports/core/DayKind.h"
#include "reports/core/HoursCalendar.h"
#include "reports/core/HoursFormat.h"
#include "reports/core/HoursTotals.h"
#include "reports/core/WorkLog.h"
#include "store/Gbk.h"
#include "store/ProgramConstants.h"
#include "store/RecordFiles.h"
#include "store/Vocabulary.h"
#include "store/testing/SampleWorkLog.h"
#include "store/testing/ScratchFolder.h"
#include "store/tests/crash/TraceEvent.h"

namespace qs::cli {
namespace {

using qs::testing::DayRecord;

struct Ran {
    int code = -1;
    std::string out, err;
};

// The environment of the commands: no desktop's session bus, so that a
// punch shows no notification on the desktop the tests run in.
QProcessEnvironment commandEnvironment() {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    return environment;
}

// Starts the program on `home`.
void start(QProcess& process, const std::string& home, const QStringList& arguments,
           const QProcessEnvironment& environment = commandEnvironment()) {
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(QS_PROGRAM_EXECUTABLE), QStringList(arguments)
                                                             << "--home" << QString::fromStdString(home));
}

Ran finished(QProcess& process) {
    process.waitForFinished(60000);
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            process.readAllStandardOutput().toStdString(), process.readAllStandardError().toStdString()};
}

// Who runs the command: this process's user, or `uid` (set in the child
// before the program starts).
Ran run(const std::string& home, const QStringList& arguments, const std::string& input = {}, bool withHome = true,
        std::optional<uid_t> uid = std::nullopt) {
    QProcess process;
    if (uid)
        process.setChildProcessModifier([uid = *uid] {
            if (::setgroups(0, nullptr) != 0 || ::setgid(uid) != 0 || ::setuid(uid) != 0) ::_exit(126);
        });
    QStringList all = arguments;
    if (withHome) all << "--home" << QString::fromStdString(home);
    process.setProcessEnvironment(commandEnvironment());
    process.start(QStringLiteral(QS_PROGRAM_EXECUTABLE), all);
    process.waitForStarted();
    process.write(input.data(), static_cast<qint64>(input.size()));
    process.closeWriteChannel();
    process.waitForFinished(30000);
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            process.readAllStandardOutput().toStdString(), process.readAllStandardError().toStdString()};
}

DayRecord day(DateTime date, const char* in, const char* out = "") {
    DayRecord r;
    r.name = "小李";
    r.company = "青松公司";
    r.address = "松林路1号";
    r.joined = MakeDateTime(2020, 5, 6);
    r.workDate = date;
    r.clockIn = in;
    r.clockOut = out;
    return r;
}

DateTime dateOf(const QDate& date) { return MakeDateTime(date.year(), date.month(), date.day()); }

std::string isoText(const QDate& date) { return date.toString(Qt::ISODate).toStdString(); }

// The user whose folders the tests make and in whose name the program runs
// where another user's folder is needed: nobody, when the tests run as
// root; else the tests' own user, who can make no other user's folder.
bool asRoot() { return ::geteuid() == 0; }
uid_t testUser() {
    if (!asRoot()) return ::geteuid();
    const passwd* nobody = ::getpwnam("nobody");
    return nobody ? nobody->pw_uid : 65534;
}
std::optional<uid_t> runningAsTestUser() { return asRoot() ? std::optional<uid_t>(testUser()) : std::nullopt; }

// Hands a folder and everything in it to the test user.
void giveToTestUser(const std::filesystem::path& path) {
    if (!asRoot()) return;
    ASSERT_EQ(::lchown(path.c_str(), testUser(), testUser()), 0) << path;
    std::error_code error;
    if (!std::filesystem::is_directory(path, error) || std::filesystem::is_symlink(path, error)) return;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(path))
        ASSERT_EQ(::lchown(entry.path().c_str(), testUser(), testUser()), 0) << entry.path();
}

void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

mode_t modeOf(const std::string& path) {
    struct stat info;
    return ::lstat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

// The names in a folder, and its mode: what a command must leave as it was.
struct FolderState {
    mode_t mode = 0;
    std::set<std::string> names;
    bool operator==(const FolderState&) const = default;
};
FolderState stateOf(const std::string& folder) {
    FolderState state{modeOf(folder), {}};
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error))
        state.names.insert(entry.path().filename().string());
    return state;
}
void PrintTo(const FolderState& state, std::ostream* out) {
    *out << std::oct << state.mode << std::dec;
    for (const std::string& name : state.names) *out << " " << name;
}

class CommandLineTest : public ::testing::Test {
protected:
    CommandLineTest() { SetProgramDirectory(folder_.folder()); }

    // The two record files: three days of work (or none) and the account
    // 小李 / "松树 pine".
    void makeFiles(bool withDays = true) {
        const std::vector<DayRecord> days = {day(MakeDateTime(2026, 3, 2), "08:00", "17:00"),
                                             day(MakeDateTime(2026, 3, 3), "08:10", "17:10"),
                                             day(dateOf(QDate::currentDate().addDays(-1)), "08:20")};
        qs::testing::MakeWorkLogFile(withDays ? 3 : 0, [&](int n) {
            return qs::testing::ValuesOf(days[static_cast<std::size_t>(n - 1)], MakeDateTime(2026, 3, 3));
        });
        SetSaltMaterial(Gbk(kCreditText));
        RecordStore store;
        ASSERT_TRUE(
            CreateRecordFile(store, UserFilePath(), UserFields(), kUserAlias,
                             {{FieldValue::OfText(Gbk("小李")), FieldValue::OfText(PasswordDigest(Gbk("松树 pine"))),
                               FieldValue::OfInteger(0)}}));
        ReleaseSaltMaterial();
    }

    // Days of October 2025 in the work log, and the calendar book's leave
    // with 14 October, a Tuesday, marked a rest day by hand.
    void makeOctober(const std::vector<DayRecord>& days, const std::vector<calendar::LeaveMark>& leave) {
        qs::testing::MakeWorkLogFile(static_cast<int>(days.size()), [&](int n) {
            return qs::testing::ValuesOf(days[static_cast<std::size_t>(n - 1)], MakeDateTime(2025, 10, 14));
        });
        calendar::CalendarBook book;
        ASSERT_TRUE(book.Open());
        for (const calendar::LeaveMark& mark : leave) ASSERT_TRUE(book.SetLeave(mark));
        ASSERT_TRUE(book.SetHandKind(calendar::MakeDate(2025, 10, 14), reports::DayKind::HolidayBreak));
    }

    qs::testing::ScratchFolder folder_;
};

struct Case {
    const char* what;
    QStringList arguments;
    std::string input;
    int code;
    std::string out; // held by standard output
    std::string err; // held by standard error
};

void check(const std::string& home, const Case& c) {
    SCOPED_TRACE(c.what);
    const Ran result = run(home, c.arguments, c.input);
    EXPECT_EQ(result.code, c.code) << result.err;
    EXPECT_NE(result.out.find(c.out), std::string::npos) << result.out;
    EXPECT_NE(result.err.find(c.err), std::string::npos) << result.err;
    if (c.code == 0) {
        EXPECT_EQ(result.err, "") << "a success says nothing on standard error";
    } else {
        EXPECT_EQ(result.out, "") << "a refusal prints no result";
    }
}

TEST_F(CommandLineTest, WithoutRecordFilesEveryCommandSaysWhatIsMissing) {
    const Case cases[] = {
        {"version", {"--version"}, "", 0, std::string(kProgramName) + " " + kProgramVersion + "\n", ""},
        {"help", {"--help"}, "", 0, "punch overtime-start", ""},
        {"no command", {}, "", 2, "", "没有给出命令"},
        {"unknown command", {"frob"}, "", 2, "", "未知命令：frob"},
        {"the help of an unknown command", {"frob", "--help"}, "", 2, "", "未知命令：frob"},
        {"a command's help, whatever else it is given",
         {"punch", "sideways", "--help"},
         "",
         0,
         "用法：qingsong punch",
         ""},
        {"unknown option", {"status", "--frob"}, "", 2, "", "未知选项：frob"},
        {"an option of another command", {"status", "--at", "08:00"}, "", 2, "", "status 不接受选项 --at"},
        {"punch of no kind", {"punch", "sideways"}, "", 2, "", "punch 后面要写 in"},
        {"a time out of range", {"punch", "in", "--at", "24:00"}, "", 2, "", "时间应写成 HH:MM"},
        {"a day that does not exist", {"punch", "in", "--date", "2026-02-30"}, "", 2, "", "日期应写成 YYYY-MM-DD"},
        {"punch without the work log", {"punch", "in"}, "", 1, "", "找不到记事簿文件：" + WorkLogFilePath()},
        {"status without the work log", {"status"}, "", 1, "", "找不到记事簿文件"},
        {"backups without the user file", {"backups", "--password-stdin"}, "x\n", 1, "", "找不到用户文件"},
    };
    for (const Case& c : cases) check(folder_.folder(), c);
    const Ran missing = run("/nonexistent-qs-folder", {"status"});
    EXPECT_EQ(missing.code, 1);
    EXPECT_NE(missing.err.find("文件夹不存在"), std::string::npos);
}

std::string sourceText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Each command of the table is in `qingsong --help`, the manual page and
// the completion (which packaging.documents holds to the help, option by
// option), and `qingsong <command> --help` prints its own help: its usage,
// its lines of `qingsong --help`, and each option it takes.
TEST_F(CommandLineTest, EachCommandOfTheTableIsDocumentedAndHasItsHelp) {
    const Ran all = run(folder_.folder(), {"--help"});
    ASSERT_EQ(all.code, 0) << all.err;
    const std::string manual = sourceText(QS_PACKAGING_DIR "/qingsong.1.scd");
    const std::string completion = sourceText(QS_PACKAGING_DIR "/qingsong.bash-completion");
    const std::string key = "local commands=\"";
    const std::size_t listed = completion.find(key);
    ASSERT_NE(listed, std::string::npos);
    const std::size_t first = listed + key.size();
    const std::string completed = " " + completion.substr(first, completion.find('"', first) - first) + " ";
    ASSERT_FALSE(Commands().empty());
    // The arguments are read against the options of every command by name
    // (also where only punch and status are linked in): the same commands,
    // in the same order, with the very options of the table.
    ASSERT_EQ(Commands().size(), std::size(kEveryCommand));
    for (std::size_t i = 0; i < Commands().size(); ++i) {
        EXPECT_EQ(Commands()[i]->name, kEveryCommand[i].name);
        EXPECT_EQ(Commands()[i]->options.data(), kEveryCommand[i].options.data()) << kEveryCommand[i].name;
        EXPECT_EQ(Commands()[i]->options.size(), kEveryCommand[i].options.size()) << kEveryCommand[i].name;
    }
    for (const Command* command : Commands()) {
        const std::string name(command->name);
        SCOPED_TRACE(name);
        EXPECT_NE(all.out.find(std::string(command->synopsis)), std::string::npos) << "qingsong --help lists it";
        EXPECT_NE(manual.find("\n*" + name + "*"), std::string::npos) << "the manual page describes it";
        EXPECT_NE(completed.find(" " + name + " "), std::string::npos) << "the completion offers it";

        const Ran own = run(folder_.folder(), {QString::fromStdString(name), "--help"});
        EXPECT_EQ(own.code, 0) << own.err;
        EXPECT_EQ(own.err, "");
        EXPECT_EQ(own.out.rfind("用法：qingsong " + name + " ", 0), 0u) << own.out;
        EXPECT_NE(own.out.find(std::string(command->synopsis)), std::string::npos) << own.out;
        for (const Option& option : command->options)
            EXPECT_NE(own.out.find("--" + std::string(option.name) + " "), std::string::npos) << option.name;
        EXPECT_EQ(own.out.find("显示版本"), std::string::npos) << "not the help of every command";
    }
}

TEST_F(CommandLineTest, PunchesStatusAndBackupsOnRealFiles) {
    makeFiles();
    const QString yesterdayText = QDate::currentDate().addDays(-1).toString(Qt::ISODate);
    const std::string today = QDate::currentDate().toString(Qt::ISODate).toStdString();
    const std::string yesterday = yesterdayText.toStdString();
    const Case cases[] = {
        {"上班打卡 on a day without a record adds one",
         {"punch", "in", "--date", "2026-03-04", "--at", "8:30"},
         "",
         0,
         "上班打卡 2026-03-04 08:30（新记录，第 4 条）\n",
         ""},
        {"a second 上班打卡 asks for --replace",
         {"punch", "in", "--date", "2026-03-04", "--at", "08:40"},
         "",
         1,
         "",
         "2026-03-04 已有上班时间 08:30，没有改动；要换成 08:40 请加 --replace"},
        {"with --replace it replaces",
         {"punch", "in", "--date", "2026-03-04", "--at", "08:45", "--replace"},
         "",
         0,
         "替换了原来的 08:30（第 4 条记录）",
         ""},
        {"下班打卡 and the overtime of that day",
         {"punch", "out", "--date", "2026-03-04", "--at", "17:30"},
         "",
         0,
         "下班打卡 2026-03-04 17:30（第 4 条记录）",
         ""},
        {"加班开始", {"punch", "overtime-start", "--date", "2026-03-04", "--at", "18:00"}, "", 0, "加班开始打卡", ""},
        {"加班结束", {"punch", "overtime-end", "--date", "2026-03-04", "--at", "20:15"}, "", 0, "加班结束打卡", ""},
        {"status of that day",
         {"status", "--date", "2026-03-04"},
         "",
         0,
         "2026-03-04（第 4 条记录）\n上班时间 08:45\n下班时间 17:30\n加班开始 18:00\n加班结束 20:15\n",
         ""},
        {"status of a day without a record", {"status", "--date", "2026-03-05"}, "", 0, "2026-03-05 没有记录\n", ""},
        {"下班打卡 today while yesterday is open asks which day",
         {"punch", "out"},
         "",
         1,
         "",
         yesterday + " 有上班时间 08:20 而没有下班时间：这次下班打卡记在哪一天？请加 --date " + yesterday +
             " 或 --date " + today},
        {"the chosen day is yesterday",
         {"punch", "out", "--date", yesterdayText, "--at", "01:05"},
         "",
         0,
         "下班打卡 " + yesterday + " 01:05（第 3 条记录）",
         ""},
        {"a wrong password", {"backup", "--password-stdin"}, "松树\n", 1, "", "密码错误"},
        {"no password at all, off a terminal", {"backup"}, "", 2, "", "--password-stdin"},
        {"only the day's first punch was backed up as the file closed: the later ones are backed up now",
         {"backup", "--password-stdin"},
         "松树 pine\n",
         0,
         "已备份：",
         ""},
        {"each backup checked", {"backups", "--password-stdin"}, "松树 pine\n", 0, "记录 4 条  2026-03-02 至", ""},
    };
    for (const Case& c : cases) check(folder_.folder(), c);

    int count = 0;
    const DayRecord punched = qs::testing::ReadBack(4, &count);
    EXPECT_EQ(count, 4);
    DayRecord expected = day(MakeDateTime(2026, 3, 4), "08:45", "17:30");
    expected.joined = MakeDateTime(2020, 5, 6);
    expected.overtimeStart = "18:00";
    expected.overtimeEnd = "20:15";
    EXPECT_EQ(punched, expected);
    EXPECT_EQ(qs::testing::ReadBack(3).clockOut, "01:05");
}

// Holds the lock of a program folder as another process does: the windows
// (which mark it on its first byte) or another command.
class FolderHolder {
public:
    FolderHolder(const std::string& folder, bool windows)
        : fd_(open((std::filesystem::path(folder) / ("." + std::string(kProgramName) + ".lock")).c_str(),
                   O_RDONLY | O_CREAT | O_CLOEXEC, 0600)) {
        EXPECT_EQ(flock(fd_, LOCK_EX | LOCK_NB), 0);
        struct flock mark {};
        mark.l_type = F_RDLCK;
        mark.l_whence = SEEK_SET;
        mark.l_len = 1;
        if (windows) {
            EXPECT_EQ(fcntl(fd_, F_OFD_SETLK, &mark), 0);
        }
    }
    ~FolderHolder() { release(); }
    void release() {
        if (fd_ >= 0) close(fd_);
        fd_ = -1;
    }

private:
    int fd_;
};

// Waits until nothing holds the lock of the folder: the day's backup that a
// command left to its child process is over.
void awaitFolder(const std::string& folder) {
    const int fd = open((std::filesystem::path(folder) / ("." + std::string(kProgramName) + ".lock")).c_str(),
                        O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(flock(fd, LOCK_EX), 0);
    close(fd);
}

const std::string kWaitLine = "另一个命令正在使用这个文件夹的记录，等它用完（最多 15 秒）……\n";

// The windows on the folder keep the commands that write off, at once and
// naming them; a punch is handed to them, and where it cannot reach them
// (no runtime folder of the user) it says why.
TEST_F(CommandLineTest, ARunningProgramOnTheFolderKeepsTheCommandOff) {
    makeFiles();
    FolderHolder windows(folder_.folder(), true);
    const std::string running = std::string(kProgramName) + "正在使用这个文件夹的记录：请在窗口中操作，或先退出程序";
    const Ran refused = run(folder_.folder(), {"backup", "--password-stdin"}, "松树 pine\n");
    EXPECT_EQ(refused.code, 1);
    EXPECT_EQ(refused.err, running + "\n") << "the windows are not waited for";

    QProcessEnvironment cron = commandEnvironment();
    cron.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    QProcess process;
    start(process, folder_.folder(), {"punch", "in"}, cron);
    const Ran punched = finished(process);
    EXPECT_EQ(punched.code, 1);
    struct stat info;
    const std::string perUser = "/run/user/" + std::to_string(geteuid());
    if (lstat(perUser.c_str(), &info) != 0 || (info.st_mode & 077) != 0 || info.st_uid != geteuid()) {
        EXPECT_EQ(punched.err,
                  running + "。这个命令交不到窗口：找不到当前用户的运行时文件夹（XDG_RUNTIME_DIR 没有设置或不可用，" +
                      perUser + " 也不是只属于当前用户的文件夹）\n");
    }
    int count = 0;
    qs::testing::ReadBack(1, &count);
    EXPECT_EQ(count, 3);
}

// Twenty punches at once on a folder without windows, ten clock-ins and ten
// clock-outs of one day, each with its own time: each waits for the folder
// in turn, one of each kind lands and the nine others are told the time
// already there; the day ends with both times.
TEST_F(CommandLineTest, TwentyPunchesAtOnceEachLandOrAreToldWhy) {
    makeFiles();
    struct Punch {
        std::string kind, time;
        std::unique_ptr<QProcess> process;
    };
    std::vector<Punch> punches;
    for (int i = 0; i < 10; ++i)
        for (const char* kind : {"in", "out"})
            punches.push_back({kind,
                               std::string(kind) == "in" ? "08:0" + std::to_string(i) : "17:0" + std::to_string(i),
                               std::make_unique<QProcess>()});
    for (Punch& punch : punches)
        start(*punch.process, folder_.folder(),
              {"punch", QString::fromStdString(punch.kind), "--date", "2026-03-09", "--at",
               QString::fromStdString(punch.time)});
    std::map<std::string, std::string> landed;
    for (Punch& punch : punches) {
        const Ran ran = finished(*punch.process);
        SCOPED_TRACE(punch.kind + " " + punch.time + ": " + ran.out + ran.err);
        const char* field = punch.kind == "in" ? "上班时间" : "下班时间";
        if (ran.code == 0) {
            EXPECT_FALSE(landed.contains(punch.kind)) << "two of a kind landed";
            landed[punch.kind] = punch.time;
            EXPECT_NE(ran.out.find(punch.time + "（"), std::string::npos);
        } else {
            EXPECT_EQ(ran.code, 1);
            EXPECT_NE(ran.err.find("2026-03-09 已有" + std::string(field) + " "), std::string::npos);
            EXPECT_NE(ran.err.find("，没有改动；要换成 " + punch.time + " 请加 --replace\n"), std::string::npos);
        }
        EXPECT_EQ(ran.err.find("正在使用这个文件夹的记录："), std::string::npos) << "no one is refused for the folder";
    }
    ASSERT_EQ(landed.size(), 2u);
    int count = 0;
    const DayRecord punched = qs::testing::ReadBack(4, &count);
    EXPECT_EQ(count, 4);
    EXPECT_EQ(punched.workDate, MakeDateTime(2026, 3, 9));
    EXPECT_EQ(punched.clockIn, landed["in"]);
    EXPECT_EQ(punched.clockOut, landed["out"]);
}

// Another command on the folder is waited for, with a line that says so:
// a punch lands once it is done, and is refused, naming it, when it holds
// the folder longer than the wait.
TEST_F(CommandLineTest, APunchWaitsForAnotherCommandOnTheFolder) {
    makeFiles();
    {
        FolderHolder command(folder_.folder(), false);
        QProcess process;
        start(process, folder_.folder(), {"punch", "in", "--date", "2026-03-09", "--at", "08:00"});
        EXPECT_FALSE(process.waitForFinished(1500)) << "it waits";
        command.release();
        const Ran ran = finished(process);
        EXPECT_EQ(ran.code, 0) << ran.err;
        EXPECT_EQ(ran.out, "上班打卡 2026-03-09 08:00（新记录，第 4 条）\n");
        EXPECT_EQ(ran.err, kWaitLine);
    }
    awaitFolder(folder_.folder()); // the day's first backup, after the punch
    FolderHolder command(folder_.folder(), false);
    QProcess process;
    start(process, folder_.folder(), {"punch", "out", "--date", "2026-03-09", "--at", "17:00"});
    const Ran ran = finished(process);
    EXPECT_EQ(ran.code, 1);
    EXPECT_EQ(ran.err,
              kWaitLine + "另一个命令使用这个文件夹的记录已超过 15 秒，还没有用完：这个命令没有执行，请稍后再试\n");
    EXPECT_EQ(qs::testing::ReadBack(4).clockOut, "");
}

// The backups of the punch's work log, oldest first.
std::vector<backup::BackupEntry> backupsOf(const std::string& folder) {
    std::vector<backup::BackupEntry> entries = backup::BackupFolder(folder).list();
    std::reverse(entries.begin(), entries.end());
    return entries;
}

// The day's first punch ends once its record is written: its backup is
// taken after it, by its child process under the folder's lock, which no
// command gets between the two. Here the user file is held by a writer, so
// that the backup cannot begin: a punch that waited for its backup would
// wait for that writer, and then report a failed backup.
TEST_F(CommandLineTest, APunchEndsWithItsWriteAndItsBackupFollowsUnderTheFolderLock) {
    makeFiles();
    sqlite3* writer = nullptr;
    ASSERT_EQ(sqlite3_open(UserFilePath().c_str(), &writer), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(writer, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    const Ran punched = run(folder_.folder(), {"punch", "in", "--date", "2026-03-09", "--at", "08:00"});
    EXPECT_EQ(punched.code, 0) << punched.err;
    EXPECT_EQ(punched.err, "");
    EXPECT_TRUE(backupsOf(folder_.folder()).empty());
    {
        // The folder is still held, for the backup.
        const int fd = open(folder_.path("." + std::string(kProgramName) + ".lock").c_str(), O_RDONLY | O_CLOEXEC);
        EXPECT_NE(flock(fd, LOCK_EX | LOCK_NB), 0);
        close(fd);
    }
    sqlite3_exec(writer, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(writer);
    awaitFolder(folder_.folder());
    const auto taken = backupsOf(folder_.folder());
    ASSERT_EQ(taken.size(), 1u);
    backup::Summary read;
    EXPECT_TRUE(backup::VerifyBackup(taken[0].folder, read).ok());
    EXPECT_EQ(read.recordCount, 4) << "the punch is in it";

    // The day's later punches take no backup.
    const Ran later = run(folder_.folder(), {"punch", "out", "--date", "2026-03-09", "--at", "17:00"});
    EXPECT_EQ(later.code, 0) << later.err;
    EXPECT_EQ(later.err, "");
    awaitFolder(folder_.folder());
    EXPECT_EQ(backupsOf(folder_.folder()).size(), 1u);
}

// Two punches at once, the day's first: one waits for the other and for its
// backup, both land, and the day has one backup, whole, of the first.
TEST_F(CommandLineTest, TwoPunchesAtOnceLeaveOneWholeBackupOfTheFirst) {
    makeFiles();
    QProcess first, second;
    start(first, folder_.folder(), {"punch", "in", "--date", "2026-03-09", "--at", "08:00"});
    start(second, folder_.folder(), {"punch", "in", "--date", "2026-03-10", "--at", "08:05"});
    const Ran one = finished(first), two = finished(second);
    EXPECT_EQ(one.code, 0) << one.err;
    EXPECT_EQ(two.code, 0) << two.err;
    awaitFolder(folder_.folder());
    int count = 0;
    qs::testing::ReadBack(1, &count);
    EXPECT_EQ(count, 5);
    const auto taken = backupsOf(folder_.folder());
    ASSERT_EQ(taken.size(), 1u);
    backup::Summary read;
    EXPECT_TRUE(backup::VerifyBackup(taken[0].folder, read).ok());
    EXPECT_EQ(read.recordCount, 4);
}

// A command that asks for a password asks before it takes the folder: a
// punch during the prompt lands at once.
TEST_F(CommandLineTest, APasswordPromptHoldsNothing) {
    makeFiles();
    QProcess report;
    start(report, folder_.folder(), {"report", "--month", "2026-03", "--password-stdin"});
    ASSERT_TRUE(report.waitForStarted());
    // Time for the report to reach its prompt.
    EXPECT_FALSE(report.waitForFinished(500));
    const Ran punched = run(folder_.folder(), {"punch", "in", "--date", "2026-03-09", "--at", "08:00"});
    EXPECT_EQ(punched.code, 0) << punched.err;
    EXPECT_EQ(punched.err, "");
    report.write("松树 pine\n");
    report.closeWriteChannel();
    const Ran reported = finished(report);
    EXPECT_EQ(reported.code, 0) << reported.err;
    EXPECT_EQ(reported.out.rfind("2026-03-01 至 2026-03-31：", 0), 0u) << reported.out;
}

TEST_F(CommandLineTest, ExportsAndImportsTheExportedFile) {
    makeFiles();
    const std::string csv = folder_.path("两天.csv");
    const QString csvArgument = QString::fromStdString(csv);
    const std::string password = "松树 pine\n";
    const Case exports[] = {
        {"csv of a range",
         {"export", "--format", "csv", "--output", csvArgument, "--from", "2026-03-02", "--to", "2026-03-03",
          "--password-stdin"},
         password,
         0,
         "已导出 2 条记录到 " + csv,
         ""},
        {"xlsx of everything",
         {"export", "--format", "xlsx", "--output", QString::fromStdString(folder_.path("all.xlsx")),
          "--password-stdin"},
         password,
         0,
         "已导出 3 条记录",
         ""},
        {"ics",
         {"export", "--format", "ics", "--output", QString::fromStdString(folder_.path("all.ics")), "--password-stdin"},
         password,
         0,
         "已导出 3 条记录",
         ""},
        {"no output", {"export", "--format", "csv", "--password-stdin"}, password, 2, "", "export 需要 --output 文件"},
        {"no such format", {"export", "--format", "pdf", "--output", "x.pdf"}, password, 2, "", "--format 应是"},
        {"a range backwards",
         {"export", "--format", "csv", "--output", "x.csv", "--from", "2026-03-03", "--to", "2026-03-02"},
         password,
         2,
         "",
         "--from 的日期晚于 --to 的日期"},
        {"export with a wrong password",
         {"export", "--format", "csv", "--output", "x.csv", "--password-stdin"},
         "pine\n",
         1,
         "",
         "密码错误"},
        {"a dry run of days already there",
         {"import", csvArgument, "--dry-run", "--password-stdin"},
         password,
         0,
         "可以导入 0 条记录，跳过 2 条已有日期的记录（试运行，没有写入）",
         ""},
        {"a file that is not there", {"import", "nothing.csv", "--password-stdin"}, password, 1, "", "无法导入："},
        {"the report's JSON, a break given",
         {"report", "--from", "2026-03-02", "--to", "2026-03-03", "--break", "60", "--format", "json",
          "--password-stdin"},
         password,
         0,
         R"({"from": "2026-03-02", "to": "2026-03-03", "break_minutes": 60, "standard_minutes": 480, "days": [)"
         R"({"date": "2026-03-02", "weekday": 1, "kind": "workday", "kind_source": "law", "records": 1, )"
         R"("worked_minutes": 480, )"
         R"("overtime_minutes": {"150": 0, "200": 0, "300": 0}, "leave": null, "flags": []}, )"
         R"({"date": "2026-03-03", "weekday": 2, "kind": "workday", "kind_source": "law", "records": 1, )"
         R"("worked_minutes": 480, )"
         R"("overtime_minutes": {"150": 0, "200": 0, "300": 0}, "leave": null, "flags": []}], )"
         R"("totals": {"days_worked": 2, "worked_minutes": 960, "overtime_minutes": {"150": 0, "200": 0, "300": 0}, )"
         R"("unreadable_days": 0, "flags": []}, "in_lieu_balance_minutes": 0, )"
         R"("annual_leave": {"year": 2026, "taken_minutes": 0, "allowance_days": 5}, "in_lieu_warnings": [], )"
         R"("leave": []})"
         "\n",
         ""},
        {"the report as text",
         {"report", "--month", "2026-03", "--password-stdin"},
         password,
         0,
         "2026-03-01 至 2026-03-31：出勤2天",
         ""},
        {"the rates of the range as text",
         {"report", "--month", "2026-03", "--password-stdin"},
         password,
         0,
         "\n加班按倍率：150% 2.00小时，300% 0.00小时\n调休余额 0.0 小时　2026 年年假已休 0 天，共 5 "
         "天\n",
         ""},
        {"the report as CSV: the kind and rates of each day, then the totals",
         {"report", "--month", "2026-03", "--format", "csv", "--password-stdin"},
         password,
         0,
         R"("加班150%","加班200%","加班300%","请假","提示","工作备注")"
         "\n"
         R"("2026年3月2日","周一","工作日","1","08:00","17:00","9.00","","","0.00","+1.00","1.00","0.00","0.00",)"
         R"("","","")"
         "\n"
         R"("2026年3月3日","周二","工作日","1","08:10","17:10","9.00","","","0.00","+1.00","1.00","0.00","0.00",)"
         R"("","","")"
         "\n"
         R"("合计","","","","","","18.00","","","0.00","+2.00","2.00","0.00","0.00",)"
         R"("调休余额 0.0 小时　2026 年年假已休 0 天，共 5 天","","")"
         "\n",
         ""},
        {"a month that is not one", {"report", "--month", "2026-13"}, password, 2, "", "月份应写成 YYYY-MM"},
        {"a month's evidence package",
         {"export", "--format", "evidence", "--month", "2026-03", "--output",
          QString::fromStdString(folder_.path("三月.zip")), "--password-stdin"},
         password,
         0,
         "已导出 2026 年 3 月的存证包（2 条记录）到 " + folder_.path("三月.zip"),
         ""},
        {"evidence of a month without records",
         {"export", "--format", "evidence", "--month", "2026-05", "--output", "x.zip", "--password-stdin"},
         password,
         1,
         "",
         "所选日期范围内没有记录"},
        {"evidence without a month",
         {"export", "--format", "evidence", "--output", "x.zip"},
         password,
         2,
         "",
         "--format evidence 需要 --month YYYY-MM"},
        {"a month for another format",
         {"export", "--format", "csv", "--month", "2026-03", "--output", "x.csv"},
         password,
         2,
         "",
         "--month 只用于 --format evidence"},
        {"evidence of a range",
         {"export", "--format", "evidence", "--month", "2026-03", "--from", "2026-03-01", "--output", "x.zip"},
         password,
         2,
         "",
         "存证包按月导出"},
        {"a break too long", {"report", "--break", "721"}, password, 2, "", "--break 应是 0 到 720 之间的分钟数"},
        {"a month and a range",
         {"report", "--month", "2026-03", "--from", "2026-03-01"},
         password,
         2,
         "",
         "只能用一种"},
    };
    for (const Case& c : exports) check(folder_.folder(), c);
    // The package holds the month sheet 工时统计 prints, drawn by the windows' executable.
    QProcess zip;
    zip.start("/usr/bin/python3",
              {"-c",
               "import sys, zipfile\nz = zipfile.ZipFile(sys.argv[1])\nprint(z.namelist())\n"
               "open(sys.argv[2], 'wb').write(z.read('工时统计-2026年3月.pdf'))",
               QString::fromStdString(folder_.path("三月.zip")), QString::fromStdString(folder_.path("三月.pdf"))});
    const Ran read = finished(zip);
    EXPECT_EQ(read.code, 0) << read.err;
    EXPECT_EQ(read.out,
              "['工时统计-2026年3月.pdf', '记录-2026年3月.csv', '2026年节假日安排.txt', "
              "'加班说明-2026年3月.json', 'manifest.sha256', 'manifest.sha256.tsq', '说明.txt']\n");
    QProcess pdftotext;
    pdftotext.start(QStringLiteral("pdftotext"), {QString::fromStdString(folder_.path("三月.pdf")), "-"});
    ASSERT_TRUE(pdftotext.waitForFinished(20000));
    EXPECT_TRUE(QString::fromUtf8(pdftotext.readAllStandardOutput()).contains(QStringLiteral("出勤2天")));
    EXPECT_TRUE(std::filesystem::exists(folder_.path("all.xlsx")));
    EXPECT_TRUE(std::filesystem::exists(folder_.path("all.ics")));

    // Into a folder of its own, with an empty work log.
    qs::testing::ScratchFolder other;
    SetProgramDirectory(other.folder());
    makeFiles(false);
    const Case imports[] = {
        {"import",
         {"import", csvArgument, "--password-stdin"},
         password,
         0,
         "已导入 2 条记录，跳过 0 条已有日期的记录",
         ""},
        {"the same again",
         {"import", csvArgument, "--password-stdin"},
         password,
         0,
         "没有要导入的记录（跳过 2 条已有日期的记录）",
         ""},
    };
    for (const Case& c : imports) check(other.folder(), c);
    int count = 0;
    const DayRecord second = qs::testing::ReadBack(2, &count);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(second.workDate, MakeDateTime(2026, 3, 3));
    EXPECT_EQ(second.clockIn, "08:10");
    EXPECT_EQ(second.name, "小李");
}

// The report's figures are the hours core's for the same records, range and
// rule: October 2025 with 国庆 and 中秋 (300%), the rest days of the break
// (200%), a makeup Saturday and a workday over the 3-hour cap (150%).
TEST_F(CommandLineTest, TheReportsJsonIsTheCoresFigures) {
    makeFiles(false);
    std::vector<DayRecord> days = {
        day(MakeDateTime(2025, 10, 1), "09:00", "13:00"), day(MakeDateTime(2025, 10, 4), "09:00", "18:00"),
        day(MakeDateTime(2025, 10, 10), "08:00", "20:00"), day(MakeDateTime(2025, 10, 11), "09:00", "19:00"),
        day(MakeDateTime(2025, 10, 14), "9点多", "18:00")};
    days[2].overtimeStart = "20:00";
    days[2].overtimeEnd = "21:30";
    // 2.5 hours of 调休 on a day without a record, two hours of 年假 on one
    // with, and a workday the company gave off.
    makeOctober(days, {{calendar::MakeDate(2025, 10, 13), calendar::LeaveKind::InLieu, 150, ""},
                       {calendar::MakeDate(2025, 10, 10), calendar::LeaveKind::Annual, 120, ""}});
    {
        // Why the 10th ran long; a note on the 13th, a day without a record.
        calendar::CalendarBook book;
        ASSERT_TRUE(book.Open());
        ASSERT_TRUE(book.SetOvertimeNote(
            {calendar::MakeDate(2025, 10, 10), "张\"主管\"", calendar::OvertimeChannel::WeChat, "赶货\n装箱"}));
        ASSERT_TRUE(
            book.SetOvertimeNote({calendar::MakeDate(2025, 10, 13), "", calendar::OvertimeChannel::Spoken, "盘点"}));
    }
    const Ran ran =
        run(folder_.folder(), {"report", "--month", "2025-10", "--break", "60", "--format", "json", "--password-stdin"},
            "松树 pine\n");
    ASSERT_EQ(ran.code, 0) << ran.err;
    const QJsonObject json = QJsonDocument::fromJson(QByteArray::fromStdString(ran.out)).object();

    RecordStore store;
    ASSERT_TRUE(OpenWorkLogFile(store));
    reports::WorkLog log;
    ASSERT_TRUE(reports::ReadWorkLog(store, log));
    int bookError = -1;
    const reports::HoursReport report =
        reports::ComputeHours(log.records, MakeDateTime(2025, 10, 1), MakeDateTime(2025, 10, 31), {.breakMinutes = 60},
                              reports::LoadHoursCalendar({}, bookError));
    ASSERT_EQ(bookError, 0);
    const auto rates = [](const reports::RateSeconds& seconds) {
        return QJsonObject{{"150", seconds[0] / 60}, {"200", seconds[1] / 60}, {"300", seconds[2] / 60}};
    };
    const auto texts = [](const std::vector<std::string>& flags) {
        QJsonArray array;
        for (const std::string& flag : flags) array.append(QString::fromStdString(flag));
        return array;
    };
    const QJsonArray jsonDays = json["days"].toArray();
    ASSERT_EQ(jsonDays.size(), static_cast<qsizetype>(report.days.size()));
    for (std::size_t i = 0; i < report.days.size(); ++i) {
        const reports::DayTotal& core = report.days[i];
        const QJsonObject shown = jsonDays[static_cast<qsizetype>(i)].toObject();
        SCOPED_TRACE(shown["date"].toString().toStdString());
        EXPECT_EQ(shown["kind"].toString().toStdString(), reports::DayKindMachineName(core.kind));
        EXPECT_EQ(shown["worked_minutes"].toInt(), core.workSeconds / 60);
        EXPECT_EQ(shown["overtime_minutes"].toObject(), rates(core.rateSeconds));
        EXPECT_EQ(shown["flags"].toArray(), texts(reports::DayFlags(core, log.records)));
    }
    const QJsonObject totals = json["totals"].toObject();
    EXPECT_EQ(totals["days_worked"].toInt(), report.total.daysWorked);
    EXPECT_EQ(totals["worked_minutes"].toInt(), report.total.workSeconds / 60);
    EXPECT_EQ(totals["overtime_minutes"].toObject(), rates(report.total.rateSeconds));
    EXPECT_EQ(totals["unreadable_days"].toInt(), report.total.unreadableDays);
    EXPECT_EQ(totals["flags"].toArray(), texts(reports::RangeFlags(report)));
    EXPECT_EQ(json["in_lieu_balance_minutes"].toInt(), report.leave.inLieuBalanceMinutes);

    // And what they are: the kinds of the calendar, the rates by hand.
    QStringList kinds;
    for (const QJsonValue& shown : jsonDays) kinds << shown.toObject()["kind"].toString();
    EXPECT_EQ(kinds, (QStringList{"holiday", "holiday_break", "workday", "makeup_workday", "holiday_break"}));
    // Where each kind came from: the law, the year's arrangement, or the hand that marked 14 October.
    QStringList sources;
    for (const QJsonValue& shown : jsonDays) sources << shown.toObject()["kind_source"].toString();
    EXPECT_EQ(sources, (QStringList{"law", "arrangement", "law", "arrangement", "hand"}));
    EXPECT_EQ(totals["overtime_minutes"].toObject(), (QJsonObject{{"150", 270 + 60}, {"200", 480}, {"300", 180}}));
    EXPECT_EQ(jsonDays[2].toObject()["flags"].toArray(), QJsonArray{"加班超过3小时"});
    // The leave of each day, and the balance: 480 earned on 4 October, 150 spent.
    EXPECT_EQ(jsonDays[2].toObject()["leave"].toObject(), (QJsonObject{{"kind", "annual"}, {"minutes", 120}}));
    EXPECT_TRUE(jsonDays[0].toObject()["leave"].isNull());
    EXPECT_EQ(json["in_lieu_balance_minutes"].toInt(), 480 - 150);
    EXPECT_EQ(json["leave"].toArray(),
              (QJsonArray{QJsonObject{{"date", "2025-10-10"}, {"kind", "annual"}, {"minutes", 120}},
                          QJsonObject{{"date", "2025-10-13"}, {"kind", "in_lieu"}, {"minutes", 150}}}));
    EXPECT_EQ(json["annual_leave"].toObject(),
              (QJsonObject{{"year", 2025}, {"taken_minutes", 120}, {"allowance_days", 5}}));
    // The day with a 加班说明 carries it; the others have none.
    EXPECT_EQ(jsonDays[2].toObject()["overtime_note"].toObject(),
              (QJsonObject{{"arranger", "张\"主管\""}, {"channel", "wechat"}, {"work", "赶货\n装箱"}}));
    for (const qsizetype other : {0, 1, 3, 4})
        EXPECT_FALSE(jsonDays[other].toObject().contains("overtime_note")) << other;
}

// The report shows each of its days' notes as typed, and no note of a day
// outside its range.
TEST_F(CommandLineTest, TheReportShowsTheNotesOfItsDays) {
    makeFiles(false);
    std::vector<DayRecord> days = {
        day(MakeDateTime(2025, 9, 30), "09:00", "18:00"), day(MakeDateTime(2025, 10, 9), "09:00", "18:00"),
        day(MakeDateTime(2025, 10, 9), "19:00", "20:00"), day(MakeDateTime(2025, 11, 3), "09:00", "18:00")};
    days[0].notes = "九月的备注";
    days[1].notes = "整理需求文档";
    days[2].notes = "和测试组对账";
    days[3].notes = "十一月的备注";
    makeOctober(days, {});
    const Ran ran =
        run(folder_.folder(), {"report", "--month", "2025-10", "--format", "csv", "--password-stdin"}, "松树 pine\n");
    ASSERT_EQ(ran.code, 0) << ran.err;
    EXPECT_NE(ran.out.find("\"整理需求文档；和测试组对账\"\n"), std::string::npos) << ran.out;
    EXPECT_EQ(ran.out.find("月的备注"), std::string::npos) << ran.out;
}

// The text report shows what the other faces show: a kind marked by hand
// with its mark and, under the table, its note; a day of leave without a
// record as a row of its own; a 调休 past the balance beside the balance.
TEST_F(CommandLineTest, TheTextReportMarksTheHandsKindsAndListsTheDaysOfLeave) {
    makeFiles(false);
    makeOctober({day(MakeDateTime(2025, 10, 14), "09:00", "12:00")},
                {{calendar::MakeDate(2025, 10, 13), calendar::LeaveKind::InLieu, 0, ""}});
    const Ran ran = run(folder_.folder(), {"report", "--month", "2025-10", "--password-stdin"}, "松树 pine\n");
    ASSERT_EQ(ran.code, 0) << ran.err;
    const std::string warning = "2025年10月13日调休 8.0 小时，调休后余额 -8.0 小时，超出余额";
    for (const std::string& line : {
             "调休余额 -5.0 小时　2025 年年假已休 0 天，共 5 天；调休超出：" + warning + "\n",
             "2025年10月13日\t周一\t工作日\t\t\t\t\t\t\t\t\t\t\t\t调休 全天\t" + warning + "\t\n",
             std::string(
                 "2025年10月14日\t周二\t节假日休息*\t1\t09:00\t12:00\t3.00\t\t\t0.00\t\t0.00\t3.00\t0.00\t\t\t\n"),
             reports::HandMarkNote() + "\n",
         })
        EXPECT_NE(ran.out.find(line), std::string::npos) << line << "\n" << ran.out;
    EXPECT_TRUE(ran.out.ends_with(reports::HandMarkNote() + "\n")) << ran.out;
}

// The month sheet from the command line: the document 工时统计's 导出PDF…
// writes, made without a display, read back by poppler's pdftotext. October
// 2025 with a day at each rate, a weekday marked by hand, a 调休 and a 年假
// on days without records, and the break and standard day of hours.ini in
// its header.
TEST_F(CommandLineTest, TheMonthSheetIsWrittenAsAPdfWithoutADisplay) {
    makeFiles(false);
    const std::vector<DayRecord> days = {
        day(MakeDateTime(2025, 10, 1), "09:00", "13:00"),   // 国庆: 3 h at 300%
        day(MakeDateTime(2025, 10, 4), "09:00", "18:00"),   // a rest day of the break: 8 h at 200%
        day(MakeDateTime(2025, 10, 10), "08:00", "20:00"),  // a workday: 3 h at 150%
        day(MakeDateTime(2025, 10, 14), "09:00", "12:00")}; // marked a rest day by hand
    makeOctober(days, {{calendar::MakeDate(2025, 10, 13), calendar::LeaveKind::InLieu, 150, ""},
                       {calendar::MakeDate(2025, 10, 20), calendar::LeaveKind::Annual, 0, ""}});
    std::ofstream(folder_.path("hours.ini")) << "[hours]\nbreakMinutes=60\nstandardMinutes=480\n";
    QProcessEnvironment noDisplay = commandEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) noDisplay.remove(name);
    QProcess process;
    start(process, folder_.folder(),
          {"report", "--month", "2025-10", "--format", "pdf", "--output", QString::fromStdString(folder_.path("十月")),
           "--password-stdin"},
          noDisplay);
    process.write("松树 pine\n");
    process.closeWriteChannel();
    ASSERT_TRUE(process.waitForFinished(60000));
    const Ran ran = finished(process);
    ASSERT_EQ(ran.code, 0) << ran.err;
    const std::string path = folder_.path("十月.pdf");
    EXPECT_EQ(ran.out, "已写出工时表 " + path + "\n");
    EXPECT_EQ(ran.err, "文件名的扩展名不是 .pdf，已改为 " + path + "\n");
    struct stat status {};
    ASSERT_EQ(::stat(path.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u);

    QProcess pdftotext;
    pdftotext.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), QString::fromStdString(path), "-"});
    ASSERT_TRUE(pdftotext.waitForFinished(20000));
    const QString text = QString::fromUtf8(pdftotext.readAllStandardOutput());
    for (const char* row : {
             R"(休息：每天 60 分钟（不计工时）\s+标准工时：每天 8 小时)",
             R"(出勤4天，工作24.00小时，加班16.00小时)", // all overtime, at every rate
             R"(加班按倍率：150% 3.00小时，300% 3.00小时；休息日加班 10.00小时（转调休）)",
             // 日期 星期 类别 条数 上班 下班 工时 … 与标准差 150% 200% 300% 请假
             R"(2025年10月1日\s+周三\s+法定节假日\s+1\s+09:00\s+13:00\s+3.00\s+0.00\s+0.00\s+0.00\s+3.00)",
             R"(2025年10月4日\s+周六\s+节假日休息\s+1\s+09:00\s+18:00\s+8.00\s+0.00\s+0.00\s+8.00\s+0.00)",
             R"(2025年10月10日\s+周五\s+工作日\s+1\s+08:00\s+20:00\s+11.00\s+0.00\s+\+3.00\s+3.00\s+0.00\s+0.00)",
             R"(2025年10月13日\s+周一\s+工作日\s+调休 2.5 小时)",
             R"(2025年10月14日\s+周二\s+节假日休息\*\s+1\s+09:00\s+12:00\s+2.00\s+0.00\s+0.00\s+2.00)",
             R"(2025年10月20日\s+周一\s+工作日\s+年假 全天)",
             R"(\* 类别为手动标记)",
         })
        EXPECT_TRUE(text.contains(QRegularExpression(QString::fromUtf8(row)))) << row << "\n" << text.toStdString();

    // Wrong usage, told before anything is drawn.
    check(folder_.folder(),
          {"a PDF without its file", {"report", "--format", "pdf"}, "", 2, "", "--format pdf 需要 --output 文件"});
    check(folder_.folder(),
          {"a file for text", {"report", "--output", "x.txt"}, "", 2, "", "--output 只用于 --format pdf"});
}

// hours.ini as a person may edit it: the report reads the break and
// standard day as the 工时统计 window does (reports/tests/HoursWindowTest.cpp
// holds the same files).
// The history tells a live punch from a backdated one; verify passes an
// untouched history with its head and names the entry after which a record
// was changed behind the program's back.
TEST_F(CommandLineTest, HistoryShowsEachPunchsSourceAndVerifyCatchesAChangeWithoutAnEntry) {
    makeFiles();
    ASSERT_EQ(run(folder_.folder(), {"punch", "overtime-start"}).code, 0);
    ASSERT_EQ(run(folder_.folder(), {"punch", "in", "--date", "2026-03-04", "--at", "08:30"}).code, 0);
    const Ran history = run(folder_.folder(), {"history", "--format", "json", "--password-stdin"}, "松树 pine\n");
    ASSERT_EQ(history.code, 0) << history.err;
    const QJsonObject json = QJsonDocument::fromJson(QByteArray::fromStdString(history.out)).object();
    const QJsonArray entries = json["entries"].toArray();
    ASSERT_EQ(entries.size(), 3); // 起始 and the two punches
    EXPECT_EQ(entries[0].toObject()["action"].toString(), "start");
    EXPECT_EQ(entries[0].toObject()["records"].toInt(), 3);
    const QJsonObject live = entries[1].toObject()["source"].toObject();
    EXPECT_EQ(live["kind"].toString(), QStringLiteral("打卡"));
    EXPECT_EQ(live["via"].toString(), QStringLiteral("命令行"));
    const QJsonObject backdated = entries[2].toObject()["source"].toObject();
    EXPECT_EQ(backdated["kind"].toString(), QStringLiteral("补录"));
    EXPECT_EQ(entries[2].toObject()["date"].toString(), "2026-03-04");
    const std::string head = json["head"].toObject()["hash"].toString().toStdString();
    ASSERT_EQ(head.size(), 64u);
    EXPECT_EQ(json["head"].toObject()["entries"].toInt(), 3);

    const Ran dated = run(folder_.folder(),
                          {"history", "--from", "2026-03-04", "--to", "2026-03-04", "--password-stdin"}, "松树 pine\n");
    ASSERT_EQ(dated.code, 0) << dated.err;
    EXPECT_NE(dated.out.find("补录（命令行）  添加第5条记录（2026-03-04）"), std::string::npos) << dated.out;
    EXPECT_EQ(dated.out.find("打卡（命令行）"), std::string::npos) << dated.out;

    check(folder_.folder(), {"intact, with its head and an earlier one's first 16 digits",
                             {"verify", "--head", QString::fromStdString(head), "--head",
                              QString::fromStdString(head.substr(0, 16)).toUpper()},
                             "",
                             0,
                             "修改记录完好：共 3 条，头 " + head,
                             ""});
    check(folder_.folder(), {"a head it does not hold",
                             {"verify", "--head", QString(64, '0')},
                             "",
                             1,
                             "",
                             "修改记录中没有头 " + std::string(64, '0')});
    check(folder_.folder(), {"no head", {"verify", "--head", "12ab"}, "", 2, "", "--head 应是修改记录的哈希"});
    {
        RecordStore store;
        ASSERT_TRUE(OpenWorkLogFile(store));
        FieldValues values(worklog::field::Count);
        values[worklog::field::ClockIn] = FieldValue::OfText("07:00");
        ASSERT_TRUE(store.GoTo(4) && store.Modify(values));
    }
    check(folder_.folder(), {"today's record, punched by entry 2, changed without an entry",
                             {"verify"},
                             "",
                             1,
                             "",
                             "修改记录在第 2 条处不完整：第4条记录在第2条修改记录之后被改动，没有修改记录"});
}

// A journal that appends one entry of its own making after the last: what
// someone with the program's code could add behind its back.
class ForgedEntry : public RecordStore::RecordJournal {
public:
    int begin(const JournalRead* last, const JournalAppend& append) override {
        history::Entry entry;
        entry.number = last ? last->entry.number + 1 : 1;
        entry.change = entry.number;
        entry.previousHash = std::string(history::kNoHash);
        return append({entry.number, 0, 0, 0, history::EncodeEntry(entry)});
    }
    int record(const RecordStore::RecordChangeSeen&, const JournalAppend&) override { return 0; }
    int end(const JournalAppend&) override { return 0; }
};

// verify checks the calendar book's history beside the work log's and tells
// both verdicts, naming the file and the entry that breaks; history
// --calendar prints the book's, each change with its source.
TEST_F(CommandLineTest, VerifyChecksTheCalendarBooksHistoryTooAndHistoryPrintsIt) {
    makeFiles();
    check(folder_.folder(),
          {"no calendar book", {"verify"}, "", 0, "日历记录 CAL.edb：还没有这个文件，没有要校验的修改记录", ""});
    EXPECT_FALSE(std::filesystem::exists(CalendarBookPath())) << "verify never makes a book";
    {
        calendar::CalendarBook book;
        ASSERT_TRUE(book.Open());
        ASSERT_TRUE(book.SetLeave({calendar::MakeDate(2026, 3, 2), calendar::LeaveKind::Annual, 0, "回老家"}));
        ASSERT_TRUE(book.SetHandKind(calendar::MakeDate(2026, 3, 7), reports::DayKind::MakeupWorkday));
        ASSERT_TRUE(book.ImportArrangement(*calendar::ParseArrangementText("2027 元旦 off 0101\n").arrangement,
                                           "假期.json", "abc"));
    }
    const Ran intact = run(folder_.folder(), {"verify"});
    EXPECT_EQ(intact.code, 0) << intact.err;
    EXPECT_NE(intact.out.find("记事簿 MRK.edb：还没有修改记录"), std::string::npos) << intact.out;
    EXPECT_NE(intact.out.find("日历记录 CAL.edb：修改记录完好：共 4 条，头 "), std::string::npos) << intact.out;

    const Ran json =
        run(folder_.folder(), {"history", "--calendar", "--format", "json", "--password-stdin"}, "松树 pine\n");
    ASSERT_EQ(json.code, 0) << json.err;
    const QJsonArray entries =
        QJsonDocument::fromJson(QByteArray::fromStdString(json.out)).object()["entries"].toArray();
    ASSERT_EQ(entries.size(), 4);
    QStringList kinds;
    for (const QJsonValue& entry : entries) kinds << entry.toObject()["source"].toObject()["kind"].toString();
    EXPECT_EQ(kinds, (QStringList{"起始", "录入", "录入", "导入"}));
    const QJsonObject imported = entries[3].toObject()["source"].toObject();
    EXPECT_EQ(imported["file"].toString(), QStringLiteral("假期.json"));
    EXPECT_EQ(imported["sha256"].toString(), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    const Ran dated =
        run(folder_.folder(),
            {"history", "--calendar", "--from", "2026-03-07", "--to", "2026-03-07", "--password-stdin"}, "松树 pine\n");
    ASSERT_EQ(dated.code, 0) << dated.err;
    EXPECT_NE(dated.out.find("录入  添加第2条记录（2026-03-07）"), std::string::npos) << dated.out;
    EXPECT_EQ(dated.out.find("回老家"), std::string::npos) << dated.out;

    const std::string kept = folder_.path("CAL.edb.kept");
    std::filesystem::copy_file(CalendarBookPath(), kept);
    struct Tampering {
        const char* what;
        std::function<bool(RecordStore&)> tamper;
        std::string broken;
    };
    const Tampering tamperings[] = {
        {"a leave mark changed without an entry",
         [](RecordStore& book) {
             FieldValues values(calendarbook::field::Count);
             values[calendarbook::field::Minutes] = FieldValue::OfInteger(60);
             return book.GoTo(1) && book.Modify(values);
         },
         "日历记录 CAL.edb：修改记录在第 2 条处不完整：第1条记录在第2条修改记录之后被改动，没有修改记录"},
        {"an entry forged after the last",
         [](RecordStore& book) {
             ForgedEntry forged;
             return book.Write({}, forged);
         },
         "日历记录 CAL.edb：修改记录在第 5 条处不完整：第5条修改记录与前一条接不上"},
    };
    for (const Tampering& t : tamperings) {
        SCOPED_TRACE(t.what);
        std::filesystem::copy_file(kept, CalendarBookPath(), std::filesystem::copy_options::overwrite_existing);
        {
            RecordStore book;
            ASSERT_TRUE(book.Open(CalendarBookPath(), kCalendarBookAlias, AccessPassword()));
            ASSERT_TRUE(t.tamper(book));
        }
        const Ran broken = run(folder_.folder(), {"verify"});
        EXPECT_EQ(broken.code, 1);
        EXPECT_EQ(broken.out, "");
        EXPECT_NE(broken.err.find(t.broken), std::string::npos) << broken.err;
        EXPECT_NE(broken.err.find("记事簿 MRK.edb：还没有修改记录"), std::string::npos) << "both verdicts told";
    }
}

// The month's evidence package from the command line holds the history of
// the month's records and its 加班说明, its manifest checks with sha256sum,
// and a time-stamp service's reply to its request verifies against that
// manifest in a folder without record files, without a password; a reply
// to a manifest changed since is refused.
TEST_F(CommandLineTest, SyncCarriesAPunchToAnotherProgramFolderThroughTheSyncFolder) {
    makeFiles();
    qs::testing::ScratchFolder home, shared;
    SetProgramDirectory(home.folder());
    makeFiles(false);
    SetProgramDirectory(folder_.folder());
    const QString folder = QString::fromStdString(shared.folder());
    const std::string password = "松树 pine\n";
    const Case cases[] = {
        {"both ways at once", {"sync", "--folder", folder, "--off"}, "", 2, "", "--folder 和 --off 不能一起用"},
        {"a name without a folder", {"sync", "--name", "家里"}, "", 2, "", "--name 只和 --folder 一起用"},
        {"not joined yet", {"sync", "--password-stdin"}, password, 1, "", "还没有选择同步文件夹"},
        {"a folder that is not there",
         {"sync", "--folder", folder + "/没有", "--password-stdin"},
         password,
         1,
         "",
         "同步文件夹不在"},
        {"the office joins and publishes its three days",
         {"sync", "--folder", folder, "--name", "办公室", "--password-stdin"},
         password,
         0,
         "本机名称：办公室\n合并了其他电脑的 0 条修改，发布了本机的 3 条修改",
         ""},
    };
    for (const Case& c : cases) check(folder_.folder(), c);
    check(home.folder(), {"home joins and takes them",
                          {"sync", "--folder", folder, "--name", "家里", "--password-stdin"},
                          password,
                          0,
                          "合并了其他电脑的 3 条修改，发布了本机的 0 条修改",
                          ""});
    check(home.folder(), {"a wrong password", {"sync", "--password-stdin"}, "柏树\n", 1, "", "密码错误"});

    ASSERT_EQ(run(folder_.folder(), {"punch", "in", "--date", "2026-03-04", "--at", "08:30"}).code, 0);
    awaitFolder(folder_.folder()); // the day's backup reads the book until it is done
    {
        calendar::CalendarBook book;
        ASSERT_TRUE(book.Open());
        ASSERT_TRUE(book.SetLeave({calendar::MakeDate(2026, 3, 5), calendar::LeaveKind::Annual, 0, ""}));
    }
    check(folder_.folder(), {"the punch and the leave published",
                             {"sync", "--password-stdin"},
                             password,
                             0,
                             "发布了本机的 1 条修改\n日历记录：合并了其他电脑的 0 条修改，发布了本机的 1 条修改",
                             ""});
    check(home.folder(), {"the punch and the leave taken",
                          {"sync", "--password-stdin"},
                          password,
                          0,
                          "合并了其他电脑的 1 条修改，发布了本机的 0 条修改\n日历记录：合并了其他电脑的 1 条修改",
                          ""});
    {
        SetProgramDirectory(home.folder());
        calendar::CalendarBook book;
        ASSERT_TRUE(book.Open());
        EXPECT_EQ(book.leaveMarks().size(), 1u);
        SetProgramDirectory(folder_.folder());
    }
    check(home.folder(), {"the book's history verifies", {"verify"}, "", 0, "日历记录", ""});
    const Ran history = run(home.folder(), {"history", "--password-stdin"}, password);
    ASSERT_EQ(history.code, 0) << history.err;
    EXPECT_NE(history.out.find("同步（办公室）"), std::string::npos) << history.out;
    check(home.folder(), {"the history verifies", {"verify"}, "", 0, "修改记录完好", ""});

    check(home.folder(), {"off", {"sync", "--off"}, "", 0, "已停止同步", ""});
    check(home.folder(),
          {"off means not joined", {"sync", "--password-stdin"}, password, 1, "", "还没有选择同步文件夹"});
}

TEST_F(CommandLineTest, TheEvidencePackageHoldsTheHistoryAndItsStampedManifestVerifies) {
    using evidence::testing::Quoted;
    using evidence::testing::RunTool;
    evidence::testing::TestTimeStampService service;
    if (evidence::testing::OpenSslTool().empty()) GTEST_SKIP() << "openssl is not installed";
    ASSERT_TRUE(service.made());
    makeFiles();
    {
        calendar::CalendarBook book;
        ASSERT_TRUE(book.Open());
        ASSERT_TRUE(book.SetOvertimeNote(
            {calendar::MakeDate(2026, 3, 3), "张经理", calendar::OvertimeChannel::Spoken, "盘点仓库"}));
    }
    ASSERT_EQ(run(folder_.folder(), {"punch", "out", "--date", "2026-03-03", "--at", "18:30", "--replace"}).code, 0);
    const std::string zip = folder_.path("三月存证包.zip");
    const Ran exported = run(folder_.folder(),
                             {"export", "--format", "evidence", "--month", "2026-03", "--output",
                              QString::fromStdString(zip), "--password-stdin"},
                             "松树 pine\n");
    ASSERT_EQ(exported.code, 0) << exported.err;
    const std::string out = folder_.path("package");
    ASSERT_EQ(RunTool("/usr/bin/python3 -m zipfile -e " + Quoted(zip) + " " + Quoted(out)).code, 0);
    const evidence::testing::ToolRun checked = RunTool("sha256sum -c manifest.sha256", out);
    EXPECT_EQ(checked.code, 0) << checked.output;
    for (const char* name : {"修改记录-2026年3月.json", "加班说明-2026年3月.json", "记录-2026年3月.csv"})
        EXPECT_NE(checked.output.find(std::string(name) + ": OK"), std::string::npos) << name << checked.output;
    const QJsonObject history =
        QJsonDocument::fromJson(
            QByteArray::fromStdString(evidence::testing::FileBytes(out + "/修改记录-2026年3月.json")))
            .object();
    const QJsonArray entries = history["entries"].toArray();
    ASSERT_EQ(entries.size(), 1) << "the punch of 3 March; not 起始, which has no date";
    EXPECT_EQ(entries[0].toObject()["source"].toObject()["kind"].toString(), QStringLiteral("补录"));
    EXPECT_EQ(entries[0].toObject()["date"].toString(), "2026-03-03");
    EXPECT_EQ(history["head"].toObject()["entries"].toInt(), 2);
    EXPECT_NE(evidence::testing::FileBytes(out + "/加班说明-2026年3月.json").find("盘点仓库"), std::string::npos);

    const std::string reply = out + "/manifest.sha256.tsr";
    evidence::testing::PutFile(reply, service.stamp(evidence::testing::FileBytes(out + "/manifest.sha256.tsq")));
    qs::testing::ScratchFolder elsewhere; // no record files: the check never looks at a folder
    const QString manifest = QString::fromStdString(out + "/manifest.sha256");
    const QString stamped = QString::fromStdString(reply);
    check(elsewhere.folder(), {"the reply to the package's request",
                               {"verify", "--timestamp", stamped, manifest},
                               "",
                               0,
                               "状态：已批准\n摘要：与清单的 SHA-256 一致",
                               ""});
    check(elsewhere.folder(), {"with a head",
                               {"verify", "--timestamp", stamped, manifest, "--head", QString(16, 'a')},
                               "",
                               2,
                               "",
                               "--timestamp 不能和 --head 一起用"});
    check(elsewhere.folder(), {"without the manifest", {"verify", "--timestamp", stamped}, "", 2, "", "清单"});
    writeFile(out + "/manifest.sha256", evidence::testing::FileBytes(out + "/manifest.sha256") + "\n");
    const Ran changed = run(elsewhere.folder(), {"verify", "--timestamp", stamped, manifest});
    EXPECT_EQ(changed.code, 1);
    EXPECT_NE(changed.out.find("摘要：与清单的 SHA-256 不一致"), std::string::npos) << changed.out;
}

// A day punched live, one punched for an earlier date and one imported,
// each with its source in the history; the report's days (JSON, and the
// month sheet read back by pdftotext) mark the backdated and the imported
// ones 事后录入 and not the live one nor those from before the history; the
// sheet ends with the history and the head, its QR code read by zbarimg.
TEST_F(CommandLineTest, TheReportsMarkWhatWasEnteredAfterItsDayAndTheSheetEndsWithTheHistory) {
    using evidence::testing::Quoted;
    using evidence::testing::RunTool;
    for (const char* tool : {"pdftotext", "pdftoppm", "zbarimg"})
        if (RunTool(std::string("command -v ") + tool).code != 0) GTEST_SKIP() << tool << " is missing";
    makeFiles();
    const std::string password = "松树 pine\n";
    const std::string csv = folder_.path("三月三日.csv");
    ASSERT_EQ(run(folder_.folder(),
                  {"export", "--format", "csv", "--output", QString::fromStdString(csv), "--from", "2026-03-03", "--to",
                   "2026-03-03", "--password-stdin"},
                  password)
                  .code,
              0);
    std::string rows = evidence::testing::FileBytes(csv);
    for (std::size_t at = rows.find("2026-03-03"); at != std::string::npos; at = rows.find("2026-03-03", at))
        rows.replace(at, 10, "2026-03-10");
    writeFile(csv, rows);
    ASSERT_EQ(run(folder_.folder(), {"punch", "in"}).code, 0);
    ASSERT_EQ(run(folder_.folder(), {"punch", "out", "--date", "2026-03-02", "--at", "18:00", "--replace"}).code, 0);
    const Ran imported = run(folder_.folder(), {"import", QString::fromStdString(csv), "--password-stdin"}, password);
    ASSERT_EQ(imported.code, 0) << imported.err;

    const Ran history = run(folder_.folder(), {"history", "--format", "json", "--password-stdin"}, password);
    ASSERT_EQ(history.code, 0) << history.err;
    const QJsonObject json = QJsonDocument::fromJson(QByteArray::fromStdString(history.out)).object();
    QStringList sources;
    for (const QJsonValue entry : json["entries"].toArray())
        sources << entry.toObject()["date"].toString() + " " + entry.toObject()["source"].toObject()["kind"].toString();
    const QString today = QString::fromStdString(isoText(QDate::currentDate()));
    EXPECT_EQ(sources, (QStringList{" 起始", today + " 打卡", "2026-03-02 补录", "2026-03-10 导入"}));

    const auto lateFlags = [&](const QStringList& range) {
        const Ran report =
            run(folder_.folder(), QStringList{"report", "--format", "json", "--password-stdin"} + range, password);
        EXPECT_EQ(report.code, 0) << report.err;
        QMap<QString, QString> flags;
        for (const QJsonValue day :
             QJsonDocument::fromJson(QByteArray::fromStdString(report.out)).object()["days"].toArray()) {
            QStringList late;
            for (const QJsonValue flag : day.toObject()["flags"].toArray())
                if (flag.toString().startsWith(QStringLiteral("事后"))) late << flag.toString();
            flags[day.toObject()["date"].toString()] = late.join("；");
        }
        return flags;
    };
    EXPECT_EQ(lateFlags({"--month", "2026-03"}), (QMap<QString, QString>{{"2026-03-02", QStringLiteral("事后录入")},
                                                                         {"2026-03-03", ""},
                                                                         {"2026-03-10", QStringLiteral("事后录入")}}));
    EXPECT_EQ(lateFlags({"--from", today, "--to", today}), (QMap<QString, QString>{{today, ""}}));

    const std::string sheet = folder_.path("三月.pdf");
    const Ran written = run(folder_.folder(),
                            {"report", "--month", "2026-03", "--format", "pdf", "--output",
                             QString::fromStdString(sheet), "--password-stdin"},
                            password);
    ASSERT_EQ(written.code, 0) << written.err;
    const std::string text = RunTool("pdftotext -layout " + Quoted(sheet) + " -").output;
    for (const char* said : {"事后录入", "修改记录", "补录（命令行）", "导入（三月三日.csv"})
        EXPECT_NE(text.find(said), std::string::npos) << said << "\n" << text;
    EXPECT_EQ(text.find("打卡（命令行）"), std::string::npos) << "today's punch is not March's\n" << text;
    const std::string head = json["head"].toObject()["hash"].toString().toStdString();
    EXPECT_NE(text.find(head), std::string::npos) << text;
    ASSERT_EQ(RunTool("pdftoppm -r 150 -png " + Quoted(sheet) + " " + Quoted(folder_.path("page"))).code, 0);
    EXPECT_EQ(
        RunTool("for page in page*.png; do zbarimg --quiet --raw \"$page\" 2>/dev/null; done; true", folder_.folder())
            .output,
        head + "\n");
}

TEST_F(CommandLineTest, TheReportReadsAHandEditedSettingsFileAsTheWindowDoes) {
    makeFiles();
    const struct {
        const char* text;
        int breakMinutes, standardMinutes;
    } cases[] = {
        {"[hours]\nbreakMinutes=30\nstandardMinutes=450\n", 30, 450},
        {"[hours]\nstandardMinutes=\"420\"\n", 0, 420},
        {"[hours]\nbreakMinutes = 30 # half an hour\nstandardMinutes = 420 ; seven hours\n", 30, 420},
        {"\xEF\xBB\xBF; edited by hand\r\n[hours]\r\nbreakMinutes=45\r\nstandardMinutes=420\r\n", 45, 420},
        {"[hours]\nbreakMinutes=4.5\nstandardMinutes=420x\n", 0, 480},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        {
            QFile settings(QString::fromStdString(folder_.path("hours.ini")));
            ASSERT_TRUE(settings.open(QIODevice::WriteOnly | QIODevice::Truncate));
            settings.write(c.text);
        }
        const Ran ran = run(folder_.folder(), {"report", "--month", "2026-03", "--format", "json", "--password-stdin"},
                            "松树 pine\n");
        ASSERT_EQ(ran.code, 0) << ran.err;
        const QJsonObject json = QJsonDocument::fromJson(QByteArray::fromStdString(ran.out)).object();
        EXPECT_EQ(json["break_minutes"].toInt(), c.breakMinutes);
        EXPECT_EQ(json["standard_minutes"].toInt(), c.standardMinutes);
    }
}

// The desktop entry's actions, as a launcher runs them: the program named in
// the entry (copied into the record folder, where it finds its files) with
// the arguments of the action.
TEST_F(CommandLineTest, TheDesktopEntrysActionsPunch) {
    makeFiles();
    QFile entry(QStringLiteral(QS_DESKTOP_ENTRY));
    ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(entry.readAll()).split('\n');
    const QString program = QStringLiteral(QS_PROGRAM_EXECUTABLE);
    const QString copy = QString::fromStdString(folder_.path("qingsong"));
    ASSERT_TRUE(QFile::copy(program, copy));
    EXPECT_TRUE(lines.contains("Actions=punch-in;punch-out;"));

    const std::pair<const char*, const char*> actions[] = {{"punch-in", "上班打卡"}, {"punch-out", "下班打卡"}};
    for (const auto& [action, name] : actions) {
        SCOPED_TRACE(action);
        const qsizetype at = lines.indexOf(QStringLiteral("[Desktop Action %1]").arg(action));
        ASSERT_GE(at, 0);
        ASSERT_LT(at + 2, lines.size());
        EXPECT_EQ(lines[at + 1], QStringLiteral("Name=") + QString::fromUtf8(name));
        QString exec = lines[at + 2];
        ASSERT_TRUE(exec.startsWith(QStringLiteral("Exec=\"") + program + "\" "));
        QStringList arguments = exec.mid(QStringLiteral("Exec=\"").size() + program.size() + 2).split(' ');
        // Yesterday is open, but today's clock-in comes first, so the
        // clock-out is today's without a question.
        QProcess process;
        process.start(copy, arguments);
        ASSERT_TRUE(process.waitForFinished(30000));
        EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
        EXPECT_NE(process.readAllStandardOutput().toStdString().find(name), std::string::npos);
    }
    int count = 0;
    const DayRecord today = qs::testing::ReadBack(4, &count);
    EXPECT_EQ(count, 4);
    EXPECT_EQ(today.workDate, dateOf(QDate::currentDate()));
    EXPECT_FALSE(today.clockIn.empty());
    EXPECT_FALSE(today.clockOut.empty());
}

// Whether a process whose arguments hold `name` still runs (the helper that
// shows a punch's notification runs for a moment); waits up to ten seconds
// for none to.
bool noneRuns(const std::string& name) {
    for (int waited = 0; waited < 10000; waited += 50) {
        bool found = false;
        for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
            std::ifstream file(entry.path() / "cmdline", std::ios::binary);
            const std::string line((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
            if (line.find(name) != std::string::npos) found = true;
        }
        if (!found) return true;
        usleep(50000);
    }
    return false;
}

// A punch run where no terminal shows its output (a desktop key) shows its
// result, or its refusal, as a desktop notification too: on a private
// session bus with the end-to-end runs' notification service. With no
// service on the bus it says nothing more.
TEST_F(CommandLineTest, APunchOffATerminalIsShownAsANotification) {
    makeFiles();
    QProcess bus;
    bus.start(QStringLiteral("dbus-daemon"), {"--session", "--nofork", "--nopidfile", "--print-address=1"});
    ASSERT_TRUE(bus.waitForReadyRead(10000));
    const QString address = QString::fromUtf8(bus.readLine()).trimmed();
    QProcessEnvironment desktop = commandEnvironment();
    desktop.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), address);
    QProcess service;
    service.setProcessEnvironment(desktop);
    service.start(QStringLiteral(QS_NOTIFICATION_SERVICE));
    ASSERT_TRUE(service.waitForReadyRead(10000));
    ASSERT_EQ(service.readLine().toStdString(), "ready\n");
    const auto punch = [&](const QProcessEnvironment& environment) {
        QProcess process;
        start(process, folder_.folder(), {"punch", "in", "--date", "2026-03-09", "--at", "08:00"}, environment);
        return finished(process);
    };
    const Ran landed = punch(desktop);
    EXPECT_EQ(landed.code, 0);
    EXPECT_EQ(landed.err, "");
    ASSERT_TRUE(service.waitForReadyRead(10000));
    EXPECT_EQ(service.readLine().toStdString(), "1\t上班打卡\t上班打卡 2026-03-09 08:00（新记录，第 4 条）\t\n");
    const Ran refused = punch(desktop);
    EXPECT_EQ(refused.code, 1);
    ASSERT_TRUE(service.waitForReadyRead(10000));
    EXPECT_EQ(service.readLine().toStdString(),
              "2\t上班打卡\t2026-03-09 已有上班时间 08:00，没有改动；要换成 08:00 请加 --replace\t\n");
    EXPECT_EQ(refused.err, "2026-03-09 已有上班时间 08:00，没有改动；要换成 08:00 请加 --replace\n");
    // --notify asks for it anywhere, first too.
    QProcess asked;
    start(asked, folder_.folder(), {"--notify", "punch", "in", "--date", "2026-03-09", "--at", "08:00"}, desktop);
    EXPECT_EQ(finished(asked).err, refused.err);
    ASSERT_TRUE(service.waitForReadyRead(10000));
    EXPECT_EQ(service.readLine().toStdString().substr(0, 2), "3\t");

    service.kill();
    service.waitForFinished();
    const Ran unseen = punch(desktop);
    EXPECT_EQ(unseen.code, 1);
    EXPECT_EQ(unseen.err, refused.err) << "no service: nothing more is said";
    EXPECT_TRUE(noneRuns("qingsong-notice")) << "the notification's helper ends";
    bus.kill();
    bus.waitForFinished();
    const Ran noBus = punch(desktop);
    EXPECT_EQ(noBus.code, 1);
    EXPECT_EQ(noBus.err, refused.err) << "no bus: nothing more is said";
}

// Without a command the program is the windows, the executable beside it;
// where that is missing it says so instead of doing nothing. The windows
// are given the toolkit's options alone; an unknown option, first or not,
// is wrong usage, and no window is tried.
TEST_F(CommandLineTest, WithoutACommandItStartsTheWindowsBesideIt) {
    const QString copy = QString::fromStdString(folder_.path("qingsong"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(QS_PROGRAM_EXECUTABLE), copy));
    const QStringList wrong[] = {{"--verbose", "status"},
                                 {"-version"},
                                 {"--verbose"},
                                 {"-platform", "offscreen", "--verbose"},
                                 {"-home", folder_.folder().c_str(), "status"}};
    for (const QStringList& arguments : wrong) {
        SCOPED_TRACE(arguments.join(' ').toStdString());
        QProcess process;
        process.start(copy, arguments);
        ASSERT_TRUE(process.waitForFinished(30000));
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(process.exitCode(), 2);
        const std::string err = process.readAllStandardError().toStdString();
        EXPECT_NE(err.find("未知选项："), std::string::npos) << err;
        EXPECT_EQ(err.find("窗口"), std::string::npos) << err;
    }
    for (const QStringList& arguments :
         {QStringList{}, QStringList{"-platform", "offscreen"}, QStringList{"--platform", "offscreen", "-reverse"},
          QStringList{"-style=fusion", "-qwindowtitle", "青松"}}) {
        QProcess process;
        process.start(copy, arguments);
        ASSERT_TRUE(process.waitForFinished(30000));
        EXPECT_EQ(process.exitCode(), 1);
        EXPECT_EQ(process.readAllStandardError().toStdString(), "无法启动" + std::string(kProgramName) + "的窗口：" +
                                                                    folder_.path("qingsong-windows") +
                                                                    "：No such file or directory\n");
    }
    // The help and the commands other than punch and status are run by the
    // windows' executable too: without it, they say so plainly.
    for (const QStringList& arguments : {QStringList{"--help"}, QStringList{"backups", "--password-stdin"},
                                         QStringList{"export", "--format", "csv", "--output", "x.csv"}}) {
        SCOPED_TRACE(arguments.join(' ').toStdString());
        QProcess process;
        process.start(copy, arguments);
        ASSERT_TRUE(process.waitForFinished(30000));
        EXPECT_EQ(process.exitCode(), 1);
        EXPECT_TRUE(process.readAllStandardOutput().isEmpty());
        EXPECT_EQ(process.readAllStandardError().toStdString(),
                  "无法执行这个命令：无法启动 " + folder_.path("qingsong-windows") + "：No such file or directory\n");
    }
}

// `qingsong` starts with the libraries punch and status use alone: neither
// Qt nor the libraries of the exports, imports, reports, passwords and
// syncing are loaded for a punch.
TEST_F(CommandLineTest, TheCommandLineStartsWithoutQtAndTheFormatLibraries) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LD_TRACE_LOADED_OBJECTS"), QStringLiteral("1"));
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(QS_PROGRAM_EXECUTABLE), {QStringLiteral("--version")});
    ASSERT_TRUE(process.waitForFinished(30000));
    ASSERT_EQ(process.exitCode(), 0);
    const std::string loaded = process.readAllStandardOutput().toStdString();
    ASSERT_NE(loaded.find("libsqlite3.so"), std::string::npos) << loaded;
    for (const char* library :
         {"libQt6", "libglib", "libpcre2", "libdouble-conversion", "libzstd", "libgomp", "libb2", "libxlsxwriter",
          "libical", "libcsv", "libzip", "libminizip", "libgmp", "libcrypto", "libargon2"})
        EXPECT_EQ(loaded.find(library), std::string::npos) << library << " in\n" << loaded;
}

// A --home folder that cannot be used is refused with the reason, exit 1,
// whoever runs the command and whatever the folder is: never an exception
// (an abort), never a file left in it. The program runs as the test user
// (nobody under root); the folders of another user are root's, which only a
// run as root can make.
TEST_F(CommandLineTest, HomeFoldersThatCannotBeUsedAreRefusedPlainly) {
    namespace fs = std::filesystem;
    const fs::path base = folder_.folder();
    ASSERT_EQ(::chmod(base.c_str(), 0755), 0);
    const auto programFolder = [&](const char* name, mode_t mode) {
        const fs::path folder = base / name;
        fs::create_directories(folder);
        SetProgramDirectory(folder.string());
        makeFiles();
        SetProgramDirectory(folder_.folder());
        EXPECT_EQ(::chmod(folder.c_str(), mode), 0);
        return folder.string();
    };
    const std::string mine = programFolder("mine", 0700);
    giveToTestUser(mine);
    fs::create_symlink(mine, base / "link-to-mine");
    fs::create_symlink(base / "none", base / "dangling");
    writeFile((base / "a-file").string(), "x");
    fs::create_directory(base / "closed-to-me");
    giveToTestUser(base / "closed-to-me");
    ASSERT_EQ(::chmod((base / "closed-to-me").c_str(), 0), 0);

    struct Case {
        const char* what;
        std::string home;
        int code;
        std::string err;
        bool asRoot = false; // run as root, not as the test user
    };
    std::vector<Case> cases = {
        {"a folder that is not there", (base / "none").string(), 1, "文件夹不存在：" + (base / "none").string()},
        {"a link to nothing", (base / "dangling").string(), 1, "文件夹不存在："},
        {"a file", (base / "a-file").string(), 1, "不是文件夹：" + (base / "a-file").string()},
        {"a folder of the user's closed to the user", (base / "closed-to-me").string(), 1,
         "无法进入文件夹：" + (base / "closed-to-me").string() + "（没有权限）"},
        {"a link to the user's own program folder", (base / "link-to-mine").string(), 0, ""},
    };
    std::string theirs;
    if (asRoot()) {
        // Root's folders, to the test user another user's.
        const std::string closed = programFolder("roots-closed", 0700);
        const std::string inner = (fs::path(closed) / "inner").string();
        fs::create_directory(inner);
        giveToTestUser(inner);
        fs::create_symlink(closed, base / "link-to-roots");
        cases.push_back(
            {"another user's closed program folder", closed, 1, "文件夹属于另一个用户（uid 0）：" + closed});
        cases.push_back({"a link to it", (base / "link-to-roots").string(), 1, "文件夹属于另一个用户（uid 0）"});
        cases.push_back({"a folder of the user's inside it", inner, 1, "无法查看文件夹：" + inner + "（没有权限）"});
        // Root at a user's program folder: it leaves nothing of root's there.
        theirs = programFolder("users", 0755);
        giveToTestUser(theirs);
        cases.push_back({"root at the user's program folder", theirs, 1,
                         "文件夹属于另一个用户（uid " + std::to_string(testUser()) + "）：" + theirs, true});
    } else {
        std::cout << "[ NOTE ] another user's folders need a run as root; those cases are left out\n";
    }
    const FolderState mineBefore = stateOf(mine);
    const FolderState theirsBefore = theirs.empty() ? FolderState{} : stateOf(theirs);
    for (const Case& c : cases) {
        for (const QStringList& command : {QStringList{"status", "--date", "2026-03-02"},
                                           QStringList{"punch", "in", "--date", "2026-03-09", "--at", "08:00"}}) {
            SCOPED_TRACE(std::string(c.what) + ": " + command.join(' ').toStdString());
            const Ran ran = run(c.home, command, {}, true, c.asRoot ? std::nullopt : runningAsTestUser());
            EXPECT_EQ(ran.code, c.code) << ran.err;
            EXPECT_NE(ran.err.find(c.err), std::string::npos) << ran.err;
            if (c.code != 0) {
                EXPECT_EQ(ran.out, "");
            }
        }
    }
    // The link led to the user's records, which the punch changed.
    EXPECT_NE(stateOf(mine), mineBefore);
    SetProgramDirectory(mine);
    int count = 0;
    EXPECT_EQ(qs::testing::ReadBack(4, &count).clockIn, "08:00");
    EXPECT_EQ(count, 4);
    if (!theirs.empty()) {
        EXPECT_EQ(stateOf(theirs), theirsBefore);
    }
}

// A folder that holds no record files is no program folder: whatever is
// asked there, and however wrongly, it keeps its mode and gets no lock file;
// in a program folder, wrong usage touches nothing either.
TEST_F(CommandLineTest, FoldersThatAreNoProgramFolderAreLeftAsTheyWere) {
    namespace fs = std::filesystem;
    const fs::path base = folder_.folder();
    const std::string plain = (base / "plain").string();
    fs::create_directory(plain);
    ASSERT_EQ(::chmod(plain.c_str(), 0755), 0);
    writeFile((fs::path(plain) / "notes.txt").string(), "my notes");
    const std::string shared = (base / "like-tmp").string();
    fs::create_directory(shared);
    ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
    const std::string program = (base / "program").string();
    fs::create_directory(program);
    SetProgramDirectory(program);
    makeFiles();
    ASSERT_EQ(::chmod(program.c_str(), 0755), 0);

    const std::string password = "松树 pine\n";
    struct Case {
        QStringList arguments;
        int code;
        const char* err;
    };
    const Case refused[] = {
        {{"status"}, 1, "找不到记事簿文件"},
        {{"punch", "in"}, 1, "找不到记事簿文件"},
        {{"backup", "--password-stdin"}, 1, "找不到用户文件"},
        {{"report", "--password-stdin"}, 1, "找不到用户文件"},
        {{"export", "--format", "csv", "--output", QString::fromStdString(folder_.path("x.csv")), "--password-stdin"},
         1,
         "找不到用户文件"},
    };
    const Case wrongUsage[] = {
        {{"report", "--month", "2026-13"}, 2, "月份应写成 YYYY-MM"},
        {{"report", "--break", "-5"}, 2, "--break 应是"},
        {{"export", "--format", "pdf", "--output", "x.pdf"}, 2, "--format 应是"},
        {{"export", "--format", "csv"}, 2, "export 需要 --output 文件"},
        {{"import", QString::fromStdString(folder_.path("x.csv")), "--encoding", "latin1"}, 2, "--encoding 应是"},
        {{"punch", "sideways"}, 2, "punch 后面要写"},
        {{"status", "--at", "08:00"}, 2, "status 不接受选项 --at"},
        {{"frob"}, 2, "未知命令"},
    };
    for (const std::string& home : {plain, shared, program}) {
        const FolderState before = stateOf(home);
        std::vector<Case> cases(std::begin(wrongUsage), std::end(wrongUsage));
        if (home != program) cases.insert(cases.end(), std::begin(refused), std::end(refused));
        for (const Case& c : cases) {
            SCOPED_TRACE(home + ": " + c.arguments.join(' ').toStdString());
            const Ran ran = run(home, c.arguments, password);
            EXPECT_EQ(ran.code, c.code) << ran.err;
            EXPECT_NE(ran.err.find(c.err), std::string::npos) << ran.err;
            EXPECT_EQ(stateOf(home), before);
        }
    }
    // And the program folder is closed to others, and locked, by a command it runs.
    EXPECT_EQ(run(program, {"status"}).code, 0);
    EXPECT_EQ(modeOf(program), 0700u);
    EXPECT_TRUE(fs::exists(fs::path(program) / ("." + std::string(kProgramName) + ".lock")));
}

// A day left open before the last working day, by the user's calendar book,
// is asked about as the windows ask: here the day before yesterday, with
// yesterday marked as a day off and that day as a day worked.
TEST_F(CommandLineTest, AClockOutAsksAboutTheDayLeftOpenSinceTheLastWorkingDay) {
    const QDate today = QDate::currentDate();
    const QDate open = today.addDays(-2);
    qs::testing::MakeWorkLogFile(1,
                                 [&](int) { return qs::testing::ValuesOf(day(dateOf(open), "08:05"), dateOf(open)); });
    {
        calendar::CalendarBook book;
        ASSERT_TRUE(book.Open());
        const auto date = [](const QDate& d) { return calendar::MakeDate(d.year(), d.month(), d.day()); };
        ASSERT_TRUE(book.SetHandKind(date(today.addDays(-1)), reports::DayKind::HolidayBreak));
        ASSERT_TRUE(book.SetHandKind(date(open), reports::DayKind::MakeupWorkday));
    }
    const Case cases[] = {
        {"下班打卡 asks which day",
         {"punch", "out"},
         "",
         1,
         "",
         isoText(open) + " 有上班时间 08:05 而没有下班时间：这次下班打卡记在哪一天？请加 --date " + isoText(open) +
             " 或 --date " + isoText(today)},
        {"the day chosen",
         {"punch", "out", "--date", QString::fromStdString(isoText(open)), "--at", "18:00"},
         "",
         0,
         "下班打卡 " + isoText(open) + " 18:00（第 1 条记录）",
         ""},
    };
    for (const Case& c : cases) check(folder_.folder(), c);
    int count = 0;
    EXPECT_EQ(qs::testing::ReadBack(1, &count).clockOut, "18:00");
    EXPECT_EQ(count, 1);
}

// The file's extension names its format, as in 导出…: another format's
// extension is replaced, a name without one gets it, and the command says so.
TEST_F(CommandLineTest, ExportGivesTheFileTheExtensionOfItsFormat) {
    makeFiles();
    struct Case {
        const char* format;
        const char* given;
        const char* written;
    };
    const Case cases[] = {
        {"xlsx", "y.csv", "y.xlsx"},
        {"csv", "x", "x.csv"},
        {"ics", "notes.txt", "notes.txt.ics"},
        {"csv", "same.CSV", "same.CSV"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.given);
        const std::string given = folder_.path(c.given), written = folder_.path(c.written);
        const Ran ran =
            run(folder_.folder(),
                {"export", "--format", c.format, "--output", QString::fromStdString(given), "--password-stdin"},
                "松树 pine\n");
        EXPECT_EQ(ran.code, 0) << ran.err;
        EXPECT_EQ(ran.out, "已导出 3 条记录到 " + written + "\n");
        EXPECT_EQ(ran.err, given == written
                               ? ""
                               : "文件名的扩展名与格式 " + std::string(c.format) + " 不符，已改为 " + written + "\n");
        EXPECT_TRUE(std::filesystem::exists(written));
        if (given != written) {
            EXPECT_FALSE(std::filesystem::exists(given));
        }
    }
}

// A backups folder left by a run as root stops the backups; each punch says
// why, and still lands.
TEST_F(CommandLineTest, APunchSaysWhyItsBackupCannotBeTaken) {
    if (!asRoot()) GTEST_SKIP() << "another user's folder needs a run as root";
    makeFiles();
    const std::string backups = folder_.path("backups");
    std::filesystem::create_directory(backups);
    ASSERT_EQ(::chown(backups.c_str(), testUser(), testUser()), 0);
    const Ran ran = run(folder_.folder(), {"punch", "in", "--date", "2026-03-04", "--at", "08:00"});
    EXPECT_EQ(ran.code, 0);
    EXPECT_NE(ran.out.find("上班打卡 2026-03-04 08:00"), std::string::npos) << ran.out;
    EXPECT_EQ(ran.err, "自动备份失败：" + backups + " 属于另一个用户（uid " + std::to_string(testUser()) +
                           "），程序不会使用它：请把它交还给当前用户，或者移走它\n");
}

// A punch on a folder with nothing left to finish (no restore cut short)
// writes and syncs nothing before its own commit: the first change to the
// folder is the record file's journal.
TEST_F(CommandLineTest, APunchSyncsNothingBeforeItsCommit) {
    makeFiles();
    // The day's backup is taken after the first punch; the traced punch,
    // which waits for it, takes none.
    ASSERT_EQ(run(folder_.folder(), {"punch", "in", "--date", "2026-03-04", "--at", "08:00"}).code, 0);
    const std::string log = folder_.folder() + ".trace";
    QProcessEnvironment environment = commandEnvironment();
    environment.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(QS_TRACE_SHIM));
    environment.insert(QStringLiteral("QS_TRACE_DIR"), QString::fromStdString(folder_.folder()));
    environment.insert(QStringLiteral("QS_TRACE_LOG"), QString::fromStdString(log));
    QProcess process;
    start(process, folder_.folder(), {"punch", "out", "--date", "2026-03-04", "--at", "17:00"}, environment);
    const Ran ran = finished(process);
    ASSERT_EQ(ran.code, 0) << ran.err;

    std::ifstream in(log, std::ios::binary);
    std::vector<std::pair<uint32_t, std::string>> events;
    TraceEvent event{};
    while (in.read(reinterpret_cast<char*>(&event), sizeof event)) {
        std::string name(event.nameLength, '\0');
        in.read(name.data(), event.nameLength);
        in.ignore(static_cast<std::streamsize>(event.otherLength + event.size));
        events.emplace_back(event.kind, name);
    }
    std::filesystem::remove(log);
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.front(), std::make_pair(uint32_t{kTraceCreate}, std::string("MRK.edb-journal")))
        << events.front().first << " " << events.front().second;
    int folderSyncs = 0;
    for (const auto& [kind, name] : events) folderSyncs += kind == kTraceSyncFolder;
    EXPECT_GT(folderSyncs, 0) << "the commit syncs the folder";
}

} // namespace
} // namespace qs::cli
