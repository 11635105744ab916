/*
 * Builds the Qt Charts chart of a range from MakeChartBars: a stacked bar series of plain hours,
 * three overtime rates and hatched unreadable days, and on a chart of dates an area series shading
 * each kind of day but the workday behind the bars, plus a dashed line at the standard day. Series
 * are tagged by objectName, which is how HoursBars and KindShades find them again in a built
 * chart. A category axis holds a label per bar, a second axis labels selected bars when there are
 * more than 31, a value axis counts hours in round steps, and a hidden value axis places shades
 * and line by bar index.
 */
#include "reports/HoursChart.h"

#include <QtCharts/QAreaSeries>
#include <QtCharts/QBarCategoryAxis>
#include <QtCharts/QBarLegendMarker>
#include <QtCharts/QBarSeries>
#include <QtCharts/QBarSet>
#include <QtCharts/QCategoryAxis>
#include <QtCharts/QLegend>
#include <QtCharts/QLineSeries>
#include <QtCharts/QStackedBarSeries>
#include <QtCharts/QValueAxis>
#include <algorithm>
#include <array>
#include <cmath>

#include "calendar/DayKindLook.h"
#include "reports/core/ChartBars.h"
#include "ui/Fonts.h"

namespace qs::reports {
namespace {

QFont songFont(int pixels, bool bold = false) {
    QFont font(ui::ResolvedFontFamily(QStringLiteral("宋体")));
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

// Object names only, never shown; HoursBars and KindShades match series on them.
const QString kHoursSeriesName = QStringLiteral("hours");
const QString kShadesSeriesName = QStringLiteral("kinds");

QBarSet* barSet(const QString& name, const QColor& color) {
    auto* set = new QBarSet(name);
    set->setColor(color);
    // The border is a darker shade of the fill, which keeps adjacent stacked segments apart.
    set->setBorderColor(color.darker(130));
    return set;
}

} // namespace

QStackedBarSeries* HoursBars(const QChart* chart) {
    for (QAbstractSeries* series : chart->series())
        if (series->objectName() == kHoursSeriesName) return qobject_cast<QStackedBarSeries*>(series);
    return nullptr;
}

QList<QAreaSeries*> KindShades(const QChart* chart) {
    QList<QAreaSeries*> shades;
    for (QAbstractSeries* series : chart->series())
        if (series->objectName() == kShadesSeriesName) shades << static_cast<QAreaSeries*>(series);
    return shades;
}

QChart* MakeHoursChart(const HoursReport& report, DateTime first, DateTime last, const HoursRule& rule) {
    const ChartBars chartBars = MakeChartBars(report, first, last);
    const auto count = static_cast<int>(chartBars.bars.size());
    // The standard day in hours: 480 standard minutes give 8.0.
    const double standard = rule.standardMinutes / 60.0;
    const bool daily = chartBars.step == BarStep::Day;

    // The hours paid plainly, then the overtime by rate, dearer further up.
    auto* plain = barSet(QStringLiteral("正常工时"), QColor(70, 130, 180));
    // Set i takes rateHours[i]; sets stack bottom to top in the order they are appended, so 300%
    // sits highest.
    const std::array<QBarSet*, 3> rates{barSet(QStringLiteral("加班150%"), QColor(240, 165, 60)),
                                        barSet(QStringLiteral("加班200%"), QColor(215, 95, 40)),
                                        barSet(QStringLiteral("加班300%"), QColor(125, 50, 150))};
    auto* unreadable = barSet(QStringLiteral("无法识别"), QColor(200, 30, 30));
    // The hatched brush replaces the solid fill of the same red.
    unreadable->setBrush(QBrush(QColor(200, 30, 30), Qt::BDiagPattern));
    QStringList categories;
    // A chart of dates is always tall enough for the standard line, even with no hours.
    double highest = daily ? standard : 0.0;
    for (const ChartBar& bar : chartBars.bars) {
        // Each unreadable day counts as a standard day: two such days in a week at 8 hours draw a
        // 16-hour hatched segment.
        const double unread = bar.unreadableDays * standard;
        *plain << bar.plainHours;
        for (std::size_t rate = 0; rate < rates.size(); ++rate) *rates[rate] << bar.rateHours[rate];
        *unreadable << unread;
        highest = std::max(highest, bar.workHours + bar.overtimeHours + unread);
        categories << QString::fromStdString(bar.label);
    }
    // The hours axis: at most about seven steps, each a round number of hours.
    double top = std::max(4.0, std::ceil((highest + 0.5) / 2.0) * 2.0);
    double step = 2;
    for (double round : {2.0, 4.0, 5.0, 10.0, 20.0, 25.0, 50.0, 100.0, 200.0, 500.0})
        if (step = round; top / round <= 7) break;
    // Raised to a whole number of steps so the top gets a tick: 46 with step 10 becomes 50.
    top = std::ceil(top / step) * step;

    auto* chart = new QChart;
    // With no animation, a chart rendered at once, as on a printed page, is drawn in its final
    // state.
    chart->setAnimationOptions(QChart::NoAnimation);
    // The kinds of the dates first, so that their shades lie behind the
    // hours: the full height of each date of a kind but the ordinary
    // workday, an area per kind the range has.
    std::vector<QAreaSeries*> shades;
    if (daily)
        for (DayKind kind : kAllDayKinds) {
            if (kind == DayKind::Workday) continue;
            auto* area = new QAreaSeries;
            auto* outline = new QLineSeries(area);
            for (int i = 0; i < count; ++i)
                if (chartBars.bars[static_cast<std::size_t>(i)].kind == kind)
                    outline->append({{i - 0.5, 0.0}, {i - 0.5, top}, {i + 0.5, top}, {i + 0.5, 0.0}});
            // A kind the range lacks gets no series; deleting the area also deletes its outline,
            // which it parents, and keeps an empty entry out of the legend.
            if (outline->count() == 0) {
                delete area;
                continue;
            }
            area->setUpperSeries(outline);
            area->setObjectName(kShadesSeriesName);
            area->setName(calendar::DayKindLabel(kind));
            area->setColor(calendar::DayKindColour(kind));
            // A width of 0 gives a cosmetic pen, one device pixel wide at any scale.
            area->setPen(QPen(calendar::DayKindColour(kind), 0));
            chart->addSeries(area);
            shades.push_back(area);
        }
    auto* bars = new QStackedBarSeries;
    bars->setObjectName(kHoursSeriesName);
    bars->append(plain);
    for (QBarSet* set : rates) bars->append(set);
    bars->append(unreadable);
    // Each bar fills 70% of its category, leaving a gap through which the shade shows.
    bars->setBarWidth(0.7);
    chart->addSeries(bars);

    QLineSeries* line = nullptr;
    if (daily) {
        line = new QLineSeries;
        // With 4 significant digits, 7.5 shows as 7.5 and 8.0 as 8.
        line->setName(QStringLiteral("标准 %1 小时").arg(standard, 0, 'g', 4));
        // Spans from the left edge of the first bar to the right edge of the last, in the hidden
        // positions axis.
        line->append(-0.5, standard);
        line->append(count - 0.5, standard);
        QPen pen(QColor(200, 30, 30));
        pen.setWidthF(1.5);
        pen.setStyle(Qt::DashLine);
        line->setPen(pen);
        chart->addSeries(line);
    }

    chart->setTitle(daily                             ? QStringLiteral("每日工时（小时）")
                    : chartBars.step == BarStep::Week ? QStringLiteral("每周工时（小时）")
                                                      : QStringLiteral("每月工时（小时）"));
    chart->setTitleFont(songFont(14, true));
    chart->legend()->setAlignment(Qt::AlignBottom);
    // The legend names what the range has: the kinds shaded, the hours paid
    // plainly, and the rates and unreadable days only where there are some;
    // a smaller font when it names them all.
    int named = 0;
    for (QLegendMarker* marker : chart->legend()->markers()) {
        if (marker->series() == bars) {
            const auto* set = static_cast<QBarLegendMarker*>(marker)->barset();
            double sum = 0;
            for (int i = 0; i < set->count(); ++i) sum += set->at(i);
            // A bar set's marker stays only for 正常工时 or a set with some hours; the markers of
            // shades and the standard line are always counted.
            marker->setVisible(set == plain || sum > 0);
        }
        named += marker->isVisible() ? 1 : 0;
    }
    // More than 8 visible markers get the 10-pixel font.
    chart->legend()->setFont(songFont(named > 8 ? 10 : 11));
    chart->setMargins(QMargins(4, 4, 4, 4));
    chart->setBackgroundRoundness(0);

    // Every bar has its label on the category axis. Up to 31 bars show them
    // all; more would overlap, so the axis then hides its labels and a
    // second axis labels every Monday of a chart of dates, or every few bars.
    auto* axis = new QBarCategoryAxis;
    axis->append(categories);
    // Labels shrink to 10 pixels past 20 bars, before they are hidden past 31.
    axis->setLabelsFont(songFont(count > 20 ? 10 : 12));
    const QString title = daily                             ? QStringLiteral("日")
                          : chartBars.step == BarStep::Week ? QStringLiteral("周（自该日起）")
                                                            : QStringLiteral("月");
    chart->addAxis(axis, Qt::AlignBottom);
    bars->attachAxis(axis);
    if (count <= 31) {
        axis->setTitleText(title);
        axis->setTitleFont(songFont(12));
    } else {
        axis->setLabelsVisible(false);
        auto* marks = new QCategoryAxis;
        // Matching the category positions puts the label at i under bar i.
        marks->setRange(-0.5, count - 0.5);
        marks->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
        // About 16 labels at most on a chart of weeks or months: 40 weeks give every (40+15)/16 =
        // 3, labelling bars 0, 3, … 39.
        const int every = std::max(1, (count + 15) / 16);
        for (int i = 0; i < count; ++i) {
            const bool monday = DayOfWeek(chartBars.bars[static_cast<std::size_t>(i)].first) == 2;
            // A chart of dates labels the bars whose DayOfWeek is 2, its Mondays, whatever their
            // spacing.
            if (daily ? monday : i % every == 0) marks->append(categories[i], i);
        }
        marks->setLabelsFont(songFont(10));
        marks->setGridLineVisible(false);
        marks->setTitleText(title);
        marks->setTitleFont(songFont(12));
        chart->addAxis(marks, Qt::AlignBottom);
        bars->attachAxis(marks);
    }

    auto* hours = new QValueAxis;
    hours->setRange(0, top);
    // Integer labels suffice, since every step and top are whole hours.
    hours->setLabelFormat(QStringLiteral("%d"));
    hours->setTickType(QValueAxis::TicksDynamic);
    // Ticks fall at 0, step, 2·step and so on up to top.
    hours->setTickAnchor(0);
    hours->setTickInterval(step);
    hours->setLabelsFont(songFont(12));
    chart->addAxis(hours, Qt::AlignLeft);
    bars->attachAxis(hours);
    // On the hours axis, a shade's height of top reaches the top of the chart.
    for (QAreaSeries* shade : shades) shade->attachAxis(hours);

    if (daily) { // the line and the shades by the position of each date's bar
        // Hidden and over the same −0.5 to count−0.5 as the bars, it places the line and each
        // shade's rectangles at the x of their bars.
        auto* positions = new QValueAxis;
        positions->setRange(-0.5, count - 0.5);
        positions->setVisible(false);
        chart->addAxis(positions, Qt::AlignBottom);
        line->attachAxis(positions);
        line->attachAxis(hours);
        for (QAreaSeries* shade : shades) shade->attachAxis(positions);
    }
    // The caller owns the chart; every series and axis made here is added to it.
    return chart;
}

} // namespace qs::reports
