#pragma once
// The 调休 ledger: time off in lieu earned by rest-day work and spent by
// 调休 marks, carried across months and years, and the 年假 taken in a year
// against its allowance. It is given what each date earned (the hours
// reports work that out) and the leave marks; it never refuses a mark, so a
// balance may go below zero and is shown so.
#include <map>
#include <vector>

#include "calendar/core/CivilDate.h"
#include "calendar/core/Leave.h"

namespace qs::calendar {

// The minutes a mark stands for: its own, or the standard day for a whole day.
int LeaveMinutes(const LeaveMark& mark, int standardMinutes);

struct LedgerMonth {
    int year = 0;
    int month = 0;
    int openingMinutes = 0; // the balance before the month's first date
    int earnedMinutes = 0;
    int spentMinutes = 0;
    int closingMinutes = 0; // the balance at the month's last date

    bool operator==(const LedgerMonth&) const = default;
};

struct AnnualLeave {
    int year = 0;
    int takenMinutes = 0;
    double takenDays = 0; // whole-day marks count 1, others by the standard day
    int allowanceDays = 0;

    bool operator==(const AnnualLeave&) const = default;
};

class Ledger {
public:
    // `earnedMinutes`: the time off in lieu each date earned; `leave`: every
    // mark (only 调休 spends the balance, only 年假 counts against the
    // allowance); `standardMinutes`: what a whole-day mark stands for.
    Ledger(const std::map<Date, int>& earnedMinutes, const std::map<Date, LeaveMark>& leave, int standardMinutes);

    // Everything earned minus everything spent on or before `date`.
    int BalanceAt(Date date) const;

    // The months of [first, last], each whole, in order; months with no
    // movement included.
    std::vector<LedgerMonth> Months(Date first, Date last) const;

    AnnualLeave AnnualLeaveOf(int year, int allowanceDays) const;

private:
    struct Movement {
        int dayNumber;
        int earned, spent;
        int balance; // after the day
    };
    // The last movement on or before the day; nullptr when none.
    const Movement* MovementAt(int dayNumber) const;

    std::vector<Movement> movements_;              // by day, in order
    std::map<int, std::pair<int, double>> annual_; // year -> minutes, days
};

} // namespace qs::calendar
