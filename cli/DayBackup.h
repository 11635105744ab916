#pragma once
// The backup of a command that wrote the records (a punch, an import): at
// most one a day, and never on the command's path. The command answers and
// ends as soon as its own write is on disk; the day's first backup is taken
// after it by a child of its process, which keeps the lock of the folder the
// command held (the kernel lets the lock go only when both have ended), so
// no other command, nor the windows, touches the records or the backups
// until the copy is made and checked. A command that comes meanwhile waits
// for it as for any command, without saying so: it is a short wait the user
// did not ask for.
#include <filesystem>

namespace qs::cli {

// After a command wrote the records of `home` and closed them: when no backup
// was taken today, hands the day's backup to a child process as above. A
// backup folder that cannot be used is told here, and nothing is handed over.
// The child says nothing on the command's output; a failure is shown as a
// desktop notice.
void BackUpAfterWrite(const std::filesystem::path& home);

// Whether the lock of the folder `home` is held for such a backup.
bool DayBackupHoldsFolder(const std::filesystem::path& home);

} // namespace qs::cli
