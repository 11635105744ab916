#include "reports/HoursChart.h"

#include <QtCharts/QBarCategoryAxis>
#include <QtCharts/QBarSet>
#include <QtCharts/QLineSeries>
#include <QtCharts/QStackedBarSeries>
#include <QtCharts/QValueAxis>
#include <cmath>

#include "ui/Fonts.h"

namespace qs::reports {
namespace {

QFont songFont(int pixels, bool bold = false) {
    QFont font(ui::ResolvedFontFamily(QStringLiteral("宋体")));
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

} // namespace

QChart* MakeHoursChart(const HoursReport& report, DateTime first, DateTime last, const HoursRule& rule) {
    const int dayCount = std::max(1, static_cast<int>(std::floor(last) - std::floor(first)) + 1);
    auto* work = new QBarSet(QStringLiteral("工作时数"));
    auto* overtime = new QBarSet(QStringLiteral("加班时数"));
    work->setColor(QColor(70, 130, 180));
    overtime->setColor(QColor(230, 140, 50));
    QStringList categories;
    std::vector<double> workHours(dayCount, 0.0), overtimeHours(dayCount, 0.0);
    for (const DayTotal& day : report.days) {
        const int at = static_cast<int>(std::floor(day.date) - std::floor(first));
        if (at < 0 || at >= dayCount || !day.readable) continue;
        workHours[at] = day.workSeconds / 3600.0;
        overtimeHours[at] = day.overtimeSeconds / 3600.0;
    }
    double highest = rule.standardMinutes / 60.0;
    for (int i = 0; i < dayCount; ++i) {
        *work << workHours[i];
        *overtime << overtimeHours[i];
        highest = std::max(highest, workHours[i] + overtimeHours[i]);
        categories << QString::number(DayOf(first + i));
    }

    auto* bars = new QStackedBarSeries;
    bars->append(work);
    bars->append(overtime);
    bars->setBarWidth(0.7);

    const double standard = rule.standardMinutes / 60.0;
    auto* line = new QLineSeries;
    line->setName(QStringLiteral("标准工时 %1 小时").arg(standard, 0, 'g', 4));
    line->append(-0.5, standard);
    line->append(dayCount - 0.5, standard);
    QPen pen(QColor(200, 30, 30));
    pen.setWidthF(1.5);
    pen.setStyle(Qt::DashLine);
    line->setPen(pen);

    auto* chart = new QChart;
    chart->setAnimationOptions(QChart::NoAnimation);
    chart->addSeries(bars);
    chart->addSeries(line);
    chart->setTitle(QStringLiteral("每日工时（小时）"));
    chart->setTitleFont(songFont(14, true));
    chart->legend()->setAlignment(Qt::AlignBottom);
    chart->legend()->setFont(songFont(12));
    chart->setMargins(QMargins(4, 4, 4, 4));
    chart->setBackgroundRoundness(0);

    auto* days = new QBarCategoryAxis;
    days->append(categories);
    days->setLabelsFont(songFont(dayCount > 20 ? 10 : 12));
    days->setTitleText(QStringLiteral("日"));
    days->setTitleFont(songFont(12));
    chart->addAxis(days, Qt::AlignBottom);
    bars->attachAxis(days);

    auto* lineAxis = new QValueAxis;
    lineAxis->setRange(-0.5, dayCount - 0.5);
    lineAxis->setVisible(false);
    chart->addAxis(lineAxis, Qt::AlignBottom);
    line->attachAxis(lineAxis);

    auto* hours = new QValueAxis;
    hours->setRange(0, std::max(4.0, std::ceil((highest + 0.5) / 2.0) * 2.0));
    hours->setLabelFormat(QStringLiteral("%d"));
    hours->setTickType(QValueAxis::TicksDynamic);
    hours->setTickAnchor(0);
    hours->setTickInterval(hours->max() > 16 ? 4 : 2);
    hours->setLabelsFont(songFont(12));
    chart->addAxis(hours, Qt::AlignLeft);
    bars->attachAxis(hours);
    line->attachAxis(hours);
    return chart;
}

} // namespace qs::reports
