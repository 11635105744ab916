#pragma once
// What a backup holds and whether it can be trusted: the summary written
// beside its files, and the checks that every restore runs first.
#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include "backup/core/Problem.h"
#include "store/DateTime.h"

namespace qs::backup {

// The record files of a backup, by their names in the program folder: the
// work-log file (always there), the user file and the calendar book.
const std::vector<std::string>& BackedUpFileNames();

struct Summary {
    std::string fingerprint;                             // digest of the records' content, for "nothing changed"
    std::optional<int> recordCount;                      // work-log records, once read
    std::optional<DateTime> firstWorkDate, lastWorkDate; // earliest and latest
    std::map<std::string, std::string> fileDigests;      // file name -> FileDigest of its copy
    std::map<std::string, std::string> sources;          // file name -> identity of the file copied
};

// The summary file inside a backup folder. It is the last file written into
// a folder being staged (files::Placement::InStagedFolder), and the folder is
// synced with it; false with errno set when either fails.
bool WriteSummary(const std::filesystem::path& folder, const Summary& summary);
std::optional<Summary> ReadSummary(const std::filesystem::path& folder);

// Whether a file passes SQLite's integrity check.
bool PassesIntegrityCheck(const std::filesystem::path& file);

// Checks the record files in `folder` as they are: each passes SQLite's
// integrity check, opens with the access password, and every record reads.
// The work-log file must be there; the user file and the calendar book may
// be missing. Fills the
// record count and the work-date range of `summary`.
Outcome CheckRecordFiles(const std::filesystem::path& folder, Summary& summary);

// Fills the record count and work-date range of `summary` from the work-log
// file in `folder` as far as it reads (a damaged record is counted, its
// date left out); nothing when it does not open.
void DescribeRecords(const std::filesystem::path& folder, Summary& summary);

// What a failed check found, told apart for the restore window.
struct Finding {
    enum class Kind {
        None,
        NoSummary,        // the summary is missing or names no work-log file
        FileChanged,      // a file is missing, extra, or its bytes differ
        FailsIntegrity,   // SQLite's integrity check fails
        DoesNotOpen,      // the store refuses the file; `number` is its code
        RecordUnreadable, // `number` is the first record that does not read
    };
    Kind kind = Kind::None;
    std::string file; // the record file's name
    int number = 0;
};

// The finding of a failed check's outcome; Kind::None for any other.
Finding FindingOf(const Outcome& outcome);

// The full check of a finished backup: its summary is there, every file's
// bytes are those it was written with (one altered byte fails), and
// CheckRecordFiles passes. `read` receives what the files really hold.
Outcome VerifyBackup(const std::filesystem::path& folder, Summary& read);

} // namespace qs::backup
