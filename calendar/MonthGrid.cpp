/*
 * Draws one month as a fixed-size widget: a bold month title, a row of weekday names from Monday,
 * and six rows of day cells placed by the weekday of the 1st. showMonth sets the year and month,
 * fills days_ from the WorkingCalendar and repaints everything, while updateDate refreshes one
 * stored description and repaints only its cell. described, cellRect and dateAt map between dates,
 * slots of days_ and pixel positions. Painting, the query methods, tooltips and the context menu
 * all go through those three, so a date outside the shown month gets no description, an empty
 * rectangle or no date.
 */
#include "calendar/MonthGrid.h"

#include <QContextMenuEvent>
#include <QHelpEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>

#include "calendar/DayKindLook.h"

namespace qs::calendar {
namespace {

constexpr int kTitleHeight = 20;
constexpr int kHeaderHeight = 16;
// Six rows fit any month: a 31-day month whose 1st is a Sunday (column 6) ends at cell index 36,
// which is row 5.
constexpr int kRows = 6;

// Header labels in column order with Monday first, matching the ISO-based columns from
// firstColumn.
const QString kWeekdays[] = {QStringLiteral("一"), QStringLiteral("二"), QStringLiteral("三"), QStringLiteral("四"),
                             QStringLiteral("五"), QStringLiteral("六"), QStringLiteral("日")};

// The cells' colours are light whatever the palette, so their text is dark.
const QColor kCellText(0x1a, 0x1a, 0x1a);
const QColor kMarkCorner(0x1f, 0x4e, 0x99);

QString DateText(Date date) {
    // Indexed by c_encoding, where 0 is Sunday, so this list starts on Sunday, unlike kWeekdays.
    static const QString weekdays[] = {QStringLiteral("日"), QStringLiteral("一"), QStringLiteral("二"),
                                       QStringLiteral("三"), QStringLiteral("四"), QStringLiteral("五"),
                                       QStringLiteral("六")};
    const unsigned weekday = std::chrono::weekday{std::chrono::sys_days{date}}.c_encoding();
    return QStringLiteral("%1年%2月%3日 星期%4")
        .arg(YearOf(date))
        .arg(static_cast<unsigned>(date.month()))
        .arg(static_cast<unsigned>(date.day()))
        .arg(weekdays[weekday]);
}

} // namespace

MonthGrid::MonthGrid(QWidget* parent) : QWidget(parent) {
    // The size is fixed to sizeHint so cell positions never stretch: 7 * 26 + 1 = 183 pixels wide
    // and 20 + 16 + 6 * 20 + 1 = 157 high.
    setFixedSize(sizeHint());
    setMouseTracking(true);
}

QSize MonthGrid::sizeHint() const {
    return {7 * kCellWidth + 1, kTitleHeight + kHeaderHeight + kRows * kCellHeight + 1};
}

int MonthGrid::daysInMonth() const {
    // year_month_day_last yields the month's last day, so February 2024 gives 29 and February 2023
    // gives 28.
    const std::chrono::year_month_day_last last{
        std::chrono::year{year_}, std::chrono::month_day_last{std::chrono::month{static_cast<unsigned>(month_)}}};
    return static_cast<int>(static_cast<unsigned>(last.day()));
}

int MonthGrid::firstColumn() const {
    // iso_encoding runs from Monday 1 to Sunday 7, so subtracting 1 gives columns 0 to 6. A month
    // starting on a Sunday gives 6.
    const unsigned monday0 = std::chrono::weekday{std::chrono::sys_days{MakeDate(year_, month_, 1)}}.iso_encoding() - 1;
    return static_cast<int>(monday0);
}

void MonthGrid::showMonth(const WorkingCalendar& calendar, int year, int month) {
    // year_ and month_ are set before the loop because daysInMonth reads them for the loop bound.
    year_ = year;
    month_ = month;
    // Only the first daysInMonth slots are rewritten. Later slots keep older data, but no reader
    // reaches them, because described only accepts valid dates of this month and paintEvent loops
    // to daysInMonth.
    for (int day = 1; day <= daysInMonth(); ++day) days_[day - 1] = calendar.Describe(MakeDate(year, month, day));
    update();
}

void MonthGrid::updateDate(const WorkingCalendar& calendar, Date date) {
    // Dates of any other month are ignored without repainting anything.
    if (YearOf(date) != year_ || static_cast<int>(static_cast<unsigned>(date.month())) != month_) return;
    days_[static_cast<unsigned>(date.day()) - 1] = calendar.Describe(date);
    update(cellRect(date));
}

const DayDescription* MonthGrid::described(Date date) const {
    // The index is day - 1, so the pointer refers into days_ for as long as the widget exists.
    if (YearOf(date) != year_ || static_cast<int>(static_cast<unsigned>(date.month())) != month_) return nullptr;
    return &days_[static_cast<unsigned>(date.day()) - 1];
}

QRect MonthGrid::cellRect(Date date) const {
    if (described(date) == nullptr) return {};
    // The index counts cells from the grid's top left. If the 1st falls on a Wednesday (column 2),
    // the 15th has index 16, which is column 2, row 2, at x = 52 and y = 36 + 40 = 76.
    const int index = firstColumn() + static_cast<int>(static_cast<unsigned>(date.day())) - 1;
    return {(index % 7) * kCellWidth, kTitleHeight + kHeaderHeight + (index / 7) * kCellHeight, kCellWidth,
            kCellHeight};
}

std::optional<Date> MonthGrid::dateAt(QPoint point) const {
    const int top = kTitleHeight + kHeaderHeight;
    // Points in the title or header band, or to the right of the seven columns, hit no date.
    if (point.x() < 0 || point.y() < top || point.x() >= 7 * kCellWidth) return std::nullopt;
    const int index = ((point.y() - top) / kCellHeight) * 7 + point.x() / kCellWidth;
    // This inverts cellRect. Cells before the 1st or after the last day give a day out of range:
    // with firstColumn 2, index 0 gives day -1, so the result is nothing.
    const int day = index - firstColumn() + 1;
    if (day < 1 || day > daysInMonth()) return std::nullopt;
    return MakeDate(year_, month_, day);
}

QColor MonthGrid::cellColour(Date date) const {
    const DayDescription* day = described(date);
    // Dates outside the shown month get an invalid QColor.
    return day != nullptr ? DayKindColour(day->kind) : QColor();
}

bool MonthGrid::isBold(Date date) const {
    const DayDescription* day = described(date);
    return day != nullptr && !day->statutory.empty();
}

bool MonthGrid::isMarked(Date date) const {
    const DayDescription* day = described(date);
    return day != nullptr && day->marked;
}

QString MonthGrid::toolTipOf(Date date) const {
    const DayDescription* day = described(date);
    if (day == nullptr) return {};
    // The tooltip lists the full date with its weekday and the day's kind, then any statutory
    // festival names, the break arrangement with an in-lieu note, and a note for a hand mark, one
    // per line.
    QStringList lines{DateText(date), DayKindLabel(day->kind)};
    if (!day->statutory.empty()) {
        QStringList names;
        for (Festival festival : day->statutory)
            names << QString::fromUtf8(FestivalName(festival).data(), static_cast<int>(FestivalName(festival).size()));
        lines << QStringLiteral("法定节假日：%1").arg(names.join(QStringLiteral("、")));
    }
    if (!day->breakName.empty()) {
        QString line = QStringLiteral("%1假期安排").arg(QString::fromStdString(day->breakName));
        if (day->inLieu) line += QStringLiteral("（调休）");
        lines << line;
    }
    if (day->marked) lines << QStringLiteral("手动标记（右键可清除）");
    return lines.join(QLatin1Char('\n'));
}

void MonthGrid::PaintCell(QPainter& painter, const QRect& cell, const QColor& colour, const QString& text, bool bold,
                          bool marked) {
    // A one-pixel gutter on every side keeps the fills of neighbouring cells from touching.
    const QRect inner = cell.adjusted(1, 1, -1, -1);
    painter.fillRect(inner, colour);
    painter.setPen(QColor(0, 0, 0, 40));
    // Shrinking by one more pixel keeps the outline's right and bottom edges inside the filled
    // area.
    painter.drawRect(inner.adjusted(0, 0, -1, -1));
    if (marked) {
        QPainterPath corner;
        // A filled triangle in the top-right corner, 7 pixels along each edge.
        corner.moveTo(inner.topRight() + QPoint(1, 0));
        corner.lineTo(inner.topRight() + QPoint(-6, 0));
        corner.lineTo(inner.topRight() + QPoint(1, 7));
        corner.closeSubpath();
        painter.fillPath(corner, kMarkCorner);
    }
    // The font is taken from the painter so that only its weight changes, and the bold font stays
    // on the painter afterwards.
    QFont font = painter.font();
    font.setBold(bold);
    painter.setFont(font);
    painter.setPen(kCellText);
    painter.drawText(inner, Qt::AlignCenter, text);
}

void MonthGrid::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QFont plain = font();
    QFont title = plain;
    title.setBold(true);
    painter.setFont(title);
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(QRect(0, 0, 7 * kCellWidth, kTitleHeight), Qt::AlignCenter, QStringLiteral("%1月").arg(month_));
    painter.setFont(plain);
    for (int column = 0; column < 7; ++column) {
        // The Saturday and Sunday columns (5 and 6) use the palette's muted placeholder colour.
        painter.setPen(column >= 5 ? palette().color(QPalette::PlaceholderText)
                                   : palette().color(QPalette::WindowText));
        painter.drawText(QRect(column * kCellWidth, kTitleHeight, kCellWidth, kHeaderHeight), Qt::AlignCenter,
                         kWeekdays[column]);
    }
    for (int day = 1; day <= daysInMonth(); ++day) {
        const Date date = MakeDate(year_, month_, day);
        const DayDescription& described = days_[day - 1];
        // This reset is needed because PaintCell leaves the previous cell's bold font on the
        // painter.
        painter.setFont(plain);
        PaintCell(painter, cellRect(date), DayKindColour(described.kind), QString::number(day),
                  !described.statutory.empty(), described.marked);
    }
}

void MonthGrid::contextMenuEvent(QContextMenuEvent* event) {
    // Right-clicks outside a day cell fall through to QWidget's handling.
    if (const std::optional<Date> date = dateAt(event->pos())) {
        // The signal carries the day number instead of the Date.
        emit dateMenuRequested(DayNumber(*date), event->globalPos());
        event->accept();
        return;
    }
    QWidget::contextMenuEvent(event);
}

bool MonthGrid::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        if (const std::optional<Date> date = dateAt(help->pos()))
            QToolTip::showText(help->globalPos(), toolTipOf(*date), this, cellRect(*date));
        else
            QToolTip::hideText();
        // The tooltip event counts as handled even where only hideText ran.
        return true;
    }
    return QWidget::event(event);
}

} // namespace qs::calendar
