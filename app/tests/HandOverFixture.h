#pragma once
// Commands handed to the running windows, as tests drive them: a real main
// window (offscreen) connected to a work-log file of three sample days, the
// program folder held as the real program's start holds it, the command
// server on its socket in a private runtime folder, and the real `qingsong`
// executable as the client. The windows' clock is pinned to Sunday 10 July
// 2011, 09:05:03.
#include <gtest/gtest.h>

#include <memory>

#include <QByteArray>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

#include "app/CommandServer.h"
#include "cli/CommandLine.h"
#include "editor/MainWindow.h"
#include "ui/testing/PinnedClock.h"
#include "ui/testing/ScriptedMessageBoxes.h"
#include "ui/testing/TemporaryProgramDirectory.h"

namespace qs::testing {

class HandOverTest : public ::testing::Test {
protected:
    HandOverTest();
    ~HandOverTest() override;

    // The program run as a user runs it, on this folder, while the windows
    // go on serving.
    cli::Reply run(QStringList arguments);
    // Starts it without a desktop's session bus, so no punch is notified.
    void start(QProcess& process, QStringList arguments);
    int recordCount();

    ui::testing::TemporaryProgramDirectory directory_;
    ui::testing::PinnedClock clock_{2011, 7, 10, 9, 5, 3};
    ui::testing::ScriptedMessageBoxes boxes_;
    QTemporaryDir runtime_;
    QByteArray previousRuntime_;
    std::unique_ptr<MainWindow> window_;
    CommandServer* server_ = nullptr;
};

} // namespace qs::testing
