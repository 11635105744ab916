// 青松记事簿: qingsong-notice, the small helper that shows a punch of the
// command line as a desktop notification (cli/DesktopNotice.h), through the
// reminder's own notification code. It runs apart from the command, so that
// `qingsong` itself loads no session-bus library and ends as soon as the
// punch is done.
//
//   qingsong-notice <title> <text>      always exit code 0, silent
#include <unistd.h>

#include <QCoreApplication>
#include <QString>

#include "notify/DesktopNotification.h"

int main(int argc, char* argv[]) {
    if (argc != 3) return 0;
    // Never more than a few seconds, whatever the bus does: a bus that goes
    // in the middle of a call can leave the toolkit's call waiting forever.
    alarm(10);
    QCoreApplication application(argc, argv);
    qs::notify::ShowDesktopNotification(nullptr, QString::fromLocal8Bit(argv[1]), QString::fromLocal8Bit(argv[2]), {},
                                        {});
    // The bus's thread may still run: the process ends without tearing down.
    _exit(0);
}
