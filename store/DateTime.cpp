/*
 * Converts date-time values (days since 30 December 1899, as a double) to and from calendar parts
 * and text. Every reading goes through split. It limits the value, turns it into whole seconds on
 * a straight line, and splits that into a day and a time of day. The day is then turned into year,
 * month and day by civilFromDays. MakeDateTime goes the other way through daysFromCivil and
 * fromSeconds. CurrentDateTime reads a replaceable clock kept in a single function-local static,
 * which SetClock swaps.
 */
#include "store/DateTime.h"

#include <cmath>
#include <ctime>
#include <utility>

#include "store/Gbk.h"

namespace qs {
namespace {

constexpr std::int64_t kSecondsPerDay = 86400;

// Days from 1 January 1970 to 30 December 1899, the day of value zero.
constexpr std::int64_t kEpochShift = -25569;

std::int64_t floorDiv(std::int64_t a, std::int64_t b) {
    std::int64_t q = a / b;
    // C++ division truncates toward zero, but this rounds down. So floorDiv(-1, 86400) is -1, not
    // 0, and floorMod stays in 0 to b-1 for a positive b.
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

std::int64_t floorMod(std::int64_t a, std::int64_t b) { return a - floorDiv(a, b) * b; }

// Proleptic Gregorian calendar <-> days since 1 January 1970.
std::int64_t daysFromCivil(std::int64_t year, int month, int day) {
    // Years are counted from March so the leap day falls at the end of the year; January and
    // February count in the year before.
    year -= month <= 2;
    const std::int64_t era = floorDiv(year, 400);
    const std::int64_t yearOfEra = year - era * 400;
    const int shiftedMonth = month > 2 ? month - 3 : month + 9;
    // March is shifted month 0, and (153*m+2)/5 gives the days before month m: for April, m=1,
    // that is 31.
    const std::int64_t dayOfYear = (153 * shiftedMonth + 2) / 5 + day - 1;
    // Each era of 400 years has 146097 days; subtracting 719468 moves day 0 from 1 March of year 0
    // to 1 January 1970.
    const std::int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468;
}

struct CivilDate {
    int year;
    int month;
    int day;
};

CivilDate civilFromDays(std::int64_t days) {
    days += 719468;
    const std::int64_t era = floorDiv(days, 146097);
    const std::int64_t dayOfEra = days - era * 146097;
    // Finds the year within the era from the day within it, taking out the leap days of every
    // fourth, hundredth and four-hundredth year.
    const std::int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const std::int64_t shiftedMonth = (5 * dayOfYear + 2) / 153;
    const int day = static_cast<int>(dayOfYear - (153 * shiftedMonth + 2) / 5 + 1);
    const int month = static_cast<int>(shiftedMonth < 10 ? shiftedMonth + 3 : shiftedMonth - 9);
    // January and February belong to the calendar year after the March-based year they were
    // counted in.
    const int year = static_cast<int>(yearOfEra + era * 400 + (month <= 2));
    return {year, month, day};
}

// A value as a whole number of seconds on a straight time line, second 0
// being 30 December 1899 at midnight. Before that day the integer part of a
// value counts days backwards while its fraction still counts the time of
// day forwards from midnight, so -1.25 is 29 December 1899 at 06:00.
std::int64_t toSeconds(DateTime value) {
    // Limiting first keeps NaN and out-of-range values away from the integer conversions below.
    value = LimitDateTime(value);
    const double wholeDays = std::trunc(value);
    const auto timeOfDay = std::llround(std::fabs(value - wholeDays) * kSecondsPerDay);
    return static_cast<std::int64_t>(wholeDays) * kSecondsPerDay + timeOfDay;
}

DateTime fromSeconds(std::int64_t seconds) {
    const std::int64_t day = floorDiv(seconds, kSecondsPerDay);
    const double fraction = static_cast<double>(floorMod(seconds, kSecondsPerDay)) / kSecondsPerDay;
    // Before day zero the fraction is subtracted. So -64800 seconds gives day -1 and fraction
    // 0.25, which is -1.25, the reverse of toSeconds.
    return day >= 0 ? static_cast<double>(day) + fraction : static_cast<double>(day) - fraction;
}

struct Parts {
    CivilDate date;
    int hour;
    int minute;
    int second;
    std::int64_t day; // days since value zero
};

Parts split(DateTime value) {
    const std::int64_t seconds = toSeconds(value);
    const std::int64_t day = floorDiv(seconds, kSecondsPerDay);
    const auto timeOfDay = static_cast<int>(floorMod(seconds, kSecondsPerDay));
    // Adding kEpochShift turns days since value zero into the days since 1970 that civilFromDays
    // expects.
    return {civilFromDays(day + kEpochShift), timeOfDay / 3600, timeOfDay / 60 % 60, timeOfDay % 60, day};
}

DateTime localClock() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    // tm counts years from 1900 and months from 0, hence the corrections below.
    localtime_r(&now, &local);
    return MakeDateTime(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                        local.tm_sec);
}

std::function<DateTime()>& clock() {
    // Built on first use; SetClock and CurrentDateTime both work on this one object.
    static std::function<DateTime()> current = localClock;
    return current;
}

std::string lastCharacters(std::string text, std::size_t count) {
    return text.size() > count ? text.substr(text.size() - count) : text;
}

} // namespace

DateTime LimitDateTime(DateTime value) {
    if (std::isnan(value)) return 0.0; // no day at all: show it as the zero value
    if (value < kMinDateTime) return kMinDateTime;
    if (value > kMaxDateTime) return kMaxDateTime;
    return value;
}

DateTime CurrentDateTime() { return clock()(); }

// An empty function falls back to the local clock, so CurrentDateTime always has a clock to call.
void SetClock(std::function<DateTime()> newClock) { clock() = newClock ? std::move(newClock) : localClock; }

// Fields beyond their ranges carry over, as in 32 January = 1 February.
DateTime MakeDateTime(int year, int month, int day, int hour, int minute, int second) {
    // Months are folded into years first, so month 13 of 2025 becomes January 2026 and month 0
    // becomes December of 2024. The day, hour, minute and second then carry over through the sum
    // of seconds.
    const std::int64_t monthIndex = std::int64_t{year} * 12 + (month - 1);
    const std::int64_t firstOfMonth =
        daysFromCivil(floorDiv(monthIndex, 12), static_cast<int>(floorMod(monthIndex, 12)) + 1, 1);
    // firstOfMonth counts from 1970; subtracting kEpochShift (-25569) counts it from value zero
    // instead.
    const std::int64_t days = firstOfMonth - kEpochShift + (day - 1);
    const std::int64_t seconds = days * kSecondsPerDay + std::int64_t{hour} * 3600 + std::int64_t{minute} * 60 + second;
    return fromSeconds(seconds);
}

DateTime DateOnly(DateTime value) { return static_cast<double>(split(value).day); }

int DayOfWeek(DateTime value) {
    // Day zero was a Saturday.
    return static_cast<int>(floorMod(split(value).day + 6, 7)) + 1;
}

int YearOf(DateTime value) { return split(value).date.year; }
int MonthOf(DateTime value) { return split(value).date.month; }
int DayOf(DateTime value) { return split(value).date.day; }
int HourOf(DateTime value) { return split(value).hour; }
int MinuteOf(DateTime value) { return split(value).minute; }
int SecondOf(DateTime value) { return split(value).second; }

DateTimeParts PartsOf(DateTime value) {
    const Parts parts = split(value);
    return {parts.date.year, parts.date.month, parts.date.day, parts.hour, parts.minute, parts.second};
}

std::string DateTimeToText(DateTime value) {
    // The unit words are converted to GBK once, on the first call.
    static const std::string year = Gbk("年"), month = Gbk("月"), day = Gbk("日"), hour = Gbk("时"), minute = Gbk("分"),
                             second = Gbk("秒");
    const Parts parts = split(value);
    // Numbers are not padded with zeros, so 5 May 2010 reads 2010年5月5日.
    std::string text = IntegerToText(parts.date.year) + year + IntegerToText(parts.date.month) + month +
                       IntegerToText(parts.date.day) + day;
    // The time goes only as far as its last part that is not zero.
    if (parts.second != 0) {
        return text + IntegerToText(parts.hour) + hour + IntegerToText(parts.minute) + minute +
               IntegerToText(parts.second) + second;
    }
    if (parts.minute != 0) {
        return text + IntegerToText(parts.hour) + hour + IntegerToText(parts.minute) + minute;
    }
    if (parts.hour != 0) return text + IntegerToText(parts.hour) + hour;
    return text;
}

std::string IntegerToText(std::int64_t n) { return std::to_string(n); }

// Pads with zeros and keeps the last two characters, so 7 gives "07" and 123 gives "23".
std::string TwoDigitText(std::int64_t n) { return lastCharacters("00" + IntegerToText(n), 2); }

// The same with four characters: 12345 gives "2345".
std::string FourDigitText(std::int64_t n) { return lastCharacters("0000" + IntegerToText(n), 4); }

} // namespace qs
