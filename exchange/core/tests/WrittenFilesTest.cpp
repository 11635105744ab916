// The exported files as other programs read them: the CSV with Python's csv
// module, the workbook with openpyxl, the calendar with icalendar.
#include <gtest/gtest.h>

#include <sys/inotify.h>
#include <unistd.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "exchange/core/tests/ExchangeTestSupport.h"
#include "exchange/core/CsvExport.h"
#include "exchange/core/CsvLayout.h"
#include "exchange/core/IcsExport.h"
#include "exchange/core/XlsxExport.h"
#include "calendar/core/Leave.h"
#include "reports/core/HoursCalendar.h"
#include "reports/core/HoursFormat.h"
#include "reports/core/WorkLog.h"
#include "store/CivilDate.h"

namespace qs::exchange::testing {
namespace {

// A plain day, a day with awkward notes and overtime, the zero date with a
// time that does not read, and a night shift.
std::vector<WorkLogValues> SampleDays() {
    Day plain;
    Day awkward;
    awkward.workDate = "2010-05-25";
    awkward.notes = "检修,\"二号\"车床\n换皮带";
    awkward.overtimeStart = "18:00";
    awkward.overtimeEnd = "20:30";
    awkward.stamp = "2010-05-25 21:00:00";
    Day zero;
    zero.joined = zero.workDate = "1899-12-30";
    zero.company = "";
    zero.clockIn = "早班";
    Day night;
    night.workDate = "2010-05-26";
    night.clockIn = "晚上10点";
    night.clockOut = "06:00";
    return {Values(plain), Values(awkward), Values(zero), Values(night)};
}

// The number in a cell as the reader prints it: ["int", 27] or ["float", 2.5].
double Number(const std::string& cell) {
    const auto comma = cell.find(',');
    EXPECT_TRUE(cell.rfind("[\"int\"", 0) == 0 || cell.rfind("[\"float\"", 0) == 0) << cell;
    return comma == std::string::npos ? -1 : std::stod(cell.substr(comma + 1));
}

TEST(WrittenFiles, CsvReadsBackWithPythonsCsvModule) {
    ScratchFolder folder;
    const std::string path = folder.path("log.csv");
    ASSERT_TRUE(WriteCsv(SampleDays(), path).ok());
    Readout csv = ReadWith("csv", path);
    EXPECT_EQ(csv["rows"], "5");
    for (int column = 1; column <= 11; ++column)
        EXPECT_EQ(csv["1/" + std::to_string(column)], Json(FieldTitles()[column - 1]));
    EXPECT_EQ(csv["2/1"], Json("王小明"));
    EXPECT_EQ(csv["2/5"], Json("2010-05-24"));
    EXPECT_EQ(csv["2/11"], Json("2010-05-24 18:02:07"));
    EXPECT_EQ(csv["3/10"], Json("检修,\"二号\"车床\n换皮带"));
    EXPECT_EQ(csv["4/4"], Json("1899-12-30"));
    EXPECT_EQ(csv["4/columns"], "11");
}

// A text that a spreadsheet would run as a formula reaches it behind an
// apostrophe, which makes it text there; no other text changes.
TEST(WrittenFiles, CsvGuardsFormulasWithAnApostrophe) {
    const std::pair<std::string, std::string> cases[] = {
        {"=1+2", "'=1+2"},
        {"=HYPERLINK(\"http://x\",\"y\")", "'=HYPERLINK(\"http://x\",\"y\")"},
        {"+1", "'+1"},
        {"-1", "'-1"},
        {"@SUM(A1)", "'@SUM(A1)"},
        {"\tx", "'\tx"},
        {"\rx", "'\rx"},
        {"'=x", "''=x"}, // so that reading can tell the two apart
        {"''-x", "'''-x"},
        {"'", "'"},
        {"'x", "'x"},
        {"a=b", "a=b"},
        {"备注=1", "备注=1"},
        {"", ""},
    };
    std::vector<WorkLogValues> records;
    for (const auto& [text, written] : cases) {
        Day day;
        day.notes = text;
        records.push_back(Values(day));
    }
    ScratchFolder folder;
    const std::string path = folder.path("formulas.csv");
    ASSERT_TRUE(WriteCsv(records, path).ok());
    Readout csv = ReadWith("csv", path);
    int row = 2;
    for (const auto& [text, written] : cases) {
        SCOPED_TRACE(text);
        const std::string at = std::to_string(row++) + "/";
        EXPECT_EQ(csv[at + "10"], Json(written));
        EXPECT_EQ(csv[at + "5"], Json("2010-05-24")) << "dates are never guarded";
    }
    EXPECT_EQ(csv["1/1"], Json("姓名"));
}

TEST(WrittenFiles, WorkbookHasDateCellsTextCellsAndWideColumns) {
    ScratchFolder folder;
    const std::string path = folder.path("log.xlsx");
    ASSERT_TRUE(WriteWorkbook(SampleDays(), path).ok());
    Readout book = ReadWith("xlsx", path);
    const std::string sheet = kRecordsSheet;
    EXPECT_NE(book["sheets"].find(Json(sheet)), std::string::npos) << book["sheets"];
    EXPECT_EQ(book[sheet + "/rows"], "5");
    EXPECT_EQ(book[sheet + "/1/1"], "[\"str\", " + Json("姓名") + "]");
    EXPECT_EQ(book[sheet + "/2/1"], "[\"str\", " + Json("王小明") + "]");
    EXPECT_EQ(book[sheet + "/2/4"], "[\"datetime\", \"2008-03-01T00:00:00\"]");
    EXPECT_EQ(book[sheet + "/2/5"], "[\"datetime\", \"2010-05-24T00:00:00\"]");
    EXPECT_EQ(book[sheet + "/2/6"], "[\"str\", \"08:00\"]") << "times stay text as typed";
    EXPECT_EQ(book[sheet + "/2/11"], "[\"datetime\", \"2010-05-24T18:02:07\"]");
    EXPECT_EQ(book[sheet + "/3/10"], "[\"str\", " + Json("检修,\"二号\"车床\n换皮带") + "]");
    // A day a workbook cannot hold as a date cell stays readable as text.
    EXPECT_EQ(book[sheet + "/4/5"], "[\"str\", \"1899-12-30\"]");
    // The stamp column fits "2010-05-24 18:02:07"; the notes column its longest line.
    EXPECT_GE(std::stod(book[sheet + "/width/K"]), 19.0);
    EXPECT_GE(std::stod(book[sheet + "/width/J"]), 14.0);
}

// The library's temporary files are made beside the workbook, as the
// workbook itself is, never in the system's temporary folder (here a
// folder of the test's, named by every variable the library looks at).
TEST(WrittenFiles, WorkbookKeepsItsTemporaryFilesBesideIt) {
    ScratchFolder target, temporary;
    std::map<std::string, std::optional<std::string>> saved;
    for (const char* name : {"TMP", "TEMP", "TMPDIR"}) {
        const char* value = std::getenv(name);
        saved[name] = value ? std::optional<std::string>(value) : std::nullopt;
        ::setenv(name, temporary.folder().c_str(), 1);
    }
    const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(::inotify_add_watch(watch, temporary.folder().c_str(), IN_CREATE), 0);
    const Outcome written = WriteWorkbook(SampleDays(), target.path("log.xlsx"));
    char events[4096];
    const ssize_t made = ::read(watch, events, sizeof events);
    ::close(watch);
    for (const auto& [name, value] : saved)
        if (value)
            ::setenv(name.c_str(), value->c_str(), 1);
        else
            ::unsetenv(name.c_str());
    ASSERT_TRUE(written.ok()) << written.error;
    EXPECT_LT(made, 0) << "a file was made in the temporary folder";
    EXPECT_EQ(ReadWith("xlsx", target.path("log.xlsx"))[std::string(kRecordsSheet) + "/rows"], "5");
}

TEST(WrittenFiles, WorkbookTotalsSheetHasTheHoursOfTheRecords) {
    ScratchFolder folder;
    const std::string path = folder.path("log.xlsx");
    ASSERT_TRUE(WriteWorkbook(SampleDays(), path).ok());
    Readout book = ReadWith("xlsx", path);
    EXPECT_EQ(book["sheets"], "[" + Json(kRecordsSheet) + ", " + Json(kHoursSheet) + "]");
    const std::string sheet = kHoursSheet;
    int total = 0;
    for (int row = 1; row < 20 && !total; ++row)
        if (book[sheet + "/" + std::to_string(row) + "/1"] == "[\"str\", " + Json("合计") + "]") total = row;
    ASSERT_GT(total, 0) << "no 合计 row";
    const std::string at = sheet + "/" + std::to_string(total) + "/";
    EXPECT_EQ(Number(book[at + "4"]), 3);    // days worked: the zero date does not read
    EXPECT_EQ(Number(book[at + "5"]), 27.0); // 9.5 + 9.5 + 8 (the night shift)
    EXPECT_EQ(Number(book[at + "6"]), 2.5);
    EXPECT_EQ(book[at + "13"], "[\"int\", 1]"); // one day that does not read
}

// The totals sheet shows the hours at each rate (here with no break and an
// 8-hour day) for each day, week and month, as numbers: 国庆 at 300%, a
// Sunday at 200%, the work past the day and the overtime of a workday at
// 150%. October passes 36 hours of overtime and says so.
TEST(WrittenFiles, WorkbookTotalsSheetHasTheHoursAtEachRate) {
    const auto day = [](const char* date, const char* in, const char* out, const char* overtimeEnd = "") {
        Day d;
        d.workDate = date;
        d.clockIn = in;
        d.clockOut = out;
        d.overtimeStart = *overtimeEnd ? "18:00" : "";
        d.overtimeEnd = overtimeEnd;
        return Values(d);
    };
    ScratchFolder folder;
    const std::string path = folder.path("rates.xlsx");
    ASSERT_TRUE(WriteWorkbook({day("2025-10-01", "08:00", "17:30"), day("2025-10-02", "07:00", "22:00"),
                               day("2025-10-12", "08:00", "17:30"), day("2025-10-13", "08:00", "17:30", "20:30"),
                               day("2025-11-03", "08:00", "17:30")},
                              path)
                    .ok());
    Readout book = ReadWith("xlsx", path);
    const std::string sheet = kHoursSheet;
    const auto cell = [&](int row, int column) {
        return book[sheet + "/" + std::to_string(row) + "/" + std::to_string(column)];
    };
    const auto text = [](const std::string& utf8) { return "[\"str\", " + Json(utf8) + "]"; };
    const auto rowOf = [&](const std::string& first, int from = 1) {
        for (int row = from; row < 40; ++row)
            if (cell(row, 1) == text(first)) return row;
        ADD_FAILURE() << "no row " << first;
        return 0;
    };
    const auto rates = [&](int row, int column) {
        return std::vector<double>{Number(cell(row, column)), Number(cell(row, column + 1)),
                                   Number(cell(row, column + 2))};
    };
    using Hours = std::vector<double>;

    // The periods: 周 日期, 类别 (the days worked by kind), and the rates among the figures.
    const int weeks = rowOf("周");
    EXPECT_EQ(cell(weeks, 3), text("类别"));
    EXPECT_EQ(cell(weeks, 7), text("加班150%"));
    EXPECT_EQ(cell(weeks, 9), text("加班300%"));
    EXPECT_EQ(cell(weeks + 1, 1), text("2025年第40周"));
    EXPECT_EQ(cell(weeks + 1, 3), text("法定节假日2天"));
    EXPECT_EQ(rates(weeks + 1, 7), (Hours{0, 0, 24.5}));
    EXPECT_EQ(rates(weeks + 2, 7), (Hours{0, 9.5, 0}));
    EXPECT_EQ(rates(weeks + 3, 7), (Hours{4, 0, 0}));
    const int total = rowOf("合计");
    EXPECT_EQ(cell(total, 3), text("工作日2天、周末1天、法定节假日2天"));
    EXPECT_EQ(rates(total, 7), (Hours{5.5, 9.5, 24.5}));

    const int months = rowOf("月份");
    EXPECT_EQ(cell(months - 1, 1), text("按月"));
    EXPECT_EQ(cell(months, 5), text("提示"));
    EXPECT_EQ(cell(months + 1, 1), text("2025年10月"));
    EXPECT_EQ(rates(months + 1, 2), (Hours{4, 9.5, 24.5}));
    EXPECT_EQ(cell(months + 1, 5), text("超过36小时"));
    EXPECT_EQ(cell(months + 2, 1), text("2025年11月"));
    EXPECT_EQ(rates(months + 2, 2), (Hours{1.5, 0, 0}));
    EXPECT_EQ(cell(months + 2, 5), "");

    // The days: 上班日期 星期 类别 …, the rates after 与标准差.
    const int days = rowOf("上班日期");
    EXPECT_EQ(cell(days, 3), text("类别"));
    EXPECT_EQ(cell(days, 14), text("加班300%"));
    struct Expected {
        int row;
        const char* date;
        const char* kind;
        Hours hours;
    };
    for (const Expected& e : std::vector<Expected>{{1, "2025-10-01", "法定节假日", {0, 0, 9.5}},
                                                   {3, "2025-10-12", "周末", {0, 9.5, 0}},
                                                   {4, "2025-10-13", "工作日", {4, 0, 0}},
                                                   {5, "2025-11-03", "工作日", {1.5, 0, 0}}}) {
        SCOPED_TRACE(e.date);
        EXPECT_EQ(cell(days + e.row, 1), "[\"datetime\", \"" + std::string(e.date) + "T00:00:00\"]");
        EXPECT_EQ(cell(days + e.row, 3), text(e.kind));
        EXPECT_EQ(rates(days + e.row, 12), e.hours);
    }
}

// The totals sheet carries what every face of the report carries: each
// day's kind with the hand's mark and its note, its leave and its flags
// (the dates of leave without records too), the 调休 balance with a 调休
// past it flagged beside it, and the kinds worked in each week.
TEST(WrittenFiles, WorkbookTotalsSheetHasLeaveTheBalanceAndTheKindsMarkedByHand) {
    const auto day = [](const char* date, const char* in, const char* out) {
        Day d;
        d.workDate = date;
        d.clockIn = in;
        d.clockOut = out;
        return Values(d);
    };
    reports::LeaveMarks leave;
    for (const calendar::LeaveMark& mark :
         {calendar::LeaveMark{calendar::MakeDate(2025, 10, 13), calendar::LeaveKind::InLieu, 0, ""},
          calendar::LeaveMark{calendar::MakeDate(2025, 10, 20), calendar::LeaveKind::Annual, 0, ""}})
        leave.emplace(mark.date, mark);
    HoursSheet hours;
    hours.range = {MakeDateTime(2025, 10, 1), MakeDateTime(2025, 10, 31)};
    hours.calendar.kinds = std::make_shared<const reports::DayKinds>(
        *reports::PackagedDayKinds(), calendar::Arrangement{},
        std::map<calendar::Date, reports::DayKind>{{calendar::MakeDate(2025, 10, 14), reports::DayKind::Holiday}});
    hours.calendar.leave = std::make_shared<const reports::LeaveMarks>(leave);
    ScratchFolder folder;
    const std::string path = folder.path("leave.xlsx");
    const std::vector<WorkLogValues> values = {day("2025-10-10", "08:00", "20:00"),
                                               day("2025-10-14", "09:00", "13:00")};
    ASSERT_TRUE(WriteWorkbook(ListedRecords(values), path, hours).ok());
    Readout book = ReadWith("xlsx", path);
    const std::string sheet = kHoursSheet;
    const auto cell = [&](int row, std::size_t column) {
        return book[sheet + "/" + std::to_string(row) + "/" + std::to_string(column + 1)];
    };
    const auto text = [](const std::string& utf8) { return "[\"str\", " + Json(utf8) + "]"; };
    const std::string warning = "2025年10月13日调休 8.0 小时，调休后余额 -8.0 小时，超出余额";
    int header = 0, balance = 0, weeks = 0;
    for (int row = 1; row < 30; ++row) {
        if (cell(row, 0) == text("上班日期")) header = row;
        if (cell(row, 0) == text("周")) weeks = row;
        if (cell(row, 0) == text("调休余额 -8.0 小时　2025 年年假已休 1 天，共 5 天；调休超出：" + warning))
            balance = row;
    }
    ASSERT_GT(header, 0);
    ASSERT_GT(weeks, 0);
    EXPECT_GT(balance, 0) << "no line of the balance with its warning";

    const struct {
        const char* date;
        const char* kind;
        const char* leave;
        std::string flags;
    } expected[] = {
        {"2025-10-10", "工作日", "", "加班超过3小时"},
        {"2025-10-13", "工作日", "调休 全天", warning},
        {"2025-10-14", "法定节假日*", "", ""},
        {"2025-10-20", "工作日", "年假 全天", ""},
    };
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        const int row = header + 1 + static_cast<int>(i);
        SCOPED_TRACE(expected[i].date);
        EXPECT_EQ(cell(row, reports::kDayDate), "[\"datetime\", \"" + std::string(expected[i].date) + "T00:00:00\"]");
        EXPECT_EQ(cell(row, reports::kDayKind), text(expected[i].kind));
        EXPECT_EQ(cell(row, reports::kDayLeave), *expected[i].leave ? text(expected[i].leave) : "");
        EXPECT_EQ(cell(row, reports::kDayFlags), expected[i].flags.empty() ? "" : text(expected[i].flags));
    }
    EXPECT_EQ(Number(cell(header + 1, reports::kDayRate150)), 4.0);
    EXPECT_EQ(Number(cell(header + 3, reports::kDayRate300)), 4.0);
    EXPECT_EQ(cell(header + 5, 0), text(reports::HandMarkNote()));
    // The weeks of 10 and 14 October, with the kinds worked.
    EXPECT_EQ(cell(weeks, 2), text("类别"));
    EXPECT_EQ(cell(weeks + 1, 2), text("工作日1天"));
    EXPECT_EQ(cell(weeks + 2, 2), text("法定节假日1天"));
}

// The workbook holds such texts as text cells, never as formulas, in the
// records sheet and in the totals sheet (a day whose times do not read
// shows them there as typed).
TEST(WrittenFiles, WorkbookKeepsFormulasAndSignedTimesAsText) {
    Day day;
    day.name = "=1+2";
    day.notes = "@SUM(A1)";
    day.clockIn = "-1";
    day.clockOut = "+1";
    day.overtimeStart = "=A1";
    ScratchFolder folder;
    const std::string path = folder.path("formulas.xlsx");
    ASSERT_TRUE(WriteWorkbook({Values(day)}, path).ok());
    Readout book = ReadWith("xlsx", path);
    const std::string records = kRecordsSheet;
    EXPECT_EQ(book[records + "/formulas"], "0");
    EXPECT_EQ(book[records + "/2/1"], "[\"str\", \"=1+2\"]");
    EXPECT_EQ(book[records + "/2/6"], "[\"str\", \"-1\"]");
    EXPECT_EQ(book[records + "/2/7"], "[\"str\", \"+1\"]");
    EXPECT_EQ(book[records + "/2/10"], "[\"str\", \"@SUM(A1)\"]");
    const std::string hours = kHoursSheet;
    EXPECT_EQ(book[hours + "/formulas"], "0");
    std::set<std::string> texts;
    for (const auto& [key, value] : book)
        if (key.rfind(hours + "/", 0) == 0) texts.insert(value);
    for (const char* typed : {"-1", "+1", "=A1"})
        EXPECT_TRUE(texts.count("[\"str\", \"" + std::string(typed) + "\"]")) << typed << " as text in the totals";
}

// In the totals sheet dates are date cells and the times read are time
// cells; what was typed and did not read, and the notes, stay text however
// much they look like numbers.
TEST(WrittenFiles, WorkbookTotalsSheetHasDateAndTimeCellsAndKeepsTypedTextAsText) {
    Day plain;
    Day night;
    night.workDate = "2010-05-25";
    night.clockIn = "晚上10点";
    night.clockOut = "06:00";
    night.notes = "123";
    Day typed;
    typed.workDate = "2010-05-26";
    typed.clockIn = "-1";
    typed.clockOut = "+1";
    ScratchFolder folder;
    const std::string path = folder.path("log.xlsx");
    ASSERT_TRUE(WriteWorkbook({Values(plain), Values(night), Values(typed)}, path).ok());
    Readout book = ReadWith("xlsx", path);
    const std::string sheet = kHoursSheet;
    const auto cell = [&](int row, int column) {
        return book[sheet + "/" + std::to_string(row) + "/" + std::to_string(column)];
    };
    int header = 0, total = 0;
    for (int row = 1; row < 20; ++row) {
        if (cell(row, 1) == "[\"str\", " + Json("上班日期") + "]") header = row;
        if (cell(row, 1) == "[\"str\", " + Json("合计") + "]") total = row;
    }
    ASSERT_GT(header, 0);
    ASSERT_GT(total, 0);
    EXPECT_EQ(cell(total, 2), "[\"str\", " + Json("2010年5月24日至2010年5月26日") + "]");
    EXPECT_EQ(cell(total, 11), "[\"time\", \"15:00:00\"]"); // (8:00 + 22:00) / 2
    EXPECT_EQ(cell(total, 12), "[\"time\", \"23:45:00\"]"); // (17:30 + 30:00) / 2
    EXPECT_EQ(cell(header + 1, 1), "[\"datetime\", \"2010-05-24T00:00:00\"]");
    EXPECT_EQ(cell(header + 1, 5), "[\"time\", \"08:00:00\"]");
    EXPECT_EQ(cell(header + 1, 6), "[\"time\", \"17:30:00\"]");
    EXPECT_EQ(Number(cell(header + 1, 7)), 9.5);
    EXPECT_EQ(cell(header + 2, 5), "[\"time\", \"22:00:00\"]");
    // The next day: one day and six hours after midnight of the work date.
    EXPECT_EQ(cell(header + 2, 6), "[\"datetime\", \"1900-01-01T06:00:00\"]");
    EXPECT_EQ(cell(header + 2, 17), "[\"str\", \"123\"]");
    EXPECT_EQ(cell(header + 3, 1), "[\"datetime\", \"2010-05-26T00:00:00\"]");
    EXPECT_EQ(cell(header + 3, 5), "[\"str\", \"-1\"]");
    EXPECT_EQ(cell(header + 3, 6), "[\"str\", \"+1\"]");
    EXPECT_EQ(cell(header + 3, 7), "[\"str\", " + Json("无法识别") + "]");
}

// Each cell of a day in the totals sheet is the cell of its typed row: a
// figure is the row's figure as a number, in its own column, and a note or
// a time as typed stays text, however much it looks like a number.
TEST(WrittenFiles, WorkbookDayCellsAreTheFiguresOfTheRows) {
    const auto day = [](const char* date, const char* in, const char* out, const char* notes) {
        Day d;
        d.workDate = date;
        d.clockIn = in;
        d.clockOut = out;
        d.notes = notes;
        return d;
    };
    std::vector<Day> days = {day("2025-10-09", "08:00", "17:30", "99.5"), day("2025-10-10", "08:00", "17:00", "-3"),
                             day("2025-10-11", "8点多", "17:00", "12"), day("2025-10-13", "", "", "1e3"),
                             day("2025-10-14", "22:00", "06:00:30", "+2")};
    days[1].overtimeStart = "18:00";
    days[1].overtimeEnd = "20:30";
    std::vector<WorkLogValues> values;
    std::vector<reports::WorkDay> records;
    reports::WorkDayDecoder decoder;
    for (const Day& d : days) {
        values.push_back(Values(d));
        reports::WorkDay record;
        ASSERT_TRUE(decoder.Decode(static_cast<int>(values.size()), values.back(), record));
        records.push_back(record);
    }
    ScratchFolder folder;
    const std::string path = folder.path("rows.xlsx");
    ASSERT_TRUE(WriteWorkbook(values, path).ok());
    Readout book = ReadWith("xlsx", path);
    const std::string sheet = kHoursSheet;
    const auto cell = [&](int row, std::size_t column) {
        return book[sheet + "/" + std::to_string(row) + "/" + std::to_string(column + 1)];
    };
    int header = 0;
    for (int row = 1; row < 20 && !header; ++row)
        if (cell(row, 0) == "[\"str\", " + Json("上班日期") + "]") header = row;
    ASSERT_GT(header, 0);

    const reports::HoursReport report =
        reports::ComputeHours(records, DateTimeOf(records.front().workDate), DateTimeOf(records.back().workDate), {});
    ASSERT_EQ(report.days.size(), days.size());
    for (std::size_t i = 0; i < report.days.size(); ++i) {
        const reports::DayRow row = reports::DayRowOf(report.days[i], records);
        const std::vector<reports::Cell> cells = reports::DayCells(row);
        const int at = header + 1 + static_cast<int>(i);
        for (std::size_t c = 0; c < cells.size(); ++c) {
            const reports::Cell& expected = cells[c];
            const std::string shown = cell(at, c);
            SCOPED_TRACE(days[i].workDate + " column " + std::to_string(c + 1) + ": " + shown);
            using reports::CellKind;
            if (expected.value && (expected.kind == CellKind::Count || expected.kind == CellKind::Hours ||
                                   expected.kind == CellKind::SignedHours)) {
                EXPECT_EQ(Number(shown), expected.kind == CellKind::Count
                                             ? *expected.value
                                             : reports::HoursFigure(static_cast<int>(*expected.value)));
            } else if (expected.value) {
                EXPECT_TRUE(shown.rfind("[\"time\"", 0) == 0 || shown.rfind("[\"datetime\"", 0) == 0);
            } else {
                EXPECT_EQ(shown, expected.text.empty() ? "" : "[\"str\", " + Json(expected.text) + "]");
            }
        }
    }
    // By hand: the first day's hours and its notes, the unreadable day's.
    EXPECT_EQ(Number(cell(header + 1, reports::kDayWork)), 9.5);
    EXPECT_EQ(cell(header + 1, reports::kDayNotes), "[\"str\", \"99.5\"]");
    EXPECT_EQ(Number(cell(header + 2, reports::kDayOvertime)), 2.5);
    EXPECT_EQ(cell(header + 2, reports::kDayNotes), "[\"str\", \"-3\"]");
    EXPECT_EQ(cell(header + 3, reports::kDayWork), "[\"str\", " + Json("无法识别") + "]");
    EXPECT_EQ(cell(header + 3, reports::kDayDifference), "");
    EXPECT_EQ(cell(header + 4, reports::kDayNotes), "[\"str\", \"1e3\"]");
    EXPECT_EQ(cell(header + 4, reports::kDayDifference), "");
}

TEST(WrittenFiles, CalendarHasOneEventPerDayAndOvertimeApart) {
    ScratchFolder folder;
    const std::string path = folder.path("log.ics");
    ASSERT_TRUE(WriteCalendar(SampleDays(), path).ok());
    Readout ics = ReadWith("ics", path);
    EXPECT_EQ(ics["events"], "5");
    EXPECT_EQ(ics["event/1/SUMMARY"], Json("上班（青松机械厂）"));
    EXPECT_EQ(ics["event/1/LOCATION"], Json("江苏省南京市"));
    EXPECT_EQ(ics["event/2/SUMMARY"], ics["event/1/SUMMARY"]);
    EXPECT_NE(ics["event/2/DESCRIPTION"].find("检修,\\\"二号\\\"车床\\n换皮带"), std::string::npos)
        << ics["event/2/DESCRIPTION"];
    EXPECT_EQ(ics["event/3/SUMMARY"], Json("加班"));
    // From clock-in to clock-out where both read as times, past midnight too;
    // otherwise the whole day.
    EXPECT_EQ(ics["event/1/DTSTART"], "[\"datetime\", \"2010-05-24T08:00:00\"]");
    EXPECT_EQ(ics["event/1/DTEND"], "[\"datetime\", \"2010-05-24T17:30:00\"]");
    EXPECT_EQ(ics["event/3/DTSTART"], "[\"datetime\", \"2010-05-25T18:00:00\"]");
    EXPECT_EQ(ics["event/3/DTEND"], "[\"datetime\", \"2010-05-25T20:30:00\"]");
    EXPECT_EQ(ics["event/4/DTSTART"], "[\"date\", \"1899-12-30\"]");
    EXPECT_EQ(ics["event/4/DTEND"], "[\"date\", \"1899-12-31\"]");
    EXPECT_EQ(ics["event/5/DTSTART"], "[\"datetime\", \"2010-05-26T22:00:00\"]");
    EXPECT_EQ(ics["event/5/DTEND"], "[\"datetime\", \"2010-05-27T06:00:00\"]");

    // A second export gives the same UIDs, and every UID is its own.
    const std::string again = folder.path("again.ics");
    ASSERT_TRUE(WriteCalendar(SampleDays(), again).ok());
    Readout second = ReadWith("ics", again);
    std::set<std::string> uids;
    for (int n = 1; n <= 5; ++n) {
        const std::string key = "event/" + std::to_string(n) + "/UID";
        EXPECT_EQ(second[key], ics[key]);
        uids.insert(ics[key]);
    }
    EXPECT_EQ(uids.size(), 5u);
}

} // namespace
} // namespace qs::exchange::testing
