#pragma once
// A record file read with nothing of the store around it: plain SQLite and
// the sealing code, the least any reader of these files has to do. The
// benchmarks measure the store against these floors.
#include <sqlite3.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "crypto/Sealing.h"

namespace qs::bench {

inline sqlite3* OpenPlain(const std::string& path) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) std::exit(1);
    sqlite3_exec(db, "PRAGMA journal_mode=DELETE; PRAGMA synchronous=EXTRA;", nullptr, nullptr, nullptr);
    return db;
}

// The payload key: the header's salt and iteration count, then the key
// derivation that every open with a password pays.
inline SealKey PlainKey(sqlite3* db, const std::string& password) {
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, "SELECT salt, iterations FROM header WHERE id = 1", -1, &stmt, nullptr);
    if (sqlite3_step(stmt) != SQLITE_ROW) std::exit(1);
    const std::string salt(static_cast<const char*>(sqlite3_column_blob(stmt, 0)),
                           static_cast<std::size_t>(sqlite3_column_bytes(stmt, 0)));
    const auto iterations = static_cast<unsigned>(sqlite3_column_int64(stmt, 1));
    sqlite3_finalize(stmt);
    return DeriveKey(password, salt, iterations);
}

// One sequential SELECT of the payloads in row-id order, each opened with
// the data it is bound to; `use` gets every plaintext. Returns the count.
template <typename Use>
std::size_t PlainReadAll(sqlite3* db, Sealer& sealer, Use&& use) {
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, "SELECT id, payload FROM records ORDER BY id", -1, &stmt, nullptr);
    std::string plaintext;
    std::string associated = "qsrec12345678";
    std::size_t count = 0;
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        const std::int64_t id = sqlite3_column_int64(stmt, 0);
        for (int i = 0; i < 8; ++i) associated[5 + i] = static_cast<char>((id >> (8 * i)) & 0xFF);
        const std::string_view sealed(static_cast<const char*>(sqlite3_column_blob(stmt, 1)),
                                      static_cast<std::size_t>(sqlite3_column_bytes(stmt, 1)));
        if (!sealer.unseal(sealed, associated, plaintext)) std::exit(1);
        use(std::string_view(plaintext));
        ++count;
    }
    sqlite3_finalize(stmt);
    return count;
}

} // namespace qs::bench
