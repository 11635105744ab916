// Filling the report list with 10,000 rows of seven columns cell by cell
// (append a row, then set its cells one by one), beside building the same
// 70,000 strings alone, in the same run.
//
//   qs_bench_report_list            (offscreen unless QT_QPA_PLATFORM is set)
// Prints the median of several rounds of each and their ratio; target <= 3.
#include <QApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "bench/Measure.h"
#include "ui/ReportList.h"

namespace {

constexpr int kRows = 10000;
constexpr int kRounds = 7;

// The seven texts of row i, as the list window makes them.
void rowTexts(int i, QString (&cells)[7]) {
    cells[0] = QStringLiteral("%1").arg(i + 1, 4, 10, QLatin1Char('0'));
    cells[1] = QStringLiteral("%1年%2月%3日").arg(2000 + i % 20).arg(1 + i % 12).arg(1 + i % 28);
    cells[2] = QStringLiteral("08:%1").arg(i % 60, 2, 10, QLatin1Char('0'));
    cells[3] = QStringLiteral("17:%1").arg(i % 60, 2, 10, QLatin1Char('0'));
    cells[4] = QStringLiteral("18:00");
    cells[5] = QStringLiteral("20:30");
    cells[6] = QStringLiteral("第%1天的工作备注").arg(i + 1);
}

double buildStringsOnly() {
    QElapsedTimer clock;
    clock.start();
    std::size_t total = 0;
    QString cells[7];
    for (int i = 0; i < kRows; ++i) {
        rowTexts(i, cells);
        for (const QString& cell : cells) total += static_cast<std::size_t>(cell.size());
    }
    const double ms = clock.nsecsElapsed() / 1e6;
    if (total == 0) std::puts(""); // keeps the work from being optimised away
    return ms;
}

// Builds the same strings and puts them into a shown list, then lets the
// view take the rows in (the event loop turn a handler returns to).
double fillList(qs::ui::ReportList& list) {
    list.clear();
    QApplication::processEvents();
    QElapsedTimer clock;
    clock.start();
    QString cells[7];
    for (int i = 0; i < kRows; ++i) {
        rowTexts(i, cells);
        const int row = list.appendRow(QString::number(i + 1));
        for (int c = 0; c < 7; ++c) list.setCellText(row, c, cells[c]);
    }
    QApplication::processEvents();
    return clock.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication application(argc, argv);
    qs::ui::ReportList list;
    list.setColumns({{"序号", 50},
                     {"上班日期", 100, Qt::AlignHCenter},
                     {"上班时间", 70},
                     {"下班时间", 70},
                     {"加班开始", 70},
                     {"加班结束", 70},
                     {"工作备注", 70}});
    list.resize(581, 295);
    list.show();
    QApplication::processEvents();

    std::vector<double> strings, fills;
    for (int round = 0; round < kRounds; ++round) {
        strings.push_back(buildStringsOnly());
        fills.push_back(fillList(list));
    }
    if (list.rowCount() != kRows || list.model()->rowCount() != kRows) {
        std::fprintf(stderr, "the list holds %d rows, the view %d\n", list.rowCount(), list.model()->rowCount());
        return 1;
    }
    const double s = qs::bench::Median(strings);
    const double f = qs::bench::Median(fills);
    std::printf("report list, %d rows x 7 columns, median of %d rounds\n", kRows, kRounds);
    std::printf("  building the strings alone: %8.2f ms\n", s);
    std::printf("  filling the list:           %8.2f ms (strings included)\n", f);
    std::printf("  ratio fill / strings:       %8.2f (target <= 3)\n", f / s);
    return 0;
}
