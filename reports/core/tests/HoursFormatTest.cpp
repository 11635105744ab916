// The cells every view makes of the typed rows: each field's text, and
// whether the cell keeps a figure, a time or a date for a view that writes
// figures as figures.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <ostream>

#include "reports/core/HoursFormat.h"

namespace qs::reports {

// gtest prints a Cell through this PrintTo, found by lookup in the Cell's namespace. It writes the
// kind as an int, the quoted text, and the figure or "-" when there is none, so a failed
// comparison shows all three parts.
void PrintTo(const Cell& cell, std::ostream* out) {
    *out << static_cast<int>(cell.kind) << " \"" << cell.text << "\" ";
    if (cell.value)
        *out << *cell.value;
    else
        *out << "-";
}

// All three parts must match. The value is an optional, so a cell with no figure equals only
// another with no figure. EXPECT_EQ on cells and on vectors of cells relies on this.
bool operator==(const Cell& a, const Cell& b) { return a.kind == b.kind && a.text == b.text && a.value == b.value; }

namespace {

using K = CellKind;
// Stands for the figure of a cell that holds only text.
constexpr std::optional<double> kNone = std::nullopt;

// Reads the hours from the typed times and keeps the times and notes beside them, as a row built
// from real records would.
DayRowRecord record(const TimeTexts& typed, const std::string& notes = "") {
    return {ReadRecordHours(typed), typed, notes};
}

// Each case fixes the figure and the text for a count of seconds. For example, 1000 s is 0.2777…
// h, which gives 0.28. 17 s is 0.0047 h, which gives 0.00. 18 s is exactly 0.005 h, and that half
// hundredth rounds up to 0.01.
TEST(HoursFormatTest, HoursAsFiguresAreTheHoursShown) {
    const struct {
        int seconds;
        double figure;
        const char* text;
    } cases[] = {
        {30600, 8.5, "8.50"}, {1000, 0.28, "0.28"}, {-900, -0.25, "-0.25"}, {17, 0.0, "0.00"},
        {-17, 0.0, "0.00"},   {0, 0.0, "0.00"},     {18, 0.01, "0.01"},     {36 * 3600 + 1, 36.0, "36.00"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(HoursFigure(c.seconds), c.figure) << c.seconds;
        // Seconds that round to zero must give +0.0. Otherwise -17 s would give a negative zero,
        // which could print with a minus sign.
        EXPECT_FALSE(std::signbit(HoursFigure(c.seconds)) && c.figure == 0.0) << c.seconds << " is a negative zero";
        EXPECT_EQ(HoursText(c.seconds), c.text) << c.seconds;
    }
}

TEST(HoursFormatTest, DayCellsFromTypedDays) {
    const DateTime monday = MakeDateTime(2026, 3, 2);
    // Builds a row by hand from given totals rather than computed ones. A row counts as worked
    // only when a difference is passed, so the rows left without one show an empty difference
    // cell.
    const auto day = [](DateTime date, std::vector<DayRowRecord> records, int work = 0, int overtime = 0,
                        std::optional<int> difference = std::nullopt) {
        DayRow row;
        row.date = date;
        row.records = std::move(records);
        // Readability comes from the first record alone, so every call must pass at least one
        // record.
        row.readable = row.records[0].hours.Readable();
        row.worked = difference.has_value();
        row.workSeconds = work;
        row.overtimeSeconds = overtime;
        row.differenceSeconds = difference.value_or(0);
        return row;
    };
    // 22:00 to 6:00 runs past midnight, so the end shows as next day 06:00 with figure 30×3600.
    // 27000 s is 7.50 h, and −1800 s is 7.50 less the 8-hour day. The note "12.5" stays text and
    // gets no figure.
    const DayRow night = day(monday, {record({"22:00", "6:00", "", ""}, "12.5")}, 27000, 0, -1800);
    // With two records, each clock cell joins their times with " / " and carries no figure. A time
    // a record lacks shows as "—", and a time with seconds keeps them, as in 13:00:30.
    DayRow two =
        day(monday + 1, {record({"8:00", "12:00", "", ""}), record({"13:00:30", "17:45", "18:00", "19:00"}, "赶工")},
            29700, 3600, 3600);
    // The first rate slot shows in the cell after the difference. The three slots fill three Hours
    // cells in order.
    two.rateSeconds = {3600, 0, 0};
    // A time that cannot be read keeps its typed text, with no figure. Every hours cell then shows
    // the unreadable mark, and the flag column names the start time that failed.
    const DayRow unreadable = day(monday + 2, {record({"8点多", "17:00", "", ""}, "8.00")});
    // No times typed: the clock cells are empty, but the hours cells still show 0.00 with figures.
    // The difference stays empty because the row is not worked.
    const DayRow empty = day(monday + 3, {record({"", "", "", ""}, "-1")});
    // A Saturday marked a holiday by hand, half a day worked: its hours at
    // 300%, no difference from the standard day, and its 调休 past the day.
    DayRow marked = day(monday + 5, {record({"9:00", "13:00", "", ""})}, 14400, 0, -14400);
    // Setting the kind by hand adds a "*" to the kind text.
    marked.kind = DayKind::Holiday;
    marked.kindSource = KindSource::Hand;
    marked.rateSeconds = {0, 0, 14400};
    // 300 minutes of 调休 show as 5.0 hours in the leave column.
    marked.leave = calendar::LeaveMark{.date = calendar::MakeDate(2026, 3, 7), .minutes = 300, .note = ""};
    // The warning's minutes turn into hours in the flag text. 300 becomes 5.0, 480 becomes 8.0,
    // −60 becomes −1.0, and the 14400 worked seconds become 4.00.
    marked.inLieuOver = InLieuWarning{.date = calendar::MakeDate(2026, 3, 7),
                                      .minutes = 300,
                                      .workedSeconds = 14400,
                                      .standardMinutes = 480,
                                      .balanceMinutes = -60,
                                      .beyondDay = true,
                                      .belowZero = true};
    // A day of 年假 without records: its date, kind and leave alone.
    DayRow leaveOnly;
    // With no records, the count, every time cell and every hours cell are empty with no figure.
    // Only the date, weekday, kind and leave are filled.
    leaveOnly.date = monday + 6;
    leaveOnly.kind = DayKind::Weekend;
    // Annual leave with no minutes given shows as a whole day.
    leaveOnly.leave =
        calendar::LeaveMark{.date = calendar::MakeDate(2026, 3, 8), .kind = calendar::LeaveKind::Annual, .note = ""};

    // The empty text cell used for a flag or notes column with nothing in it.
    const Cell none{K::Text, "", kNone};
    const struct {
        // Refers to the rows above, which outlive this array.
        const DayRow& row;
        std::vector<Cell> cells;
    } cases[] = {
        {night,
         {{K::Date, "2026年3月2日", monday},
          {K::Text, "周一", kNone},
          {K::Text, "工作日", kNone},
          {K::Count, "1", 1},
          {K::Clock, "22:00", 22 * 3600},
          {K::Clock, "次日06:00", 30 * 3600},
          {K::Hours, "7.50", 27000},
          {K::Clock, "", kNone},
          {K::Clock, "", kNone},
          {K::Hours, "0.00", 0},
          {K::SignedHours, "-0.50", -1800},
          {K::Hours, "0.00", 0},
          {K::Hours, "0.00", 0},
          {K::Hours, "0.00", 0},
          none,
          none,
          {K::Text, "12.5", kNone}}},
        {two,
         {{K::Date, "2026年3月3日", monday + 1},
          {K::Text, "周二", kNone},
          {K::Text, "工作日", kNone},
          {K::Count, "2", 2},
          {K::Clock, "08:00 / 13:00:30", kNone},
          {K::Clock, "12:00 / 17:45", kNone},
          {K::Hours, "8.25", 29700},
          {K::Clock, "— / 18:00", kNone},
          {K::Clock, "— / 19:00", kNone},
          {K::Hours, "1.00", 3600},
          {K::SignedHours, "+1.00", 3600},
          {K::Hours, "1.00", 3600},
          {K::Hours, "0.00", 0},
          {K::Hours, "0.00", 0},
          none,
          none,
          {K::Text, "赶工", kNone}}},
        {unreadable,
         {{K::Date, "2026年3月4日", monday + 2},
          {K::Text, "周三", kNone},
          {K::Text, "工作日", kNone},
          {K::Count, "1", 1},
          {K::Clock, "8点多", kNone},
          {K::Clock, "17:00", kNone},
          {K::Hours, "无法识别", kNone},
          {K::Clock, "", kNone},
          {K::Clock, "", kNone},
          {K::Hours, "无法识别", kNone},
          {K::SignedHours, "", kNone},
          {K::Hours, "无法识别", kNone},
          {K::Hours, "无法识别", kNone},
          {K::Hours, "无法识别", kNone},
          none,
          {K::Text, "上班时间无法识别：“8点多”", kNone},
          {K::Text, "8.00", kNone}}},
        {empty,
         {{K::Date, "2026年3月5日", monday + 3},
          {K::Text, "周四", kNone},
          {K::Text, "工作日", kNone},
          {K::Count, "1", 1},
          {K::Clock, "", kNone},
          {K::Clock, "", kNone},
          {K::Hours, "0.00", 0},
          {K::Clock, "", kNone},
          {K::Clock, "", kNone},
          {K::Hours, "0.00", 0},
          {K::SignedHours, "", kNone},
          {K::Hours, "0.00", 0},
          {K::Hours, "0.00", 0},
          {K::Hours, "0.00", 0},
          none,
          none,
          {K::Text, "-1", kNone}}},
        {marked,
         {{K::Date, "2026年3月7日", monday + 5},
          {K::Text, "周六", kNone},
          {K::Text, "法定节假日*", kNone},
          {K::Count, "1", 1},
          {K::Clock, "09:00", 9 * 3600},
          {K::Clock, "13:00", 13 * 3600},
          {K::Hours, "4.00", 14400},
          {K::Clock, "", kNone},
          {K::Clock, "", kNone},
          {K::Hours, "0.00", 0},
          {K::SignedHours, "", kNone},
          {K::Hours, "0.00", 0},
          {K::Hours, "0.00", 0},
          {K::Hours, "4.00", 14400},
          {K::Text, "调休 5.0 小时", kNone},
          {K::Text,
           "2026年3月7日调休 5.0 小时，当天已工作 4.00 小时，超过标准工时 8.0 小时，调休后余额 -1.0 小时，超出余额",
           kNone},
          none}},
        {leaveOnly,
         {{K::Date, "2026年3月8日", monday + 6},
          {K::Text, "周日", kNone},
          {K::Text, "周末", kNone},
          {K::Count, "", kNone},
          {K::Clock, "", kNone},
          {K::Clock, "", kNone},
          {K::Hours, "", kNone},
          {K::Clock, "", kNone},
          {K::Clock, "", kNone},
          {K::Hours, "", kNone},
          {K::SignedHours, "", kNone},
          {K::Hours, "", kNone},
          {K::Hours, "", kNone},
          {K::Hours, "", kNone},
          {K::Text, "年假 全天", kNone},
          none,
          none}},
    };
    for (const auto& c : cases) {
        // Each case must give one expected cell per column, so a new column cannot go untested.
        ASSERT_EQ(c.cells.size(), DayColumns().size());
        EXPECT_EQ(DayCells(c.row), c.cells) << c.cells[0].text;
    }
    // True once any row's kind source is Hand. None of these three rows has it.
    EXPECT_FALSE(AnyHandMarked({night, two, leaveOnly}));
    EXPECT_TRUE(AnyHandMarked({night, marked}));
}

TEST(HoursFormatTest, PeriodAndMonthCellsFromTypedTotals) {
    PeriodTotal total;
    total.first = MakeDateTime(2026, 3, 2);
    total.last = MakeDateTime(2026, 3, 8);
    total.daysWorked = 2;
    total.unreadableDays = 1;
    total.workSeconds = 55800;
    total.overtimeSeconds = 3600;
    total.differenceSeconds = 1800;
    total.rateSeconds = {5400, 0, 0};
    // 26×3600 lies past midnight, so the average clock-out shows as next day 02:00.
    total.averageClockIn = 8 * 3600 + 36 * 60;
    total.averageClockOut = 26 * 3600;
    // Worked days are counted per kind, indexed by the DayKind value. The kind cell lists only the
    // kinds with a count, joined with "、".
    total.daysWorkedByKind[static_cast<std::size_t>(DayKind::Workday)] = 1;
    total.daysWorkedByKind[static_cast<std::size_t>(DayKind::Weekend)] = 1;
    // A week row is named by its year and ISO week number. Its last cell is the count of
    // unreadable days, and 5400 s in the first rate slot shows as 1.50.
    EXPECT_EQ(PeriodCells(WeekRowOf({2026, 10, total})),
              (std::vector<Cell>{{K::Text, "2026年第10周", kNone},
                                 {K::Text, "2026年3月2日至2026年3月8日", kNone},
                                 {K::Text, "工作日1天、周末1天", kNone},
                                 {K::Count, "2", 2},
                                 {K::Hours, "15.50", 55800},
                                 {K::Hours, "1.00", 3600},
                                 {K::Hours, "1.50", 5400},
                                 {K::Hours, "0.00", 0},
                                 {K::Hours, "0.00", 0},
                                 {K::SignedHours, "+0.50", 1800},
                                 {K::Clock, "08:36", 8 * 3600 + 36 * 60},
                                 {K::Clock, "次日02:00", 26 * 3600},
                                 {K::Count, "1", 1}}));
    // Without averages, both clock cells show "—" with no figure.
    total.averageClockIn.reset();
    total.averageClockOut.reset();
    const std::vector<Cell> range = PeriodCells(RangeRowOf(total));
    EXPECT_EQ(range[0], (Cell{K::Text, "合计", kNone}));
    EXPECT_EQ(range[10], (Cell{K::Clock, "—", kNone}));
    EXPECT_EQ(range[11], (Cell{K::Clock, "—", kNone}));

    // 36 h 1 min is 129660 s. The extra minute is 0.0167 h, so the text is 36.02 and the last cell
    // flags more than 36 hours.
    const MonthOvertime over{
        .year = 2026, .month = 3, .seconds = 36 * 3600 + 60, .rateSeconds = {36 * 3600 + 60, 0, 0}};
    EXPECT_EQ(MonthRateCells(over), (std::vector<Cell>{{K::Text, "2026年3月", kNone},
                                                       {K::Hours, "36.02", 36 * 3600 + 60},
                                                       {K::Hours, "0.00", 0},
                                                       {K::Hours, "0.00", 0},
                                                       {K::Text, "超过36小时", kNone}}));
    // A month given only its year and month shows zeros and an empty flag.
    EXPECT_EQ(CellTexts(MonthRateCells({.year = 2026, .month = 4})),
              (std::vector<std::string>{"2026年4月", "0.00", "0.00", "0.00", ""}));
}

} // namespace
} // namespace qs::reports
