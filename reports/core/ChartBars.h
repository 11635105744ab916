#pragma once
// The bars of the hours chart, without Qt: one bar per date for a range of
// up to kMostDailyBars dates, one per ISO week (cut to the range) up to
// kMostWeeklyBars weeks' worth of dates, one per month beyond. Each bar
// has a label no other bar has, its work and overtime hours, the same hours
// split by rate (the plain hours and those at 150%, 200% and 300%, which
// add up to them), the days in it whose hours cannot be read (drawn as
// such, never as days off), and on a bar of one date that date's kind.
#include <array>
#include <string>
#include <vector>

#include "reports/core/HoursTotals.h"

namespace qs::reports {

inline constexpr int kMostDailyBars = 62;    // two months
inline constexpr int kMostWeeklyDates = 371; // a year and its cut weeks

enum class BarStep { Day, Week, Month };

struct ChartBar {
    DateTime first = 0.0; // the dates of the bar
    DateTime last = 0.0;
    std::string label; // "15" within one month, "1/15" across months, "2026/1/15" across years
    double workHours = 0.0;
    double overtimeHours = 0.0;
    // workHours + overtimeHours again, by rate: the hours paid plainly, then
    // those at each rate of kRatePercents.
    double plainHours = 0.0;
    std::array<double, 3> rateHours{}; // indexed by Rate
    int unreadableDays = 0;
    DayKind kind = DayKind::Workday; // of the date, on a bar of one date
    bool dayOff = false;             // a one-date bar whose date is no working day
};

struct ChartBars {
    BarStep step = BarStep::Day;
    std::vector<ChartBar> bars;
};

ChartBars MakeChartBars(const HoursReport& report, DateTime first, DateTime last);

} // namespace qs::reports
