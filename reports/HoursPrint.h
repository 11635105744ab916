#pragma once
// The printed hours report: the range's table of days, its weeks and total,
// and the chart of hours per day (drawn as lines and text, not as a picture), on A4
// pages with the worker's name and company in
// the heading of every page and "第 n 页，共 m 页" at its foot. The same
// pages go to a PDF file or to a printer.
#include <QByteArray>
#include <QString>
#include <optional>
#include <vector>

#include "calendar/core/OvertimeNote.h"
#include "reports/HeadPrint.h"
#include "reports/core/HoursCalendar.h"
#include "reports/core/HoursTotals.h"
#include "reports/core/RangeHistory.h"
#include "reports/core/WorkLog.h"

class QPagedPaintDevice;
class QPrinter;

namespace qs::reports {

struct PrintedHours {
    QString name; // of the worker, from the records of the range
    QString company;
    const std::vector<WorkDay>* records = nullptr; // the report's indexes point here
    HoursReport report;
    HoursRule rule;
    int unreadRecords = 0; // records of the file that could not be read at all
    // The overtime notes of the range's dates, after the tables (OvertimeNotesPrint.h).
    std::vector<calendar::OvertimeNote> overtimeNotes;
    // The dates of the chart and their report, drawn below the tables when
    // `withChart`.
    bool withChart = false;
    HoursReport chartReport;
    DateTime chartFirst = 0.0;
    DateTime chartLast = 0.0;
    // The change history of the range's records, after the tables
    // (HistoryPrint.h), and its head at printing, drawn below the lines to
    // sign; nothing without a history (AddPrintedHistory sets both).
    std::optional<RangeHistory> history;
    std::optional<PrintedHead> head;
};

// What the printed report of `report` holds (the chart of its whole range
// included): the 工时统计 window's and the command line's month sheet alike.
// `log` must outlive the result.
PrintedHours PrintedHoursOf(const WorkLog& log, const HoursReport& report, const HoursRule& rule,
                            const HoursCalendar& calendar);

// Lays the report out on `device` (QPdfWriter or QPrinter) and prints every
// page. False when the device cannot be painted on.
bool PrintHours(const PrintedHours& hours, QPagedPaintDevice& device);

// Writes the report as a PDF file: first beside `path`, then renamed over
// it, so a failure leaves no half file and spoils no older one. False with
// nothing written when it fails.
bool WriteHoursPdf(const PrintedHours& hours, const QString& path);

// Prints the report on `printer` as its print dialog set it up. Printed to
// a file, the file is written as WriteHoursPdf writes it: its owner's alone
// from the start, and whole or not at all. False when printing failed.
bool PrintHoursOn(const PrintedHours& hours, QPrinter& printer);

// The same PDF in memory (for a package that holds it); empty when it fails.
QByteArray HoursPdf(const PrintedHours& hours);

} // namespace qs::reports
