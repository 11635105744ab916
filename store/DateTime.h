#pragma once
// Date-time values: days since 30 December 1899 00:00:00 as a double, the
// fraction being the time of day. Zero is that day at midnight.
#include <cstdint>
#include <functional>
#include <string>

namespace qs {

using DateTime = double;

inline constexpr DateTime kMinDateTime = -657434.0; // 1 January 100
inline constexpr DateTime kMaxDateTime = 2958465.0; // 31 December 9999

// Limits a value to the range above (used for values read from records and
// before a value is split into parts or turned into text).
DateTime LimitDateTime(DateTime value);

// The local date and time in whole seconds, read from the clock below.
DateTime CurrentDateTime();

// The clock behind CurrentDateTime. Tests pin it; an empty function restores
// the computer's local clock.
void SetClock(std::function<DateTime()> clock);

DateTime MakeDateTime(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);
DateTime DateOnly(DateTime value);
int DayOfWeek(DateTime value); // 1 Sunday … 7 Saturday
int YearOf(DateTime value);
int MonthOf(DateTime value);
int DayOf(DateTime value);
int HourOf(DateTime value);
int MinuteOf(DateTime value);
int SecondOf(DateTime value);

// All the parts above at once, for code that needs several of them.
struct DateTimeParts {
    int year, month, day, hour, minute, second;
};
DateTimeParts PartsOf(DateTime value);

// "2010年5月24日8时5分" and the like, as GBK bytes.
std::string DateTimeToText(DateTime value);
std::string IntegerToText(std::int64_t n);
std::string TwoDigitText(std::int64_t n);
std::string FourDigitText(std::int64_t n);

} // namespace qs
