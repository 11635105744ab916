#include "calendar/core/LunarCalendar.h"

#include <unicode/calendar.h>
#include <unicode/locid.h>
#include <unicode/timezone.h>

#include <chrono>
#include <cmath>
#include <memory>

#include "calendar/core/Astronomy.h"

namespace qs::calendar {
namespace {

// ICU counts Chinese years from 2637 BCE: the lunar year that begins in
// Gregorian year Y is its extended year Y + 2637.
constexpr int kExtendedYearOffset = 2637;
constexpr double kMillisecondsPerDay = 86400000.0;

std::unique_ptr<icu::Calendar> ChineseCalendar() {
    UErrorCode status = U_ZERO_ERROR;
    // In GMT, so a date's midnight is its UTC midnight; ICU reckons the
    // lunar months in China's time whatever the calendar's zone.
    std::unique_ptr<icu::Calendar> calendar(
        icu::Calendar::createInstance(icu::TimeZone::getGMT()->clone(), icu::Locale("zh_CN@calendar=chinese"), status));
    if (U_FAILURE(status) || calendar == nullptr || std::string_view(calendar->getType()) != "chinese") return nullptr;
    return calendar;
}

// The first day of the ordinary month, as ICU has it.
std::optional<Date> IcuMonthStart(icu::Calendar& calendar, int gregorianYear, int month) {
    UErrorCode status = U_ZERO_ERROR;
    calendar.clear();
    calendar.set(UCAL_EXTENDED_YEAR, gregorianYear + kExtendedYearOffset);
    calendar.set(UCAL_MONTH, month - 1);
    calendar.set(UCAL_IS_LEAP_MONTH, 0);
    calendar.set(UCAL_DATE, 1);
    const UDate moment = calendar.getTime(status);
    if (U_FAILURE(status)) return std::nullopt;
    const Date date = DateOfDayNumber(static_cast<int>(std::floor(moment / kMillisecondsPerDay)));
    // ICU moves a field it cannot honour instead of failing: read it back.
    calendar.setTime(moment, status);
    if (U_FAILURE(status) || calendar.get(UCAL_EXTENDED_YEAR, status) != gregorianYear + kExtendedYearOffset ||
        calendar.get(UCAL_MONTH, status) != month - 1 || calendar.get(UCAL_IS_LEAP_MONTH, status) != 0 ||
        calendar.get(UCAL_DATE, status) != 1 || U_FAILURE(status)) {
        return std::nullopt;
    }
    return date;
}

// The first day of the month, on the day of its true new moon in China.
std::optional<Date> MonthStart(int gregorianYear, int month) {
    const auto calendar = ChineseCalendar();
    if (calendar == nullptr) return std::nullopt;
    const std::optional<Date> icuStart = IcuMonthStart(*calendar, gregorianYear, month);
    if (!icuStart) return std::nullopt;
    // Midday in China of ICU's day: the true new moon lies within hours of it.
    const double middayChina = JulianDayAtMidnight(*icuStart) + 4.0 / 24.0;
    return ChinaDateAt(NewMoonNear(middayChina));
}

} // namespace

std::optional<Date> LunarDate(int gregorianYear, int month, int day) {
    if (month < 1 || month > 12 || day < 1 || day > 30) return std::nullopt;
    const std::optional<Date> start = MonthStart(gregorianYear, month);
    if (!start) return std::nullopt;
    const int dayNumber = DayNumber(*start) + day - 1;
    // The month ends the day before the next new moon (a 29- or 30-day month).
    const double nextNewMoon = NewMoonNear(JulianDayAtMidnight(*start) + 29.53 + 4.0 / 24.0);
    if (dayNumber >= DayNumber(ChinaDateAt(nextNewMoon))) return std::nullopt;
    return DateOfDayNumber(dayNumber);
}

std::optional<Date> LunarNewYearsEve(int gregorianYear) {
    const std::optional<Date> newYear = MonthStart(gregorianYear, 1);
    if (!newYear) return std::nullopt;
    return DateOfDayNumber(DayNumber(*newYear) - 1);
}

} // namespace qs::calendar
