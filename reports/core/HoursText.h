#pragma once
// Texts of hours and times for the reports (UTF-8), shared by every place
// that shows or writes them.
#include <string>

namespace qs::reports {

// Hours with two decimals: 30600 s -> "8.50"; rounded to the nearest
// hundredth, halves away from zero.
std::string HoursText(int seconds);

// Signed hours: "+1.50", "-0.25", "0.00".
std::string SignedHoursText(int seconds);

// A time of day from seconds after midnight: "08:30"; seconds shown only
// when not zero ("08:30:15"); past midnight the next day: "次日06:00".
std::string ClockText(int seconds);

// "2026年3月5日" for a date.
std::string DateText(double date);

} // namespace qs::reports
