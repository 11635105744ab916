/*
 * Decides, for one run, when the backup folder takes a backup. connected() starts a connection and
 * clears its flag; beforeDestructiveChange backs up at most once per connection once a backup
 * succeeds; closed() ends the connection with a backup. CommandTakesBackup limits command backups
 * to one per calendar day.
 */
#include "backup/core/BackupSession.h"

namespace qs::backup {

void BackupSession::connected() {
    connected_ = true;
    destructiveBackupTaken_ = false;
}

TakeResult BackupSession::beforeDestructiveChange(Moment now) {
    // With no connection, or once this connection's backup succeeded, nothing is written and the
    // result reads as unchanged.
    if (!connected_ || destructiveBackupTaken_) return {{}, true, {}};
    TakeResult result = folder_.take(now);
    // A failed backup is tried again before the next change.
    destructiveBackupTaken_ = result.outcome.ok();
    return result;
}

TakeResult BackupSession::closed(Moment now) {
    if (!connected_) return {{}, true, {}};
    connected_ = false;
    return folder_.take(now);
}

bool CommandTakesBackup(std::optional<Moment> newestTakenAt, Moment now) {
    using std::chrono::days;
    // Compares local calendar days: a backup at 23:59 and a command at 00:01 the next day differ,
    // so the command backs up.
    return !newestTakenAt || std::chrono::floor<days>(*newestTakenAt) != std::chrono::floor<days>(now);
}

bool CommandBackupDue(const BackupFolder& folder, Moment now) {
    return CommandTakesBackup(folder.newestTakenAt(), now);
}

} // namespace qs::backup
