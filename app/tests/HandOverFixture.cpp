/*
 * Builds the fixture that hands commands to live windows. The constructor names a private runtime
 * folder, writes three sample days, shows and connects the main window, takes the folder's guard
 * and only then starts the command server. run and start launch the command executable on the same
 * folder.
 */
#include "app/tests/HandOverFixture.h"

#include <sys/stat.h>

#include <QAction>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTest>

#include "app/InstanceGuard.h"
#include "store/ProgramConstants.h"
#include "store/testing/SampleWorkLog.h"

namespace qs::testing {

HandOverTest::HandOverTest() {
    previousRuntime_ = qgetenv("XDG_RUNTIME_DIR");
    // Closed to everyone else, since a runtime folder open to others is passed over by the guard.
    chmod(runtime_.path().toLocal8Bit().constData(), 0700);
    qputenv("XDG_RUNTIME_DIR", runtime_.path().toLocal8Bit());
    MakeWorkLogFile(3, [](int k) { return ValuesOf(SampleDay(k), 1); });
    window_ = std::make_unique<MainWindow>();
    window_->show();
    window_->findChild<QAction*>(QStringLiteral("connectAction"))->trigger();
    // The windows hold the folder, as the real program's start does.
    EXPECT_EQ(TakeInstanceGuard(kProgramName, directory_.path()), GuardResult::Alone);
    server_ = ServeCommands(window_.get());
}

HandOverTest::~HandOverTest() {
    window_.reset();
    qputenv("XDG_RUNTIME_DIR", previousRuntime_);
}

cli::Reply HandOverTest::run(QStringList arguments) {
    QProcess process;
    start(process, arguments);
    // qWaitFor keeps the event loop turning, so the windows can serve this client while it runs.
    EXPECT_TRUE(QTest::qWaitFor([&] { return process.state() == QProcess::NotRunning; }, 30000));
    return {process.exitCode(), process.readAllStandardOutput().toStdString(),
            process.readAllStandardError().toStdString()};
}

void HandOverTest::start(QProcess& process, QStringList arguments) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(QS_COMMAND_EXECUTABLE),
                  arguments << QStringLiteral("--home") << QString::fromStdString(directory_.path()));
    EXPECT_TRUE(process.waitForStarted());
}

int HandOverTest::recordCount() {
    int count = 0;
    // The record is read only for the count it reports.
    ReadBack(1, &count);
    return count;
}

} // namespace qs::testing
