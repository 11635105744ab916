#include "cli/DayBackup.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "backup/core/BackupSession.h"
#include "cli/DesktopNotice.h"
#include "cli/Output.h"
#include "store/DateTime.h"
#include "store/ProgramConstants.h"

namespace qs::cli {
namespace {

constexpr char kFailedText[] = "自动备份失败：";

// The lock file of the folder, which the windows and the commands take.
std::filesystem::path lockFile(const std::filesystem::path& home) {
    return home / ("." + std::string(kProgramName) + ".lock");
}

// The mark of a day's backup on the folder's lock file: a shared lock on its
// second byte (the windows mark the first), kept apart by the kernel from
// the lock of the folder itself. It belongs to the open file, so it lasts
// as long as any process keeps the descriptor open.
constexpr off_t kMarkedByte = 1;

struct flock markLock(short type) {
    struct flock mark {};
    mark.l_type = type;
    mark.l_whence = SEEK_SET;
    mark.l_start = kMarkedByte;
    mark.l_len = 1;
    return mark;
}

void report(const backup::Outcome& outcome, bool asNotice) {
    if (outcome.ok()) return;
    const std::string text = kFailedText + BackupProblemText(outcome);
    if (asNotice)
        ShowDesktopNotice("自动备份", text);
    else
        Say(text);
}

} // namespace

void BackUpAfterWrite(const std::filesystem::path& home) {
    backup::BackupFolder folder(home);
    const backup::Moment now = backup::MomentOf(CurrentDateTime());
    if (!backup::CommandBackupDue(folder, now)) return;
    if (const backup::Outcome usable = folder.check(); !usable.ok()) return report(usable, false);
    // Marked before the child exists: a command that finds the folder held
    // from this moment on knows what it waits for.
    const int mark = ::open(lockFile(home).c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (mark >= 0) {
        struct flock shared = markLock(F_RDLCK);
        ::fcntl(mark, F_OFD_SETLK, &shared);
    }
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t child = ::fork();
    if (child != 0) {
        if (mark >= 0) ::close(mark);
        // No child: the backup is taken here, as the command ends.
        if (child < 0) report(folder.take(now).outcome, false);
        return;
    }
    // The child: out of the terminal's session, its output nowhere a script
    // waits on, the folder's lock and the mark kept by the descriptors it
    // inherited.
    ::setsid();
    const int nothing = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    for (int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) ::dup2(nothing, fd);
    report(folder.take(backup::MomentOf(CurrentDateTime())).outcome, true);
    ::_exit(0);
}

bool DayBackupHoldsFolder(const std::filesystem::path& home) {
    const int fd = ::open(lockFile(home).c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return false;
    struct flock probe = markLock(F_WRLCK);
    const bool marked = ::fcntl(fd, F_OFD_GETLK, &probe) == 0 && probe.l_type != F_UNLCK;
    ::close(fd);
    return marked;
}

} // namespace qs::cli
