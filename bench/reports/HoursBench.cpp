// The hours totals over 40 years of working days (10,000 records;
// QS_BENCH_RECORDS sets another number), each date
// with its kind from the working calendar and its overtime by rate, beside
// the store's own full read of the same file in the same run; a year of
// totals with the calendar book (hand-marked dates, leave marks) and the 调休
// ledger counted from the first record; the hours window opened on that
// file; and the PDF of one month. The window's first opening in a fresh
// process (the lunar holidays and the year tables of kinds not yet worked
// out, as after the program's start) is measured in child processes, beside
// a child that reads the same file whole with the store's full read. A
// window is timed from its making until its chart is drawn; closing it is
// not part of the opening.
//
//   build/bench/reports/qs_bench_hours
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bench/Measure.h"
#include "calendar/core/CalendarBook.h"
#include "reports/HoursPrint.h"
#include "reports/HoursWindow.h"
#include "reports/core/HoursCalendar.h"
#include "reports/core/HoursRows.h"
#include "store/Gbk.h"
#include "store/RecordFiles.h"
#include "ui/Fonts.h"
#include "ui/MessageBox.h"
#include "ui/Waiting.h"

extern char** environ;

namespace {

using namespace qs;

const int kRecords = bench::RecordsToMeasure(10000);
constexpr int kRounds = 9;

// Processor time of this thread so far.
double processorMs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

// Working days (Monday to Friday) from 2 January 1986 on, with the time
// texts typed in the forms people use, overtime on one day in three and a
// note on every day.
void writeWorkLog(RecordStore& store) {
    CreateRecordFile(store, WorkLogFilePath(), WorkLogFields(), kWorkLogAlias);
    OpenWorkLogFile(store);
    const char* clockIns[] = {"8:30", "08:00", "8点半", "上午8点", "0830", "8：15"};
    const char* clockOuts[] = {"17:30", "17点", "下午5:30", "1800", "5:30pm", "17时30分"};
    const auto text = [](const char* s) { return FieldValue::OfText(Gbk(s)); };
    std::vector<FieldValues> records;
    DateTime day = MakeDateTime(1986, 1, 2);
    for (int n = 0; n < kRecords; ++day) {
        const int weekday = DayOfWeek(day);
        if (weekday == 1 || weekday == 7) continue;
        const bool overtime = n % 3 == 0;
        records.push_back(
            {text("李明"), text("青松软件有限公司"), text("杭州市西湖区文三路 100 号"),
             FieldValue::OfDateTime(MakeDateTime(1985, 9, 1)), FieldValue::OfDateTime(day), text(clockIns[n % 6]),
             text(clockOuts[n % 6]), text(overtime ? "18:30" : ""), text(overtime ? "21:00" : ""),
             text("整理需求文档；和测试组讨论发布计划；修复列表窗口的问题。"), FieldValue::OfDateTime(day + 0.9)});
        ++n;
    }
    store.AddRecords(records);
}

// In a child: the program folder's work log opened, then either the hours
// window opened on its last month with its chart drawn, or the store's full
// read; prints the milliseconds of that alone.
int firstInProcess(const std::string& what, const std::string& folder) {
    SetProgramDirectory(folder);
    RecordStore& store = RecordStore::Shared();
    if (!OpenWorkLogFile(store)) return 1;
    DateTime lastDay = 0;
    store.PeekDateTimes(worklog::field::WorkDate, [&](int, DateTime date) {
        lastDay = std::max(lastDay, date);
        return true;
    });
    int sink = 0;
    // Timed until the chart is drawn; the window goes once it is timed.
    std::unique_ptr<reports::HoursWindow> window;
    const bench::Timing timing = bench::Time([&] {
        if (what == "--first-open") {
            window = std::make_unique<reports::HoursWindow>(nullptr, lastDay);
            window->show();
            QApplication::processEvents();
            sink = 1;
        } else {
            store.ReadAll([&](const RecordStore::RecordRead& read) {
                sink += static_cast<int>(read.values.size());
                return true;
            });
        }
    });
    window.reset();
    std::printf("%.3f %.3f\n", timing.wall, timing.cpu);
    store.Close();
    return sink == 0 ? 1 : 0;
}

// Runs this program on `what` in a fresh process; its printed figures.
bench::Timing childFigure(const char* what, const std::string& folder) {
    int fds[2];
    if (pipe(fds) != 0) std::exit(1);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    std::string self = "/proc/self/exe";
    std::vector<char*> argv{self.data(), const_cast<char*>(what), const_cast<char*>(folder.c_str()), nullptr};
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) std::exit(1);
    close(fds[1]);
    std::string out;
    char buffer[64];
    for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;) out.append(buffer, static_cast<std::size_t>(n));
    close(fds[0]);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || out.empty()) {
        std::fprintf(stderr, "child %s failed\n", what);
        std::exit(1);
    }
    bench::Timing timing;
    if (std::sscanf(out.c_str(), "%lf %lf", &timing.wall, &timing.cpu) != 2) std::exit(1);
    return timing;
}

} // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication application(argc, argv);
    ui::InstallFontSubstitutions();
    ui::UseDefaultGuiFont();
    ui::SetDelayScale(0.0);
    ui::SetMessageBoxHandler([](const ui::MessageBoxRequest&) { return ui::Answer::Ok; });
    if (argc == 3) return firstInProcess(argv[1], argv[2]);
    QTemporaryDir directory;
    // QS_BENCH_KEEP=1 keeps the folder for a profiler's run of one child.
    if (std::getenv("QS_BENCH_KEEP")) {
        directory.setAutoRemove(false);
        std::printf("folder %s\n", qPrintable(directory.path()));
    }
    SetProgramDirectory(directory.path().toStdString());
    RecordStore& store = RecordStore::Shared();
    writeWorkLog(store);
    store.GoFirst();

    // The full read and the totals take turns, round by round, so that both
    // meet the same load on a shared machine; processor time is shown too.
    int sink = 0;
    reports::WorkLog log;
    reports::HoursReport report;
    const auto fullRead = [&] {
        store.ReadAll([&](const RecordStore::RecordRead& read) {
            sink += static_cast<int>(read.values.size());
            return true;
        });
    };
    // A calendar book of a worker who marks leave: a 调休 day a month, 年假
    // twice a year, and a Saturday worked as a workday every quarter, over
    // the 40 years; read once, as the window reads it when it opens.
    {
        calendar::CalendarBook book;
        book.Open();
        for (int year = 1986; year <= 2026; ++year)
            for (int month = 1; month <= 12; ++month) {
                book.SetLeave(
                    {calendar::MakeDate(year, month, 10), calendar::LeaveKind::InLieu, month % 2 ? 0 : 120, ""});
                if (month == 4 || month == 10)
                    book.SetLeave({calendar::MakeDate(year, month, 20), calendar::LeaveKind::Annual, 0, ""});
                if (month % 3 == 0) {
                    calendar::Date saturday = calendar::MakeDate(year, month, 1);
                    while (!calendar::IsWeekend(saturday))
                        saturday = calendar::DateOfDayNumber(calendar::DayNumber(saturday) + 1);
                    book.SetHandKind(saturday, calendar::DayKind::MakeupWorkday);
                }
            }
    }
    int bookError = 0;
    const reports::HoursCalendar withBook = reports::LoadHoursCalendar({}, bookError);
    const auto readLog = [&] { reports::ReadWorkLog(store, log); };
    const auto totalsOnly = [&] {
        report = reports::ComputeHours(log.records, DateTimeOf(log.records.front().workDate),
                                       DateTimeOf(log.records.back().workDate), {30, 480});
    };
    const auto readAndTotals = [&] {
        readLog();
        totalsOnly();
    };
    const auto readForTotals = [&] {
        reports::ReadWorkLog(store, log, reports::WorkLogTexts::WithoutNotes);
        totalsOnly();
    };
    // What the window does: notes only for the days shown (here one month).
    const auto asTheWindow = [&] {
        reports::ReadWorkLog(store, log, reports::WorkLogTexts::WithoutNotes);
        totalsOnly();
        const DateTime lastDay = DateTimeOf(log.records.back().workDate);
        const reports::HoursReport month = reports::ComputeHours(
            log.records, reports::FirstOfMonth(YearOf(lastDay), MonthOf(lastDay)), lastDay, {30, 480});
        reports::ConvertNotesOfDays(month, log.records);
    };
    // A year of totals with the working calendar (the kind and rates of
    // every date): the file read without notes, then the last year's totals.
    const auto aYearWithTheCalendar = [&] {
        reports::ReadWorkLog(store, log, reports::WorkLogTexts::WithoutNotes);
        const DateTime lastDay = DateTimeOf(log.records.back().workDate);
        report = reports::ComputeHours(log.records, lastDay - 364, lastDay, {30, 480});
    };
    // The same year with the calendar book's kinds and leave, and the 调休
    // ledger from the first record to the year's end.
    const auto aYearWithTheLedger = [&] {
        reports::ReadWorkLog(store, log, reports::WorkLogTexts::WithoutNotes);
        const DateTime lastDay = DateTimeOf(log.records.back().workDate);
        report = reports::ComputeHours(log.records, lastDay - 364, lastDay, {30, 480}, withBook);
        sink += report.leave.inLieuBalanceMinutes != 0;
    };
    readAndTotals();
    const std::vector<std::pair<const char*, std::function<void()>>> contenders = {
        {"store full read (ReadAll)", fullRead},
        {"ReadWorkLog, every note converted", readLog},
        {"totals alone (ComputeHours, whole range)", totalsOnly},
        {"read + totals, every note converted", readAndTotals},
        {"read + totals, no notes", readForTotals},
        {"read + totals, a month's notes (as the window)", asTheWindow},
        {"read + a year's totals, kinds and rates", aYearWithTheCalendar},
        {"read + a year's totals with calendar and ledger", aYearWithTheLedger},
    };
    // QS_BENCH_PROFILE=n runs row n alone, over and over, for a profiler.
    if (const char* only = std::getenv("QS_BENCH_PROFILE")) {
        const auto row = static_cast<std::size_t>(std::atoi(only));
        if (row >= contenders.size()) return 1;
        for (int round = 0; round < 300; ++round) contenders[row].second();
        store.Close();
        return sink == 0 ? 1 : 0;
    }
    std::vector<std::vector<double>> wall(contenders.size()), processor(contenders.size());
    for (int round = 0; round < kRounds; ++round)
        for (std::size_t i = 0; i < contenders.size(); ++i) {
            const double cpuStart = processorMs();
            wall[i].push_back(bench::MedianMs(1, contenders[i].second));
            processor[i].push_back(processorMs() - cpuStart);
        }
    readAndTotals(); // the whole range again, for the figures printed below
    const DateTime first = DateTimeOf(log.records.front().workDate);
    const DateTime last = DateTimeOf(log.records.back().workDate);

    const DateTime lastMonth = last;
    std::unique_ptr<reports::HoursWindow> shown; // closed between the rounds, untimed
    const double windowShown = bench::MedianMs(
        kRounds,
        [&] {
            shown = std::make_unique<reports::HoursWindow>(nullptr, lastMonth);
            shown->show();
            QApplication::processEvents();
        },
        [&] { shown.reset(); });
    shown.reset();

    reports::HoursWindow window(nullptr, lastMonth);
    const QString pdf = directory.filePath(QStringLiteral("month.pdf"));
    const double pdfWritten = bench::MedianMs(kRounds, [&] { reports::WriteHoursPdf(window.Printed(), pdf); });

    std::printf("hours totals over %d records (%d readable, %d days, %d weeks; %.1f years)\n", kRecords,
                static_cast<int>(log.records.size()), static_cast<int>(report.days.size()),
                static_cast<int>(report.weeks.size()), (last - first) / 365.25);
    std::printf("  %-48s %10s %10s %12s\n", "median of the rounds", "wall", "processor", "vs full read");
    const double baseline = bench::Median(processor[0]);
    for (std::size_t i = 0; i < contenders.size(); ++i)
        std::printf("  %-48s %7.1f ms %7.1f ms %11.2fx%s\n", contenders[i].first, bench::Median(wall[i]),
                    bench::Median(processor[i]), bench::Median(processor[i]) / baseline,
                    i == 0   ? "  (baseline)"
                    : i >= 3 ? "  (at most 1.3x)"
                             : "");
    // What opening the window adds once: the book read and its calendar made
    // over the packaged one, then the year's totals.
    const double bookRead = bench::MedianMs(kRounds, [&] {
        int error = 0;
        const reports::HoursCalendar fresh = reports::LoadHoursCalendar({}, error);
        const DateTime lastDay = DateTimeOf(log.records.back().workDate);
        report = reports::ComputeHours(log.records, lastDay - 364, lastDay, {30, 480}, fresh);
    });
    std::printf("  %-48s %8.1f ms   (book %s, %d leave marks)\n", "book read + a year's totals (window opening)",
                bookRead, bookError == 0 ? "read" : "NOT READ",
                withBook.leave ? static_cast<int>(withBook.leave->size()) : 0);
    std::printf("  %-48s %8.1f ms   (under 100 ms)\n", "hours window opened and shown on a month", windowShown);
    std::printf("  %-48s %8.1f ms   (under 1000 ms)\n", "PDF of one month written", pdfWritten);

    // The first opening in a fresh process, beside a fresh process's full
    // read of the same file, alternating; wall and processor time.
    std::vector<double> openWall, openCpu, readWall, readCpu;
    const std::string folder = directory.path().toStdString();
    for (int round = 0; round < kRounds; ++round) {
        const bench::Timing read = childFigure("--first-read", folder);
        const bench::Timing open = childFigure("--first-open", folder);
        readWall.push_back(read.wall);
        readCpu.push_back(read.cpu);
        openWall.push_back(open.wall);
        openCpu.push_back(open.cpu);
    }
    std::printf("  %-48s %7.1f ms %7.1f ms %11.2fx  (under 60 ms)\n", "hours window, first in a process, chart drawn",
                bench::Median(openWall), bench::Median(openCpu), bench::Median(openCpu) / bench::Median(readCpu));
    std::printf("  %-48s %7.1f ms %7.1f ms %11s\n", "  beside it: full read, first in a process",
                bench::Median(readWall), bench::Median(readCpu), "(baseline)");
    store.Close();
    return sink == 0 ? 1 : 0;
}
