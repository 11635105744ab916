/*
 * Splits a date range into bars of one date, one week or one month, depending on how many dates
 * the range spans. It then labels each bar and adds each day total of the report into the bar that
 * holds its date. The step follows from the range alone: with kMostDailyBars at 62, a range of 62
 * dates gets one bar per date, while 63 dates get weekly bars. The bars are built before any
 * totals are read, so every date of the range has a bar even when the report has no total for it.
 */
#include "reports/core/ChartBars.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "reports/core/DayKind.h"

namespace qs::reports {
namespace {

// A DateTime grows by one per day (the bar loop adds 1 to reach the next date), so its floor
// numbers the day, and dates one day apart differ by one.
long dayNumber(DateTime date) { return static_cast<long>(std::floor(date)); }

std::string dateLabel(DateTime date, bool month, bool year) {
    std::string label = std::to_string(DayOf(date));
    if (month) label = std::to_string(MonthOf(date)) + "/" + label;
    if (year) label = std::to_string(YearOf(date)) + "/" + label;
    return label;
}

bool labelsUnique(const std::vector<ChartBar>& bars) {
    std::set<std::string> seen;
    for (const ChartBar& bar : bars)
        if (!seen.insert(bar.label).second) return false;
    return true;
}

} // namespace

ChartBars MakeChartBars(const HoursReport& report, DateTime first, DateTime last) {
    ChartBars chart;
    first = DateOnly(first);
    // Last is never before first, so the range always has at least one date and so at least one
    // bar.
    last = std::max(first, DateOnly(last));
    const long dates = dayNumber(last) - dayNumber(first) + 1;
    chart.step = dates <= kMostDailyBars ? BarStep::Day : dates <= kMostWeeklyDates ? BarStep::Week : BarStep::Month;

    // The bars, each from its first date to the day before the next one's.
    for (DateTime date = first; date <= last;) {
        DateTime end = date;
        // DayOfWeek gives 1 for Sunday and 2 for Monday, as WeekdayText reads it. So a Monday gets
        // 6 days added and a Sunday 0, and each week bar ends on a Sunday. The first bar may start
        // mid-week.
        if (chart.step == BarStep::Week)
            end = date + (7 - (DayOfWeek(date) + 5) % 7) - 1; // to Sunday
        else if (chart.step == BarStep::Month)
            end = LastOfMonth(YearOf(date), MonthOf(date));
        ChartBar bar;
        bar.first = date;
        // The last bar is cut at the range's end, so a week or month bar may cover fewer dates
        // than a full one.
        bar.last = std::min(end, last);
        if (chart.step == BarStep::Day) {
            bar.kind = report.KindOf(date);
            bar.dayOff = !IsWorkingDay(bar.kind);
        }
        chart.bars.push_back(bar);
        date = bar.last + 1;
    }

    // Day labels carry the month only when the range crosses a month, so a range within one month
    // shows just the day numbers.
    const bool manyMonths = YearOf(first) != YearOf(last) || MonthOf(first) != MonthOf(last);
    for (ChartBar& bar : chart.bars)
        bar.label = chart.step == BarStep::Month
                        ? std::to_string(YearOf(bar.first)) + "/" + std::to_string(MonthOf(bar.first))
                        : dateLabel(bar.first, manyMonths, false);
    // Month/day labels can repeat when weekly bars cover more than a year, since the same month
    // and day may start a week in both years. Then every bar takes the full year/month/day label,
    // not just the clashing ones.
    if (!labelsUnique(chart.bars))
        for (ChartBar& bar : chart.bars) bar.label = dateLabel(bar.first, true, true);

    std::size_t at = 0;
    for (const DayTotal& day : report.days) {
        if (day.date < first || day.date > last) continue;
        while (at + 1 < chart.bars.size() && chart.bars[at].last < day.date) ++at;
        ChartBar& bar = chart.bars[at];
        if (chart.step == BarStep::Day) { // the kind the totals went by
            bar.kind = day.kind;
            bar.dayOff = !IsWorkingDay(day.kind);
        }
        // An unreadable day still counts for the bar and sets its kind, but it adds no hours.
        if (!day.readable) {
            ++bar.unreadableDays;
            continue;
        }
        bar.workHours += day.workSeconds / 3600.0;
        bar.overtimeHours += day.overtimeSeconds / 3600.0;
        int rated = 0;
        for (std::size_t rate = 0; rate < day.rateSeconds.size(); ++rate) {
            bar.rateHours[rate] += day.rateSeconds[rate] / 3600.0;
            rated += day.rateSeconds[rate];
        }
        // Hours not at any listed rate are plain. For example, 8 h of work and 2 h of overtime
        // with 2 h at 150% give 8 plain hours.
        bar.plainHours += (day.workSeconds + day.overtimeSeconds - rated) / 3600.0;
    }
    return chart;
}

} // namespace qs::reports
