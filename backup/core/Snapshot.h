#pragma once
// A consistent view of one record file for backing it up: its own SQLite
// connection holding a read transaction, so that the digest of its pages
// and the copy both see the same committed state while the program (or
// anyone) keeps the file open and writes to it.
#include <sqlite3.h>

#include <filesystem>
#include <string>

#include "backup/core/Problem.h"
#include "files/SafeFile.h"

namespace qs::backup {

class Snapshot {
public:
    Snapshot() = default;
    ~Snapshot();
    Snapshot(const Snapshot&) = delete;
    Snapshot& operator=(const Snapshot&) = delete;

    // Opens `source` and begins the read transaction. A writer in the middle
    // of its commit is waited for (a few seconds at most).
    Outcome open(const std::filesystem::path& source);

    // What tells this state of the file from a later one without reading
    // it: its size, modification time and SQLite's change counter.
    std::string identity() const;

    // Writes the whole file to `target` with SQLite's online backup, its
    // owner's alone (files/SafeFile.h), made as `placement` says, and gives
    // the FileDigest of the copy. While SQLite copies the pages, another
    // thread hashes them as the read transaction keeps them in the file;
    // the copy is then read back once and compared with them, byte for
    // byte (the header fields a backup changes aside), while it is synced.
    // So the digest, the hash of those pages with the copy's own header
    // fields, is the copy's, and its pages are the file's. A copy that
    // differs, or a file changed meanwhile, is Problem::WriteFailed.
    Outcome backUpTo(const std::filesystem::path& target, files::Placement placement, std::string& digest);

private:
    sqlite3* db_ = nullptr;
    // The file opened once more for reading its pages. It is opened before
    // the read lock is taken and closed after it is let go: closing any
    // descriptor of a file drops every lock this process holds on it.
    int pages_ = -1;
};

// The digest of a database file's bytes, in two parts joined by '-': the
// SHA-256 of its pages without the header fields that a copy made by
// SQLite's online backup changes (change counter, schema cookie, version
// numbers), so that a file and its backup share the first part; then those
// fields themselves. Any byte changed changes it. Empty when unreadable or
// a link (never followed).
std::string FileDigest(const std::filesystem::path& path);

// The first part of a FileDigest.
std::string PagesPart(const std::string& fileDigest);

} // namespace qs::backup
