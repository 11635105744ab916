// The windows' executable starts without the libraries of the windows that
// draw, print and export, nor those of the server of handed-over commands,
// and loads them from its modules beside it when first needed; without a
// module it says so instead of failing blindly.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>
#include <string>
#include <vector>

#include "app/Extras.h"
#include "store/ProgramConstants.h"

namespace qs::testing {
namespace {

struct Finished {
    int code;
    QString out, err;
};

Finished run(const QString& program, const QStringList& arguments, const QProcessEnvironment& environment) {
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    EXPECT_TRUE(process.waitForFinished(60000));
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardOutput()), QString::fromUtf8(process.readAllStandardError())};
}

QProcessEnvironment environmentIn(const QTemporaryDir& home) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QINGSONG_HOME"), home.path());
    return environment;
}

TEST(ExtrasModuleTest, TheWindowsStartWithoutTheChartPrintExportAndCalendarFileLibraries) {
    // What the dynamic loader maps at the start, as ldd reads it.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LD_TRACE_LOADED_OBJECTS"), QStringLiteral("1"));
    const Finished loaded = run(QStringLiteral(QS_PROGRAM_EXECUTABLE), {}, environment);
    ASSERT_EQ(loaded.code, 0) << loaded.err.toStdString();
    ASSERT_TRUE(loaded.out.contains(QStringLiteral("libQt6Widgets.so"))) << loaded.out.toStdString();
    for (const char* library : {"libQt6Charts", "libQt6PrintSupport", "libxlsxwriter", "libzip", "libqrencode",
                                "libcsv", "libcrypto", "libQt6Network", "libical"})
        EXPECT_FALSE(loaded.out.contains(QString::fromLatin1(library))) << library;
}

TEST(ExtrasModuleTest, TheCommandLineRunsFromTheModuleOrSaysItIsMissing) {
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString version = QString::fromUtf8(kProgramName) + QStringLiteral(" ") + QString::fromUtf8(kProgramVersion);
    const Finished beside =
        run(QStringLiteral(QS_PROGRAM_EXECUTABLE), {QStringLiteral("--version")}, environmentIn(home));
    EXPECT_EQ(beside.code, 0) << beside.err.toStdString();
    EXPECT_EQ(beside.out.trimmed(), version);

    // The executable alone in a folder: no module beside it.
    QTemporaryDir alone;
    ASSERT_TRUE(alone.isValid());
    const QString copy = QDir(alone.path()).filePath(QStringLiteral("qingsong-windows"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(QS_PROGRAM_EXECUTABLE), copy));
    const Finished missing = run(copy, {QStringLiteral("--version")}, environmentIn(home));
    EXPECT_EQ(missing.code, 1);
    EXPECT_TRUE(missing.out.isEmpty());
    EXPECT_TRUE(missing.err.startsWith(QStringLiteral("无法载入 ") +
                                       QDir(alone.path()).filePath(QStringLiteral("qingsong-extras.so"))))
        << missing.err.toStdString();
}

// The holiday calendars of 节假日 are read by the module's reader, which the
// windows' executable gives to the calendar at its start.
TEST(ExtrasModuleTest, TheCalendarFilesAreReadByTheReaderOfTheTable) {
    std::string error;
    const calendar::ArrangementIcsReader reader = ArrangementIcsReaderOfExtras(error);
    ASSERT_NE(reader, nullptr) << error;
    const calendar::ArrangementParse parse = reader(
        "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VEVENT\r\nUID:a@b\r\nDTSTART;VALUE=DATE:20270205\r\n"
        "SUMMARY:春节 休\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n",
        "x.ics");
    ASSERT_TRUE(parse.arrangement) << parse.problem;
    EXPECT_EQ(parse.arrangement->Years(), std::vector<int>{2027});
}

} // namespace
} // namespace qs::testing
