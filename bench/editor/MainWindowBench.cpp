// The main window on a work-log file of 10,000 records: connecting, one
// navigation step and one (durable) add, each beside the record-store
// operations alone, measured in the same run on the same file:
// - connect: the window's connection toggle (open, empty-file check, show
//   record 1) beside the store's open, the read of 时间 and of the ten shown
//   fields;
// - step: the 下一条 button beside the store's Skip and the reads of
//   ShowCurrentRecord;
// - add: the 添加 button (question answered at once) beside AddRecord of
//   the same eleven values.
// Targets: a navigation step under 5 ms; an add under 2x its store baseline.
//
//   qs_bench_main_window            (offscreen unless QT_QPA_PLATFORM is set)
// Prints medians.
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

#include "bench/Measure.h"
#include "editor/MainWindow.h"
#include "store/Gbk.h"
#include "store/RecordFiles.h"
#include "store/RecordStore.h"
#include "ui/Fonts.h"
#include "ui/MessageBox.h"
#include "ui/Waiting.h"

namespace {

using qs::FieldValue;
using qs::FieldValues;
using qs::RecordStore;

constexpr int kRecords = 10000;

FieldValues workDay(int k) {
    auto text = [](const std::string& utf8) { return FieldValue::OfText(qs::Gbk(utf8)); };
    return {text("李明"),
            text("青松软件有限公司"),
            text("杭州市西湖区文三路 100 号"),
            FieldValue::OfDateTime(qs::MakeDateTime(2009, 3, 2)),
            FieldValue::OfDateTime(qs::MakeDateTime(2000, 1, 1) + k),
            text("08:30"),
            text("17:30"),
            text("18:30"),
            text("21:00"),
            text("第" + std::to_string(k) + "天：整理需求文档，和测试组讨论发布计划。"),
            FieldValue::OfDateTime(qs::CurrentDateTime())};
}

void makeWorkLogFile() {
    RecordStore store;
    if (!qs::CreateRecordFile(store, qs::WorkLogFilePath(), qs::WorkLogFields(), qs::kWorkLogAlias)) std::exit(1);
    qs::OpenWorkLogFile(store);
    std::vector<FieldValues> all;
    for (int k = 1; k <= kRecords; ++k) all.push_back(workDay(k));
    if (!store.AddRecords(all)) std::exit(1);
    store.Close();
}

// What the window reads to show a record.
void readShownRecord(RecordStore& store) {
    using namespace qs::worklog;
    std::size_t sum = static_cast<std::size_t>(store.RecordCount() + store.RecordNumber());
    for (const std::string* field :
         {&kName, &kCompanyName, &kCompanyAddress, &kClockIn, &kClockOut, &kOvertimeStart, &kOvertimeEnd, &kNotes})
        sum += store.ReadField(*field).text.size();
    sum += static_cast<std::size_t>(store.ReadField(kDateJoined).dateTime + store.ReadField(kWorkDate).dateTime);
    if (sum == 0) std::puts(""); // keeps the reads from being optimised away
}

void row(const char* what, double window, double store, const char* verdict) {
    std::printf("%-22s window %8.3f ms   store alone %8.3f ms   = %5.2fx   %s\n", what, window, store, window / store,
                verdict);
}

void click(QWidget* window, const char* name) { window->findChild<QAbstractButton*>(QString::fromUtf8(name))->click(); }

} // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication application(argc, argv);
    qs::ui::InstallFontSubstitutions();
    qs::ui::SetDelayScale(0.0);
    qs::ui::SetMessageBoxHandler([](const qs::ui::MessageBoxRequest&) { return qs::ui::Answer::Ok; });
    QTemporaryDir folder;
    qs::SetProgramDirectory(folder.path().toStdString());
    makeWorkLogFile();
    RecordStore& shared = RecordStore::Shared();

    qs::MainWindow window;
    window.show();
    QAction* connection = window.findChild<QAction*>(QStringLiteral("connectAction"));

    // Connecting (disconnecting untimed between rounds).
    const double connectStore = qs::bench::MedianMs(
        21,
        [&] {
            qs::OpenWorkLogFile(shared);
            shared.ReadField(qs::worklog::kModified);
            readShownRecord(shared);
        },
        [&] { shared.Close(); });
    shared.Close();
    const double connectWindow = qs::bench::MedianMs(
        21, [&] { connection->trigger(); },
        [&] {
            if (connection->text() != QStringLiteral("打开数据库")) connection->trigger();
        });

    // One step forward, from record 1 on.
    const double stepStore = qs::bench::MedianMs(501, [&] {
        shared.Skip();
        readShownRecord(shared);
    });
    shared.GoFirst();
    const double stepWindow = qs::bench::MedianMs(501, [&] { click(&window, "下一条按钮"); });

    // One durable add each, alternating so both see the same file size.
    auto* notes = window.findChild<QPlainTextEdit*>(QStringLiteral("工作备注编辑框"));
    std::vector<double> addStore, addWindow;
    for (int i = 0; i < 41; ++i) {
        addStore.push_back(qs::bench::MedianMs(1, [&] { shared.AddRecord(workDay(kRecords + i)); }));
        addWindow.push_back(qs::bench::MedianMs(
            1, [&] { click(&window, "添加按钮"); },
            [&] {
                window.menuItem(QStringLiteral("加入新记录"))->trigger();
                notes->setPlainText(QStringLiteral("整理需求文档，和测试组讨论发布计划。"));
            }));
    }
    std::sort(addStore.begin(), addStore.end());
    std::sort(addWindow.begin(), addWindow.end());

    std::printf("main window on a work-log file of %d records (medians)\n", kRecords);
    row("connect", connectWindow, connectStore, "");
    row("navigation step", stepWindow, stepStore, stepWindow < 5.0 ? "under 5 ms: met" : "under 5 ms: NOT met");
    const double addRatio = addWindow[20] / addStore[20];
    row("add (durable)", addWindow[20], addStore[20], addRatio < 2.0 ? "under 2x: met" : "under 2x: NOT met");
    return 0;
}
