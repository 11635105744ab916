#pragma once
// Texts of hours and times for the reports (UTF-8), shared by every place
// that shows or writes them.
#include <string>

#include "calendar/core/Leave.h"
#include "calendar/core/Ledger.h"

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

// Hours of a count of minutes with one decimal, halves away from zero:
// 750 -> "12.5", 480 -> "8.0", -90 -> "-1.5".
std::string TenthsOfHoursText(int minutes);

// "调休余额 12.5 小时" (below zero: "调休余额 -3.0 小时").
std::string InLieuBalanceText(int minutes);

// "2026 年年假已休 1.5 天，共 5 天".
std::string AnnualLeaveText(const calendar::AnnualLeave& leave);

// A leave mark in a few words: "调休 全天", "调休 2.5 小时", "病假 全天".
std::string LeaveText(const calendar::LeaveMark& mark);

} // namespace qs::reports
