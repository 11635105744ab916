#include "cli/CommandLine.h"

#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <iostream>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include <QCommandLineParser>
#include <QFile>
#include <QSettings>
#include <QStringList>

#include "accounts/core/PasswordDigest.h"
#include "backup/core/BackupFolder.h"
#include "backup/core/BackupSession.h"
#include "cli/DesktopNotice.h"
#include "cli/FolderWait.h"
#include "cli/HandOver.h"
#include "cli/HomeFolder.h"
#include "exchange/core/CsvExport.h"
#include "exchange/core/CsvImport.h"
#include "exchange/core/ExportFile.h"
#include "exchange/core/IcsExport.h"
#include "exchange/core/XlsxExport.h"
#include "punch/core/Punch.h"
#include "calendar/core/Leave.h"
#include "calendar/core/Ledger.h"
#include "reports/core/DayKind.h"
#include "reports/core/HoursCalendar.h"
#include "reports/core/HoursRows.h"
#include "reports/core/HoursText.h"
#include "reports/core/HoursTotals.h"
#include "reports/core/WorkLog.h"
#include "store/Gbk.h"
#include "store/ProgramConstants.h"
#include "store/RecordFiles.h"
#include "store/RecordStore.h"

namespace qs::cli {
namespace {

namespace fs = std::filesystem;

const char* const kHelp = R"(用法：qingsong [命令] [选项]

不带命令时启动窗口。带命令时，在程序文件夹（或 --home 指定的文件夹）中的
记录文件上工作，结果写到标准输出，提示写到标准错误。

命令：
  punch in               上班打卡
  punch out              下班打卡
  punch overtime-start   加班开始打卡
  punch overtime-end     加班结束打卡
      --date YYYY-MM-DD  打在这一天的记录上（默认今天）
      --at HH:MM         打这个时间（默认现在）
      --replace          替换已有的时间
      --notify           同时把结果显示为桌面通知（标准输出不是终端时总会显示）
  status [--date YYYY-MM-DD]
                         今天（或这一天）的记录
  backup                 立即备份记录文件（需要密码）
  backups                列出每个备份并逐个检查（需要密码）
  export --format csv|xlsx|ics --output 文件 [--from YYYY-MM-DD] [--to YYYY-MM-DD]
                         导出这段日期（默认全部）的记录（需要密码）
  report [--month YYYY-MM | --from YYYY-MM-DD --to YYYY-MM-DD]
         [--break 分钟] [--standard 分钟] [--format text|json|csv]
                         工时统计（默认本月；休息和标准工时默认取工时统计的
                         设置），含每天的请假、调休余额和当年年假（需要密码）
  import 文件 [--dry-run] [--encoding utf8|gbk]
                         导入导出格式的 CSV 文件，已有日期的行跳过；
                         --dry-run 只检查不写入（需要密码）

选项：
  --home 文件夹          使用这个文件夹中的记录文件
  --password-stdin       从标准输入读取密码（不在终端询问）
  -h, --help             显示本帮助
  -v, --version          显示版本

退出码：0 成功，1 失败，2 用法错误。
)";

// A command and the options it takes besides the common ones.
const std::map<std::string, std::set<std::string>> kCommands = {
    {"punch", {"date", "at", "replace", "notify"}},
    {"status", {"date"}},
    {"backup", {"password-stdin"}},
    {"backups", {"password-stdin"}},
    {"export", {"password-stdin", "format", "output", "from", "to"}},
    {"import", {"password-stdin", "dry-run", "encoding"}},
    {"report", {"password-stdin", "month", "from", "to", "break", "standard", "format"}},
};

const std::map<std::string, punch::Kind> kPunchKinds = {
    {"in", punch::Kind::ClockIn},
    {"out", punch::Kind::ClockOut},
    {"overtime-start", punch::Kind::OvertimeStart},
    {"overtime-end", punch::Kind::OvertimeEnd},
};

// Where a command's texts go: the terminal, or the reply of a command
// handed over to the windows; and besides, what a desktop notice shows.
Reply* captured = nullptr;
Reply* noticed = nullptr;

void out(const std::string& text) {
    if (noticed) noticed->out += text + "\n";
    if (captured)
        captured->out += text + "\n";
    else
        std::fputs((text + "\n").c_str(), stdout);
}
void say(const std::string& text) {
    if (noticed) noticed->err += text + "\n";
    if (captured)
        captured->err += text + "\n";
    else
        std::fputs((text + "\n").c_str(), stderr);
}

// Takes the program folder for the command, once it is sure to run: the
// exit code of a refusal, or 0.
const std::function<int()>* folderTaker = nullptr;

int wrongUsage(const std::string& text) {
    say(text);
    say("用法见 qingsong --help");
    return kWrongUsage;
}

int failure(const std::string& text) {
    say(text);
    return kFailed;
}

std::string utf8(const QString& text) { return text.toStdString(); }

// The store's failure after a prefix: the code in decimal, then its message.
std::string storeFailure(const std::string& prefix) {
    return prefix + std::to_string(LastErrorCode()) + GbkToUtf8(LastErrorMessage()).text;
}

const char* fieldName(punch::Kind kind) {
    switch (kind) {
        case punch::Kind::ClockIn:
            return "上班时间";
        case punch::Kind::ClockOut:
            return "下班时间";
        case punch::Kind::OvertimeStart:
            return "加班开始时间";
        case punch::Kind::OvertimeEnd:
            return "加班结束时间";
    }
    return "";
}

// One line typed at the terminal without echo, or read from standard input.
std::optional<std::string> readPassword(bool fromStdin) {
    const bool terminal = isatty(STDIN_FILENO);
    if (!fromStdin && !terminal) return std::nullopt;
    termios saved{};
    const bool hide = !fromStdin && tcgetattr(STDIN_FILENO, &saved) == 0;
    if (!fromStdin) std::fputs("密码：", stderr);
    if (hide) {
        termios quiet = saved;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
    }
    std::string line;
    const bool read = static_cast<bool>(std::getline(std::cin, line));
    if (hide) {
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
        std::fputs("\n", stderr);
    }
    if (!read && line.empty()) return std::string();
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
}

// The password checked as the login window checks it: its digest against
// the one in the user file. Returns the exit code of a refusal, or 0.
int checkPassword(bool fromStdin) {
    const auto password = readPassword(fromStdin);
    if (!password) return wrongUsage("这个命令需要密码：请在终端运行，或加 --password-stdin 从标准输入读取");
    // Asked first, so that no other command waits on the prompt.
    if (folderTaker)
        if (const int refused = (*folderTaker)()) return refused;
    std::error_code error;
    if (!fs::exists(UserFilePath(), error)) return failure("找不到用户文件：" + UserFilePath());
    RecordStore store;
    if (!OpenUserFile(store)) return failure(storeFailure("用户数据库无法打开："));
    const FieldValue stored = store.ReadField(user::kPassword);
    if (LastErrorCode() != 0 || stored.kind != ValueKind::Text) return failure(storeFailure("用户数据库无法读取："));
    SetSaltMaterial(Gbk(kCreditText));
    const bool matches = PasswordDigest(Utf8ToGbk(*password).text) == stored.text;
    ReleaseSaltMaterial();
    store.Close();
    if (!matches) return failure("密码错误");
    return kSucceeded;
}

// The work-log file opened for a command, or the exit code of its failure.
int openWorkLog(RecordStore& store) {
    std::error_code error;
    if (!fs::exists(WorkLogFilePath(), error)) return failure("找不到记事簿文件：" + WorkLogFilePath());
    if (!OpenWorkLogFile(store)) return failure(storeFailure("无法打开记事簿："));
    return kSucceeded;
}

std::optional<DateTime> dateOption(const QCommandLineParser& parser, int& code) {
    if (!parser.isSet("date")) return std::nullopt;
    const auto date = punch::ReadIsoDate(utf8(parser.value("date")));
    if (!date) code = wrongUsage("日期应写成 YYYY-MM-DD，例如 2026-03-04：" + utf8(parser.value("date")));
    return date;
}

// The texts and exit code of a punch's outcome, the same wherever it ran.
int punchResult(const punch::Request& request, const punch::Outcome& outcome) {
    const std::string day = punch::IsoDateText(outcome.day);
    const std::string what = std::string(punch::KindText(request.kind)) + " " + day + " " + outcome.time;
    const std::string number = std::to_string(outcome.recordNumber);
    switch (outcome.result) {
        case punch::Result::Added:
            out(what + "（新记录，第 " + number + " 条）");
            break;
        case punch::Result::Filled:
            out(what + "（第 " + number + " 条记录）");
            break;
        case punch::Result::Replaced:
            out(what + "，替换了原来的 " + outcome.existing + "（第 " + number + " 条记录）");
            break;
        case punch::Result::NeedsConfirmation:
            return failure(day + " 已有" + fieldName(request.kind) + " " + outcome.existing + "，没有改动；要换成 " +
                           outcome.time + " 请加 --replace");
        case punch::Result::AskDay:
            return failure(punch::IsoDateText(outcome.openDay) + " 有上班时间 " + outcome.openClockIn +
                           " 而没有下班时间：这次下班打卡记在哪一天？请加 --date " +
                           punch::IsoDateText(outcome.openDay) + " 或 --date " + day + " 再打一次");
        case punch::Result::Failed:
            return failure("打卡失败：" + (outcome.code != 0 ? std::to_string(outcome.code) : std::string()) +
                           outcome.message);
    }
    return kSucceeded;
}

// The punch the arguments ask for, or the exit code of wrong usage.
std::optional<punch::Request> punchRequest(const QCommandLineParser& parser, const QStringList& words, int& code) {
    if (words.size() != 2 || !kPunchKinds.count(utf8(words[1]))) {
        code = wrongUsage("punch 后面要写 in、out、overtime-start 或 overtime-end");
        return std::nullopt;
    }
    punch::Request request;
    request.kind = kPunchKinds.at(utf8(words[1]));
    request.day = dateOption(parser, code);
    if (code != kSucceeded) return std::nullopt;
    if (parser.isSet("at")) {
        request.minuteOfDay = punch::ReadMinuteText(utf8(parser.value("at")));
        if (!request.minuteOfDay) {
            code = wrongUsage("时间应写成 HH:MM，例如 08:30：" + utf8(parser.value("at")));
            return std::nullopt;
        }
    }
    request.replace = parser.isSet("replace");
    return request;
}

std::string problemText(const backup::Outcome& outcome);

int punchCommand(const punch::Request& request, const fs::path& home) {
    RecordStore store;
    if (const int opened = openWorkLog(store)) return opened;
    backup::BackupSession backups(home);
    backups.connected();
    // A time replaced can be had back from the copy taken first.
    const backup::TakeResult before =
        request.replace ? backups.beforeDestructiveChange(backup::MomentOf(CurrentDateTime())) : backup::TakeResult{};
    if (!before.outcome.ok()) say("自动备份失败：" + problemText(before.outcome));
    const punch::Outcome outcome = punch::Punch(store, request);
    if (const int refused = punchResult(request, outcome)) return refused;
    std::fflush(stdout);
    // The file changed: the day's first change is backed up at its close.
    store.Close();
    const backup::TakeResult backedUp = backups.commandClosed(backup::MomentOf(CurrentDateTime()));
    if (!backedUp.outcome.ok()) say("自动备份失败：" + problemText(backedUp.outcome));
    return kSucceeded;
}

// The texts of a day's record, the same wherever it was read.
int statusResult(DateTime day, const std::optional<punch::DayTimes>& times, bool failed) {
    if (failed) return failure(storeFailure("无法读取记事簿："));
    const std::string date = punch::IsoDateText(day);
    if (!times) {
        out(date + " 没有记录");
        return kSucceeded;
    }
    out(date + "（第 " + std::to_string(times->recordNumber) + " 条记录）");
    out(std::string("上班时间 ") + times->clockIn);
    out(std::string("下班时间 ") + times->clockOut);
    out(std::string("加班开始 ") + times->overtimeStart);
    out(std::string("加班结束 ") + times->overtimeEnd);
    return kSucceeded;
}

std::optional<DateTime> statusDay(const QCommandLineParser& parser, const QStringList& words, int& code) {
    if (words.size() != 1) {
        code = wrongUsage("status 不带别的参数");
        return std::nullopt;
    }
    const DateTime day = dateOption(parser, code).value_or(DateOnly(CurrentDateTime()));
    if (code != kSucceeded) return std::nullopt;
    return day;
}

int statusCommand(DateTime day) {
    RecordStore store;
    if (const int opened = openWorkLog(store)) return opened;
    bool failed = false;
    const auto times = punch::FindDay(store, day, &failed);
    return statusResult(day, times, failed);
}

// What keeps the backups from a folder or file in their place: a link, or
// another user's (root's, left by a run as root, say).
std::string notOwnText(const std::string& path) {
    struct stat info;
    if (::lstat(path.c_str(), &info) == 0 && !S_ISLNK(info.st_mode) && info.st_uid != ::geteuid())
        return path + " 属于另一个用户（uid " + std::to_string(info.st_uid) +
               "），程序不会使用它：请把它交还给当前用户，或者移走它";
    return "备份文件夹中有链接或不属于当前用户的文件，程序不会使用它们：" + path;
}

std::string problemText(const backup::Outcome& outcome) {
    switch (outcome.problem) {
        case backup::Problem::None:
            return "";
        case backup::Problem::SourceMissing:
            return "记录文件不在：" + outcome.detail;
        case backup::Problem::SourceUnreadable:
            return "记录文件无法读取：" + outcome.detail;
        case backup::Problem::DiskFull:
            return "磁盘已满：" + outcome.detail;
        case backup::Problem::NotWritable:
            return "文件夹不能写入：" + outcome.detail;
        case backup::Problem::WriteFailed:
            return "写入失败：" + outcome.detail;
        case backup::Problem::Damaged:
            return "已损坏：" + outcome.detail;
        case backup::Problem::BackupGone:
            return "这个备份已经不存在了：" + outcome.detail;
        case backup::Problem::NotOwn:
            return notOwnText(outcome.detail);
    }
    return outcome.detail;
}

int backupCommand(const fs::path& home) {
    backup::BackupFolder folder(home);
    const backup::TakeResult taken = folder.take(backup::MomentOf(CurrentDateTime()));
    if (!taken.outcome.ok()) return failure("备份失败：" + problemText(taken.outcome));
    if (taken.unchanged)
        out("记录没有变化，最新的备份已是这些内容");
    else
        out("已备份：" + (folder.location() / taken.name).string());
    return kSucceeded;
}

std::string sizeText(std::uintmax_t bytes) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f KB", static_cast<double>(bytes) / 1024.0);
    return text;
}

int backupsCommand(const fs::path& home) {
    const backup::BackupFolder folder(home);
    const auto entries = folder.list();
    if (entries.empty()) {
        out("还没有备份");
        return kSucceeded;
    }
    for (const backup::BackupEntry& entry : entries) {
        backup::Summary read;
        const backup::Outcome check = backup::VerifyBackup(entry.folder, read);
        std::string line = entry.name + "  ";
        if (read.recordCount) line += "记录 " + std::to_string(*read.recordCount) + " 条  ";
        if (read.firstWorkDate && read.lastWorkDate)
            line += punch::IsoDateText(*read.firstWorkDate) + " 至 " + punch::IsoDateText(*read.lastWorkDate) + "  ";
        line += sizeText(entry.size) + "  ";
        line += check.ok() ? "完好" : "已损坏（" + problemText(check) + "）";
        out(line);
    }
    return kSucceeded;
}

std::optional<DateTime> dateOf(const QCommandLineParser& parser, const char* option, int& code) {
    if (!parser.isSet(option)) return std::nullopt;
    const auto date = punch::ReadIsoDate(utf8(parser.value(option)));
    if (!date) code = wrongUsage("日期应写成 YYYY-MM-DD，例如 2026-03-04：" + utf8(parser.value(option)));
    return date;
}

// A whole number of hours.ini, as the 工时统计 window keeps it beside the
// record files: the fallback when the file, the key or a sound value is missing.
int settingOf(const char* key, int low, int high, int fallback) {
    const QString path = QString::fromStdString(ProgramDirectory()) + QStringLiteral("/hours.ini");
    if (!QFile::exists(path)) return fallback;
    const QSettings settings(path, QSettings::IniFormat);
    bool ok = false;
    const int value = settings.value(QString::fromLatin1(key)).toString().trimmed().toInt(&ok);
    return ok && value >= low && value <= high ? value : fallback;
}

// The break and standard day of 工时统计; the defaults without them.
reports::HoursRule hoursRule() {
    reports::HoursRule rule;
    rule.breakMinutes = settingOf("hours/breakMinutes", 0, reports::kMaxBreakMinutes, rule.breakMinutes);
    rule.standardMinutes = settingOf("hours/standardMinutes", reports::kMinStandardMinutes,
                                     reports::kMaxStandardMinutes, rule.standardMinutes);
    return rule;
}

// 休息日加班 paid or earning 调休, and the 年假 days of a year, from the same file.
reports::LeaveRule leaveRule() {
    reports::LeaveRule rule;
    rule.restDayWorkPaid = settingOf("leave/restDayWorkPaid", 0, 1, rule.restDayWorkPaid ? 1 : 0) == 1;
    rule.annualLeaveDays = settingOf("leave/annualLeaveDays", 0, reports::kMaxAnnualLeaveDays, rule.annualLeaveDays);
    return rule;
}

// The calendar book's kinds of dates and leave, read, never made: without
// one, the packaged calendar and no leave; one that cannot be read is said.
reports::HoursCalendar bookCalendar() {
    int bookError = 0;
    reports::HoursCalendar calendar = reports::LoadHoursCalendar(leaveRule(), bookError);
    if (bookError != 0)
        say("日历文件打不开，调休、请假和手工标记的日期未计入：" + GbkToUtf8(StoreError(bookError)).text);
    return calendar;
}

int exportCommand(const QCommandLineParser& parser, const QStringList& words) {
    if (words.size() != 1) return wrongUsage("export 的文件用 --output 给出");
    const std::string format = utf8(parser.value("format"));
    if (format != "csv" && format != "xlsx" && format != "ics") return wrongUsage("--format 应是 csv、xlsx 或 ics");
    if (parser.value("output").isEmpty()) return wrongUsage("export 需要 --output 文件");
    int code = kSucceeded;
    exchange::WorkDateRange range;
    range.first = dateOf(parser, "from", code);
    if (code == kSucceeded) range.last = dateOf(parser, "to", code);
    if (code != kSucceeded) return code;
    if (range.first && range.last && *range.first > *range.last) return wrongUsage("--from 的日期晚于 --to 的日期");
    const exchange::ExportFormat chosen = format == "csv"   ? exchange::ExportFormat::Csv
                                          : format == "ics" ? exchange::ExportFormat::Calendar
                                                            : exchange::ExportFormat::Workbook;
    std::error_code error;
    const std::string given = fs::absolute(utf8(parser.value("output")), error).string();
    if (error) return failure("导出失败：无法确定文件的位置：" + utf8(parser.value("output")));
    if (const int refused = checkPassword(parser.isSet("password-stdin"))) return refused;

    RecordStore store;
    if (const int opened = openWorkLog(store)) return opened;
    // The file's extension always names what it holds, as in 导出….
    const std::string output = exchange::WithExportExtension(given, chosen);
    if (output != given) say("文件名的扩展名与格式 " + format + " 不符，已改为 " + output);
    const exchange::StoreRecords records(store, range);
    exchange::Scan scan;
    const exchange::Outcome written =
        chosen == exchange::ExportFormat::Csv ? exchange::WriteCsv(records, output, &scan)
        : chosen == exchange::ExportFormat::Calendar
            ? exchange::WriteCalendar(records, output, &scan)
            : exchange::WriteWorkbook(records, output, {range, hoursRule(), bookCalendar()}, &scan);
    if (!written.ok()) return failure("导出失败：" + written.error);
    out("已导出 " + std::to_string(scan.records) + " 条记录到 " + output);
    if (!scan.unreadable.empty()) say("有 " + std::to_string(scan.unreadable.size()) + " 条记录无法读取，没有导出");
    return kSucceeded;
}

int importCommand(const QCommandLineParser& parser, const QStringList& words, const fs::path& home) {
    if (words.size() != 2) return wrongUsage("import 后面要写一个文件");
    const std::string encodingName = utf8(parser.value("encoding"));
    if (parser.isSet("encoding") && encodingName != "utf8" && encodingName != "gbk")
        return wrongUsage("--encoding 应是 utf8 或 gbk");

    const exchange::LoadedFile file = exchange::LoadImportFile(utf8(words[1]));
    if (!file.error.empty()) return failure("无法导入：" + file.error);
    exchange::Encoding encoding = exchange::Encoding::Utf8;
    if (parser.isSet("encoding")) {
        encoding = encodingName == "gbk" ? exchange::Encoding::Gbk : exchange::Encoding::Utf8;
    } else {
        switch (exchange::GuessEncoding(file.bytes)) {
            case exchange::EncodingGuess::Utf8:
                encoding = exchange::Encoding::Utf8;
                break;
            case exchange::EncodingGuess::Gbk:
                encoding = exchange::Encoding::Gbk;
                break;
            case exchange::EncodingGuess::Unclear:
                return wrongUsage("看不出文件是 UTF-8 还是 GBK：请加 --encoding utf8 或 --encoding gbk");
        }
    }
    if (const int refused = checkPassword(parser.isSet("password-stdin"))) return refused;
    RecordStore store;
    if (const int opened = openWorkLog(store)) return opened;
    const exchange::ImportPreview preview =
        exchange::PreviewImport(file.bytes, encoding, exchange::ExistingWorkDays(store));
    for (const exchange::ImportProblem& problem : preview.problems) say(problem.text);
    if (preview.hasErrors()) {
        if (!preview.error.empty()) say(preview.error);
        return failure("文件有错误，没有导入任何记录：请改正后再导入");
    }
    const std::size_t adding = exchange::CountToAdd(preview, true);
    const std::string skipped = std::to_string(preview.sameWorkDate);
    if (parser.isSet("dry-run")) {
        out("可以导入 " + std::to_string(adding) + " 条记录，跳过 " + skipped +
            " 条已有日期的记录（试运行，没有写入）");
        return kSucceeded;
    }
    if (adding == 0) {
        out("没有要导入的记录（跳过 " + skipped + " 条已有日期的记录）");
        return kSucceeded;
    }
    // A mistaken import can be undone from the copy taken first.
    backup::BackupSession backups(home);
    backups.connected();
    const backup::TakeResult before = backups.beforeDestructiveChange(backup::MomentOf(CurrentDateTime()));
    if (!before.outcome.ok()) say("自动备份失败：" + problemText(before.outcome));
    if (!exchange::AddRowsToStore(store, preview, true)) return failure(storeFailure("导入失败，没有添加任何记录："));
    out("已导入 " + std::to_string(adding) + " 条记录，跳过 " + skipped + " 条已有日期的记录");
    std::fflush(stdout);
    store.Close();
    const backup::TakeResult after = backups.commandClosed(backup::MomentOf(CurrentDateTime()));
    if (!after.outcome.ok()) say("自动备份失败：" + problemText(after.outcome));
    return kSucceeded;
}

std::string jsonText(std::string_view text) {
    std::string quoted = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\') {
            quoted += '\\';
            quoted += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
            quoted += escaped;
        } else {
            quoted += c;
        }
    }
    return quoted + "\"";
}

std::string csvText(std::string_view text) {
    std::string quoted = "\"";
    for (const char c : text) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    return quoted + "\"";
}

// Minutes given as an option: a whole number in [low, high].
std::optional<int> minutesOption(const QCommandLineParser& parser, const char* option, int low, int high, int& code) {
    if (!parser.isSet(option)) return std::nullopt;
    bool ok = false;
    const int value = parser.value(option).toInt(&ok);
    if (!ok || value < low || value > high)
        code = wrongUsage(std::string("--") + option + " 应是 " + std::to_string(low) + " 到 " + std::to_string(high) +
                          " 之间的分钟数");
    return value;
}

// Monday 1 … Sunday 7.
int isoWeekday(DateTime day) { return (DayOfWeek(day) + 5) % 7 + 1; }

// {"150": …, "200": …, "300": …}: minutes at each rate.
std::string overtimeJson(const reports::RateSeconds& seconds) {
    std::string text;
    for (std::size_t rate = 0; rate < seconds.size(); ++rate)
        text += (rate ? ", \"" : "{\"") + std::to_string(reports::kRatePercents[rate]) +
                "\": " + std::to_string(seconds[rate] / 60);
    return text + "}";
}

// null, or {"kind": "in_lieu", "minutes": 480}: the minutes of a whole day are the standard day's.
std::string leaveJson(const std::optional<calendar::LeaveMark>& mark, int standardMinutes) {
    if (!mark) return "null";
    return "{\"kind\": \"" + std::string(calendar::LeaveMachineName(mark->kind)) +
           "\", \"minutes\": " + std::to_string(calendar::LeaveMinutes(*mark, standardMinutes)) + "}";
}

std::string joinedFlags(const std::vector<std::string>& flags) {
    std::string text;
    for (const std::string& flag : flags) text += (text.empty() ? "" : "；") + flag;
    return text;
}

int reportCommand(const QCommandLineParser& parser, const QStringList& words) {
    if (words.size() != 1) return wrongUsage("report 不带别的参数");
    const std::string format = parser.isSet("format") ? utf8(parser.value("format")) : "text";
    if (format != "text" && format != "json" && format != "csv") return wrongUsage("--format 应是 text、json 或 csv");
    int code = kSucceeded;
    DateTime first = 0, last = 0;
    if (parser.isSet("month")) {
        if (parser.isSet("from") || parser.isSet("to")) return wrongUsage("--month 和 --from/--to 只能用一种");
        const auto day = punch::ReadIsoDate(utf8(parser.value("month")) + "-01");
        if (!day) return wrongUsage("月份应写成 YYYY-MM，例如 2026-03：" + utf8(parser.value("month")));
        first = *day;
        last = MakeDateTime(YearOf(first), MonthOf(first) + 1, 1) - 1;
    } else if (parser.isSet("from") || parser.isSet("to")) {
        const auto from = dateOf(parser, "from", code);
        if (code != kSucceeded) return code;
        const auto to = dateOf(parser, "to", code);
        if (code != kSucceeded) return code;
        if (!from || !to) return wrongUsage("--from 和 --to 要一起给出");
        if (*from > *to) return wrongUsage("--from 的日期晚于 --to 的日期");
        first = *from;
        last = *to;
    } else {
        const DateTime today = DateOnly(CurrentDateTime());
        first = MakeDateTime(YearOf(today), MonthOf(today), 1);
        last = MakeDateTime(YearOf(today), MonthOf(today) + 1, 1) - 1;
    }
    reports::HoursRule rule = hoursRule();
    if (const auto minutes = minutesOption(parser, "break", 0, reports::kMaxBreakMinutes, code))
        rule.breakMinutes = *minutes;
    if (code != kSucceeded) return code;
    if (const auto minutes =
            minutesOption(parser, "standard", reports::kMinStandardMinutes, reports::kMaxStandardMinutes, code))
        rule.standardMinutes = *minutes;
    if (code != kSucceeded) return code;
    if (const int refused = checkPassword(parser.isSet("password-stdin"))) return refused;

    RecordStore store;
    if (const int opened = openWorkLog(store)) return opened;
    reports::WorkLog log;
    if (!reports::ReadWorkLog(store, log)) return failure(storeFailure("无法读取记事簿："));
    const reports::HoursReport report = reports::ComputeHours(log.records, first, last, rule, bookCalendar());
    const std::string leaveLine = reports::InLieuBalanceText(report.leave.inLieuBalanceMinutes) + "　" +
                                  reports::AnnualLeaveText(report.leave.annual);

    const std::vector<std::string> rangeFlags = reports::RangeFlags(report);
    if (format != "json") {
        // The table of days with the kind of each date, its hours at each rate and its flags.
        const char* separator = format == "text" ? "\t" : ",";
        const auto line = [&](const std::vector<std::string>& cells) {
            std::string text;
            for (const std::string& cell : cells)
                text += (text.empty() ? "" : separator) + (format == "text" ? cell : csvText(cell));
            out(text);
        };
        if (format == "text") {
            out(punch::IsoDateText(first) + " 至 " + punch::IsoDateText(last) + "：" +
                reports::SummaryText(report.total));
            out(reports::RatesText(report.total));
            out(leaveLine);
            for (const std::string& flag : rangeFlags) out(flag);
        }
        std::vector<std::string> heading = reports::DayColumns();
        for (const std::string& column : reports::RateColumns()) heading.push_back(column);
        heading.push_back("请假");
        heading.push_back("提示");
        line(heading);
        for (const reports::DayTotal& day : report.days) {
            std::vector<std::string> cells = reports::DayRow(day, log.records);
            for (std::string& cell : reports::RateCells(day)) cells.push_back(std::move(cell));
            cells.push_back(day.leave ? reports::LeaveText(*day.leave) : std::string());
            cells.push_back(joinedFlags(reports::DayFlags(day, log.records)));
            line(cells);
        }
        if (format == "csv") {
            // The totals of the range in the same columns: the hours and the rates, and the range's flags.
            std::vector<std::string> cells(reports::DayColumns().size());
            cells[reports::kDayDate] = "合计";
            cells[reports::kDayWork] = reports::HoursText(report.total.workSeconds);
            cells[reports::kDayOvertime] = reports::HoursText(report.total.overtimeSeconds);
            cells[reports::kDayDifference] = reports::SignedHoursText(report.total.differenceSeconds);
            for (std::string& cell : reports::RateCells(report.total)) cells.push_back(std::move(cell));
            cells.push_back(leaveLine);
            cells.push_back(joinedFlags(rangeFlags));
            line(cells);
        }
        return kSucceeded;
    }
    const auto flagsJson = [](const std::vector<std::string>& flags) {
        std::string text;
        for (const std::string& flag : flags) text += (text.empty() ? "" : ", ") + jsonText(flag);
        return "[" + text + "]";
    };
    std::string json = "{\"from\": " + jsonText(punch::IsoDateText(first)) +
                       ", \"to\": " + jsonText(punch::IsoDateText(last)) +
                       ", \"break_minutes\": " + std::to_string(rule.breakMinutes) +
                       ", \"standard_minutes\": " + std::to_string(rule.standardMinutes) + ", \"days\": [";
    bool firstDay = true;
    for (const reports::DayTotal& day : report.days) {
        json += std::string(firstDay ? "" : ", ") + "{\"date\": " + jsonText(punch::IsoDateText(day.date)) +
                ", \"weekday\": " + std::to_string(isoWeekday(day.date)) +
                ", \"kind\": " + jsonText(std::string(reports::DayKindMachineName(day.kind))) +
                ", \"records\": " + std::to_string(day.records.size()) +
                ", \"worked_minutes\": " + std::to_string(day.workSeconds / 60) +
                ", \"overtime_minutes\": " + overtimeJson(day.rateSeconds) +
                ", \"leave\": " + leaveJson(day.leave, rule.standardMinutes) +
                ", \"flags\": " + flagsJson(reports::DayFlags(day, log.records)) + "}";
        firstDay = false;
    }
    json += "], \"totals\": {\"days_worked\": " + std::to_string(report.total.daysWorked) +
            ", \"worked_minutes\": " + std::to_string(report.total.workSeconds / 60) +
            ", \"overtime_minutes\": " + overtimeJson(report.total.rateSeconds) +
            ", \"unreadable_days\": " + std::to_string(report.total.unreadableDays) +
            ", \"flags\": " + flagsJson(rangeFlags) +
            "}, \"in_lieu_balance_minutes\": " + std::to_string(report.leave.inLieuBalanceMinutes) +
            ", \"annual_leave\": {\"year\": " + std::to_string(report.leave.annual.year) +
            ", \"taken_minutes\": " + std::to_string(report.leave.annual.takenMinutes) +
            ", \"allowance_days\": " + std::to_string(report.leave.annual.allowanceDays) + "}, \"leave\": [";
    // Every mark of the range, days without records included.
    bool firstMark = true;
    for (const calendar::LeaveMark& mark : report.leave.marks) {
        std::string entry = leaveJson(mark, rule.standardMinutes);
        entry.insert(1, "\"date\": " + jsonText(calendar::IsoText(mark.date)) + ", ");
        json += (firstMark ? "" : ", ") + entry;
        firstMark = false;
    }
    json += "]}";
    out(json);
    return kSucceeded;
}

} // namespace

namespace {

// The toolkit's own options, which the windows take, written with one dash
// or two: those followed by their value, those that stand alone, and those
// that carry it after "=".
const std::set<std::string, std::less<>> kToolkitOptionsWithValue = {
    "platform",        "platformpluginpath", "platformtheme", "plugin",
    "qwindowgeometry", "qwindowicon",        "qwindowtitle",  "session",
    "display",         "geometry",           "style",         "stylesheet"};
const std::set<std::string, std::less<>> kToolkitFlags = {"reverse", "widgetcount"};
const std::set<std::string, std::less<>> kToolkitOptionsWithEquals = {"style", "stylesheet", "qmljsdebugger"};

} // namespace

bool WantsCommandLine(int argc, char* argv[]) {
    // The windows are started only with the toolkit's options or none;
    // anything else (a command, an option of the command line, an unknown
    // option) is the command line's, which refuses what it does not know
    // before any window is made.
    for (int i = 1; i < argc; ++i) {
        std::string_view argument = argv[i];
        if (argument.size() < 2 || argument[0] != '-') return true;
        argument.remove_prefix(argument.starts_with("--") ? 2 : 1);
        const std::size_t equals = argument.find('=');
        if (equals != std::string_view::npos) {
            if (!kToolkitOptionsWithEquals.contains(argument.substr(0, equals))) return true;
        } else if (kToolkitOptionsWithValue.contains(argument) && i + 1 < argc) {
            ++i;
        } else if (!kToolkitFlags.contains(argument)) {
            return true;
        }
    }
    return false;
}

namespace {

// The options of the command line, with the name of the value of each that
// takes one.
struct Option {
    const char* name;
    const char* value;
};
const Option kOptions[] = {
    {"home", "folder"},       {"password-stdin", ""}, {"date", "date"},     {"at", "time"},          {"replace", ""},
    {"format", "format"},     {"output", "file"},     {"from", "date"},     {"to", "date"},          {"dry-run", ""},
    {"encoding", "encoding"}, {"month", "month"},     {"break", "minutes"}, {"standard", "minutes"}, {"notify", ""},
};

void setUpOptions(QCommandLineParser& parser) {
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.addOptions({{{"h", "help"}, ""}, {{"v", "version"}, ""}});
    for (const Option& option : kOptions) parser.addOption({option.name, "", option.value});
}

// A word after a single dash ("-version") that is not an option's value:
// options are written with two dashes, and -h and -v are the only short ones.
std::optional<std::string> singleDashWord(const QStringList& arguments) {
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (argument == QStringLiteral("--")) break;
        if (argument.startsWith(QStringLiteral("--"))) {
            const QString name = argument.mid(2);
            for (const Option& option : kOptions)
                if (name == QLatin1String(option.name) && *option.value) ++i; // its value follows
        } else if (argument.startsWith('-') && argument.size() > 2) {
            return utf8(argument);
        }
    }
    return std::nullopt;
}

// Parses the arguments (the program's name first) and checks the command
// and its options. The exit code when that is all (help, version, wrong
// usage); nothing when the command is to be run.
std::optional<int> parseCommand(QCommandLineParser& parser, const QStringList& arguments) {
    setUpOptions(parser);
    if (const auto word = singleDashWord(arguments)) return wrongUsage("未知选项：" + *word + "（选项以 -- 开头）");
    if (!parser.parse(arguments)) {
        const QStringList unknown = parser.unknownOptionNames();
        return wrongUsage(unknown.isEmpty() ? "选项缺少值" : "未知选项：" + utf8(unknown.join(' ')));
    }
    if (parser.isSet("help")) {
        const std::string help = kHelp;
        out(help.substr(0, help.size() - 1));
        return kSucceeded;
    }
    if (parser.isSet("version")) {
        out(std::string(kProgramName) + " " + kProgramVersion);
        return kSucceeded;
    }
    const QStringList words = parser.positionalArguments();
    if (words.isEmpty()) return wrongUsage("没有给出命令");
    const std::string command = utf8(words[0]);
    const auto found = kCommands.find(command);
    if (found == kCommands.end()) return wrongUsage("未知命令：" + command);
    for (const QString& option : parser.optionNames()) {
        const std::string name = utf8(option);
        if (name != "home" && !found->second.count(name)) return wrongUsage(command + " 不接受选项 --" + name);
    }
    return std::nullopt;
}

std::string runningText() {
    return std::string(kProgramName) + "正在使用这个文件夹的记录：请在窗口中操作，或先退出程序";
}

std::string seconds(std::chrono::seconds time) { return std::to_string(time.count()) + " 秒"; }

// The windows, and the time they have to take a command up.
constexpr std::chrono::seconds kHandOverTime{10};

// Hands punch or status to the windows running on `home`: the command's
// words and options but --home and --notify, whose socket is the folder's own.
int handOver(const QCommandLineParser& parser, const fs::path& home, const HandOverPath& handOverPath) {
    std::vector<std::string> arguments;
    for (const QString& word : parser.positionalArguments()) arguments.push_back(utf8(word));
    for (const char* option : {"date", "at"})
        if (parser.isSet(option)) {
            arguments.push_back(std::string("--") + option);
            arguments.push_back(utf8(parser.value(option)));
        }
    if (parser.isSet("replace")) arguments.push_back("--replace");
    std::error_code error;
    const fs::path folder = fs::weakly_canonical(home, error);
    const std::string socket = handOverPath ? handOverPath((error ? home : folder).string()) : std::string();
    if (socket.empty())
        return failure(
            runningText() +
            "。这个命令交不到窗口：找不到当前用户的运行时文件夹（XDG_RUNTIME_DIR 没有设置或不可用，/run/user/" +
            std::to_string(geteuid()) + " 也不是只属于当前用户的文件夹）");
    const HandOverResult result =
        HandOver(socket, arguments, kHandOverTime, [] { say("正在等" + std::string(kProgramName) + "的窗口回答……"); });
    switch (result.end) {
        case HandedOver::Answered:
            if (noticed) {
                noticed->out += result.reply.out;
                noticed->err += result.reply.err;
            }
            std::fputs(result.reply.out.c_str(), stdout);
            std::fputs(result.reply.err.c_str(), stderr);
            return result.reply.code;
        case HandedOver::NoOne:
            return failure(runningText());
        case HandedOver::Busy:
            return failure(std::string(kProgramName) + "的窗口正忙着回答别的命令，" + seconds(kHandOverTime) +
                           "内没有空出来：这个命令没有执行，请稍后再试");
        case HandedOver::NotTaken:
            return failure(std::string(kProgramName) + "的窗口 " + seconds(kHandOverTime) +
                           "内没有接手这个命令：它没有执行，请稍后再试");
        case HandedOver::Lost:
            return failure(std::string(kProgramName) +
                           "的窗口接手了这个命令，却在回答之前关闭了：不知道它执行了没有，请用 "
                           "qingsong status 查看");
    }
    return kFailed;
}

// Runs a punch and, when standard output is no terminal (a desktop key, a
// launcher, a script) or --notify asks for it, shows its result or refusal
// as a desktop notification too.
int noticeOf(const punch::Request& request, const QCommandLineParser& parser, const std::function<int()>& punchIt) {
    if (!parser.isSet("notify") && isatty(STDOUT_FILENO)) return punchIt();
    Reply told;
    noticed = &told;
    const int code = punchIt();
    noticed = nullptr;
    std::string text = code == kSucceeded ? told.out : told.err;
    while (!text.empty() && text.back() == '\n') text.pop_back();
    ShowDesktopNotice(punch::KindText(request.kind), text);
    return code;
}

int runHandedOver(const std::vector<std::string>& handed, const Windows& windows) {
    QStringList arguments{QStringLiteral("qingsong")};
    for (const std::string& argument : handed) arguments << QString::fromStdString(argument);
    QCommandLineParser parser;
    if (const auto done = parseCommand(parser, arguments)) return *done;
    if (parser.isSet("home")) return wrongUsage("交给正在运行的程序的命令不带 --home");
    const QStringList words = parser.positionalArguments();
    int code = kSucceeded;
    if (words[0] == QStringLiteral("punch")) {
        const auto request = punchRequest(parser, words, code);
        return request ? punchResult(*request, windows.punch(*request)) : code;
    }
    if (words[0] == QStringLiteral("status")) {
        const auto day = statusDay(parser, words, code);
        if (!day) return code;
        bool failed = false;
        const auto times = windows.findDay(*day, failed);
        return statusResult(*day, times, failed);
    }
    return failure("正在运行的程序只接手 punch 和 status 命令");
}

} // namespace

namespace {

int runCommand(int argc, char* argv[], const TakeGuard& takeGuard, const HandOverPath& handOverPath) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
    QCommandLineParser parser;
    if (const auto done = parseCommand(parser, arguments)) return *done;
    const QStringList words = parser.positionalArguments();
    const std::string command = utf8(words[0]);

    // Wrong usage is told before anything is looked at or touched.
    int code = kSucceeded;
    std::optional<punch::Request> request;
    std::optional<DateTime> day;
    if (command == "punch" && !(request = punchRequest(parser, words, code))) return code;
    if (command == "status" && !(day = statusDay(parser, words, code))) return code;

    const HomeFolder folder = LookAtHomeFolder(parser.isSet("home") ? utf8(parser.value("home")) : ProgramDirectory());
    if (!folder.usable()) return failure(folder.refusal);
    const fs::path home = folder.path;
    SetProgramDirectory(folder.path);

    // The folder is taken once the command is sure to run (a command that
    // asks for a password asks first, in checkPassword), waiting while
    // another command holds it. The windows are not waited for: punch and
    // status are handed to them, what only reads runs beside them, and what
    // writes where they write is refused.
    Guard found = Guard::Held;
    const std::function<int()> takeFolder = [&] {
        // A folder without the record files is no program folder: it is
        // neither locked nor closed to others, and there is nothing to do.
        if (!folder.holdsRecords)
            return failure(request || day ? "找不到记事簿文件：" + WorkLogFilePath()
                                          : "找不到用户文件：" + UserFilePath());
        found = WaitForFolder(takeGuard, home.string(), kFolderWait, [] {
            say("另一个命令正在使用这个文件夹的记录，等它用完（最多 " + seconds(kFolderWait) + "）……");
        });
        if (found == Guard::AnotherCommand)
            return failure("另一个命令使用这个文件夹的记录已超过 " + seconds(kFolderWait) +
                           "，还没有用完：这个命令没有执行，请稍后再试");
        // A restore cut short is finished before the files are used (the
        // windows did so at their start).
        if (found == Guard::Held) backup::FinishInterruptedRestore(home);
        if (found == Guard::AnotherRuns && (command == "import" || command == "backup")) return failure(runningText());
        return kSucceeded;
    };
    folderTaker = &takeFolder;
    if (request)
        return noticeOf(*request, parser, [&] {
            if (const int refused = takeFolder()) return refused;
            return found == Guard::AnotherRuns ? handOver(parser, home, handOverPath) : punchCommand(*request, home);
        });
    if (day) {
        if (const int refused = takeFolder()) return refused;
        if (found == Guard::AnotherRuns) return handOver(parser, home, handOverPath);
        return statusCommand(*day);
    }
    if (command == "export") return exportCommand(parser, words);
    if (command == "import") return importCommand(parser, words, home);
    if (command == "report") return reportCommand(parser, words);
    if (const int refused = checkPassword(parser.isSet("password-stdin"))) return refused;
    if (command == "backup") return backupCommand(home);
    return backupsCommand(home);
}

} // namespace

int Run(int argc, char* argv[], const TakeGuard& takeGuard, const HandOverPath& handOverPath) {
    // Nothing the command line calls should throw; should anything still,
    // it is told as a failure, never left to end the process.
    try {
        return runCommand(argc, argv, takeGuard, handOverPath);
    } catch (const std::exception& error) {
        return failure(std::string("意外的错误：") + error.what());
    }
}

Reply RunHandedOver(const std::vector<std::string>& arguments, const Windows& windows) {
    Reply reply;
    captured = &reply;
    reply.code = runHandedOver(arguments, windows);
    captured = nullptr;
    return reply;
}

} // namespace qs::cli
