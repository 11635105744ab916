// The list window filled with 10,000 and with 100,000 records, beside its
// floors measured in the same run on the same file:
// - one sequential SELECT of the payloads plus their decryption;
// - the same plus copying the six listed fields out of every record.
// Targets: the fill at most 1.5x the second floor, 10,000 records under
// 15 ms. The fill is timed to its return; the painting of the list's first
// screen that follows it costs the same for any number of records and is
// shown on its own. Then the memory of the program with the list of 100,000 records
// open, beside the same program with the list open on an empty file, each
// in a process of its own: the list may add at most twice the text it holds.
//
//   qs_bench_list_window            (offscreen unless QT_QPA_PLATFORM is set)
// Prints medians of several rounds.
#include <QApplication>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/Measure.h"
#include "bench/PlainRecordFile.h"
#include "store/RecordFiles.h"
#include "store/RecordStore.h"
#include "ui/Fonts.h"
#include "ui/ReportList.h"
#include "ui/Waiting.h"
#include "views/ListWindow.h"
#include "views/tests/WorkLogFiles.h"

namespace {

using qs::RecordStore;

// Where the six listed fields lie in a record's plaintext.
struct ListedField {
    std::size_t offset = 0;
    std::size_t width = 0;
    bool text = true;
};

std::vector<ListedField> listedFields() {
    using namespace qs::worklog;
    const std::string* listed[] = {&kWorkDate, &kClockIn, &kClockOut, &kOvertimeStart, &kOvertimeEnd, &kNotes};
    std::vector<ListedField> fields;
    for (const std::string* name : listed) {
        std::size_t offset = 0;
        for (const qs::FieldDefinition& field : qs::WorkLogFields()) {
            const bool text = field.type == qs::FieldType::Text;
            const std::size_t width = text ? field.width : field.type == qs::FieldType::DateTime ? 8 : 4;
            if (field.name == *name) fields.push_back({offset, width, text});
            offset += width;
        }
    }
    return fields;
}

// The floor, and the floor with the six fields copied into a kept buffer.
qs::bench::Timing plainRead(const std::string& path, bool copyFields) {
    sqlite3* db = qs::bench::OpenPlain(path);
    qs::Sealer sealer(qs::bench::PlainKey(db, qs::AccessPassword()));
    const std::vector<ListedField> fields = listedFields();
    std::string kept;
    const qs::bench::Timing timing = qs::bench::Time([&] {
        qs::bench::PlainReadAll(db, sealer, [&](std::string_view record) {
            if (!copyFields) return;
            for (const ListedField& field : fields) {
                const char* at = record.data() + field.offset;
                const void* end = field.text ? std::memchr(at, '\0', field.width) : nullptr;
                kept.append(at, end ? static_cast<const char*>(end) - at : field.width);
            }
        });
    });
    sqlite3_close(db);
    if (copyFields && kept.empty()) std::puts("(nothing copied)");
    return timing;
}

struct Medians {
    std::vector<double> wall, cpu;
    void add(qs::bench::Timing timing) {
        wall.push_back(timing.wall);
        cpu.push_back(timing.cpu);
    }
};

void measure(int records, int rounds) {
    QTemporaryDir folder;
    qs::SetProgramDirectory(folder.path().toStdString());
    qs::testing::OpenSampleWorkLog(records);
    RecordStore& store = RecordStore::Shared();
    const std::string path = qs::WorkLogFilePath();

    QWidget mainWindow;
    qs::ListWindow::Open(&mainWindow);
    qs::ListWindow* window = qs::ListWindow::Current();
    Medians floors, copies, fills, paints;
    for (int round = 0; round < rounds; ++round) { // interleaved: all see the same load
        floors.add(plainRead(path, false));
        copies.add(plainRead(path, true));
        fills.add(qs::bench::Time([&] { window->FillRecordList(); }));
        paints.add(qs::bench::Time([&] { QApplication::processEvents(); }));
    }
    delete window;
    store.Close(qs::kWorkLogAlias);

    using qs::bench::Median;
    const double fill = Median(fills.wall), withCopies = Median(copies.wall);
    std::printf(
        "%7d records: floor (SELECT + decrypt) %7.1f ms, with the six fields copied %7.1f ms;"
        " FillRecordList %7.1f ms = %.2fx (target <= 1.50)%s\n",
        records, Median(floors.wall), withCopies, fill, fill / withCopies,
        records == 10000 ? (fill < 15 ? ", under 15 ms" : ", NOT under 15 ms") : "");
    std::printf("%7s  processor time: floor %7.1f ms, with the copies %7.1f ms; FillRecordList %7.1f ms = %.2fx\n", "",
                Median(floors.cpu), Median(copies.cpu), Median(fills.cpu), Median(fills.cpu) / Median(copies.cpu));
    std::printf("%7s  then the list's first screen painted: %.1f ms more, whatever the number of records\n", "",
                Median(paints.wall));
}

// In a process of its own: the list window open on the work-log file of
// `folder`; prints the peak memory and the bytes of text the list holds.
int peakChild(const QString& folder) {
    qs::SetProgramDirectory(folder.toStdString());
    if (!qs::OpenWorkLogFile(RecordStore::Shared())) return 1;
    QWidget mainWindow;
    qs::ListWindow::Open(&mainWindow);
    QApplication::processEvents();
    const auto* list = qs::ListWindow::Current()->findChild<qs::ui::ReportList*>();
    long long textBytes = 0;
    for (int row = 0; row < list->rowCount(); ++row)
        for (int column = 0; column < list->columnCount(); ++column)
            textBytes += list->cellText(row, column).size() * 2;
    std::printf("%ld %lld\n", qs::bench::PeakResidentKb(), textBytes);
    return 0;
}

std::pair<long, long long> peakOf(const QString& folder) {
    QProcess child;
    child.setProcessChannelMode(QProcess::SeparateChannels);
    child.start(QCoreApplication::applicationFilePath(), {"--peak", folder});
    if (!child.waitForFinished(600'000) || child.exitCode() != 0) std::exit(1);
    long kb = 0;
    long long text = 0;
    if (std::sscanf(child.readAllStandardOutput().constData(), "%ld %lld", &kb, &text) != 2) std::exit(1);
    return {kb, text};
}

void measureMemory(int records) {
    QTemporaryDir empty, full;
    for (const auto& [dir, count] : {std::pair{&empty, 0}, std::pair{&full, records}}) {
        qs::SetProgramDirectory(dir->path().toStdString());
        qs::testing::OpenSampleWorkLog(count);
        RecordStore::Shared().Close(qs::kWorkLogAlias);
    }
    const auto [bareKb, noText] = peakOf(empty.path());
    const auto [listKb, textBytes] = peakOf(full.path());
    const double grown = (listKb - bareKb) / 1024.0, text = textBytes / (1024.0 * 1024.0);
    std::printf(
        "%7d records: peak memory with the list open %.1f MiB, with an empty list %.1f MiB: the list adds"
        " %.1f MiB for %.1f MiB of text held (UTF-16) = %.2fx (target <= 2.00)\n",
        records, listKb / 1024.0, bareKb / 1024.0, grown, text, grown / text);
}

} // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication application(argc, argv);
    qs::ui::InstallFontSubstitutions();
    qs::ui::SetDelayScale(0.0);
    if (argc == 3 && std::strcmp(argv[1], "--peak") == 0) return peakChild(QString::fromLocal8Bit(argv[2]));
    measure(10000, 7);
    measure(100000, 3);
    measureMemory(100000);
    return 0;
}
