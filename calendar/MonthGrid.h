#pragma once
// One month of the 节假日 window: a title, the weekdays from Monday, and a
// cell per date coloured by its kind of day (DayKindColour). A statutory
// day's number is bold, a date marked by hand carries a small dark corner,
// and each cell's tooltip says what the date is. The right button on a
// date asks the window for its menu.
#include <QWidget>
#include <array>
#include <optional>

#include "calendar/core/CivilDate.h"
#include "calendar/core/WorkingCalendar.h"

namespace qs::calendar {

class MonthGrid : public QWidget {
    Q_OBJECT

public:
    static constexpr int kCellWidth = 26;
    static constexpr int kCellHeight = 20;

    explicit MonthGrid(QWidget* parent = nullptr);

    // Shows `month` (1–12) of `year` as `calendar` has it.
    void showMonth(const WorkingCalendar& calendar, int year, int month);
    // Takes a date's kind anew (after a mark); the date must be in the month shown.
    void updateDate(const WorkingCalendar& calendar, Date date);

    int year() const { return year_; }
    int month() const { return month_; }
    // Where a date of the month shown lies; empty for other dates.
    QRect cellRect(Date date) const;
    std::optional<Date> dateAt(QPoint point) const;
    // What the cell shows: its colour, whether its number is bold, whether it is marked by hand.
    QColor cellColour(Date date) const;
    bool isBold(Date date) const;
    bool isMarked(Date date) const;
    QString toolTipOf(Date date) const;

    QSize sizeHint() const override;

    // One cell as the grid and the legend draw it.
    static void PaintCell(QPainter& painter, const QRect& cell, const QColor& colour, const QString& text, bool bold,
                          bool marked);

signals:
    // The right button on a date (its day number), at `globalPosition`.
    void dateMenuRequested(int dayNumber, QPoint globalPosition);

protected:
    void paintEvent(QPaintEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool event(QEvent* event) override;

private:
    int firstColumn() const; // the column of the 1st (0 Monday … 6 Sunday)
    int daysInMonth() const;
    const DayDescription* described(Date date) const;

    int year_ = 2000;
    int month_ = 1;
    std::array<DayDescription, 31> days_{};
};

} // namespace qs::calendar
