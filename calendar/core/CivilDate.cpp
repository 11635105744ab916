#include "calendar/core/CivilDate.h"

#include <cstdio>

namespace qs::calendar {

using namespace std::chrono;

int DayNumber(Date date) { return static_cast<int>(sys_days{date}.time_since_epoch().count()); }

Date DateOfDayNumber(int dayNumber) { return Date{sys_days{days{dayNumber}}}; }

int YearOf(Date date) { return static_cast<int>(date.year()); }

bool IsWeekend(Date date) {
    const weekday day{sys_days{date}};
    return day == Saturday || day == Sunday;
}

std::string IsoText(Date date) {
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()));
    return text;
}

std::optional<Date> DateFromIsoText(std::string_view text) {
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
    auto number = [&](std::size_t from, std::size_t count) {
        int value = 0;
        for (std::size_t i = from; i < from + count; ++i) {
            if (text[i] < '0' || text[i] > '9') return -1;
            value = value * 10 + (text[i] - '0');
        }
        return value;
    };
    const int year = number(0, 4), month = number(5, 2), day = number(8, 2);
    if (year < 0 || month < 1 || day < 1) return std::nullopt;
    const Date date = MakeDate(year, month, day);
    if (!date.ok()) return std::nullopt;
    return date;
}

} // namespace qs::calendar
