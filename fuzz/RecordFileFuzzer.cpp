// Fuzz target: arbitrary bytes as a record file. The bytes are written to a
// scratch file and given the modification time that their record of the
// last write names, as a file handed on with its times kept has it, so that
// the opening trusts that record as far as it trusts any. A hole at its end
// then gives it the size its header's pages or its claimed records would
// take, as a crafted sparse file has it at no cost. The file is opened
// with the access password and read completely (count, every field of every
// record, the moves at both ends), then written to (add, modify, delete,
// purge) and opened once more. Whatever the bytes, the store must fail with
// a code, never crash, hang or leak, and what it reports as written must
// read back as written.
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "store/RecordFiles.h"
#include "store/RecordLayout.h"
#include "store/RecordStore.h"
#include "store/Vocabulary.h"

namespace {

namespace fs = std::filesystem;
using qs::FieldValue;
using qs::FieldValues;
using qs::RecordStore;

// A fault the store did not report: stop here so that the fuzzer keeps the
// input that caused it.
void require(bool condition, const char* what) {
    if (condition) return;
    std::fprintf(stderr, "record file fuzzer: %s (last error %d)\n", what, qs::LastErrorCode());
    std::abort();
}

// One scratch folder per process, on a memory file system when there is one:
// every commit syncs, and a disk would make each run slow.
const fs::path& scratchFolder() {
    static const fs::path folder = [] {
        const fs::path base = fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
        std::string pattern = (base / "qs-fuzz-XXXXXX").string();
        require(mkdtemp(pattern.data()) != nullptr, "no scratch folder");
        return fs::path(pattern);
    }();
    return folder;
}

void removeWithJournal(const fs::path& file) {
    std::error_code ignored;
    fs::remove(file, ignored);
    fs::remove(file.string() + "-journal", ignored);
}

std::vector<std::string> knownFieldNames() {
    std::vector<std::string> names;
    for (const auto& fields : {qs::WorkLogFields(), qs::UserFields()})
        for (const qs::FieldDefinition& field : fields) names.push_back(field.name);
    names.push_back("NoSuchField");
    return names;
}

void readEveryField(RecordStore& store) {
    static const std::vector<std::string> names = knownFieldNames();
    for (const std::string& name : names) {
        const FieldValue value = store.ReadField(name);
        if (qs::LastErrorCode() == 0 && value.kind == qs::ValueKind::Text)
            require(value.text.size() <= 1024, "text wider than any field");
    }
}

// The whole-file read hands over what reading record by record gives.
void readAllAgrees(RecordStore& store, int count) {
    static const std::vector<std::string> names = knownFieldNames();
    std::vector<RecordStore::RecordRead> reads;
    store.ReadAll([&](const RecordStore::RecordRead& read) {
        reads.push_back(read);
        return true;
    });
    require(static_cast<int>(reads.size()) == count, "ReadAll missed records");
    for (int n = 1; n <= count; ++n) {
        store.GoTo(n);
        const RecordStore::RecordRead& read = reads[static_cast<std::size_t>(n - 1)];
        for (const std::string& name : names) {
            const auto field = store.FindField(name);
            if (!field) continue;
            const FieldValue value = store.ReadField(name);
            require(qs::LastErrorCode() == read.code, "ReadAll and ReadField disagree on a record's code");
            require(read.code != 0 || value == read.values.at(field->index),
                    "ReadAll and ReadField disagree on a value");
        }
    }
}

void readEverything(RecordStore& store) {
    const int count = store.RecordCount();
    require(count >= 0, "negative record count");
    readAllAgrees(store, count);
    for (int n = 1; n <= count; ++n) {
        store.GoTo(n);
        require(store.RecordNumber() == n, "GoTo missed its record");
        readEveryField(store);
    }
    // Both ends and beyond them.
    store.GoFirst();
    store.Skip(-1);
    readEveryField(store);
    require(!store.Skip(-1), "stepped twice before the first record");
    store.GoLast();
    store.Skip(1);
    readEveryField(store);
    store.Skip(1);
    store.GoTo(-5);
    store.GoTo(count + 5);
    require(store.RecordNumber() == (count == 0 ? 1 : count), "GoTo beyond the end");
}

// Values for whichever of the two record layouts the file has: the kinds of
// the other layout are refused (kKindMismatch) before anything is written.
FieldValues workLogValues() {
    return {FieldValue::OfText("fuzz"),    FieldValue::OfText("company"),  FieldValue::OfText("address"),
            FieldValue::OfDateTime(40000), FieldValue::OfDateTime(40001),  FieldValue::OfText("08:00"),
            FieldValue::OfText("17:00"),   FieldValue::OfText("18:00"),    FieldValue::OfText("20:00"),
            FieldValue::OfText("notes"),   FieldValue::OfDateTime(40001.5)};
}

FieldValues userValues() {
    return {FieldValue::OfText("fuzz"), FieldValue::OfText(std::string(30, 'd')), FieldValue::OfInteger(1)};
}

bool addEither(RecordStore& store) {
    if (store.AddRecord(workLogValues())) return true;
    return qs::LastErrorCode() == qs::err::kKindMismatch && store.AddRecord(userValues());
}

// Writes on the file: an added record must read back as written and count.
void writeAndPurge(RecordStore& store) {
    const int before = store.RecordCount();
    if (!addEither(store)) return;
    require(store.RecordCount() == before + 1, "an added record does not count");
    require(store.RecordNumber() == before + 1, "an added record is not current");
    require(store.ReadField(qs::worklog::kName).text == "fuzz" || store.ReadField(qs::user::kUserName).text == "fuzz",
            "an added record does not read back");
    store.GoFirst();
    store.WriteField(qs::worklog::kNotes, FieldValue::OfText("changed"));
    store.GoLast();
    require(store.Delete(), "the added record cannot be marked deleted");
    if (store.PurgeDeleted()) require(store.RecordCount() <= before, "a purge kept the deleted record");
}

// What the bytes' record of the last write says, when they are a database
// that has one: its stamp, and how many records its runs of row ids claim.
struct LastWrite {
    std::int64_t stamp = 0;
    std::uint64_t claimed = 0;
};

constexpr std::uint64_t kMostClaimed = std::uint64_t{1} << 40; // enough for any file system

std::optional<LastWrite> recordedLastWrite(const std::uint8_t* data, std::size_t size) {
    sqlite3* db = nullptr;
    sqlite3_open(":memory:", &db);
    std::optional<LastWrite> recorded;
    auto* copy = static_cast<unsigned char*>(sqlite3_malloc64(size ? size : 1));
    if (copy) {
        std::memcpy(copy, data, size);
        sqlite3_stmt* select = nullptr;
        if (sqlite3_deserialize(db, "main", copy, static_cast<sqlite3_int64>(size), static_cast<sqlite3_int64>(size),
                                SQLITE_DESERIALIZE_FREEONCLOSE | SQLITE_DESERIALIZE_READONLY) == SQLITE_OK &&
            sqlite3_prepare_v2(db, "SELECT stamp, row_ids FROM last_write WHERE id = 1", -1, &select, nullptr) ==
                SQLITE_OK &&
            sqlite3_step(select) == SQLITE_ROW) {
            recorded = LastWrite{sqlite3_column_int64(select, 0), 0};
            const auto* runs = static_cast<const std::uint8_t*>(sqlite3_column_blob(select, 1));
            const int bytes = sqlite3_column_bytes(select, 1);
            for (int run = 0; runs && run + 16 <= bytes; run += 16) {
                std::uint64_t count = 0;
                for (int i = 15; i >= 8; --i) count = count << 8 | runs[run + i];
                recorded->claimed = std::min(recorded->claimed + std::min(count, kMostClaimed), kMostClaimed);
            }
        }
        sqlite3_finalize(select);
    }
    sqlite3_close(db);
    return recorded;
}

// The size a crafted sparse file would give itself: as many bytes as its
// header's pages take, or as its claimed records would (at the size of a
// work-log record, the largest the program writes). No larger than a file
// system can hold (ext4 stops at 16 TiB); where even that fails, the file
// keeps its size.
void extendWithHole(const fs::path& file, const std::uint8_t* data, std::size_t size, std::uint64_t claimed) {
    if (size < 100) return;
    const std::uint64_t pageSize = data[16] == 0 && data[17] == 1 ? 65536 : (data[16] << 8 | data[17]);
    std::uint64_t pages = 0;
    for (int i = 28; i < 32; ++i) pages = pages << 8 | data[i];
    static const std::uint64_t recordSize = qs::RecordLayout(qs::WorkLogFields()).recordSize();
    const std::uint64_t largest = (std::uint64_t{16} << 40) - 65536;
    const std::uint64_t wanted = std::min(std::max(pageSize * pages, claimed * recordSize), largest);
    if (wanted > size) ::truncate(file.c_str(), static_cast<off_t>(wanted));
}

void setModifiedTime(const fs::path& file, std::int64_t stamp) {
    constexpr std::int64_t second = 1'000'000'000;
    const timespec times[2] = {{0, UTIME_OMIT},
                               {static_cast<time_t>(stamp / second), static_cast<long>(stamp % second)}};
    ::utimensat(AT_FDCWD, file.c_str(), times, 0); // a stamp no file can have leaves the time as it is
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const fs::path file = scratchFolder() / "fuzz.edb";
    removeWithJournal(file);
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    const std::optional<LastWrite> recorded = recordedLastWrite(data, size);
    extendWithHole(file, data, size, recorded ? recorded->claimed : 0);
    if (recorded) setModifiedTime(file, recorded->stamp);
    static const std::string password = qs::AccessPassword();
    {
        RecordStore store;
        if (!store.Open(file.string(), "mrk", password)) {
            require(qs::LastErrorCode() < 0, "a failed open without a code");
            return 0;
        }
        readEverything(store);
        writeAndPurge(store);
        store.FlushAllCaches();
    }
    // Whatever the writes did, the file still opens as a record file or
    // fails with a code.
    RecordStore again;
    if (again.Open(file.string(), "mrk", password)) readEverything(again);
    return 0;
}
