// The command line as a script or a person at a terminal meets it: the
// built program run as a subprocess on real record files, each command with
// its exit code, its output and what it left in the files.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include <QDate>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStringList>

#include "accounts/core/PasswordDigest.h"
#include "calendar/core/CalendarBook.h"
#include "reports/core/DayKind.h"
#include "reports/core/HoursCalendar.h"
#include "reports/core/HoursRows.h"
#include "reports/core/HoursTotals.h"
#include "reports/core/WorkLog.h"
#include "store/Gbk.h"
#include "store/ProgramConstants.h"
#include "store/RecordFiles.h"
#include "store/testing/SampleWorkLog.h"
#include "store/testing/ScratchFolder.h"

namespace qs::cli {
namespace {

using qs::testing::DayRecord;

struct Ran {
    int code = -1;
    std::string out, err;
};

Ran run(const std::string& home, const QStringList& arguments, const std::string& input = {}, bool withHome = true) {
    QProcess process;
    QStringList all = arguments;
    if (withHome) all << "--home" << QString::fromStdString(home);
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
        {"the punches were backed up as the file closed",
         {"backup", "--password-stdin"},
         "松树 pine\n",
         0,
         "记录没有变化",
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

TEST_F(CommandLineTest, ARunningProgramOnTheFolderKeepsTheCommandOff) {
    makeFiles();
    // The windows on this folder hold the lock of its lock file.
    const std::string lockPath =
        (std::filesystem::path(folder_.folder()) / ("." + std::string(kProgramName) + ".lock")).string();
    const int lock = open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(lock, 0);
    ASSERT_EQ(flock(lock, LOCK_EX | LOCK_NB), 0);
    const Ran refused = run(folder_.folder(), {"punch", "in"});
    close(lock);
    EXPECT_EQ(refused.code, 1);
    EXPECT_NE(refused.err.find("正在使用这个文件夹的记录"), std::string::npos) << refused.err;
    int count = 0;
    qs::testing::ReadBack(1, &count);
    EXPECT_EQ(count, 3);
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
         R"({"date": "2026-03-02", "weekday": 1, "kind": "workday", "records": 1, "worked_minutes": 480, )"
         R"("overtime_minutes": {"150": 0, "200": 0, "300": 0}, "leave": null, "flags": []}, )"
         R"({"date": "2026-03-03", "weekday": 2, "kind": "workday", "records": 1, "worked_minutes": 480, )"
         R"("overtime_minutes": {"150": 0, "200": 0, "300": 0}, "leave": null, "flags": []}], )"
         R"("totals": {"days_worked": 2, "worked_minutes": 960, "overtime_minutes": {"150": 0, "200": 0, "300": 0}, )"
         R"("unreadable_days": 0, "flags": []}, "in_lieu_balance_minutes": 0, )"
         R"("annual_leave": {"year": 2026, "taken_minutes": 0, "allowance_days": 5}, "leave": []})"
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
         "\n加班按倍率：150% 2.00小时，200% 0.00小时，300% 0.00小时\n调休余额 0.0 小时　2026 年年假已休 0 天，共 5 "
         "天\n",
         ""},
        {"the report as CSV: the kind and rates of each day, then the totals",
         {"report", "--month", "2026-03", "--format", "csv", "--password-stdin"},
         password,
         0,
         R"("类别","加班150%","加班200%","加班300%","请假","提示")"
         "\n"
         R"("2026年3月2日","1","08:00","17:00","9.00","","","0.00","+1.00","","工作日","1.00","0.00","0.00","","")"
         "\n"
         R"("2026年3月3日","1","08:10","17:10","9.00","","","0.00","+1.00","","工作日","1.00","0.00","0.00","","")"
         "\n"
         R"("合计","","","","18.00","","","0.00","+2.00","","","2.00","0.00","0.00",)"
         R"("调休余额 0.0 小时　2026 年年假已休 0 天，共 5 天","")"
         "\n",
         ""},
        {"a month that is not one", {"report", "--month", "2026-13"}, password, 2, "", "月份应写成 YYYY-MM"},
        {"a break too long", {"report", "--break", "721"}, password, 2, "", "--break 应是 0 到 720 之间的分钟数"},
        {"a month and a range",
         {"report", "--month", "2026-03", "--from", "2026-03-01"},
         password,
         2,
         "",
         "只能用一种"},
    };
    for (const Case& c : exports) check(folder_.folder(), c);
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
    qs::testing::MakeWorkLogFile(static_cast<int>(days.size()), [&](int n) {
        return qs::testing::ValuesOf(days[static_cast<std::size_t>(n - 1)], MakeDateTime(2025, 10, 14));
    });
    {
        // 2.5 hours of 调休 on a day without a record, two hours of 年假 on one
        // with, and a workday the company gave off.
        calendar::CalendarBook book;
        ASSERT_TRUE(book.Open());
        ASSERT_TRUE(book.SetLeave({calendar::MakeDate(2025, 10, 13), calendar::LeaveKind::InLieu, 150, ""}));
        ASSERT_TRUE(book.SetLeave({calendar::MakeDate(2025, 10, 10), calendar::LeaveKind::Annual, 120, ""}));
        ASSERT_TRUE(book.SetHandKind(calendar::MakeDate(2025, 10, 14), reports::DayKind::HolidayBreak));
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
}

// hours.ini as a person may edit it: the report reads the break and
// standard day as the 工时统计 window does (reports/tests/HoursWindowTest.cpp
// holds the same files).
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

// Without a command the program is the windows, the executable beside it;
// where that is missing it says so instead of doing nothing.
TEST_F(CommandLineTest, WithoutACommandItStartsTheWindowsBesideIt) {
    const QString copy = QString::fromStdString(folder_.path("qingsong"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(QS_PROGRAM_EXECUTABLE), copy));
    for (const QStringList& arguments : {QStringList{}, QStringList{"-platform", "offscreen"}}) {
        QProcess process;
        process.start(copy, arguments);
        ASSERT_TRUE(process.waitForFinished(30000));
        EXPECT_EQ(process.exitCode(), 1);
        EXPECT_EQ(process.readAllStandardError().toStdString(), "无法启动" + std::string(kProgramName) + "的窗口：" +
                                                                    folder_.path("qingsong-windows") +
                                                                    "：No such file or directory\n");
    }
}

} // namespace
} // namespace qs::cli
