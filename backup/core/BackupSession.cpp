#include "backup/core/BackupSession.h"

namespace qs::backup {

void BackupSession::connected() {
    connected_ = true;
    destructiveBackupTaken_ = false;
}

TakeResult BackupSession::beforeDestructiveChange(Moment now) {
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

} // namespace qs::backup
