#pragma once
// The 工时统计 window: totals of work and overtime hours for a month (or a
// free range of dates) of the work-log file, per day and per ISO week, a
// chart of the hours per day and a printed report. Modal over its owner; Esc or the
// close button closes it. It reads every record once when it opens, without
// moving the shared store's current record (the notes are converted only for
// the days shown), with the change history's marks of the values entered
// after their day (reports/core/EnteredLate.h), and never writes to the file.
#include <QDate>
#include <QDialog>
#include <memory>
#include <utility>

#include "calendar/core/CalendarBook.h"
#include "reports/HoursPrint.h"
#include "reports/core/HoursTotals.h"
#include "reports/core/WorkLog.h"

class QChartView;
class QLabel;
class QMenu;

namespace qs::reports {

class MonthCalendar;

namespace Ui {
class HoursWindow;
} // namespace Ui

class HoursWindow : public QDialog {
    Q_OBJECT

public:
    // Opens the window on the month of `shownDate` over the current file of
    // the shared store and returns once it has gone.
    // The first time (while hours.ini gives neither the break nor the
    // standard day), it asks for both before it opens (AskHoursRuleOnce).
    static void Run(QWidget* owner, DateTime shownDate);
    static void AskHoursRuleOnce(QWidget* owner);

    // The window that is open, or null (tests reach it while Run waits).
    static HoursWindow* Current();

    HoursWindow(QWidget* owner, DateTime shownDate);
    ~HoursWindow() override;

    // Shows the month of `date` (the month box, the range and the chart).
    void ShowMonth(DateTime date);

    // Writes the report as a PDF file at `path` and says how it went in a
    // message box. True when the file was written.
    bool ExportPdf(const QString& path);

    // What the printed report holds right now: the totals shown, and the
    // change history of their range as it stands (with its head).
    PrintedHours Printed() const;

    const HoursReport& report() const { return report_; }
    const WorkLog& workLog() const { return log_; }
    QMenu* printMenu() const { return printMenu_; }
    QChartView* chartView() const { return chartView_; }

    // 调休 and leave (HoursWindowLeave.cpp). Reads the calendar book again
    // (after a date was marked) and shows the totals afresh.
    void reloadCalendar();
    // 调休与年假…: the settings of rest-day work and 年假, saved and shown.
    void editLeaveRule();
    const HoursCalendar& hoursCalendar() const { return calendar_; }

    // The month view, the tab 月历 (HoursWindowMonth.cpp).
    MonthCalendar* monthView() const { return monthView_; }

private:
    void connectHandlers();
    void stepMonth(int months);
    void monthChosen();
    void rangeChosen();
    void ruleChanged();
    void refresh();
    void fillDays();
    void fillWeeks();
    void showChart();
    void chartDates(DateTime& first, DateTime& last) const;
    HoursReport chartReport(DateTime first, DateTime last) const;
    void askPdfPath();
    void print();

    DateTime firstDate() const;
    DateTime lastDate() const;
    HoursRule rule() const;

    Ui::HoursWindow* ui_;
    WorkLog log_;             // with the marks of values entered late, read with it
    bool lateUnread_ = false; // the history could not be read: nothing is marked
    HoursReport report_;
    QChartView* chartView_ = nullptr;
    QMenu* printMenu_ = nullptr;
    bool filling_ = false; // the boxes are being set by the window itself

    // 调休 and leave (HoursWindowLeave.cpp).
    void setUpLeave();
    void showLeave();
    HoursCalendar calendar_; // the kinds of dates and the leave marks of the calendar book
    int bookError_ = 0;      // the store's code when the book cannot be read
    QLabel* leaveLabel_ = nullptr;

    // The month view (HoursWindowMonth.cpp): the month of the range's start,
    // or one stepped to within the range; a step out of the range moves the
    // window to that month. Marks go to the calendar book, opened at the
    // first mark.
    void setUpMonthView();
    void showMonthView();
    void stepMonthView(int months);
    calendar::CalendarBook* openBook();
    MonthCalendar* monthView_ = nullptr;
    std::unique_ptr<calendar::CalendarBook> book_;
    QDate viewMonth_;
    std::pair<QDate, QDate> viewRange_; // the range the month view last showed
};

} // namespace qs::reports
