// The main of the notification tests: a private session bus of their own
// (dbus-daemon), started before anything connects to a session bus and
// stopped at the end, then the usual offscreen QApplication.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "ui/ChineseLocale.h"
#include "ui/Fonts.h"
#include "ui/Waiting.h"

namespace {

// Starts the bus daemon and returns its pid (0 on failure); its address goes
// into DBUS_SESSION_BUS_ADDRESS.
pid_t startSessionBus() {
    int out[2];
    if (pipe(out) != 0) return 0;
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(out[1], STDOUT_FILENO);
        close(out[0]);
        close(out[1]);
        execlp("dbus-daemon", "dbus-daemon", "--session", "--nofork", "--nopidfile", "--print-address=1", nullptr);
        _exit(127);
    }
    close(out[1]);
    std::string address;
    char c = 0;
    while (read(out[0], &c, 1) == 1 && c != '\n') address += c;
    close(out[0]);
    if (pid < 0 || address.empty()) return 0;
    setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
    return pid;
}

} // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", /*overwrite=*/0);
    ::testing::InitGoogleTest(&argc, argv);
    const pid_t bus = startSessionBus();
    if (bus == 0) {
        std::fputs("no private session bus (dbus-daemon)\n", stderr);
        return 1;
    }
    int result = 0;
    {
        QApplication application(argc, argv);
        qs::ui::InstallFontSubstitutions();
        qs::ui::UseDefaultGuiFont();
        qs::ui::UseChineseLocale();
        qs::ui::SetDelayScale(0.0);
        result = RUN_ALL_TESTS();
    }
    kill(bus, SIGTERM);
    waitpid(bus, nullptr, 0);
    return result;
}
