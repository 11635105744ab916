#include "reports/core/HoursText.h"

#include <cstdio>
#include <cstdlib>

#include "reports/core/TimeText.h"
#include "store/DateTime.h"

namespace qs::reports {

std::string HoursText(int seconds) {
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
    while (seconds >= kSecondsPerDay) {
        text += "次日";
        seconds -= kSecondsPerDay;
    }
    char clock[16];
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

} // namespace qs::reports
