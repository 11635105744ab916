// Two program folders whose work logs hold 10,000 records and 50,000 history
// entries each (the records at joining and 50,000 changes made apart, on
// other fields on each side), one sync folder: the office's exchange that
// publishes its changes, home's first exchange that applies them all, home's
// first exchange of a new process (the merge worked out again from its whole
// history, then from the fold kept beside the record files), and an exchange
// that brings one new change. Then the calendar books of the same two
// program folders, 2,000 leave marks made on each (on days of their own):
// their first exchanges, and an exchange that publishes, then one that
// applies, one new mark (median of five rounds, a new mark each).
//
// QS_BENCH_RECORDS sets the records (10,000); the changes are five per
// record.
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "bench/Measure.h"
#include "calendar/core/CalendarBook.h"
#include "history/core/History.h"
#include "store/Gbk.h"
#include "store/RecordFiles.h"
#include "store/Vocabulary.h"
#include "store/testing/SampleWorkLog.h"
#include "sync/exchange/CalendarExchange.h"
#include "sync/exchange/Exchange.h"
#include "sync/exchange/Snapshot.h"

namespace fs = std::filesystem;
using namespace qs;

namespace {

constexpr char kPassword[] = "账户密码";

// Five rounds of changes of every record, one commit per round, on two
// fields of this side's own.
void Change(RecordStore& store, int records, int first, int second, const std::string& tag) {
    for (int round = 0; round < 5; ++round) {
        std::vector<RecordStore::RecordWrite> writes;
        for (int n = 1; n <= records; ++n) {
            FieldValues values(worklog::field::Count);
            values[round % 2 ? second : first] =
                FieldValue::OfText(tag + std::to_string(round) + "-" + std::to_string(n));
            writes.push_back({RecordStore::RecordWrite::Kind::Modify, store.RecordIdentity(n), values});
        }
        if (!history::WriteChange(store, writes, history::Source(history::SourceKind::Typed)))
            std::fprintf(stderr, "a change failed: %d\n", LastErrorCode());
    }
}

struct Side {
    fs::path folder;
    std::unique_ptr<RecordStore> store;
    std::unique_ptr<sync::Exchange> exchange;

    void open() {
        exchange.reset();
        store = std::make_unique<RecordStore>();
        SetProgramDirectory(folder.string());
        if (!store->Open(WorkLogFilePath(), kWorkLogAlias, AccessPassword())) std::fprintf(stderr, "open failed\n");
        exchange = std::make_unique<sync::Exchange>(*store, folder, kPassword);
    }
};

void Report(const char* what, const sync::ExchangeReport& report, const bench::Timing& timing) {
    std::printf("%-58s %9.0f ms wall %9.0f ms processor  (applied %zu, published %zu%s)\n", what, timing.wall,
                timing.cpu, report.applied, report.published, report.outcome.ok() ? "" : ", failed");
}

} // namespace

int main() {
    const int records = bench::RecordsToMeasure(10'000);
    std::string pattern = (fs::temp_directory_path() / "qs-bench-exchange-XXXXXX").string();
    const fs::path root = ::mkdtemp(pattern.data());
    const fs::path shared = root / "同步";
    fs::create_directories(shared);
    Side office{root / "办公室", nullptr, nullptr}, home{root / "家里", nullptr, nullptr};
    for (Side* side : {&office, &home}) {
        fs::create_directories(side->folder);
        SetProgramDirectory(side->folder.string());
        testing::MakeWorkLogFile(records, [](int k) {
            testing::DayRecord day = testing::SampleDay(k);
            day.workDate = MakeDateTime(2000, 1, 1) + k;
            return testing::ValuesOf(day, MakeDateTime(2026, 12, 1));
        });
        side->open();
    }
    if (!sync::Join(*office.store, office.folder, shared, "办公室", kPassword).ok() ||
        !sync::Join(*home.store, home.folder, shared, "家里", kPassword).ok()) {
        std::fprintf(stderr, "joining failed\n");
        return 1;
    }
    Change(*office.store, records, worklog::field::ClockOut, worklog::field::OvertimeStart, "o");
    Change(*home.store, records, worklog::field::Notes, worklog::field::OvertimeEnd, "h");
    std::printf("%d records, %lld entries in each history\n", records,
                static_cast<long long>(history::ReadHead(*home.store)->entries));

    sync::ExchangeReport report;
    bench::Timing timing = bench::Time([&] { report = office.exchange->run(); });
    Report("office: first exchange (publishes its changes)", report, timing);
    timing = bench::Time([&] { report = home.exchange->run(); });
    Report("home: first exchange (applies the office's changes)", report, timing);
    timing = bench::Time([&] { report = office.exchange->run(); });
    Report("office: exchange that applies home's changes", report, timing);

    // A new process folds the whole history when it finds no fold kept
    // beside the record files, and only what came since when it does.
    fs::remove(sync::SnapshotPathOf(home.store->CurrentFilePath()));
    home.open();
    timing = bench::Time([&] { report = home.exchange->run(); });
    Report("home: first exchange of a new process, no kept fold", report, timing);
    home.open();
    timing = bench::Time([&] { report = home.exchange->run(); });
    Report("home: first exchange of a new process (nothing new)", report, timing);

    office.store->GoTo(1);
    history::ModifyCurrent(
        *office.store,
        [] {
            FieldValues values(worklog::field::Count);
            values[worklog::field::ClockOut] = FieldValue::OfText("19:00");
            return values;
        }(),
        history::Source(history::SourceKind::Typed));
    timing = bench::Time([&] { report = office.exchange->run(); });
    Report("office: exchange that publishes one new change", report, timing);
    timing = bench::Time([&] { report = home.exchange->run(); });
    Report("home: exchange that applies one new change", report, timing);

    // The calendar books.
    constexpr int kMarks = 2'000;
    const auto bookPath = [](const Side& side) { return (side.folder / "CAL.edb").string(); };
    calendar::CalendarBook officeBook, homeBook;
    if (!officeBook.Open(bookPath(office)) || !homeBook.Open(bookPath(home))) {
        std::fprintf(stderr, "the calendar books did not open\n");
        return 1;
    }
    for (int k = 0; k < kMarks; ++k)
        if (!officeBook.SetLeave({calendar::DateOfDayNumber(10'000 + k), calendar::LeaveKind::Annual, 0, "o"}) ||
            !homeBook.SetLeave({calendar::DateOfDayNumber(15'000 + k), calendar::LeaveKind::Sick, 0, "h"})) {
            std::fprintf(stderr, "a leave mark failed\n");
            return 1;
        }
    std::printf("%d leave marks in each calendar book\n", kMarks);
    sync::CalendarExchange officeCalendar(office.folder, kPassword, bookPath(office));
    sync::CalendarExchange homeCalendar(home.folder, kPassword, bookPath(home));
    timing = bench::Time([&] { report = officeCalendar.run(); });
    Report("calendar, office: first exchange (publishes its marks)", report, timing);
    timing = bench::Time([&] { report = homeCalendar.run(); });
    Report("calendar, home: first exchange (applies the office's)", report, timing);
    timing = bench::Time([&] { report = officeCalendar.run(); });
    Report("calendar, office: exchange that applies home's marks", report, timing);
    std::vector<double> publishing, applying;
    for (int round = 0; round < 5; ++round) {
        officeBook.SetLeave({calendar::DateOfDayNumber(20'000 + round), calendar::LeaveKind::InLieu, 0, "新"});
        timing = bench::Time([&] { report = officeCalendar.run(); });
        publishing.push_back(timing.cpu);
        timing = bench::Time([&] { report = homeCalendar.run(); });
        applying.push_back(timing.cpu);
        if (report.applied != 1) std::fprintf(stderr, "home applied %zu marks, not one\n", report.applied);
    }
    std::printf("%-58s %9.1f ms processor (median of 5)\n", "calendar, office: exchange that publishes one new mark",
                bench::Median(publishing));
    std::printf("%-58s %9.1f ms processor (median of 5)\n", "calendar, home: exchange that applies one new mark",
                bench::Median(applying));

    std::error_code error;
    fs::remove_all(root, error);
    return 0;
}
