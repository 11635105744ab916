#pragma once
// When the automatic backups are taken, for one run of the program: when
// the work-log file is closed after being open (disconnect, program end),
// and before the first destructive change of each connection (a delete, an
// import, a restore). The folder skips a backup whose content the newest
// one already holds, so no content is backed up twice in a row.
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

} // namespace qs::backup
