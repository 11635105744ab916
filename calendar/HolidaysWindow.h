#pragma once
// The 节假日 window: a year of the working calendar, twelve months of
// dates coloured by their kind of day, with a legend and the year's holiday
// breaks (days off and the weekend days worked for them). A year whose
// arrangement is not known says so, as does a year whose import the book
// holds but cannot read. 导入安排… reads a newer arrangement (the
// chinese-days JSON or a holiday calendar in .ics), says which years it
// brings and asks before it replaces any, and keeps it in the calendar book.
// The right button on a date marks it by hand as a workday, a rest day or a
// statutory holiday, or clears its mark; every change is in the book before
// the cell shows it. Modal over its owner; Esc or 关闭 closes it.
#include <QDialog>
#include <optional>

#include "calendar/core/CalendarBook.h"
#include "calendar/core/WorkingCalendar.h"

namespace qs::calendar {

namespace Ui {
class HolidaysWindow;
} // namespace Ui
class MonthGrid;

class HolidaysWindow : public QDialog {
    Q_OBJECT

public:
    // Opens the calendar book, then the window on `year`, and returns once
    // it has gone. A book that cannot be opened is reported in a message box.
    static void Run(QWidget* owner, int year);

    // The window that is open, or null (tests reach it while Run waits).
    static HolidaysWindow* Current();

    // Over an open book, which the window changes as the user asks.
    HolidaysWindow(CalendarBook& book, int year, QWidget* owner = nullptr);
    ~HolidaysWindow() override;

    void showYear(int year);
    int year() const;

    // Reads the arrangement file at `path` and imports it as 导入安排… does
    // once a file is chosen: refusals and failures in a message box, a
    // question before years that have an arrangement are replaced. True
    // when the arrangement is in the book.
    bool importFile(const QString& path);

    // The grid of `month` (1–12) of the year shown.
    MonthGrid* monthGrid(int month) const;
    const WorkingCalendar& workingCalendar() const { return calendar_; }

private:
    void buildMonths();
    void fitMonths();
    void buildLegend();
    void chooseFile();
    void refresh();
    void fillBreaks();
    void showSource();
    void popupDateMenu(int dayNumber, QPoint globalPosition);
    void markDate(Date date, std::optional<DayKind> kind);
    void showFailure(const QString& what);

    Ui::HolidaysWindow* ui_;
    CalendarBook& book_;
    WorkingCalendar calendar_;
    MonthGrid* months_[12] = {};
    int columns_ = 4; // months a row
};

} // namespace qs::calendar
