#pragma once
// The month view of 工时统计: a cell per date of a month, weeks as rows from
// 一 to 日, coloured by the kind of the date (calendar/DayKindLook.h), with
// the hours worked, the overtime by rate and the leave mark
// (reports/core/MonthCells.h); a date that cannot be read is red as in the
// table of days. A right click on a date offers its leave (请假) and its kind
// (日期类别), written to the calendar book at once, and its 加班说明…
// (reports/OvertimeNoteDialog.h); a date with a note shows "※". The view shows what it is
// given: the window computes the totals and hands them over.
#include <QWidget>
#include <functional>

#include "calendar/core/CalendarBook.h"
#include "reports/core/MonthCells.h"

class QLabel;
class QMenu;
class QTableWidget;
class QTableWidgetItem;
class QAbstractButton;

namespace qs::reports {

class MonthCalendar : public QWidget {
    Q_OBJECT

public:
    explicit MonthCalendar(QWidget* parent = nullptr);

    // Shows the cells of a month.
    void Show(MonthCells cells);

    // Where the marks chosen from the menu go: the opener gives the book at
    // a mark, or null when it cannot be opened (and has said so).
    void SetBookOpener(std::function<calendar::CalendarBook*()> opener) { openBook_ = std::move(opener); }

    int year() const { return cells_.year; }
    int month() const { return cells_.month; }
    const MonthCells& cells() const { return cells_; }

    // The cell of a date of the month shown, or null.
    QTableWidgetItem* CellOf(DateTime date) const;
    QTableWidget* table() const { return table_; }
    // The menu of a right click, with 请假, 日期类别 and 加班说明…, for the date clicked last.
    QMenu* dateMenu() const { return dateMenu_; }

signals:
    // 上月 (-1) or 下月 (+1) was clicked.
    void monthStepRequested(int months);
    // A mark of the book was set or cleared.
    void bookChanged();

private:
    void buildMenu();
    void menuRequested(const QPoint& position);
    void setLeave(calendar::LeaveKind kind, int minutes);
    void askInLieuHours();
    void clearLeave();
    void setHandKind(calendar::DayKind kind);
    void clearHandKind();
    void editOvertimeNote();
    calendar::CalendarBook* book() const { return openBook_ ? openBook_() : nullptr; }
    void changed(calendar::CalendarBook* book, bool written);

    MonthCells cells_;
    std::function<calendar::CalendarBook*()> openBook_;
    DateTime menuDate_ = 0.0;
    QLabel* title_ = nullptr;
    QTableWidget* table_ = nullptr;
    QMenu* dateMenu_ = nullptr;
};

} // namespace qs::reports
