// The hours totals over 40 years of working days (10,000 records), beside
// the store's own full read of the same file in the same run; the hours
// window opened on that file; and the PDF of one month.
//
//   build/bench/reports/qs_bench_hours
#include <QApplication>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>

#include "bench/Measure.h"
#include "reports/HoursPrint.h"
#include "reports/HoursWindow.h"
#include "store/Gbk.h"
#include "store/RecordFiles.h"
#include "ui/Fonts.h"
#include "ui/MessageBox.h"
#include "ui/Waiting.h"

namespace {

using namespace qs;

constexpr int kRecords = 10000;
constexpr int kRounds = 7;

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
        records.push_back({text("李明"), text("青松软件有限公司"), text("杭州市西湖区文三路 100 号"),
                           FieldValue::OfDateTime(MakeDateTime(1985, 9, 1)), FieldValue::OfDateTime(day),
                           text(clockIns[n % 6]), text(clockOuts[n % 6]), text(overtime ? "18:30" : ""),
                           text(overtime ? "21:00" : ""), text("整理需求文档；和测试组讨论发布计划；修复列表窗口的问题。"),
                           FieldValue::OfDateTime(day + 0.9)});
        ++n;
    }
    store.AddRecords(records);
}

} // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication application(argc, argv);
    ui::InstallFontSubstitutions();
    ui::UseDefaultGuiFont();
    ui::SetDelayScale(0.0);
    ui::SetMessageBoxHandler([](const ui::MessageBoxRequest&) { return ui::Answer::Ok; });
    QTemporaryDir directory;
    SetProgramDirectory(directory.path().toStdString());
    RecordStore& store = RecordStore::Shared();
    writeWorkLog(store);
    store.GoFirst();

    int sink = 0;
    const double fullRead = bench::MedianMs(kRounds, [&] {
        store.ReadAll([&](const RecordStore::RecordRead& read) {
            sink += static_cast<int>(read.values.size());
            return true;
        });
    });
    reports::WorkLog log;
    const double readLog = bench::MedianMs(kRounds, [&] { reports::ReadWorkLog(store, log); });
    const DateTime first = log.records.front().workDate;
    const DateTime last = log.records.back().workDate;
    reports::HoursReport report;
    const double totalsOnly = bench::MedianMs(kRounds, [&] { report = reports::ComputeHours(log.records, first, last, {30, 480}); });
    const double readAndTotals = bench::MedianMs(kRounds, [&] {
        reports::ReadWorkLog(store, log);
        report = reports::ComputeHours(log.records, first, last, {30, 480});
    });

    const DateTime lastMonth = last;
    const double windowShown = bench::MedianMs(kRounds, [&] {
        reports::HoursWindow window(nullptr, lastMonth);
        window.show();
        QApplication::processEvents();
    });

    reports::HoursWindow window(nullptr, lastMonth);
    const QString pdf = directory.filePath(QStringLiteral("month.pdf"));
    const double pdfWritten = bench::MedianMs(kRounds, [&] { reports::WriteHoursPdf(window.Printed(), pdf); });

    std::printf("hours totals over %d records (%d readable, %d days, %d weeks; %.1f years)\n", kRecords,
                static_cast<int>(log.records.size()), static_cast<int>(report.days.size()),
                static_cast<int>(report.weeks.size()), (last - first) / 365.25);
    std::printf("  %-44s %8.1f ms   (baseline)\n", "store full read (ReadAll)", fullRead);
    std::printf("  %-44s %8.1f ms   %.2fx\n", "read for the totals (ReadWorkLog)", readLog, readLog / fullRead);
    std::printf("  %-44s %8.1f ms\n", "totals alone (ComputeHours, whole range)", totalsOnly);
    std::printf("  %-44s %8.1f ms   %.2fx  (at most 1.5x)\n", "read + totals", readAndTotals, readAndTotals / fullRead);
    std::printf("  %-44s %8.1f ms   (under 100 ms)\n", "hours window opened and shown on a month", windowShown);
    std::printf("  %-44s %8.1f ms   (under 1000 ms)\n", "PDF of one month written", pdfWritten);
    store.Close();
    return sink == 0 ? 1 : 0;
}
