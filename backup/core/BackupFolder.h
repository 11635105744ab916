#pragma once
// The folder of automatic backups beside the record files, `backups/`.
// Each backup is a folder named by the time it was taken
// ("20261212-141003") holding a copy of the record files (the work-log file,
// the user file and the calendar book, the last two when they exist) and a
// summary.
// A backup is written under a temporary name, verified, and only then takes
// its name; older backups are pruned only after that (taken out of the
// list at once, their files removed by a process of their own, see
// backup/core/Removal.h). A restore verifies
// the backup, keeps the current files as a backup of their own, and puts
// the copies in place by renaming, so that an interruption at any point
// leaves either the old files or the restored ones.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "backup/core/Moment.h"
#include "backup/core/Problem.h"
#include "backup/core/Verification.h"

namespace qs::backup {

struct BackupEntry {
    std::string name;
    std::filesystem::path folder;
    Moment takenAt;
    std::uintmax_t size = 0;        // its record files, in bytes
    std::optional<Summary> summary; // as written; absent when it is lost
};

struct TakeResult {
    Outcome outcome;
    bool unchanged = false; // the newest backup already holds this content
    std::string name;       // the backup written
};

class BackupFolder {
public:
    explicit BackupFolder(std::filesystem::path programDirectory);

    std::filesystem::path location() const { return location_; }

    // Whether the backup folder can be used: missing, or a real folder of
    // this user. A link or anything else in its place is refused (NotOwn)
    // and never followed; so are links among the backups and their files.
    Outcome check() const;

    // Every backup, newest first (none when check() refuses the folder).
    std::vector<BackupEntry> list() const;

    // When the newest backup was taken, from the folders' names alone; none
    // when there is no backup or check() refuses the folder.
    std::optional<Moment> newestTakenAt() const;

    // Backs up the record files as they are committed now, unless the
    // newest backup holds the same content. Prunes by the retention rules
    // once the new backup is verified and durable; the pruned backups are
    // no longer listed when it returns, and their files are removed in the
    // background (WaitForRemovals waits for that).
    TakeResult take(Moment now);

    // Restores the backup `name`: verify it, back up the current files
    // (whose pruning spares `name`), then put the copies in place. A file
    // the backup does not hold (a calendar book made after it was taken)
    // stays as it is. The work-log file and the calendar book must not be
    // open. A backup no longer there is Problem::BackupGone.
    Outcome restore(const std::string& name, Moment now);

private:
    // Every backup, newest first; with `described`, their sizes and summaries.
    std::vector<BackupEntry> entries(bool described) const;
    TakeResult write(Moment now, bool keepDamaged, const std::string& spared = {});
    // Sets aside the backups the retention rules let go, but `spared`;
    // whether it set any aside (backup/core/Removal.h removes them).
    bool prune(Moment now, const std::string& spared);
    std::filesystem::path uniqueFolder(Moment now) const;

    std::filesystem::path programDirectory_;
    std::filesystem::path location_;
};

// Completes a restore that was interrupted after its copies were ready, or
// removes the copies of one interrupted before. Runs at start, before the
// record files are used.
void FinishInterruptedRestore(const std::filesystem::path& programDirectory);

} // namespace qs::backup
