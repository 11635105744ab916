// The month sheet of `qingsong report --format pdf` is the document the
// 工时统计 window's 导出PDF… writes: the same records, book and settings give
// the same text, read back by poppler's pdftotext.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QTest>

#include "accounts/tests/UserFileFixture.h"
#include "calendar/core/CalendarBook.h"
#include "reports/HoursWindow.h"
#include "store/RecordFiles.h"
#include "store/testing/SampleWorkLog.h"

namespace qs::testing {
namespace {

class MonthSheetTest : public UserFileFixture {};

// Runs pdftotext with -layout, writing to standard output ("-"), and returns that output decoded
// as UTF-8; if the 20-second wait fails, the expectation fails and whatever output arrived is
// returned.
QString pdfText(const QString& path) {
    QProcess pdftotext;
    pdftotext.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    EXPECT_TRUE(pdftotext.waitForFinished(20000));
    return QString::fromUtf8(pdftotext.readAllStandardOutput());
}

TEST_F(MonthSheetTest, TheCommandWritesTheDocumentTheWindowWrites) {
    createUserFile();
    // The password "pine" is what the command is given on standard input further down.
    storeAccount("li", "pine");
    std::vector<DayRecord> days;
    // Each call appends one record for the given day of March 2026; the overtime times and notes
    // default to empty text.
    const auto add = [&](int day, const char* in, const char* out, const char* overtimeStart = "",
                         const char* overtimeEnd = "", const char* notes = "") {
        days.push_back({"小李", "青松公司", "松林路1号", MakeDateTime(2020, 5, 6), MakeDateTime(2026, 3, day), in, out,
                        overtimeStart, overtimeEnd, notes});
    };
    add(2, "08:30", "17:30", "18:00", "21:00", "赶工");
    add(3, "09:00", "12:00", "18:00", "21:30");
    // A clock-in that is not hh:mm text.
    add(4, "8点多", "17:00");
    add(7, "09:00", "15:00"); // Saturday
    // A clock-out earlier than the clock-in, with a note.
    add(9, "22:00", "6:00", "", "", "夜班");
    // MakeWorkLogFile numbers records from 1, hence n - 1: record 1 is days[0].
    MakeWorkLogFile(static_cast<int>(days.size()),
                    [&](int n) { return ValuesOf(days[static_cast<std::size_t>(n - 1)], MakeDateTime(2026, 3, 9)); });
    {
        calendar::CalendarBook book;
        ASSERT_TRUE(book.Open());
        ASSERT_TRUE(book.SetHandKind(calendar::MakeDate(2026, 3, 9), calendar::DayKind::Holiday));
        ASSERT_TRUE(book.SetLeave({calendar::MakeDate(2026, 3, 5), calendar::LeaveKind::InLieu, 0, ""}));
        ASSERT_TRUE(book.SetLeave({calendar::MakeDate(2026, 3, 6), calendar::LeaveKind::Annual, 240, ""}));
    }
    // The hours settings are written before either export, so the window and the command read the
    // same values.
    std::ofstream(directory_.filePath("hours.ini")) << "[hours]\nbreakMinutes=60\nstandardMinutes=480\n";

    const QString fromWindow = QString::fromStdString(directory_.filePath("window.pdf"));
    {
        // The window reads from the store opened here, which is closed again before the command
        // starts.
        ASSERT_TRUE(OpenWorkLogFile(store()));
        reports::HoursWindow window(nullptr, MakeDateTime(2026, 3, 1));
        // One OK is queued for a message box shown during the export.
        boxes_.answerNext(ui::Answer::Ok);
        ASSERT_TRUE(window.ExportPdf(fromWindow));
        store().Close();
    }

    const QString fromCommand = QString::fromStdString(directory_.filePath("command.pdf"));
    QProcess command;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    command.setProcessEnvironment(environment);
    // --home points the command at the test's directory of files, and --password-stdin makes it
    // read "pine" from standard input.
    command.start(QStringLiteral(QS_COMMAND_EXECUTABLE),
                  {"report", "--month", "2026-03", "--format", "pdf", "--output", fromCommand, "--password-stdin",
                   "--home", QString::fromStdString(directory_.path())});
    ASSERT_TRUE(command.waitForStarted());
    command.write("pine\n");
    // Closing the write channel ends the input after the single password line.
    command.closeWriteChannel();
    // qWaitFor keeps the event loop running during the wait of up to 60 seconds.
    ASSERT_TRUE(QTest::qWaitFor([&] { return command.state() == QProcess::NotRunning; }, 60000));
    ASSERT_EQ(command.exitCode(), 0) << command.readAllStandardError().toStdString();

    const QString text = pdfText(fromWindow);
    // These checks keep the final comparison from passing between two empty or markless texts.
    EXPECT_TRUE(text.contains(QStringLiteral("法定节假日*"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("调休 全天"))) << text.toStdString();
    // The command's text must equal the window's text exactly, layout included.
    EXPECT_EQ(pdfText(fromCommand).toStdString(), text.toStdString());
}

} // namespace
} // namespace qs::testing
