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

TakeResult BackupSession::commandClosed(Moment now) {
    if (!connected_) return {{}, true, {}};
    if (!CommandTakesBackup(folder_.newestTakenAt(), now)) {
        connected_ = false;
        return {{}, true, {}};
    }
    return closed(now);
}

bool CommandTakesBackup(std::optional<Moment> newestTakenAt, Moment now) {
    using std::chrono::days;
    return !newestTakenAt || std::chrono::floor<days>(*newestTakenAt) != std::chrono::floor<days>(now);
}

} // namespace qs::backup
