#include "cli/DesktopNotice.h"

#include <fcntl.h>
#include <sys/types.h>
#include <unistd.h>

#include <cstdio>

#include <QCoreApplication>
#include <QString>

#include "notify/DesktopNotification.h"

namespace qs::cli {

void ShowDesktopNotice(const std::string& title, const std::string& text) {
    // Only a bus the desktop names: never one started for the command
    // (the bus library would launch one for a display it is given).
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS")) return;
    std::fflush(stdout);
    std::fflush(stderr);
    // A process of its own shows it: the command ends at once, as before,
    // and the bus's thread never meets the end of the command's process.
    // It holds nothing of the command's (no lock of the folder, no output
    // that a script waits to see closed) and says nothing.
    const pid_t child = fork();
    if (child != 0) return;
    close_range(3, ~0U, 0);
    const int nothing = open("/dev/null", O_RDWR | O_CLOEXEC);
    for (int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) dup2(nothing, fd);
    static int argc = 1;
    static char name[] = "qingsong";
    static char* argv[] = {name, nullptr};
    QCoreApplication application(argc, argv);
    notify::ShowDesktopNotification(nullptr, QString::fromStdString(title), QString::fromStdString(text), {}, {});
    _exit(0);
}

} // namespace qs::cli
