#pragma once
// When the automatic backups are taken, for one run of the program: when
// the work-log file is closed after being open (disconnect, program end),
// and before the first destructive change of each connection (a delete, an
// import, a restore). The folder skips a backup whose content the newest
// one already holds, so no content is backed up twice in a row.
//
// A command that wrote the files (a punch, an import) has them backed up
// after it only once a day: a copy of the whole file after every punch would
// be most of the punch's time. The windows' backup at close is not limited.
#include <optional>

#include "backup/core/BackupFolder.h"

namespace qs::backup {

class BackupSession {
public:
    explicit BackupSession(std::filesystem::path programDirectory) : folder_(std::move(programDirectory)) {}

    BackupFolder& folder() { return folder_; }

    // The work-log file was opened: a new connection begins.
    void connected();

    // Before a delete, an import or a restore; takes a backup the first time
    // in a connection. Nothing happens without a connection.
    TakeResult beforeDestructiveChange(Moment now);

    // The work-log file was closed; takes a backup if it had been opened.
    TakeResult closed(Moment now);

private:
    BackupFolder folder_;
    bool connected_ = false;
    bool destructiveBackupTaken_ = false;
};

// Whether a command ending at `now` backs up the files it wrote, from the
// time of the newest backup (none: there is none, or the folder cannot be
// used and the attempt says why): only when no backup was taken that day.
// The folder then still skips a backup whose files are as in the newest.
bool CommandTakesBackup(std::optional<Moment> newestTakenAt, Moment now);

// Whether a command that wrote the files and ends at `now` has them backed
// up (BackupFolder::take), by CommandTakesBackup.
bool CommandBackupDue(const BackupFolder& folder, Moment now);

} // namespace qs::backup
