// The floor of a punch: a process that opens the record file with SQLite,
// derives the payload key as every open with the password does, and commits
// one sealed row with the store's sync settings, then prints a line.
#include <sqlite3.h>

#include <cstdio>
#include <string>

#include "bench/PlainRecordFile.h"
#include "store/RecordFiles.h"

int main(int argc, char* argv[]) {
    if (argc != 2) return 2;
    sqlite3* db = qs::bench::OpenPlain(argv[1]);
    qs::Sealer sealer(qs::bench::PlainKey(db, qs::AccessPassword()));
    sqlite3_stmt* maxId = nullptr;
    sqlite3_prepare_v2(db, "SELECT max(id) FROM records", -1, &maxId, nullptr);
    sqlite3_step(maxId);
    const sqlite3_int64 id = sqlite3_column_int64(maxId, 0) + 1;
    sqlite3_finalize(maxId);
    std::string associated = "qsrec12345678";
    for (int i = 0; i < 8; ++i) associated[5 + i] = static_cast<char>((id >> (8 * i)) & 0xFF);
    const std::string payload = sealer.seal(std::string(1300, 'x'), associated);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO records(id, deleted, payload) VALUES (?, 0, ?)", -1, &insert, nullptr);
    sqlite3_bind_int64(insert, 1, id);
    sqlite3_bind_blob(insert, 2, payload.data(), static_cast<int>(payload.size()), SQLITE_STATIC);
    if (sqlite3_step(insert) != SQLITE_DONE) return 1;
    sqlite3_finalize(insert);
    std::puts("committed");
    std::fflush(stdout);
    sqlite3_close(db);
    return 0;
}
