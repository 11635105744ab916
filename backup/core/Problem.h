#pragma once
// What can go wrong with a backup or a restore, as the windows report it.
#include <string>

namespace qs::backup {

enum class Problem {
    None,
    SourceMissing,    // a record file to back up is not there
    SourceUnreadable, // a record file to back up cannot be read (damaged)
    DiskFull,
    NotWritable, // the backup folder or the program folder refuses writes
    WriteFailed, // any other failed write
    Damaged,     // a backup failed its verification
    BackupGone,  // the backup to restore is no longer there (pruned or removed)
    NotOwn,      // under backups/, a link or what is not this user's own folder or file: never used
};

struct Outcome {
    Problem problem = Problem::None;
    std::string detail; // what failed, for the message (UTF-8)

    bool ok() const { return problem == Problem::None; }
};

// The problem for a failed system call's errno.
Problem ProblemOfErrno(int error);
// The problem for a failed SQLite call on a file being written.
Problem ProblemOfSqliteWrite(int rc);

} // namespace qs::backup
