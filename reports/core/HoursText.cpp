/*
 * Turns seconds, minutes and dates into the texts the reports show. Hours are rounded half up on
 * the absolute value, and the sign is added afterwards.
 */
#include "reports/core/HoursText.h"

#include <cstdio>
#include <cstdlib>

#include "reports/core/TimeText.h"
#include "store/DateTime.h"

namespace qs::reports {

std::string HoursText(int seconds) {
    // Rounds half up to hundredths of an hour: 1000 s gives (100000 + 1800) / 3600 = 28, shown as
    // "0.28". A sign appears only when the rounded value is nonzero, so -10 s shows "0.00".
    const long long hundredths = (std::llabs(seconds) * 100LL + 1800) / 3600;
    char text[32];
    std::snprintf(text, sizeof text, "%s%lld.%02lld", seconds < 0 && hundredths > 0 ? "-" : "", hundredths / 100,
                  hundredths % 100);
    return text;
}

std::string SignedHoursText(int seconds) {
    const std::string text = HoursText(seconds);
    return text == "0.00" || text.starts_with('-') ? text : "+" + text;
}

std::string ClockText(int seconds) {
    std::string text;
    // Each full day past the work date adds a "次日", so 93600 s becomes "次日02:00".
    while (seconds >= kSecondsPerDay) {
        text += "次日";
        seconds -= kSecondsPerDay;
    }
    char clock[16];
    // Seconds are shown only when the value is not a whole minute.
    if (seconds % 60 == 0)
        std::snprintf(clock, sizeof clock, "%02d:%02d", seconds / 3600, seconds / 60 % 60);
    else
        std::snprintf(clock, sizeof clock, "%02d:%02d:%02d", seconds / 3600, seconds / 60 % 60, seconds % 60);
    return text + clock;
}

std::string DateText(double date) {
    return std::to_string(YearOf(date)) + "年" + std::to_string(MonthOf(date)) + "月" + std::to_string(DayOf(date)) +
           "日";
}

std::string TenthsOfHoursText(int minutes) {
    // Rounds half up to tenths of an hour: 90 min gives (900 + 30) / 60 = 15, shown as "1.5".
    const long long tenths = (std::llabs(minutes) * 10LL + 30) / 60;
    char text[32];
    std::snprintf(text, sizeof text, "%s%lld.%lld", minutes < 0 && tenths > 0 ? "-" : "", tenths / 10, tenths % 10);
    return text;
}

std::string InLieuBalanceText(int minutes) { return "调休余额 " + TenthsOfHoursText(minutes) + " 小时"; }

std::string AnnualLeaveText(const calendar::AnnualLeave& leave) {
    // Days to two decimals, without trailing zeros: 1, 1.5, 0.25.
    char days[32];
    std::snprintf(days, sizeof days, "%.2f", leave.takenDays);
    std::string taken = days;
    while (taken.back() == '0') taken.pop_back();
    // After trailing zeros are trimmed, "1.00" is left as "1.", so the dot is dropped as well.
    if (taken.back() == '.') taken.pop_back();
    return std::to_string(leave.year) + " 年年假已休 " + taken + " 天，共 " + std::to_string(leave.allowanceDays) +
           " 天";
}

std::string LeaveText(const calendar::LeaveMark& mark) {
    const std::string name(calendar::LeaveName(mark.kind));
    // Zero or negative minutes are shown as a whole day.
    return mark.minutes > 0 ? name + " " + TenthsOfHoursText(mark.minutes) + " 小时" : name + " 全天";
}

} // namespace qs::reports
