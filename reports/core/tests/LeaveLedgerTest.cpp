// The 调休 ledger and leave over March 2026, worked out by hand, with the
// balance carried from January and February: rest-day work earns time off
// minute for minute, statutory holidays and makeup workdays earn nothing, a
// 调休 mark spends a whole standard day or its hours, and 年假 counts
// against the yearly allowance.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "calendar/core/CalendarBook.h"
#include "reports/core/HoursFormat.h"
#include "reports/core/HoursRows.h"
#include "reports/core/HoursText.h"
#include "reports/core/HoursTotals.h"
#include "store/RecordFiles.h"
#include "store/RecordStore.h"
#include "store/Vocabulary.h"
#include "store/testing/ScratchFolder.h"

namespace qs::reports {
namespace {

using calendar::LeaveKind;
using calendar::LeaveMark;
using calendar::MakeDate;

WorkDay record(int number, DateTime date, TimeTexts times) {
    return MakeWorkDay(number, CivilDateOf(date), std::move(times));
}

DateTime day2026(int month, int day) { return MakeDateTime(2026, month, day); }

const HoursRule kRule{.breakMinutes = 60, .standardMinutes = 480};

const std::vector<WorkDay> kRecords = {
    record(1, day2026(1, 1), {"9:00", "13:00", "", ""}),            // 元旦, statutory: 180 at 300%, earns nothing
    record(2, day2026(1, 10), {"9:00", "18:00", "", ""}),           // Saturday: earns 480
    record(3, day2026(2, 14), {"9:00", "18:00", "", ""}),           // makeup Saturday: a workday, earns nothing
    record(4, day2026(2, 15), {"9:00", "13:00", "", ""}),           // Sunday of the 春节 break: earns 180
    record(5, day2026(2, 17), {"9:00", "18:00", "", ""}),           // 初一, statutory: earns nothing
    record(6, day2026(3, 7), {"9:00", "13:00", "", ""}),            // Saturday: earns 180
    record(7, day2026(3, 8), {"10:00", "12:00", "12:00", "13:00"}), // Sunday: 1 h after the break + 1 h: 120
    record(8, day2026(3, 11), {"9:00", "18:00", "19:00", "21:00"}), // workday: 150% only
    record(9, day2026(3, 12), {"9:00", "15:30", "", ""}),           // workday with 2.5 h of 调休
    record(10, day2026(3, 21), {"9:00", "18:00", "", ""}),          // Saturday marked as worked: earns nothing
    record(11, day2026(3, 28), {"9:00", "19:00", "", ""}),          // Saturday: 9 h: earns 540
};

LeaveMarks marks() {
    LeaveMarks marks;
    for (const LeaveMark& mark : {
             LeaveMark{MakeDate(2026, 1, 5), LeaveKind::Annual, 0, ""},
             LeaveMark{MakeDate(2026, 2, 2), LeaveKind::InLieu, 0, ""},     // spends 480
             LeaveMark{MakeDate(2026, 3, 9), LeaveKind::InLieu, 0, "补休"}, // spends 480
             LeaveMark{MakeDate(2026, 3, 12), LeaveKind::InLieu, 150, ""},  // spends 150
             LeaveMark{MakeDate(2026, 3, 13), LeaveKind::Annual, 0, ""},    // 1 day
             LeaveMark{MakeDate(2026, 3, 16), LeaveKind::Annual, 240, ""},  // half a day
             LeaveMark{MakeDate(2026, 3, 20), LeaveKind::Sick, 0, ""},      // neither
             LeaveMark{MakeDate(2026, 4, 1), LeaveKind::InLieu, 0, ""},     // after the range
         })
        marks.emplace(mark.date, mark);
    return marks;
}

HoursCalendar calendarOf(bool restDayWorkPaid) {
    calendar::WorkingCalendar working;
    working.SetMark(MakeDate(2026, 3, 21), DayKind::MakeupWorkday);
    return {std::make_shared<const DayKinds>(std::move(working)),
            std::make_shared<const LeaveMarks>(marks()),
            {.restDayWorkPaid = restDayWorkPaid, .annualLeaveDays = 5}};
}

// Whether a date's work earns 调休 is answered without the year's lunar
// holidays where it can be: the answer must still be the kind's, for
// statutory days on weekends, days marked by hand (a statutory day marked a
// rest day, a Saturday marked worked) and kinds made over a calendar whose
// tables were already worked out.
TEST(LeaveLedgerTest, ARestDayIsAWeekendOrABreakDayHoweverItIsAsked) {
    const std::map<calendar::Date, DayKind> handMarks = {{MakeDate(2025, 10, 1), DayKind::Weekend},
                                                         {MakeDate(2026, 3, 21), DayKind::MakeupWorkday},
                                                         {MakeDate(2026, 5, 6), DayKind::HolidayBreak},
                                                         {MakeDate(2027, 1, 1), DayKind::Workday}};
    calendar::WorkingCalendar marked;
    for (const auto& [date, kind] : handMarks) marked.SetMark(date, kind);
    const DayKinds byKind(marked), asked(marked);
    DayKinds base;
    for (int year = 2024; year <= 2027; ++year)
        base.IsRestDay(MakeDateTime(year, 6, 1)); // tables without statutory days
    const DayKinds over(base, calendar::Arrangement{}, handMarks);
    for (DateTime date = MakeDateTime(2024, 1, 1); date <= MakeDateTime(2027, 12, 31); date += 1) {
        const DayKind kind = byKind.KindOf(date);
        const bool rest = kind == DayKind::Weekend || kind == DayKind::HolidayBreak;
        ASSERT_EQ(asked.IsRestDay(date), rest) << IsoText(CivilDateOf(date));
        ASSERT_EQ(over.IsRestDay(date), rest) << IsoText(CivilDateOf(date));
        ASSERT_EQ(over.KindOf(date), kind) << IsoText(CivilDateOf(date));
    }
    EXPECT_TRUE(asked.IsRestDay(MakeDateTime(2025, 10, 1)));  // a statutory day marked a rest day
    EXPECT_FALSE(asked.IsRestDay(MakeDateTime(2026, 10, 3))); // 国庆 on a Saturday: a holiday
    EXPECT_FALSE(asked.IsRestDay(MakeDateTime(2026, 3, 21))); // a Saturday marked worked
    EXPECT_TRUE(asked.IsRestDay(MakeDateTime(2026, 2, 15)));  // a Sunday of the 春节 break
}

TEST(LeaveLedgerTest, AMonthOfTypicalRecordsAndMarksByHand) {
    const HoursReport march = ComputeHours(kRecords, day2026(3, 1), day2026(3, 31), kRule, calendarOf(false));

    struct Day {
        int day;
        DayKind kind;
        int earned;
        std::optional<LeaveKind> leave;
    };
    const std::vector<Day> expected = {
        {7, DayKind::Weekend, 180, {}},      {8, DayKind::Weekend, 120, {}},
        {11, DayKind::Workday, 0, {}},       {12, DayKind::Workday, 0, LeaveKind::InLieu},
        {21, DayKind::MakeupWorkday, 0, {}}, {28, DayKind::Weekend, 540, {}},
    };
    ASSERT_EQ(march.days.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const DayTotal& day = march.days[i];
        SCOPED_TRACE(expected[i].day);
        EXPECT_EQ(day.date, day2026(3, expected[i].day));
        EXPECT_EQ(day.kind, expected[i].kind);
        EXPECT_EQ(day.inLieuEarnedMinutes, expected[i].earned);
        EXPECT_EQ(day.leave ? std::optional(day.leave->kind) : std::nullopt, expected[i].leave);
    }
    EXPECT_EQ(march.days[3].leave->minutes, 150);

    // Carried in: 480 (10 January) + 180 (15 February) - 480 (2 February).
    // March: earned 180 + 120 + 540, spent 480 + 150.
    ASSERT_EQ(march.leave.months.size(), 1u);
    EXPECT_EQ(march.leave.months[0], (calendar::LedgerMonth{2026, 3, 180, 840, 630, 390}));
    EXPECT_EQ(march.leave.inLieuBalanceMinutes, 390);
    EXPECT_EQ(InLieuBalanceText(march.leave.inLieuBalanceMinutes), "调休余额 6.5 小时");
    // 年假: 5 January, 13 March and half of 16 March.
    EXPECT_EQ(march.leave.annual, (calendar::AnnualLeave{2026, 480 + 480 + 240, 2.5, 5}));
    EXPECT_EQ(AnnualLeaveText(march.leave.annual), "2026 年年假已休 2.5 天，共 5 天");
    ASSERT_EQ(march.leave.marks.size(), 5u); // 9, 12, 13, 16 and 20 March
    EXPECT_EQ(march.leave.marks.front().note, "补休");
    EXPECT_EQ(LeaveText(march.leave.marks[0]), "调休 全天");
    EXPECT_EQ(LeaveText(march.leave.marks[1]), "调休 2.5 小时");
    EXPECT_EQ(LeaveText(march.leave.marks[4]), "病假 全天");

    // The balance of a range is the balance at its last date, whatever its first.
    const HoursReport february = ComputeHours(kRecords, day2026(2, 1), day2026(2, 28), kRule, calendarOf(false));
    EXPECT_EQ(february.leave.inLieuBalanceMinutes, 180);
    EXPECT_EQ(february.leave.months[0], (calendar::LedgerMonth{2026, 2, 480, 180, 480, 180}));
    const HoursReport firstQuarter = ComputeHours(kRecords, day2026(1, 1), day2026(3, 31), kRule, calendarOf(false));
    EXPECT_EQ(firstQuarter.leave.inLieuBalanceMinutes, 390);
    ASSERT_EQ(firstQuarter.leave.months.size(), 3u);
    EXPECT_EQ(firstQuarter.leave.months[0], (calendar::LedgerMonth{2026, 1, 0, 480, 0, 480}));
    const HoursReport april = ComputeHours(kRecords, day2026(4, 1), day2026(4, 30), kRule, calendarOf(false));
    EXPECT_TRUE(april.days.empty());
    EXPECT_EQ(april.leave.inLieuBalanceMinutes, 390 - 480); // below zero: shown, never refused
    EXPECT_EQ(InLieuBalanceText(april.leave.inLieuBalanceMinutes), "调休余额 -1.5 小时");
}

// A 调休 that asks more than there is is never refused, but flagged beside
// the balance and in its day's 提示: more than its day's standard day with
// the day's own work, or a balance below zero after it.
TEST(LeaveLedgerTest, A调休PastWhatThereIsIsFlagged) {
    const struct {
        int day;
        int minutes; // the mark put on the day (12 March has 2.5 h in the fixture)
        std::vector<InLieuWarning> warnings;
        std::string text;
    } cases[] = {
        // 12 March as it is: 5.5 h worked and 2.5 h off make the day; the balance falls to -2.5 h.
        {12,
         150,
         {{MakeDate(2026, 3, 12), 150, 19800, 480, -150, false, true}},
         "2026年3月12日调休 2.5 小时，调休后余额 -2.5 小时，超出余额"},
        // 3 hours off on it: past the day too.
        {12,
         180,
         {{MakeDate(2026, 3, 12), 180, 19800, 480, -180, true, true}},
         "2026年3月12日调休 3.0 小时，当天已工作 5.50 小时，超过标准工时 8.0 小时，调休后余额 -3.0 小时，超出余额"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.minutes);
        LeaveMarks leave = marks();
        leave[MakeDate(2026, 3, c.day)] = LeaveMark{MakeDate(2026, 3, c.day), LeaveKind::InLieu, c.minutes, ""};
        HoursCalendar calendar = calendarOf(false);
        calendar.leave = std::make_shared<const LeaveMarks>(leave);
        const HoursReport march = ComputeHours(kRecords, day2026(3, 1), day2026(3, 31), kRule, calendar);
        EXPECT_EQ(march.leave.inLieuWarnings, c.warnings);
        EXPECT_EQ(LeaveSummaryText(march.leave), "调休余额 " + TenthsOfHoursText(390 + 150 - c.minutes) +
                                                     " 小时　2026 年年假已休 2.5 天，共 5 天；调休超出：" + c.text);
        const auto day = std::ranges::find(march.days, day2026(3, c.day), &DayTotal::date);
        ASSERT_NE(day, march.days.end());
        EXPECT_EQ(DayFlags(*day, kRecords), std::vector<std::string>{c.text});
    }
    // A whole day of 调休 on a Saturday worked 9 hours, with the balance above zero: past the day only.
    LeaveMarks leave = marks();
    leave[MakeDate(2026, 3, 28)] = LeaveMark{MakeDate(2026, 3, 28), LeaveKind::InLieu, 0, ""};
    HoursCalendar calendar = calendarOf(false);
    calendar.leave = std::make_shared<const LeaveMarks>(leave);
    const HoursReport march = ComputeHours(kRecords, day2026(3, 1), day2026(3, 31), kRule, calendar);
    ASSERT_EQ(march.leave.inLieuWarnings.size(), 2u);
    EXPECT_EQ(march.leave.inLieuWarnings[1],
              (InLieuWarning{MakeDate(2026, 3, 28), 480, 9 * 3600, 480, -90, true, true}));
    // Paid rest-day work: nothing earned, so the whole-day 调休 of 9 March is already past the balance.
    const HoursReport paid = ComputeHours(kRecords, day2026(3, 1), day2026(3, 31), kRule, calendarOf(true));
    ASSERT_FALSE(paid.leave.inLieuWarnings.empty());
    EXPECT_EQ(paid.leave.inLieuWarnings[0].date, MakeDate(2026, 3, 9));
    EXPECT_TRUE(paid.leave.inLieuWarnings[0].belowZero);
    EXPECT_FALSE(paid.leave.inLieuWarnings[0].beyondDay);
}

// The summary's overtime is all overtime; beside it the split by rate says
// which hours are paid and which are taken as time off.
TEST(LeaveLedgerTest, TheRatesSayWhichHoursArePaidAndWhichAreTakenAsTimeOff) {
    const HoursReport march = ComputeHours(kRecords, day2026(3, 1), day2026(3, 31), kRule, calendarOf(false));
    EXPECT_EQ(march.total.rateSeconds, (RateSeconds{2 * 3600, 14 * 3600, 0}));
    EXPECT_TRUE(SummaryText(march.total).find("加班16.00小时") != std::string::npos) << SummaryText(march.total);
    EXPECT_EQ(RatesText(march.total, march.leave.restDayWorkPaid),
              "加班按倍率：150% 2.00小时，300% 0.00小时；休息日加班 14.00小时（转调休）");
    const HoursReport paid = ComputeHours(kRecords, day2026(3, 1), day2026(3, 31), kRule, calendarOf(true));
    EXPECT_EQ(RatesText(paid.total, paid.leave.restDayWorkPaid),
              "加班按倍率：150% 2.00小时，200% 14.00小时，300% 0.00小时");
}

// The table of days lists the dates with records and the dates of leave
// without them, in date order, or every date of the range.
TEST(LeaveLedgerTest, TheTableOfDaysHoldsTheDaysOfLeave) {
    const HoursReport march = ComputeHours(kRecords, day2026(3, 1), day2026(3, 31), kRule, calendarOf(false));
    std::vector<std::string> shown;
    for (const DayRow& row : DayRows(march, kRecords, DayRowDates::RecordsOrLeave)) {
        const std::vector<std::string> cells = CellTexts(DayCells(row));
        shown.push_back(cells[kDayDate] + " " + cells[kDayRecords] + " " + cells[kDayLeave]);
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"2026年3月7日 1 ", "2026年3月8日 1 ", "2026年3月9日  调休 全天",
                                               "2026年3月11日 1 ", "2026年3月12日 1 调休 2.5 小时",
                                               "2026年3月13日  年假 全天", "2026年3月16日  年假 4.0 小时",
                                               "2026年3月20日  病假 全天", "2026年3月21日 1 ", "2026年3月28日 1 "}));
    const std::vector<DayRow> every = DayRows(march, kRecords, DayRowDates::Every);
    ASSERT_EQ(every.size(), 31u);
    EXPECT_EQ(every[0].date, day2026(3, 1));
    EXPECT_EQ(every[11].records.size(), 1u);
    EXPECT_EQ(LeaveText(*every[12].leave), "年假 全天");
    EXPECT_EQ(every[20].kind, DayKind::MakeupWorkday); // 21 March, marked by hand
    EXPECT_EQ(every[20].kindSource, KindSource::Hand);
}

TEST(LeaveLedgerTest, PaidRestDayWorkEarnsNothingAndTheMarksStillSpend) {
    const HoursReport march = ComputeHours(kRecords, day2026(3, 1), day2026(3, 31), kRule, calendarOf(true));
    for (const DayTotal& day : march.days) EXPECT_EQ(day.inLieuEarnedMinutes, 0);
    EXPECT_EQ(march.days[0].rateSeconds[kRate200], 180 * 60); // still overtime at 200%, paid
    EXPECT_EQ(march.leave.inLieuBalanceMinutes, -(480 + 480 + 150));
    EXPECT_EQ(InLieuBalanceText(march.leave.inLieuBalanceMinutes), "调休余额 -18.5 小时");
}

TEST(LeaveLedgerTest, WithoutACalendarBookThePackagedKindsAndNoLeave) {
    const HoursReport march = ComputeHours(kRecords, day2026(3, 1), day2026(3, 31), kRule);
    EXPECT_EQ(march.days[4].kind, DayKind::Weekend); // 21 March unmarked: earns
    EXPECT_EQ(march.days[4].inLieuEarnedMinutes, 480);
    EXPECT_FALSE(march.days[3].leave);
    EXPECT_EQ(march.leave.inLieuBalanceMinutes, 480 + 180 + 180 + 120 + 480 + 540);
    EXPECT_TRUE(march.leave.marks.empty());
    EXPECT_EQ(march.leave.annual, (calendar::AnnualLeave{2026, 0, 0.0, 5}));
}

// The window and the command line read the book the same way: its marks and
// hand-marked kinds when it reads, the packaged calendar when it is missing
// (and it is not made) or cannot be read (and they are told why).
TEST(LeaveLedgerTest, TheCalendarOfTheTotalsComesFromTheBook) {
    testing::ScratchFolder scratch;
    const std::string path = scratch.path("CAL.edb");
    int error = -1;
    HoursCalendar loaded = LoadHoursCalendar({}, error, path);
    EXPECT_EQ(error, 0);
    EXPECT_FALSE(loaded.leave);
    EXPECT_FALSE(std::filesystem::exists(path));
    {
        calendar::CalendarBook book;
        ASSERT_TRUE(book.Open(path));
        ASSERT_TRUE(book.SetLeave({MakeDate(2026, 3, 9), LeaveKind::InLieu, 0, ""}));
        ASSERT_TRUE(book.SetHandKind(MakeDate(2026, 3, 21), DayKind::MakeupWorkday));
    }
    // The kinds as the book makes them, whether this thread has worked out
    // the packaged years already (2026) or not (2027), with or without an
    // import.
    EXPECT_EQ(KindOfDate(day2026(3, 21)), DayKind::Weekend);
    for (const bool imported : {false, true}) {
        if (imported) {
            calendar::CalendarBook book;
            ASSERT_TRUE(book.Open(path));
            calendar::Arrangement arrangement;
            arrangement.AddDayOff(MakeDate(2027, 10, 8), "国庆");
            arrangement.AddWorkday(MakeDate(2027, 10, 9), "国庆");
            ASSERT_TRUE(book.ImportArrangement(arrangement));
            ASSERT_TRUE(book.SetHandKind(MakeDate(2027, 10, 11), DayKind::Holiday));
        }
        calendar::CalendarBook book;
        ASSERT_TRUE(book.Open(path));
        const calendar::WorkingCalendar expected = book.MakeCalendar();
        loaded = LoadHoursCalendar({}, error, path);
        for (int day = calendar::DayNumber(MakeDate(2026, 1, 1)); day <= calendar::DayNumber(MakeDate(2027, 12, 31));
             ++day) {
            const calendar::Date date = calendar::DateOfDayNumber(day);
            const DateTime at = MakeDateTime(calendar::YearOf(date), static_cast<int>(unsigned(date.month())),
                                             static_cast<int>(unsigned(date.day())));
            ASSERT_EQ(loaded.kinds->KindOf(at), expected.KindOf(date)) << calendar::IsoText(date) << imported;
        }
    }
    EXPECT_EQ(loaded.kinds->KindOf(MakeDateTime(2027, 10, 9)), DayKind::MakeupWorkday);

    loaded = LoadHoursCalendar({.restDayWorkPaid = false, .annualLeaveDays = 10}, error, path);
    EXPECT_EQ(error, 0);
    ASSERT_TRUE(loaded.leave);
    EXPECT_EQ(loaded.leave->size(), 1u);
    const HoursReport march = ComputeHours(kRecords, day2026(3, 1), day2026(3, 31), kRule, loaded);
    EXPECT_EQ(march.days[4].kind, DayKind::MakeupWorkday);
    EXPECT_EQ(march.leave.annual.allowanceDays, 10);
    EXPECT_EQ(march.leave.months[0].spentMinutes, 480);

    std::ofstream(path, std::ios::trunc) << "not a record file";
    loaded = LoadHoursCalendar({}, error, path);
    EXPECT_EQ(error, err::kNotRecordFile);
    EXPECT_FALSE(loaded.leave);
}

// A year whose import the book holds but cannot read is said wherever the
// totals name the years of their range, not passed over as if the packaged
// calendar were all there is; the years around it keep their imports.
TEST(LeaveLedgerTest, AnImportedYearTheBookCannotReadIsNamedInTheRange) {
    testing::ScratchFolder scratch;
    const std::string path = scratch.path("CAL.edb");
    {
        calendar::CalendarBook book;
        ASSERT_TRUE(book.Open(path));
        calendar::Arrangement arrangement;
        for (int year : {2027, 2028, 2029}) arrangement.AddDayOff(MakeDate(year, 1, 1), "元旦");
        ASSERT_TRUE(book.ImportArrangement(arrangement));
    }
    {
        // The year 2028's text, as another program might leave it.
        RecordStore store;
        ASSERT_TRUE(store.Open(path, kCalendarBookAlias, AccessPassword()));
        int number = 0;
        ASSERT_TRUE(store.ReadAll([&](const RecordStore::RecordRead& read) {
            if (read.code == 0 && read.values[calendarbook::field::Content].text.rfind("2028 ", 0) == 0)
                number = read.recordNumber;
            return number == 0;
        }));
        ASSERT_NE(number, 0);
        ASSERT_TRUE(store.GoTo(number));
        FieldValues values(calendarbook::field::Count);
        values[calendarbook::field::Content] = FieldValue::OfText("2028 x off 9999\n");
        ASSERT_TRUE(store.Modify(values));
    }
    int error = -1;
    const HoursCalendar loaded = LoadHoursCalendar({}, error, path);
    EXPECT_EQ(error, 0);
    const HoursReport report =
        ComputeHours(kRecords, MakeDateTime(2027, 1, 1), MakeDateTime(2029, 12, 31), kRule, loaded);
    EXPECT_EQ(RangeFlags(report), std::vector<std::string>{calendar::UnreadableArrangementText(2028)});
    EXPECT_EQ(loaded.kinds->KindOf(MakeDateTime(2029, 1, 1)), DayKind::Holiday);
}

TEST(LeaveLedgerTest, TextsOfHoursToOneDecimal) {
    const std::pair<int, const char*> cases[] = {{0, "0.0"}, {750, "12.5"}, {480, "8.0"}, {-90, "-1.5"},
                                                 {1, "0.0"}, {3, "0.1"},    {-2, "0.0"},  {89, "1.5"}};
    for (const auto& [minutes, text] : cases) EXPECT_EQ(TenthsOfHoursText(minutes), text) << minutes;
}

} // namespace
} // namespace qs::reports
