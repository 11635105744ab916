/*
 * Runs a command handed to the windows' executable through the command line, after installing the
 * month-sheet writer, which draws the PDF with the reports' printing code on the offscreen
 * platform. The writer is set before cli::Run, so any command that needs a sheet finds it there.
 * The application object lives only while one sheet is drawn.
 */
#include "app/MonthSheetCommand.h"

#include <cstdio>
#include <string>

#include <QApplication>
#include <QFile>
#include <QString>

#include "app/CommandGuard.h"
#include "cli/CommandLine.h"
#include "cli/MonthSheet.h"
#include "reports/HistoryPrint.h"
#include "reports/HoursPrint.h"
#include "ui/Fonts.h"

namespace qs {
namespace {

// The toolkit's own notices (of the offscreen platform, of the fonts) are
// not the command's to print; its failures are.
void quietMessages(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type == QtCriticalMsg || type == QtFatalMsg) std::fprintf(stderr, "%s\n", qPrintable(message));
}

std::string drawMonthSheet(const reports::WorkLog& log, const reports::HoursReport& report,
                           const reports::HoursRule& rule, const reports::HoursCalendar& calendar,
                           const std::optional<reports::RangeHistory>& history) {
    // The platform is set before the application is made, so that no display is opened.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler(quietMessages);
    // Static, because the application keeps referring to argc and argv for as long as it lives.
    static int argc = 1;
    static char name[] = "qingsong";
    static char* argv[] = {name, nullptr};
    QApplication application(argc, argv);
    ui::InstallFontSubstitutions();
    reports::PrintedHours printed = reports::PrintedHoursOf(log, report, rule, calendar);
    reports::AddPrintedHistory(printed, history);
    return reports::HoursPdf(printed).toStdString();
}

} // namespace

int RunCommandLine(int argc, char* argv[]) {
    cli::SetMonthSheetWriter(drawMonthSheet);
    return cli::Run(argc, argv, TakeCommandGuard, CommandHandOverPath);
}

} // namespace qs
