// The history's head at the end of the printed month: read back by
// pdftotext, its QR code by zbarimg from the page drawn by pdftoppm.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include "reports/HoursPrint.h"
#include "ui/testing/TemporaryProgramDirectory.h"

namespace qs::reports {
namespace {

// Holds a tool's standard output and its exit code, which is -1 when the tool did not exit
// normally.
struct Tool {
    int code = -1;
    QString out;
};

// Waits up to 30 seconds and reports a timeout as a test failure. A crashed tool yields code -1.
Tool runTool(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    EXPECT_TRUE(process.waitForFinished(30000)) << program.toStdString();
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardOutput())};
}

// Every QR code zbarimg finds on the PDF's pages drawn at 150 dpi.
QString codesOn(const QString& pdf) {
    // pdftoppm writes one PNG per page named from this prefix, and the pages are then found by
    // that name pattern next to the PDF.
    const QString prefix = pdf + QStringLiteral(".page");
    EXPECT_EQ(runTool(QStringLiteral("pdftoppm"), {"-r", "150", "-png", pdf, prefix}).code, 0);
    const QFileInfo info(pdf);
    QString codes;
    for (const QString& page :
         QDir(info.absolutePath()).entryList({info.fileName() + QStringLiteral(".page*.png")}, QDir::Files))
        codes += runTool(QStringLiteral("zbarimg"), {"--quiet", "--raw", info.absolutePath() + '/' + page}).out;
    return codes;
}

// The test is skipped when any of the three tools is not installed. The same report is written
// twice, first without a head and then with a head of count 1234. Only the second may show the
// count, the first 16 characters of the hash, the full hash, the signature line and a QR code
// holding the hash.
TEST(HeadPrint, MonthEndsWithTheHeadItsCountAndItsQrCodeOnlyWhenGiven) {
    for (const char* tool : {"pdftotext", "pdftoppm", "zbarimg"})
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty()) GTEST_SKIP() << tool << " is missing";
    ui::testing::TemporaryProgramDirectory directory;
    const DateTime monday = MakeDateTime(2026, 3, 2);
    std::vector<WorkDay> records = {MakeWorkDay(1, CivilDateOf(monday), {"8:00", "17:00", "", ""}, "")};
    PrintedHours printed;
    printed.name = QStringLiteral("王五");
    printed.records = &records;
    // A month of days and its chart: the block must find its room after them.
    printed.report = ComputeHours(records, monday - 1, monday + 29, {});
    printed.withChart = true;
    printed.chartReport = printed.report;
    printed.chartFirst = monday - 1;
    printed.chartLast = monday + 29;
    const std::string hash = "3f9a0c2e7b41d5a88e0f6c1b2d3e4f5a6b7c8d9e0f1a2b3c4d5e6f708192a3b4";

    const QString without = QString::fromStdString(directory.filePath("without.pdf"));
    ASSERT_TRUE(WriteHoursPdf(printed, without));
    printed.head = PrintedHead{hash, 1234};
    const QString with = QString::fromStdString(directory.filePath("with.pdf"));
    ASSERT_TRUE(WriteHoursPdf(printed, with));

    const QString text = runTool(QStringLiteral("pdftotext"), {with, "-"}).out;
    for (const QString& said : {QStringLiteral("共 1234 条"), QString::fromStdString(hash.substr(0, 16)),
                                QString::fromStdString(hash), QStringLiteral("主管签字")})
        EXPECT_TRUE(text.contains(said)) << said.toStdString() << "\n" << text.toStdString();
    // With --raw, zbarimg prints each code on its own line, so a single code across all pages
    // reads back as the hash followed by one newline.
    EXPECT_EQ(codesOn(with), QString::fromStdString(hash + "\n"));

    EXPECT_FALSE(runTool(QStringLiteral("pdftotext"), {without, "-"}).out.contains(QStringLiteral("修改记录")));
    // Without a head there is neither a history heading nor a code on any page.
    EXPECT_EQ(codesOn(without), QString());
}

} // namespace
} // namespace qs::reports
