// The list window filled with 10,000 and with 100,000 records, beside two
// baselines measured in the same run on the same file:
// - the store's own read of what the list shows (record number, work date,
//   the four times and the notes of every record);
// - the report-list fill of the toolkit: seven strings per row built and
//   put into a shown report list, then taken in by the view.
// Target: the window's fill costs at most 2x the sum of the two baselines,
// and 10,000 records are listed in under 250 ms.
//
//   qs_bench_list_window            (offscreen unless QT_QPA_PLATFORM is set)
// Prints medians of several rounds and the peak resident memory.
#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

#include "bench/Measure.h"
#include "store/RecordFiles.h"
#include "store/RecordStore.h"
#include "ui/Fonts.h"
#include "ui/ReportList.h"
#include "ui/Waiting.h"
#include "views/ListWindow.h"
#include "views/tests/WorkLogFiles.h"

namespace {

using qs::RecordStore;


void readWhatTheListShows(RecordStore& store) {
    using namespace qs::worklog;
    const int count = store.RecordCount();
    store.GoFirst();
    std::size_t bytes = 0;
    for (int i = 0; i < count; ++i) {
        bytes += static_cast<std::size_t>(store.RecordNumber());
        bytes += static_cast<std::size_t>(store.ReadField(kWorkDate).dateTime);
        for (const std::string* field : {&kClockIn, &kClockOut, &kOvertimeStart, &kOvertimeEnd, &kNotes})
            bytes += store.ReadField(*field).text.size();
        store.Skip();
    }
    if (bytes == 0) std::puts("");  // keeps the reads from being optimised away
}

void fillReportList(qs::ui::ReportList& list, int rows) {
    list.clear();
    std::vector<std::vector<QString>> texts;
    texts.reserve(static_cast<std::size_t>(rows));
    for (int i = 0; i < rows; ++i) {
        texts.push_back({QStringLiteral("%1").arg(i + 1, 4, 10, QLatin1Char('0')),
                         QStringLiteral("%1年%2月%3日").arg(2000 + i % 20).arg(1 + i % 12).arg(1 + i % 28),
                         QStringLiteral("08:%1").arg(i % 60, 2, 10, QLatin1Char('0')),
                         QStringLiteral("17:30"), QStringLiteral("18:00"), QStringLiteral("20:00"),
                         QStringLiteral("备注%1").arg(i + 1)});
    }
    list.appendRows(std::move(texts));
    QApplication::processEvents();
}

void measure(int records, int rounds) {
    QTemporaryDir folder;
    qs::SetProgramDirectory(folder.path().toStdString());
    qs::testing::OpenSampleWorkLog(records);
    RecordStore& store = RecordStore::Shared();

    const double storeRead = qs::bench::MedianMs(rounds, [&] { readWhatTheListShows(store); });

    qs::ui::ReportList list;
    list.setColumns({{"序号", 50}, {"上班日期", 100, Qt::AlignHCenter}, {"上班时间", 70}, {"下班时间", 70},
                     {"加班开始", 70}, {"加班结束", 70}, {"工作备注", 70}});
    list.resize(581, 295);
    list.show();
    const double listFill = qs::bench::MedianMs(rounds, [&] { fillReportList(list, records); });
    list.clear();

    QWidget mainWindow;
    qs::ListWindow::Open(&mainWindow);
    qs::ListWindow* window = qs::ListWindow::Current();
    const double windowFill = qs::bench::MedianMs(rounds, [&] {
        window->FillRecordList();
        QApplication::processEvents();
    });
    delete window;
    store.Close(qs::kWorkLogAlias);

    const double ratio = windowFill / (storeRead + listFill);
    std::printf("%7d records: store read %8.1f ms + report-list fill %8.1f ms; list window fill %8.1f ms"
                " = %.2fx the sum (target <= 2.00)%s; peak memory %ld MB\n",
                records, storeRead, listFill, windowFill, ratio,
                records == 10000 ? (windowFill < 250 ? ", under 250 ms" : ", NOT under 250 ms") : "",
                qs::bench::PeakMemoryKb() / 1024);
}

} // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication application(argc, argv);
    qs::ui::InstallFontSubstitutions();
    qs::ui::SetDelayScale(0.0);
    std::printf("peak memory at start %ld MB\n", qs::bench::PeakMemoryKb() / 1024);
    measure(10000, 7);
    measure(100000, 3);
    return 0;
}
