#include "cli/DesktopNotice.h"

#include <fcntl.h>
#include <sys/types.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "store/ProgramLocation.h"

namespace qs::cli {
namespace {

constexpr char kNoticeExecutable[] = "qingsong-notice";

} // namespace

void ShowDesktopNotice(const std::string& title, const std::string& text) {
    // Only a bus the desktop names: never one started for the command
    // (the bus library would launch one for a display it is given).
    const char* bus = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (!bus || !*bus) return;
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) return;
    // Beside the windows' executable: beside this one in a program folder,
    // in libexec/ in the system layout.
    const std::string helper = WindowsExecutableFor(self).parent_path() / kNoticeExecutable;
    std::fflush(stdout);
    std::fflush(stderr);
    // The helper beside the executable shows it, on its own: the command
    // does not wait for the bus. It holds nothing of the command's (no lock
    // of the folder, no output that a script waits to see closed) and says
    // nothing.
    const pid_t child = fork();
    if (child != 0) return;
    close_range(3, ~0U, 0);
    const int nothing = open("/dev/null", O_RDWR);
    for (int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) dup2(nothing, fd);
    const char* arguments[] = {helper.c_str(), title.c_str(), text.c_str(), nullptr};
    execv(helper.c_str(), const_cast<char* const*>(arguments));
    _exit(0);
}

} // namespace qs::cli
