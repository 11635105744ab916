// The fuzzer's own mutation, beside libFuzzer's byte-level one: an input
// that is a record file is changed the way damage or tampering would change
// a record, so that the reading of records is fuzzed too, not only the
// checks that refuse a file. One of:
// - a record's plaintext changed and sealed again under the file's key, so
//   that it opens and its fields are read from the changed bytes;
// - a few bytes of a sealed payload changed;
// - deleted marks set or cleared;
// - a record moved to another row id, or copied to a new one;
// - the row ids claimed by the record of the last write replaced by other
//   runs: near the file's own ids, empty, overlapping, or vast;
// - the page count of the header changed (and made valid), up to billions
//   of pages: the fuzz target gives the file the size it names as a hole,
//   so that a sparse file claims pages it does not hold.
#include <sqlite3.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <random>
#include <string>

#include "store/RecordFiles.h"
#include "crypto/Sealing.h"

extern "C" size_t LLVMFuzzerMutate(std::uint8_t* data, size_t size, size_t maxSize);

namespace {

// What a payload is sealed with: its row id, as the store binds it.
std::string recordAssociated(std::int64_t rowId) {
    std::string text = "qsrec";
    for (int i = 0; i < 8; ++i) text += static_cast<char>((rowId >> (8 * i)) & 0xFF);
    return text;
}

// Keys by salt and rounds: derived once per seed file, not per mutation.
qs::SealKey keyFor(const std::string& salt, std::int64_t iterations) {
    static std::map<std::string, qs::SealKey> keys;
    const std::string index = salt + std::to_string(iterations);
    auto found = keys.find(index);
    if (found == keys.end())
        found = keys.emplace(index, qs::DeriveKey(qs::AccessPassword(), salt, static_cast<unsigned>(iterations))).first;
    return found->second;
}

class Database {
public:
    Database(const std::uint8_t* data, size_t size) {
        sqlite3_open(":memory:", &db_);
        auto* copy = static_cast<unsigned char*>(sqlite3_malloc64(size));
        if (!copy) return;
        std::memcpy(copy, data, size);
        ok_ = sqlite3_deserialize(db_, "main", copy, size, size,
                                  SQLITE_DESERIALIZE_FREEONCLOSE | SQLITE_DESERIALIZE_RESIZEABLE) == SQLITE_OK;
    }
    ~Database() { sqlite3_close(db_); }

    bool ok() const { return ok_; }

    // The first row of `sql`, as texts of bytes; empty when there is none.
    std::vector<std::string> row(const std::string& sql, std::int64_t bound = 0) {
        sqlite3_stmt* stmt = nullptr;
        std::vector<std::string> values;
        if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) return values;
        sqlite3_bind_int64(stmt, 1, bound);
        if (sqlite3_step(stmt) == SQLITE_ROW)
            for (int i = 0; i < sqlite3_column_count(stmt); ++i)
                values.emplace_back(static_cast<const char*>(sqlite3_column_blob(stmt, i)) ?: "",
                                    static_cast<size_t>(sqlite3_column_bytes(stmt, i)));
        sqlite3_finalize(stmt);
        return values;
    }

    // The first column of the first row of `sql` as an integer; 0 when there is none.
    std::int64_t integer(const std::string& sql, std::int64_t bound = 0) {
        sqlite3_stmt* stmt = nullptr;
        std::int64_t value = 0;
        if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) return value;
        sqlite3_bind_int64(stmt, 1, bound);
        if (sqlite3_step(stmt) == SQLITE_ROW) value = sqlite3_column_int64(stmt, 0);
        sqlite3_finalize(stmt);
        return value;
    }

    bool run(const std::string& sql, std::int64_t a, std::int64_t b, const std::string* blob = nullptr) {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) return false;
        sqlite3_bind_int64(stmt, 1, a);
        sqlite3_bind_int64(stmt, 2, b);
        if (blob) sqlite3_bind_blob64(stmt, 3, blob->data(), blob->size(), SQLITE_TRANSIENT);
        const bool done = sqlite3_step(stmt) == SQLITE_DONE;
        sqlite3_finalize(stmt);
        return done;
    }

    size_t writeTo(std::uint8_t* data, size_t maxSize) {
        sqlite3_int64 size = 0;
        unsigned char* bytes = sqlite3_serialize(db_, "main", &size, 0);
        size_t written = 0;
        if (bytes && static_cast<size_t>(size) <= maxSize) {
            std::memcpy(data, bytes, static_cast<size_t>(size));
            written = static_cast<size_t>(size);
        }
        sqlite3_free(bytes);
        return written;
    }

private:
    sqlite3* db_ = nullptr;
    bool ok_ = false;
};

size_t mutateRecord(std::uint8_t* data, size_t size, size_t maxSize, std::mt19937& random) {
    Database db(data, size);
    if (!db.ok()) return 0;
    const std::int64_t count = db.integer("SELECT count(*) FROM records");
    if (count <= 0) return 0;
    const std::int64_t offset = static_cast<std::int64_t>(random() % static_cast<std::uint64_t>(count));
    const std::vector<std::string> record = db.row("SELECT payload FROM records LIMIT 1 OFFSET ?", offset);
    if (record.size() != 1) return 0;
    const std::int64_t rowId = db.integer("SELECT id FROM records LIMIT 1 OFFSET ?", offset);
    std::string payload = record[0];
    switch (random() % 4) {
        case 0: {
            const std::vector<std::string> salt = db.row("SELECT salt FROM header");
            const std::int64_t iterations = db.integer("SELECT iterations FROM header");
            if (salt.size() != 1 || iterations < 1 || iterations > 10000) return 0;
            qs::Sealer sealer(keyFor(salt[0], iterations));
            std::string plaintext;
            if (!sealer.unseal(payload, recordAssociated(rowId), plaintext)) plaintext.assign(random() % 1400, '\0');
            const size_t room = plaintext.size() + 64;
            plaintext.resize(room);
            plaintext.resize(LLVMFuzzerMutate(reinterpret_cast<std::uint8_t*>(plaintext.data()), room - 64, room));
            payload = sealer.seal(plaintext, recordAssociated(rowId));
            break;
        }
        case 1:
            if (payload.empty()) return 0;
            for (unsigned flips = 1 + random() % 3; flips > 0; --flips)
                payload[random() % payload.size()] ^= 1 + random() % 255;
            break;
        case 2:
            return db.run("UPDATE records SET deleted = ?2 WHERE id = ?1", rowId, random() % 3)
                       ? db.writeTo(data, maxSize)
                       : 0;
        case 3: {
            const std::int64_t other = static_cast<std::int64_t>(random() % 64) - 8;
            const char* sql = random() % 2 ? "UPDATE OR IGNORE records SET id = ?2 WHERE id = ?1"
                                           : "INSERT OR IGNORE INTO records(id, deleted, payload) SELECT ?2, 0, "
                                             "payload FROM records WHERE id = ?1";
            return db.run(sql, rowId, other) ? db.writeTo(data, maxSize) : 0;
        }
    }
    return db.run("UPDATE records SET payload = ?3 WHERE id = ?1 AND ?2 = ?2", rowId, 0, &payload)
               ? db.writeTo(data, maxSize)
               : 0;
}

// Runs of row ids as the record of the last write keeps them: first id and
// count, eight bytes each, least significant first.
std::string claimedRuns(std::mt19937& random, std::int64_t firstId, std::int64_t lastId) {
    const auto pick = [&random, firstId, lastId]() -> std::uint64_t {
        switch (random() % 6) {
            case 0:
                return static_cast<std::uint64_t>(firstId);
            case 1:
                return static_cast<std::uint64_t>(lastId);
            case 2:
                return random() % 8;
            case 3:
                return std::uint64_t{1} << (random() % 64);
            case 4:
                return 0x7FFFFFFFFFFFFFFFULL - random() % 4;
            default:
                return static_cast<std::uint64_t>(lastId - firstId + 1) + random() % 3 - 1;
        }
    };
    std::string bytes;
    for (unsigned runs = random() % 4; runs > 0; --runs)
        for (const std::uint64_t value : {pick(), pick()})
            for (int i = 0; i < 8; ++i) bytes += static_cast<char>((value >> (8 * i)) & 0xFF);
    return bytes;
}

size_t mutateClaim(std::uint8_t* data, size_t size, size_t maxSize, std::mt19937& random) {
    Database db(data, size);
    if (!db.ok()) return 0;
    const std::string runs =
        claimedRuns(random, db.integer("SELECT min(id) FROM records"), db.integer("SELECT max(id) FROM records"));
    return db.run("UPDATE last_write SET row_ids = ?3 WHERE id = ?1 AND ?2 = ?2", 1, 0, &runs)
               ? db.writeTo(data, maxSize)
               : 0;
}

// The header's page count (bytes 28 to 31, most significant first), made
// valid by copying the change counter (24 to 27) beside it (92 to 95).
size_t mutatePageCount(std::uint8_t* data, size_t size, std::mt19937& random) {
    if (size < 100) return 0;
    std::uint32_t pages = 0;
    for (int i = 28; i < 32; ++i) pages = pages << 8 | data[i];
    switch (random() % 4) {
        case 0:
            pages += random() % 16;
            break;
        case 1:
            pages = std::uint32_t{1} << (random() % 32);
            break;
        case 2:
            pages = 0xFFFFFFFFu - random() % 4;
            break;
        default:
            pages = static_cast<std::uint32_t>(random());
    }
    for (int i = 0; i < 4; ++i) data[28 + i] = static_cast<std::uint8_t>(pages >> (8 * (3 - i)));
    std::memcpy(data + 92, data + 24, 4);
    return size;
}

} // namespace

extern "C" size_t LLVMFuzzerCustomMutator(std::uint8_t* data, size_t size, size_t maxSize, unsigned int seed) {
    std::mt19937 random(seed);
    switch (random() % 5) {
        case 0:
        case 1:
            if (const size_t mutated = mutateRecord(data, size, maxSize, random)) return mutated;
            break;
        case 2:
            if (const size_t mutated = mutateClaim(data, size, maxSize, random)) return mutated;
            break;
        case 3:
            if (const size_t mutated = mutatePageCount(data, size, random)) return mutated;
            break;
    }
    return LLVMFuzzerMutate(data, size, maxSize);
}
