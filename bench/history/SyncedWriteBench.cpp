// The history's synced write as a first exchange makes it: a work log of
// 10,000 records whose history has begun takes 60,000 同步 entries in one
// commit (a note for each record, then five rounds of a modification of
// every record), beside a floor measured in the same run on a copy of the
// same file: the same entries' bytes sealed and inserted, and each record
// modified read and opened once and written once, sealed, with plain SQLite
// statements in one transaction under the same durability. Rounds alternate
// between the two, each on a fresh copy; medians of processor and wall time.
//
//   qs_bench_synced_write [rounds]     (default 3; QS_BENCH_RECORDS sets the records)
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/Measure.h"
#include "bench/PlainRecordFile.h"
#include "history/core/History.h"
#include "store/RecordFiles.h"
#include "store/RecordStore.h"
#include "store/Vocabulary.h"
#include "store/testing/SampleWorkLog.h"

namespace {

using namespace qs;
namespace fs = std::filesystem;

// A message of the other machine, about the size the exchange keeps.
std::string messageOf(int n, int round) {
    // Each message is under 200 bytes, so snprintf fills the buffer without cutting it short. For
    // n = 7 in round 2 the time's minute and second fields read 07 and 02, the record is 7 as 32
    // hex digits, and seq is 2 × 100000 + 7 = 200007, so seq differs across all entries.
    char text[200];
    std::snprintf(text, sizeof text,
                  R"({"at":"2026-12-01T09:%02d:%02d+08:00","machine":"5c1d0e2f8a9b4c3d2e1f0a9b8c7d6e5f",)"
                  R"("record":"%032x","seq":%d,"source":"录入"})",
                  n % 60, round, static_cast<unsigned>(n), round * 100000 + n);
    return text;
}

// The entry is marked as synced from another machine, where the value was originally typed, and
// carries that machine's message.
history::Source sourceOf(int n, int round) {
    history::Source source(history::SourceKind::Synced);
    source.machine = "办公室";
    source.origin = history::SourceKind::Typed;
    source.originMoment = "2026-12-01T09:00:00+08:00";
    source.sync = messageOf(n, round);
    return source;
}

// Builds every entry of the exchange: first a note with no record write for each record, then five
// rounds that modify every record, so 10,000 records give 10,000 + 50,000 = 60,000 entries. Odd
// rounds set the clock-out and even rounds the notes, each to a text unique to its round and
// record, such as "o3-17". The store must hold records 1 to `records`.
std::vector<history::SyncedWrite> writesOf(RecordStore& store, int records) {
    std::vector<history::SyncedWrite> writes;
    for (int n = 1; n <= records; ++n) writes.push_back({std::nullopt, sourceOf(n, 0), ""});
    const std::vector<FieldDefinition> fields = store.Fields();
    const std::string clockOut(worklog::kFields[worklog::field::ClockOut].name);
    const std::string notes(worklog::kFields[worklog::field::Notes].name);
    for (int round = 1; round <= 5; ++round)
        for (int n = 1; n <= records; ++n) {
            const history::RecordTexts texts{
                {round % 2 ? clockOut : notes, "o" + std::to_string(round) + "-" + std::to_string(n)}};
            writes.push_back({RecordStore::RecordWrite{RecordStore::RecordWrite::Kind::Modify, store.RecordIdentity(n),
                                                       history::ValuesOf(fields, texts)},
                              sourceOf(n, round), ""});
        }
    return writes;
}

void fail(const char* what) {
    std::fprintf(stderr, "%s failed: %d\n", what, LastErrorCode());
    std::exit(1);
}

// Returns the first column of the first row. The process exits if the query yields no row. SQLite
// reads a NULL, such as max() over an empty journal, as 0.
std::int64_t integerOf(sqlite3* db, const char* sql) {
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
    if (sqlite3_step(stmt) != SQLITE_ROW) std::exit(1);
    const std::int64_t value = sqlite3_column_int64(stmt, 0);
    sqlite3_finalize(stmt);
    return value;
}

// The floor: `entries` sealed into the journal, and the `modified` records
// (by row id) each selected, opened and written back sealed anew.
void plainWrite(const std::string& path, const std::vector<JournalEntry>& entries,
                const std::vector<std::int64_t>& modified) {
    // Records are read and resealed first, then journal entries are inserted, all inside one BEGIN
    // IMMEDIATE transaction. This makes the floor one durable commit, like the synced write.
    sqlite3* db = bench::OpenPlain(path);
    Sealer sealer(bench::PlainKey(db, AccessPassword()));
    sqlite3_stmt *select = nullptr, *update = nullptr, *insert = nullptr;
    sqlite3_prepare_v2(db, "SELECT payload FROM records WHERE id = ?", -1, &select, nullptr);
    sqlite3_prepare_v2(db, "UPDATE records SET payload = ?2 WHERE id = ?1", -1, &update, nullptr);
    sqlite3_prepare_v2(db, "INSERT INTO journal(number, subject, first_day, last_day, payload) VALUES (?, ?, ?, ?, ?)",
                       -1, &insert, nullptr);
    sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    std::string plaintext, associated = "qsrec12345678";
    for (const std::int64_t id : modified) {
        // The associated data is the record's prefix followed by the row id's eight bytes, lowest
        // first. A record only unseals with the id it was sealed under.
        for (int i = 0; i < 8; ++i) associated[5 + i] = static_cast<char>((id >> (8 * i)) & 0xFF);
        sqlite3_bind_int64(select, 1, id);
        if (sqlite3_step(select) != SQLITE_ROW) std::exit(1);
        // The view points into SQLite's own buffer, which stays valid only until the statement is
        // reset. For that reason unseal runs before sqlite3_reset.
        const std::string_view sealed(static_cast<const char*>(sqlite3_column_blob(select, 0)),
                                      static_cast<std::size_t>(sqlite3_column_bytes(select, 0)));
        if (!sealer.unseal(sealed, associated, plaintext)) std::exit(1);
        sqlite3_reset(select);
        // Flipping one bit makes the resealed payload differ from the stored one. This needs a
        // plaintext of at least one byte.
        plaintext[0] ^= 1;
        const std::string resealed = sealer.seal(plaintext, associated);
        sqlite3_bind_int64(update, 1, id);
        sqlite3_bind_blob(update, 2, resealed.data(), static_cast<int>(resealed.size()), SQLITE_TRANSIENT);
        if (sqlite3_step(update) != SQLITE_DONE) std::exit(1);
        sqlite3_reset(update);
    }
    // New entries go after the journal's current highest number, since their own numbers are added
    // to it.
    const std::int64_t last = integerOf(db, "SELECT max(number) FROM journal");
    for (const JournalEntry& entry : entries) {
        const std::string sealed = sealer.seal(entry.bytes, "qsjrn-and-its-twenty-four");
        sqlite3_bind_int64(insert, 1, last + entry.number);
        sqlite3_bind_int64(insert, 2, entry.subject);
        sqlite3_bind_int64(insert, 3, entry.firstDay);
        sqlite3_bind_int64(insert, 4, entry.lastDay);
        sqlite3_bind_blob(insert, 5, sealed.data(), static_cast<int>(sealed.size()), SQLITE_TRANSIENT);
        if (sqlite3_step(insert) != SQLITE_DONE) std::exit(1);
        sqlite3_reset(insert);
    }
    if (sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) std::exit(1);
    for (sqlite3_stmt* stmt : {select, update, insert}) sqlite3_finalize(stmt);
    sqlite3_close(db);
}

} // namespace

int main(int argc, char** argv) {
    // Rounds are at least 1, so a zero or unreadable argument still measures once.
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    const int records = bench::RecordsToMeasure(10'000);
    std::string pattern = (fs::temp_directory_path() / "qs-bench-synced-write-XXXXXX").string();
    // mkdtemp rewrites the XXXXXX in place, which is why the pattern is a mutable string.
    const fs::path folder = ::mkdtemp(pattern.data());
    SetProgramDirectory(folder.string());
    qs::testing::MakeWorkLogFile(records, [](int k) {
        qs::testing::DayRecord day = qs::testing::SampleDay(k);
        day.workDate = MakeDateTime(2000, 1, 1) + k;
        return qs::testing::ValuesOf(day, MakeDateTime(2026, 12, 1));
    });
    const std::string path = WorkLogFilePath();
    const std::string pristine = path + ".pristine";
    std::vector<history::SyncedWrite> writes;
    {
        RecordStore store;
        if (!OpenWorkLogFile(store)) fail("opening");
        // The history must have begun before the entries are built and the pristine copy is taken.
        // Every round then starts from a file whose history already holds that first note.
        if (!history::Note(store, history::Source(history::SourceKind::Synced))) fail("beginning the history");
        writes = writesOf(store, records);
    }
    fs::copy_file(path, pristine);
    const auto fresh = [&] { fs::copy_file(pristine, path, fs::copy_options::overwrite_existing); };

    std::vector<double> cpu, wall, floorCpu, floorWall;
    std::vector<JournalEntry> written;
    std::vector<std::int64_t> modified;
    // Identities repeat once per round, so they are sorted and made unique. With 10,000 records,
    // 50,000 modifications become 10,000 ids, and the floor reads and writes each record once.
    for (const history::SyncedWrite& write : writes)
        if (write.write) modified.push_back(write.write->identity);
    const std::size_t modifications = modified.size();
    std::sort(modified.begin(), modified.end());
    modified.erase(std::unique(modified.begin(), modified.end()), modified.end());
    for (int round = 0; round < rounds; ++round) {
        // The store is closed before the file is copied over again. The entries that WriteSynced
        // hands back in `written` are what the floor seals, so both sides write the same bytes.
        fresh();
        RecordStore store;
        if (!OpenWorkLogFile(store)) fail("opening");
        const bench::Timing timing = bench::Time([&] {
            if (!history::WriteSynced(store, writes, &written)) fail("the synced write");
        });
        store.Close();
        cpu.push_back(timing.cpu);
        wall.push_back(timing.wall);
        fresh();
        const bench::Timing plain = bench::Time([&] { plainWrite(path, written, modified); });
        floorCpu.push_back(plain.cpu);
        floorWall.push_back(plain.wall);
    }
    std::printf("%zu synced writes (%zu modifications of %zu records) in one commit, median of %d:\n", writes.size(),
                modifications, modified.size(), rounds);
    std::printf("  WriteSynced:                %7.0f ms processor %7.0f ms wall\n", bench::Median(cpu),
                bench::Median(wall));
    std::printf("  floor (plain SQLite, seals): %7.0f ms processor %7.0f ms wall: %.2fx processor\n",
                bench::Median(floorCpu), bench::Median(floorWall), bench::Median(cpu) / bench::Median(floorCpu));
    // Unlike the other benchmarks, this one removes its folder in every case, since it always
    // makes a new one.
    fs::remove_all(folder);
    return 0;
}
