// The history's figures, each beside a floor measured in the same run on the
// same file:
// - reading one record's history (10,000 records, 50,000 entries) beside
//   reading that record itself;
// - checking a history of 100,000 entries (Verify: the chain, the records
//   replayed) beside one pass over the journal that opens every entry's seal;
// - an add and a modify with their entries beside the same writes without
//   (the store's AddRecord and Modify), alternating, medians.
//
//   qs_bench_history [folder]     (default: a new folder under $TMPDIR or /tmp)
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "bench/Measure.h"
#include "history/core/History.h"
#include "history/core/Verify.h"
#include "reports/core/EnteredLate.h"
#include "reports/core/WorkLog.h"
#include "store/Gbk.h"
#include "store/RecordFiles.h"
#include "store/RecordStore.h"
#include "store/Vocabulary.h"
#include "store/testing/SampleWorkLog.h"

namespace {

using namespace qs;
namespace fs = std::filesystem;

FieldValues workDay(int n) {
    qs::testing::DayRecord record = qs::testing::SampleDay(n);
    record.workDate = MakeDateTime(2000, 1, 1) + n;
    record.notes = "整理文档，开会，" + std::to_string(n);
    return qs::testing::ValuesOf(record, MakeDateTime(2026, 12, 13, 18, 0, 0));
}

FieldValues clockOut(int minute) {
    FieldValues values(worklog::field::Count);
    char text[8];
    std::snprintf(text, sizeof text, "%02d:%02d", 17 + minute / 60 % 6, minute % 60);
    values[worklog::field::ClockOut] = FieldValue::OfText(text);
    values[worklog::field::Modified] = FieldValue::OfDateTime(MakeDateTime(2026, 12, 13) + minute / 1440.0);
    return values;
}

// Adds entries, a thousand modifications of random records per change,
// until the history holds `entries`.
void growHistory(RecordStore& store, std::int64_t entries, std::mt19937& random) {
    for (;;) {
        const std::int64_t have = history::ReadHead(store)->entries;
        if (have >= entries) return;
        const std::int64_t batch = std::min<std::int64_t>(1000, entries - have);
        std::vector<RecordStore::RecordWrite> writes;
        for (std::int64_t i = 0; i < batch; ++i) {
            const int number = 1 + static_cast<int>(random() % static_cast<unsigned>(store.RecordCount()));
            writes.push_back({RecordStore::RecordWrite::Kind::Modify, store.RecordIdentity(number),
                              clockOut(static_cast<int>(random() % 100000))});
        }
        if (!history::WriteChange(store, writes, history::Source(history::SourceKind::Typed))) {
            std::fprintf(stderr, "writing the history failed: %d\n", LastErrorCode());
            std::exit(1);
        }
    }
}

} // namespace

int main(int argc, char** argv) {
    const fs::path folder =
        argc > 1 ? fs::path(argv[1]) : fs::temp_directory_path() / ("qs-history-bench-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    SetProgramDirectory(folder.string());
    std::mt19937 random(7);
    qs::testing::MakeWorkLogFile(10000, workDay);
    RecordStore store;
    if (!OpenWorkLogFile(store)) return 1;

    growHistory(store, 50000, random);
    const std::size_t samples = 25;
    double floorMs = 0;
    std::size_t shown = 0;
    const double historyMs = bench::MedianMs(static_cast<int>(samples), [&] {
        const int number = 1 + static_cast<int>(random() % 10000u);
        shown += history::ReadRecord(store, store.RecordIdentity(number))->size();
    });
    floorMs = bench::MedianMs(static_cast<int>(samples), [&] {
        store.ReadRecordInPlace(1 + static_cast<int>(random() % 10000u), [](const RecordStore::RecordInPlace&) {});
    });
    std::printf(
        "one record's history, 10,000 records, 50,000 entries: %.2f ms (%.1f entries each); "
        "reading the record itself: %.2f ms\n",
        historyMs, static_cast<double>(shown) / samples, floorMs);

    // The marks of values entered after their day, as 工时统计 reads them at
    // each opening: one pass over the 50,000 entries (every one a typed
    // change, the kind whose moment is read), beside the whole read of the
    // work log that the opening makes anyway.
    std::size_t marked = 0;
    const double marksMs = bench::MedianMs(9, [&] { marked = reports::ReadLateEntries(store)->size(); });
    const double readMs = bench::MedianMs(9, [&] {
        reports::WorkLog log;
        reports::ReadWorkLog(store, log, reports::WorkLogTexts::WithoutNotes);
    });
    std::printf(
        "marks of values entered late, 50,000 entries: %.2f ms (%zu records marked); "
        "the whole read of the work log: %.2f ms: %.2fx\n",
        marksMs, marked, readMs, marksMs / readMs);

    // Writes with and without their entries, alternating.
    std::vector<double> with, without, modifyWith, modifyWithout;
    for (int round = 0; round < 15; ++round) {
        without.push_back(bench::Time([&] { store.AddRecord(workDay(20000 + round)); }).wall);
        with.push_back(bench::Time([&] {
                           history::AddRecord(store, workDay(30000 + round),
                                              history::Source(history::SourceKind::Typed));
                       }).wall);
        store.GoTo(1 + round);
        modifyWithout.push_back(bench::Time([&] { store.Modify(clockOut(round)); }).wall);
        modifyWith.push_back(bench::Time([&] {
                                 history::ModifyCurrent(store, clockOut(round + 1),
                                                        history::Source(history::SourceKind::Typed));
                             }).wall);
    }
    const double add = bench::Median(with), addFloor = bench::Median(without);
    const double modify = bench::Median(modifyWith), modifyFloor = bench::Median(modifyWithout);
    std::printf("add with its entry: %.2f ms; without: %.2f ms: %.2fx\n", add, addFloor, add / addFloor);
    std::printf("modify with its entry: %.2f ms; without: %.2f ms: %.2fx\n", modify, modifyFloor, modify / modifyFloor);

    growHistory(store, 100000, random);
    // The records changed without entries above break the history at the
    // end; the check reads everything all the same.
    std::int64_t checked = 0;
    const bench::Timing verify = bench::Time([&] { checked = history::Verify(store)->entries; });
    std::int64_t opened = 0;
    const bench::Timing pass = bench::Time([&] {
        store.ReadJournal({}, [&](const JournalRead& read) {
            opened += read.code == 0;
            return true;
        });
    });
    std::printf(
        "checking %lld entries: %.0f ms (processor %.0f ms); one pass opening every entry: %.0f ms "
        "(processor %.0f ms)\n",
        static_cast<long long>(checked), verify.wall, verify.cpu, pass.wall, pass.cpu);
    store.Close();
    if (argc <= 1) fs::remove_all(folder);
    return 0;
}
