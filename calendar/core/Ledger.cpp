/*
 * Builds the 调休 balance: minutes earned on each date and in-lieu leave spent are summed per day
 * number into movements in date order, and each movement carries the running balance after that
 * day. Balances at a date and each month's opening, totals and closing are then found by binary
 * search over those movements. Annual leave is tallied per year, apart from the balance.
 */
#include "calendar/core/Ledger.h"

#include <algorithm>

namespace qs::calendar {

// A mark of 0 or negative minutes counts as a whole standard day.
int LeaveMinutes(const LeaveMark& mark, int standardMinutes) {
    return mark.minutes > 0 ? mark.minutes : standardMinutes;
}

Ledger::Ledger(const std::map<Date, int>& earnedMinutes, const std::map<Date, LeaveMark>& leave, int standardMinutes) {
    std::map<int, std::pair<int, int>> byDay; // earned, spent
    for (const auto& [date, minutes] : earnedMinutes)
        if (minutes != 0) byDay[DayNumber(date)].first += minutes;
    for (const auto& [date, mark] : leave) {
        const int minutes = LeaveMinutes(mark, standardMinutes);
        if (mark.kind == LeaveKind::InLieu) {
            byDay[DayNumber(date)].second += minutes;
        } else if (mark.kind == LeaveKind::Annual) {
            auto& [takenMinutes, takenDays] = annual_[YearOf(date)];
            takenMinutes += minutes;
            // A partial-day mark counts as a fraction of the standard day, for example 240 of 480
            // minutes is 0.5. A whole-day mark, or any mark when standardMinutes is not positive,
            // counts as 1.
            takenDays +=
                mark.minutes > 0 && standardMinutes > 0 ? static_cast<double>(mark.minutes) / standardMinutes : 1.0;
        }
    }
    movements_.reserve(byDay.size());
    int balance = 0;
    for (const auto& [day, moved] : byDay) {
        // The map walks day numbers in order, so +120 followed by -480 gives balances of 120 and
        // then -360.
        balance += moved.first - moved.second;
        movements_.push_back({day, moved.first, moved.second, balance});
    }
}

const Ledger::Movement* Ledger::MovementAt(int dayNumber) const {
    const auto after = std::upper_bound(movements_.begin(), movements_.end(), dayNumber,
                                        [](int day, const Movement& movement) { return day < movement.dayNumber; });
    // The last movement on or before the day, or null when every movement comes after it.
    return after == movements_.begin() ? nullptr : &*std::prev(after);
}

int Ledger::BalanceAt(Date date) const {
    const Movement* movement = MovementAt(DayNumber(date));
    return movement ? movement->balance : 0;
}

std::vector<LedgerMonth> Ledger::Months(Date first, Date last) const {
    std::vector<LedgerMonth> months;
    if (DayNumber(last) < DayNumber(first)) return months;
    using std::chrono::year_month;
    const auto lastMonth = year_month{last.year(), last.month()};
    for (auto month = year_month{first.year(), first.month()}; month <= lastMonth; month += std::chrono::months{1}) {
        const int start = DayNumber(Date{month / std::chrono::day{1}});
        const int end = DayNumber(Date{month / std::chrono::last});
        LedgerMonth row{static_cast<int>(month.year()), static_cast<int>(static_cast<unsigned>(month.month()))};
        // The opening is the balance after the last movement before the month's first day.
        const Movement* before = MovementAt(start - 1);
        row.openingMinutes = before ? before->balance : 0;
        const auto from = std::lower_bound(movements_.begin(), movements_.end(), start,
                                           [](const Movement& movement, int day) { return movement.dayNumber < day; });
        for (auto movement = from; movement != movements_.end() && movement->dayNumber <= end; ++movement) {
            row.earnedMinutes += movement->earned;
            row.spentMinutes += movement->spent;
        }
        row.closingMinutes = row.openingMinutes + row.earnedMinutes - row.spentMinutes;
        months.push_back(row);
    }
    return months;
}

AnnualLeave Ledger::AnnualLeaveOf(int year, int allowanceDays) const {
    AnnualLeave leave{year, 0, 0.0, allowanceDays};
    if (const auto found = annual_.find(year); found != annual_.end()) {
        leave.takenMinutes = found->second.first;
        leave.takenDays = found->second.second;
    }
    return leave;
}

} // namespace qs::calendar
