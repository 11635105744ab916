// The totals of a range are made in one walk over the records when they come
// in date order, and from the records sorted otherwise. Over awkward days
// (night shifts across a month's end, statutory holidays, break days,
// makeup workdays, a day marked by hand, leave, 调休 earned before the
// range, unreadable and empty days, weeks cut by the range) both ways must
// give the same report, and each day, week and month of it must be what a
// range of that day, week or month alone gives.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "reports/core/HoursTotals.h"

namespace qs::reports {
namespace {

using calendar::LeaveKind;
using calendar::LeaveMark;

DateTime date(int year, int month, int day) { return MakeDateTime(year, month, day); }

const std::vector<WorkDay>& awkwardDays() {
    static const std::vector<WorkDay> records = [] {
        const struct {
            DateTime date;
            TimeTexts times;
        } days[] = {
            {date(2025, 11, 1), {"9:00", "15:00", "", ""}},             // a Saturday before the range: earns 调休
            {date(2025, 11, 2), {"8点多", "15:00", "", ""}},            // a Sunday before it, unreadable: earns nothing
            {date(2025, 12, 29), {"22:00", "6:00", "", ""}},            // before the range, a workday
            {date(2025, 12, 31), {"8:00", "12:00", "", ""}},            // first date, a Wednesday
            {date(2025, 12, 31), {"13:00", "17:30", "18:00", "21:30"}}, // its second record, past the day's cap
            {date(2026, 1, 1), {"9:00", "13:00", "", ""}},              // 元旦
            {date(2026, 1, 3), {"9:00", "18:00", "", ""}},              // in the 元旦 break
            {date(2026, 1, 5), {"", "", "", ""}},                       // a note only
            {date(2026, 1, 6), {"8点多", "17:00", "", ""}},             // unreadable
            {date(2026, 1, 10), {"9:00", "18:00", "", ""}},             // a Saturday marked worked by hand
            {date(2026, 1, 12), {"8:30", "12:00", "", ""}},             // a whole day of 调休 besides
            {date(2026, 1, 17), {"10:00", "16:00", "", ""}},            // a Saturday
            {date(2026, 1, 31), {"20:00", "次日2:00", "", ""}},         // a Saturday night into February
            {date(2026, 2, 2), {"8:00", "17:00", "", ""}},              // 2 hours of 调休 besides
            {date(2026, 2, 14), {"9:00", "19:00", "", ""}},             // a makeup Saturday
            {date(2026, 2, 15), {"10:00", "12:00", "", ""}},            // a Sunday of the 春节 break
            {date(2026, 2, 17), {"9:00", "18:00", "19:00", "20:00"}},   // 初一
            {date(2026, 2, 24), {"8:00", "5:30", "", ""}},              // read as 17:30
            {date(2026, 2, 25), {"20:00", "8:00", "", ""}},             // a night shift, last date
            {date(2026, 3, 2), {"8:00", "17:00", "", ""}},              // after the range
        };
        std::vector<WorkDay> made;
        for (const auto& day : days)
            made.push_back(MakeWorkDay(static_cast<int>(made.size()) + 1, CivilDateOf(day.date), day.times));
        return made;
    }();
    return records;
}

const DateTime kFirst = date(2025, 12, 31), kLast = date(2026, 2, 25);
const HoursRule kRule{.breakMinutes = 30, .standardMinutes = 480};

HoursCalendar awkwardCalendar() {
    calendar::WorkingCalendar working;
    working.SetMark(CivilDateOf(date(2026, 1, 10)), DayKind::MakeupWorkday);
    LeaveMarks leave;
    for (const LeaveMark& mark : {
             LeaveMark{CivilDateOf(date(2025, 12, 30)), LeaveKind::Sick, 0, ""},
             LeaveMark{CivilDateOf(date(2026, 1, 12)), LeaveKind::InLieu, 0, ""},
             LeaveMark{CivilDateOf(date(2026, 1, 13)), LeaveKind::Annual, 0, ""},
             LeaveMark{CivilDateOf(date(2026, 2, 2)), LeaveKind::InLieu, 120, ""},
             LeaveMark{CivilDateOf(date(2026, 2, 16)), LeaveKind::InLieu, 0, ""},
         })
        leave.emplace(mark.date, mark);
    return {std::make_shared<const DayKinds>(std::move(working)), std::make_shared<const LeaveMarks>(leave), {}};
}

void describe(std::ostream& out, const PeriodTotal& total) {
    out << IsoText(total.first) << ".." << IsoText(total.last) << " records " << total.recordCount << " worked "
        << total.daysWorked << " unreadable " << total.unreadableDays << " work " << total.workSeconds << " overtime "
        << total.overtimeSeconds << " difference " << total.differenceSeconds << " rates";
    for (int seconds : total.rateSeconds) out << ' ' << seconds;
    out << " by kind";
    for (int days : total.daysWorkedByKind) out << ' ' << days;
    out << " in " << total.averageClockIn.value_or(-1) << " out " << total.averageClockOut.value_or(-1) << '\n';
}

// A day as text, its records by number (not by place in the list given).
void describe(std::ostream& out, const DayTotal& day, const std::vector<WorkDay>& records) {
    out << IsoText(day.date) << " records";
    for (std::size_t index : day.records) out << ' ' << records[index].recordNumber;
    out << " hours";
    for (std::size_t index : day.records)
        out << ' ' << records[index].Hours().WorkSeconds() << '+' << records[index].Hours().OvertimeSeconds();
    out << " readable " << day.readable << " worked " << day.worked << " work " << day.workSeconds << " break "
        << day.breakSeconds << " overtime " << day.overtimeSeconds << " difference " << day.differenceSeconds
        << " kind " << DayKindMachineName(day.kind) << ' ' << KindSourceMachineName(day.kindSource) << " rates";
    for (int seconds : day.rateSeconds) out << ' ' << seconds;
    out << " leave " << (day.leave ? calendar::LeaveMachineName(day.leave->kind) : "-") << ' '
        << (day.leave ? day.leave->minutes : 0) << " earned " << day.inLieuEarnedMinutes << " over "
        << (day.inLieuOver ? day.inLieuOver->balanceMinutes : 0) << '\n';
}

std::string described(const HoursReport& report, const std::vector<WorkDay>& records) {
    std::ostringstream out;
    for (const DayTotal& day : report.days) describe(out, day, records);
    for (const WeekTotal& week : report.weeks) {
        out << "week " << week.isoYear << '-' << week.isoWeek << ' ';
        describe(out, week.total);
    }
    for (const MonthOvertime& month : report.months) {
        out << "month " << month.year << '-' << month.month << ' ' << month.seconds;
        for (int seconds : month.rateSeconds) out << ' ' << seconds;
        out << '\n';
    }
    out << "range ";
    describe(out, report.total);
    const LeaveTotals& leave = report.leave;
    out << "balance " << leave.inLieuBalanceMinutes << " annual " << leave.annual.takenMinutes << " marks "
        << leave.marks.size() << " warnings " << leave.inLieuWarnings.size() << '\n';
    for (const calendar::LedgerMonth& month : leave.months)
        out << "ledger " << month.year << '-' << month.month << ' ' << month.openingMinutes << ' '
            << month.earnedMinutes << ' ' << month.spentMinutes << ' ' << month.closingMinutes << '\n';
    return out.str();
}

TEST(HoursTotalsOrderTest, RecordsInAnyOrderGiveTheSameTotals) {
    const HoursCalendar calendar = awkwardCalendar();
    const std::vector<WorkDay>& inOrder = awkwardDays();
    const HoursReport report = ComputeHours(inOrder, kFirst, kLast, kRule, calendar);
    // The fixture is as awkward as it says: every kind of day, a hand mark,
    // unreadable days, 调休 earned before the range and flagged in it.
    for (DayKind kind : kAllDayKinds)
        EXPECT_TRUE(std::ranges::any_of(report.days, [kind](const DayTotal& day) { return day.kind == kind; }))
            << DayKindMachineName(kind);
    EXPECT_TRUE(std::ranges::any_of(report.days, [](const DayTotal& d) { return d.kindSource == KindSource::Hand; }));
    EXPECT_EQ(report.total.unreadableDays, 1);
    EXPECT_EQ(report.leave.months.front().openingMinutes, 330); // 6 hours on 1 November less the break
    EXPECT_FALSE(report.leave.inLieuWarnings.empty());
    ASSERT_EQ(report.weeks.size(), 8u); // none from 19 to 25 January
    EXPECT_EQ(report.weeks.front().total.first, kFirst);

    const std::string expected = described(report, inOrder);
    // The later half first; and in order but for one record of the range at
    // the end. The two records of a date keep their order, as a day lists them.
    std::vector<WorkDay> halves = inOrder, oneLate = inOrder;
    std::rotate(halves.begin(), halves.begin() + 10, halves.end());
    std::rotate(oneLate.begin() + 6, oneLate.begin() + 7, oneLate.end());
    for (const std::vector<WorkDay>* records : {&halves, &oneLate}) {
        const HoursReport shuffled = ComputeHours(*records, kFirst, kLast, kRule, calendar);
        EXPECT_EQ(described(shuffled, *records), expected);
    }
}

TEST(HoursTotalsOrderTest, EachPartIsWhatItsOwnRangeGives) {
    const HoursCalendar calendar = awkwardCalendar();
    const std::vector<WorkDay>& records = awkwardDays();
    const HoursReport report = ComputeHours(records, kFirst, kLast, kRule, calendar);
    for (const DayTotal& day : report.days) {
        const HoursReport alone = ComputeHours(records, day.date, day.date, kRule, calendar);
        ASSERT_EQ(alone.days.size(), 1u) << IsoText(day.date);
        std::ostringstream whole, own;
        describe(whole, day, records);
        describe(own, alone.days.front(), records);
        EXPECT_EQ(whole.str(), own.str());
    }
    for (const WeekTotal& week : report.weeks) {
        std::ostringstream whole, own;
        describe(whole, week.total);
        describe(own, ComputeHours(records, week.total.first, week.total.last, kRule, calendar).total);
        EXPECT_EQ(whole.str(), own.str());
    }
    for (const MonthOvertime& month : report.months) {
        const DateTime first = std::max(kFirst, FirstOfMonth(month.year, month.month));
        const DateTime last = std::min(kLast, LastOfMonth(month.year, month.month));
        EXPECT_EQ(month.rateSeconds, ComputeHours(records, first, last, kRule, calendar).total.rateSeconds)
            << month.year << '-' << month.month;
    }
}

} // namespace
} // namespace qs::reports
