#pragma once
// Writing a file so that it is whole or not there: the content goes into a
// new file beside the target (same folder, so the rename cannot cross file
// systems), which is flushed to disk and then renamed over the target. A
// failure at any step removes the new file and leaves an older file of the
// target's name as it was.
#include <cstdio>
#include <string>

namespace qs::exchange {

struct Scan;

// A failure said in the program's words (UTF-8), empty for none.
struct Outcome {
    std::string error;
    bool ok() const { return error.empty(); }
};

// The reason behind an errno value, in Chinese.
std::string SystemReason(int error);

class SafeFile {
public:
    // Reserves the new file beside `target`; check ok() before writing.
    explicit SafeFile(std::string target);
    ~SafeFile(); // removes the new file unless commit() succeeded
    SafeFile(const SafeFile&) = delete;
    SafeFile& operator=(const SafeFile&) = delete;

    bool ok() const { return outcome_.ok(); }
    const Outcome& outcome() const { return outcome_; }

    // Where the content goes until the rename. Writers that take a path
    // (libraries that open the file themselves) write here.
    const std::string& temporaryPath() const { return temporary_; }
    // A stream on the new file, for writers that take one; closed by commit().
    std::FILE* stream();

    // Starts writing to disk what the stream has taken so far, without
    // waiting for it, so that commit() has less to wait for. Only a hint:
    // commit() still flushes everything.
    void startWriteback();

    // Records a failure of the writer; commit() then only cleans up.
    void fail(std::string error);

    // Flushes the new file to disk, renames it over the target and flushes
    // the folder. The outcome says why it failed.
    Outcome commit();

    // The end of an export: a store that could not be read, or no record
    // to write (kNothingToExport), leaves the target alone; else commit().
    Outcome finish(const Scan& scan);

private:
    void failWith(const char* step, int error);

    std::string target_;
    std::string temporary_;
    std::FILE* stream_ = nullptr;
    Outcome outcome_;
    bool committed_ = false;
};

} // namespace qs::exchange
