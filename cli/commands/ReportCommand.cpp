// report: the totals of 工时统计 for a range, as text, CSV or JSON for
// scripts, from the same computation as the window.
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <QString>

#include "calendar/core/Leave.h"
#include "calendar/core/Ledger.h"
#include "calendar/core/OvertimeNote.h"
#include "cli/Command.h"
#include "cli/HoursSettings.h"
#include "cli/Invocation.h"
#include "cli/MonthSheet.h"
#include "cli/Output.h"
#include "cli/ReportLines.h"
#include "files/SafeFile.h"
#include "punch/core/Punch.h"
#include "reports/core/DayKind.h"
#include "reports/core/HoursFormat.h"
#include "reports/core/HoursRows.h"
#include "reports/core/HoursText.h"
#include "reports/core/HoursTotals.h"
#include "reports/core/WorkLog.h"
#include "store/CivilDate.h"
#include "store/DateTime.h"
#include "store/RecordStore.h"

namespace qs::cli {
namespace {

constexpr std::string_view kSynopsis = R"(  report [--month YYYY-MM | --from YYYY-MM-DD --to YYYY-MM-DD]
         [--break 分钟] [--standard 分钟] [--format text|json|csv|pdf]
         [--output 文件]
                         工时统计（默认本月；休息和标准工时默认取工时统计的
                         设置），含每天的请假、调休余额和当年年假；pdf 是
                         和工时统计窗口导出的一样的工时表（需要密码）
)";

constexpr std::string_view kAbout = R"(用法：qingsong report [选项]

这段日期（默认本月）的工时统计，和工时统计窗口算的一样：合计、各倍率的加班、
调休余额和当年年假，然后每天一行（日期的种类、工时、加班、请假和提示）；
--format json 给脚本用，记了加班说明的日子带上加班说明；--format pdf --output 文件
写出工时统计窗口“导出PDF…”的同一份工时表（可以定时生成，不需要图形界面）。休息和
标准工时默认取工时统计窗口的设置（hours.ini）。
窗口正在运行时也能用。需要登录帐号的密码。
)";

// Quotes text as a JSON string, escaping only quotes, backslashes and control bytes. Bytes of 0x80
// and above pass through unchanged, so UTF-8 text such as Chinese stays as it is.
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

// Minutes given as an option: a whole number in [low, high].
std::optional<int> minutesOption(const Arguments& parser, const char* option, int low, int high, int& code) {
    // An absent option gives no value and leaves code untouched.
    if (!parser.isSet(option)) return std::nullopt;
    bool ok = false;
    // Text that is not wholly a number clears ok: "30" reads as 30, while "30m" fails.
    const int value = QString::fromStdString(parser.value(option)).toInt(&ok);
    // The value is returned even when it is out of range. The caller assigns it, but then returns
    // on code before using it.
    if (!ok || value < low || value > high)
        code = WrongUsage(std::string("--") + option + " 应是 " + std::to_string(low) + " 到 " + std::to_string(high) +
                          " 之间的分钟数");
    return value;
}

// Monday 1 … Sunday 7.
int isoWeekday(DateTime day) { return (DayOfWeek(day) + 5) % 7 + 1; }

// {"150": …, "200": …, "300": …}: minutes at each rate.
std::string overtimeJson(const reports::RateSeconds& seconds) {
    // Keys come from kRatePercents by index. Seconds are truncated to whole minutes, so 5430
    // seconds gives 90.
    std::string text;
    for (std::size_t rate = 0; rate < seconds.size(); ++rate)
        text += (rate ? ", \"" : "{\"") + std::to_string(reports::kRatePercents[rate]) +
                "\": " + std::to_string(seconds[rate] / 60);
    return text + "}";
}

// null, or {"kind": "in_lieu", "minutes": 480}: the minutes of a whole day are the standard day's.
std::string leaveJson(const std::optional<calendar::LeaveMark>& mark, int standardMinutes) {
    // No mark gives the JSON literal null in place of an object.
    if (!mark) return "null";
    return "{\"kind\": \"" + std::string(calendar::LeaveMachineName(mark->kind)) +
           "\", \"minutes\": " + std::to_string(calendar::LeaveMinutes(*mark, standardMinutes)) + "}";
}

// Format, output, range and minutes options are all settled before the password check. The whole
// log is then read and the hours computed once, and the result is written as a PDF file, as text
// or CSV lines, or as one JSON line.
int run(Invocation& cli) {
    if (const int refused = cli.lookAtFolder()) return refused;
    const Arguments& parser = cli.parser;
    if (cli.words.size() != 1) return WrongUsage("report 不带别的参数");
    const std::string format = parser.isSet("format") ? parser.value("format") : "text";
    if (format != "text" && format != "json" && format != "csv" && format != "pdf")
        return WrongUsage("--format 应是 text、json、csv 或 pdf");
    // --format pdf and --output must come together: either one alone is wrong usage.
    if ((format == "pdf") != parser.isSet("output"))
        return WrongUsage(format == "pdf" ? "--format pdf 需要 --output 文件" : "--output 只用于 --format pdf");
    // isSet accepts an empty value, so an empty --output is refused on its own.
    if (format == "pdf" && parser.value("output").empty()) return WrongUsage("--format pdf 需要 --output 文件");
    int code = kSucceeded;
    DateTime first = 0, last = 0;
    if (parser.isSet("month")) {
        if (parser.isSet("from") || parser.isSet("to")) return WrongUsage("--month 和 --from/--to 只能用一种");
        const auto day = MonthOption(parser, code);
        if (!day) return code;
        first = *day;
        // The month ends one unit before the first day of the following month, so the range covers
        // the whole month.
        last = MakeDateTime(YearOf(first), MonthOf(first) + 1, 1) - 1;
    } else if (parser.isSet("from") || parser.isSet("to")) {
        const auto from = DateOption(parser, "from", code);
        if (code != kSucceeded) return code;
        const auto to = DateOption(parser, "to", code);
        if (code != kSucceeded) return code;
        // Either option alone enters this branch; a missing one comes back with no value and is
        // refused here.
        if (!from || !to) return WrongUsage("--from 和 --to 要一起给出");
        if (*from > *to) return WrongUsage("--from 的日期晚于 --to 的日期");
        first = *from;
        last = *to;
    } else {
        // The default is the current month, built from the date part of now.
        const DateTime today = DateOnly(CurrentDateTime());
        first = MakeDateTime(YearOf(today), MonthOf(today), 1);
        last = MakeDateTime(YearOf(today), MonthOf(today) + 1, 1) - 1;
    }
    // The rule starts from the folder's settings; --break and --standard override only the fields
    // they give.
    reports::HoursRule rule = HoursRuleOfFolder();
    if (const auto minutes = minutesOption(parser, "break", 0, reports::kMaxBreakMinutes, code))
        rule.breakMinutes = *minutes;
    // Each option is checked as it is read, so a bad --break is reported before --standard is
    // looked at.
    if (code != kSucceeded) return code;
    if (const auto minutes =
            minutesOption(parser, "standard", reports::kMinStandardMinutes, reports::kMaxStandardMinutes, code))
        rule.standardMinutes = *minutes;
    if (code != kSucceeded) return code;
    std::string output;
    if (format == "pdf") {
        // The sheet is drawn where the toolkit's widgets are: this command goes on there, as it was given.
        if (!WriterOfMonthSheets()) return ContinueInWindowsExecutable();
        std::error_code error;
        // The path is made absolute against the current directory before the password check, so
        // both messages name the file that will be written.
        output = std::filesystem::absolute(parser.value("output"), error).string();
        if (error) return Failure("无法确定文件的位置：" + parser.value("output"));
        // Only a lowercase ".pdf" counts: "sheet.PDF" becomes "sheet.PDF.pdf".
        if (!output.ends_with(".pdf")) {
            output += ".pdf";
            Say("文件名的扩展名不是 .pdf，已改为 " + output);
        }
    }
    if (const int refused = cli.checkPassword()) return refused;

    RecordStore store;
    if (const int opened = OpenWorkLog(store)) return opened;
    reports::WorkLog log;
    // Only the range's days show their notes: the others stay as stored.
    if (!reports::ReadWorkLog(store, log, reports::WorkLogTexts::WithoutNotes))
        return Failure(StoreFailure("无法读取记事簿："));
    MarkLateEntriesOf(store, log);
    const reports::HoursCalendar calendar = BookCalendar();
    // ComputeHours is given every record with the range bounds, not just the records inside the
    // range.
    const reports::HoursReport report = reports::ComputeHours(log.records, first, last, rule, calendar);
    reports::ConvertNotesOfDays(report, log.records);
    if (format == "pdf") {
        const std::string pdf =
            WriterOfMonthSheets()(log, report, rule, calendar, reports::ReadRangeHistory(store, first, last));
        files::SafeFile file(output);
        // An empty PDF, a failed write or a failed commit all report the same failure.
        if (pdf.empty() || !file.write(pdf) || !file.commit()) return Failure("无法写入文件 " + output);
        Out("已写出工时表 " + output);
        return kSucceeded;
    }

    const std::vector<std::string> rangeFlags = reports::RangeFlags(report);
    if (format != "json") {
        // Text and CSV share ReportLines; the last argument selects CSV.
        for (const std::string& line : ReportLines(report, log.records, first, last, format == "csv")) Out(line);
        return kSucceeded;
    }
    // Turns a list into a JSON array of quoted strings; an empty list gives [].
    const auto flagsJson = [](const std::vector<std::string>& flags) {
        std::string text;
        for (const std::string& flag : flags) text += (text.empty() ? "" : ", ") + jsonText(flag);
        return "[" + text + "]";
    };
    // , "overtime_note": {"arranger": …, "channel": …, "work": …} for a day with a 加班说明.
    const auto overtimeNoteJson = [&calendar](DateTime date) -> std::string {
        if (!calendar.overtimeNotes) return {};
        const auto note = calendar.overtimeNotes->find(CivilDateOf(date));
        if (note == calendar.overtimeNotes->end()) return {};
        return ", \"overtime_note\": " + calendar::OvertimeNoteJson(note->second);
    };
    std::vector<std::string> inLieuWarnings;
    for (const reports::InLieuWarning& warning : report.leave.inLieuWarnings)
        inLieuWarnings.push_back(reports::InLieuWarningText(warning));
    // The JSON is built by hand as a single line and printed once it is complete.
    std::string json = "{\"from\": " + jsonText(IsoText(first)) + ", \"to\": " + jsonText(IsoText(last)) +
                       ", \"break_minutes\": " + std::to_string(rule.breakMinutes) +
                       ", \"standard_minutes\": " + std::to_string(rule.standardMinutes) + ", \"days\": [";
    bool firstDay = true;
    for (const reports::DayTotal& day : report.days) {
        // Minutes are whole seconds divided by 60; weekday runs from 1 for Monday to 7 for Sunday.
        json += std::string(firstDay ? "" : ", ") + "{\"date\": " + jsonText(IsoText(day.date)) +
                ", \"weekday\": " + std::to_string(isoWeekday(day.date)) +
                ", \"kind\": " + jsonText(std::string(reports::DayKindMachineName(day.kind))) +
                ", \"kind_source\": " + jsonText(std::string(reports::KindSourceMachineName(day.kindSource))) +
                ", \"records\": " + std::to_string(day.records.size()) +
                ", \"worked_minutes\": " + std::to_string(day.workSeconds / 60) +
                ", \"overtime_minutes\": " + overtimeJson(day.rateSeconds) +
                ", \"leave\": " + leaveJson(day.leave, rule.standardMinutes) +
                ", \"flags\": " + flagsJson(reports::DayFlags(day, log.records)) + overtimeNoteJson(day.date) + "}";
        firstDay = false;
    }
    // Closes the days array, then adds the totals, the in-lieu balance, the annual leave and the
    // warnings as an array of texts.
    json += "], \"totals\": {\"days_worked\": " + std::to_string(report.total.daysWorked) +
            ", \"worked_minutes\": " + std::to_string(report.total.workSeconds / 60) +
            ", \"overtime_minutes\": " + overtimeJson(report.total.rateSeconds) +
            ", \"unreadable_days\": " + std::to_string(report.total.unreadableDays) +
            ", \"flags\": " + flagsJson(rangeFlags) +
            "}, \"in_lieu_balance_minutes\": " + std::to_string(report.leave.inLieuBalanceMinutes) +
            ", \"annual_leave\": {\"year\": " + std::to_string(report.leave.annual.year) +
            ", \"taken_minutes\": " + std::to_string(report.leave.annual.takenMinutes) +
            ", \"allowance_days\": " + std::to_string(report.leave.annual.allowanceDays) +
            "}, \"in_lieu_warnings\": " + flagsJson(inLieuWarnings) + ", \"leave\": [";
    // Every mark of the range, days without records included.
    bool firstMark = true;
    for (const calendar::LeaveMark& mark : report.leave.marks) {
        std::string entry = leaveJson(mark, rule.standardMinutes);
        // Here mark is always present, so leaveJson returns an object. Inserting at index 1 puts
        // the date just after the opening brace: {"date": "YYYY-MM-DD", "kind": …, "minutes": …}.
        entry.insert(1, "\"date\": " + jsonText(IsoText(mark.date)) + ", ");
        json += (firstMark ? "" : ", ") + entry;
        firstMark = false;
    }
    json += "]}";
    Out(json);
    return kSucceeded;
}

} // namespace

// The extern declaration gives the const object external linkage.
extern const Command kReportCommand;
const Command kReportCommand{
    .name = "report",
    .options = kReportOptions,
    .synopsis = kSynopsis,
    .about = kAbout,
    .run = run,
};

} // namespace qs::cli
