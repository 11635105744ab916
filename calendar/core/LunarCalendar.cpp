#include "calendar/core/LunarCalendar.h"

#include <unicode/calendar.h>
#include <unicode/locid.h>
#include <unicode/timezone.h>

#include <chrono>
#include <cmath>
#include <map>
#include <memory>
#include <mutex>
#include <utility>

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

// A lunar month: its first day, on the day of its true new moon in China,
// and its length (29 or 30 days).
struct LunarMonth {
    Date start;
    int days = 0;
};

std::optional<LunarMonth> computeMonth(icu::Calendar& calendar, int gregorianYear, int month) {
    const std::optional<Date> icuStart = IcuMonthStart(calendar, gregorianYear, month);
    if (!icuStart) return std::nullopt;
    // Midday in China of ICU's day: the true new moon lies within hours of it.
    const double middayChina = JulianDayAtMidnight(*icuStart) + 4.0 / 24.0;
    const Date start = ChinaDateAt(NewMoonNear(middayChina));
    // The month ends the day before the next new moon.
    const double nextNewMoon = NewMoonNear(JulianDayAtMidnight(start) + 29.53 + 4.0 / 24.0);
    return LunarMonth{start, DayNumber(ChinaDateAt(nextNewMoon)) - DayNumber(start)};
}

// The month as computed the first time the process asked for it: ICU's
// Chinese calendar takes most of a millisecond a month, and every working
// calendar of the process asks for the same few months of the same years.
std::optional<LunarMonth> Month(int gregorianYear, int month) {
    static std::mutex mutex;
    static std::map<std::pair<int, int>, std::optional<LunarMonth>> known;
    static std::unique_ptr<icu::Calendar> calendar;
    static bool calendarMade = false;
    const std::lock_guard lock(mutex);
    const auto found = known.find({gregorianYear, month});
    if (found != known.end()) return found->second;
    if (!calendarMade) {
        calendar = ChineseCalendar();
        calendarMade = true;
    }
    const std::optional<LunarMonth> computed = calendar ? computeMonth(*calendar, gregorianYear, month) : std::nullopt;
    known.emplace(std::make_pair(gregorianYear, month), computed);
    return computed;
}

} // namespace

std::optional<Date> LunarDate(int gregorianYear, int month, int day) {
    if (month < 1 || month > 12 || day < 1 || day > 30) return std::nullopt;
    const std::optional<LunarMonth> lunar = Month(gregorianYear, month);
    if (!lunar || day > lunar->days) return std::nullopt;
    return DateOfDayNumber(DayNumber(lunar->start) + day - 1);
}

std::optional<Date> LunarNewYearsEve(int gregorianYear) {
    const std::optional<LunarMonth> first = Month(gregorianYear, 1);
    if (!first) return std::nullopt;
    return DateOfDayNumber(DayNumber(first->start) - 1);
}

} // namespace qs::calendar
