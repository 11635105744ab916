// Holiday arrangements read from iCalendar files: the forms the published
// holiday calendars take, and what is refused.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "calendar/core/ArrangementIcs.h"

namespace qs::calendar {
namespace {

// A minimal VCALENDAR with CRLF line ends; two of these joined make the
// several-calendars-in-one-file case.
std::string Calendar(const std::string& events) {
    return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//test//holidays//ZH\r\n" + events + "END:VCALENDAR\r\n";
}

// An all-day event: an empty `end` leaves out DTEND, and `extra` adds lines such as STATUS or
// RRULE before SUMMARY. The UID takes the first three bytes of the summary, which is one Chinese
// character in UTF-8.
std::string Event(const std::string& summary, const std::string& start, const std::string& end = {},
                  const std::string& extra = {}) {
    std::string event = "BEGIN:VEVENT\r\nUID:" + start + summary.substr(0, 3) + "@test\r\nDTSTAMP:20251101T000000Z\r\n";
    event += "DTSTART;VALUE=DATE:" + start + "\r\n";
    if (!end.empty()) event += "DTEND;VALUE=DATE:" + end + "\r\n";
    event += extra;
    event += "SUMMARY:" + summary + "\r\nEND:VEVENT\r\n";
    return event;
}

// An expected date; Nothing with an empty name checks a date outside every event, such as the
// exclusive DTEND day.
struct Expected {
    Date date;
    ArrangedAs as;
    std::string_view breakName;
};

TEST(ArrangementIcsTest, ReadsTheFormsOfThePublishedCalendars) {
    struct Case {
        const char* what;
        std::string ics;
        std::vector<Expected> days;
    };
    // The cases show DTEND is exclusive: 20271001 to 20271008 covers 1–7 October, and 8 October is
    // Nothing.
    const Case cases[] = {
        {"one event per day, marker after a space",
         Calendar(Event("春节 休", "20270205", "20270206") + Event("春节 休", "20270206", "20270207") +
                  Event("春节 补班", "20270214", "20270215")),
         {{MakeDate(2027, 2, 5), ArrangedAs::DayOff, "春节"},
          {MakeDate(2027, 2, 6), ArrangedAs::DayOff, "春节"},
          {MakeDate(2027, 2, 14), ArrangedAs::Workday, "春节"},
          {MakeDate(2027, 2, 8), ArrangedAs::Nothing, ""}}},
        {"a run of days in one event, DTEND the day after; bracketed markers",
         Calendar(Event("国庆节（休）", "20271001", "20271008") + Event("国庆节（班）", "20270926", "20270927")),
         {{MakeDate(2027, 10, 1), ArrangedAs::DayOff, "国庆节"},
          {MakeDate(2027, 10, 7), ArrangedAs::DayOff, "国庆节"},
          {MakeDate(2027, 10, 8), ArrangedAs::Nothing, ""},
          {MakeDate(2027, 9, 26), ArrangedAs::Workday, "国庆节"}}},
        {"假期; a bare 上班 takes the nearest break's name; no DTEND is one day",
         Calendar(Event("劳动节 假期", "20270501", "20270506") + Event("上班", "20270508")),
         {{MakeDate(2027, 5, 5), ArrangedAs::DayOff, "劳动节"},
          {MakeDate(2027, 5, 8), ArrangedAs::Workday, "劳动节"},
          {MakeDate(2027, 5, 9), ArrangedAs::Nothing, ""}}},
        {"a festival that is no day off is left out; a cancelled day off too; two breaks in one summary",
         Calendar(Event("母亲节", "20270509", "20270510") +
                  Event("端午节 休", "20270609", "20270610", "STATUS:CANCELLED\r\n") +
                  Event("中秋节 国庆节 假期", "20270915", "20270916")),
         {{MakeDate(2027, 5, 9), ArrangedAs::Nothing, ""},
          {MakeDate(2027, 6, 9), ArrangedAs::Nothing, ""},
          {MakeDate(2027, 9, 15), ArrangedAs::DayOff, "中秋节、国庆节"}}},
        {"an event with times, several calendars in one file, DTEND equal to DTSTART",
         Calendar("BEGIN:VEVENT\r\nUID:a@test\r\nDTSTART:20270101T000000\r\nDTEND:20270103T000000\r\n"
                  "SUMMARY:元旦 休\r\nEND:VEVENT\r\n") +
             Calendar(Event("清明节 休", "20270405", "20270405")),
         {{MakeDate(2027, 1, 1), ArrangedAs::DayOff, "元旦"},
          {MakeDate(2027, 1, 2), ArrangedAs::DayOff, "元旦"},
          {MakeDate(2027, 1, 3), ArrangedAs::Nothing, ""},
          {MakeDate(2027, 4, 5), ArrangedAs::DayOff, "清明节"}}},
    };
    for (const Case& c : cases) {
        const ArrangementParse parse = ParseArrangementIcs(c.ics, "节假日.ics");
        // ASSERT ends the test on a failed parse, since the lines after it dereference the
        // arrangement.
        ASSERT_TRUE(parse.arrangement) << c.what << ": " << parse.problem;
        EXPECT_EQ(parse.arrangement->source, "节假日.ics");
        EXPECT_TRUE(parse.arrangement->Covers(2027)) << c.what;
        for (const Expected& day : c.days) {
            const ArrangedDay found = parse.arrangement->Find(day.date);
            EXPECT_EQ(found.as, day.as) << c.what << " " << IsoText(day.date);
            EXPECT_EQ(found.breakName, day.breakName) << c.what << " " << IsoText(day.date);
        }
        // What an import keeps in the book is its compact text; it reads back the same.
        const ArrangementParse again = ParseArrangementText(ArrangementText(*parse.arrangement));
        ASSERT_TRUE(again.arrangement) << c.what << ": " << again.problem;
        // The round trip compares texts: the text read back must write out exactly as the imported
        // one did.
        EXPECT_EQ(ArrangementText(*again.arrangement), ArrangementText(*parse.arrangement)) << c.what;
    }
}

TEST(ArrangementIcsTest, RefusesWhatIsNoHolidayCalendar) {
    std::string deep = "BEGIN:VCALENDAR\r\n";
    // Sixty thousand BEGIN:VEVENT lines with no END, to reach the depth limit.
    for (int i = 0; i < 60000; ++i) deep += "BEGIN:VEVENT\r\n";
    // The body alone is kMaxArrangementBytes long, so with the calendar lines around it the file
    // is over the limit.
    std::string huge = Calendar(std::string(kMaxArrangementBytes, 'x'));
    struct Case {
        const char* what;
        std::string ics;
        std::string problem; // the start of it
    };
    // Each expected problem is compared as a prefix. The NUL case builds its string with an
    // explicit length so the embedded NUL is not taken as the end of the literal.
    const Case cases[] = {
        {"a JSON file", R"({"holidays": {}})", "不是日历文件"},
        {"an empty file", "", "不是日历文件"},
        {"a NUL inside", Calendar(std::string("X-A:\0b\r\n", 9)), "不是日历文件"},
        {"larger than an arrangement may be", huge, std::string(kTooLargeProblem)},
        {"nested sixty thousand deep", deep, "日历文件的层次过深"},
        {"no day off or workday at all", Calendar(Event("母亲节", "20270509")), "日历中没有放假"},
        {"workdays only", Calendar(Event("春节 补班", "20270214")), "日历中没有放假"},
        {"a month that does not exist", Calendar(Event("春节 休", "20271345")), "日程“春节 休”的日期不对"},
        {"30 February", Calendar(Event("春节 休", "20270230")), "日程“春节 休”的日期不对"},
        {"a year far away", Calendar(Event("春节 休", "99990101")), "日程“春节 休”的日期不对"},
        {"no DTSTART", Calendar("BEGIN:VEVENT\r\nUID:x\r\nSUMMARY:春节 休\r\nEND:VEVENT\r\n"),
         "日程“春节 休”的日期不对"},
        {"ends before it starts", Calendar(Event("春节 休", "20270210", "20270201")), "日程“春节 休”的日期不对"},
        {"a year-long break", Calendar(Event("春节 休", "20270101", "20280101")), "日程“春节 休”长达 365 天"},
        {"a repeating day off", Calendar(Event("元旦 休", "20270101", "20270102", "RRULE:FREQ=YEARLY\r\n")),
         "日程“元旦 休”按规则重复"},
        {"a name longer than a break's", Calendar(Event(std::string(200, 'x') + " 休", "20270101")),
         "日程“" + std::string(40, 'x') + "…”的名称过长"},
        {"a day both off and worked", Calendar(Event("春节 休", "20270205", "20270210") + Event("春节 班", "20270207")),
         "同一天既放假又上班：2027-02-07"},
    };
    for (const Case& c : cases) {
        const ArrangementParse parse = ParseArrangementIcs(c.ics, "x.ics");
        EXPECT_FALSE(parse.arrangement) << c.what;
        // Only the start of the problem must match, so text after it, such as a date or a name,
        // may differ.
        EXPECT_TRUE(parse.problem.starts_with(c.problem)) << c.what << ": " << parse.problem;
    }
}

// The reader may live in a module loaded when the first calendar is read:
// a reader that cannot be had refuses the file with its reason, and one had
// later (the module put back) reads the next file.
TEST(ArrangementIcsTest, ReadsThroughTheReaderTheProgramGivesOrSaysWhyNot) {
    // Static so the capture-less lambda can read it; flipping it makes the next parse succeed,
    // which shows the source is asked again after a failure rather than the first failure being
    // kept.
    static bool moduleThere = false;
    SetArrangementIcsReaderSource([](std::string& error) -> ArrangementIcsReader {
        if (moduleThere) return &ReadArrangementIcs;
        error = "无法载入 /x/qingsong-extras.so（没有这个文件）";
        return nullptr;
    });
    const std::string ics = Calendar(Event("春节 休", "20270205", "20270206"));
    const ArrangementParse missing = ParseArrangementIcs(ics, "x.ics");
    EXPECT_FALSE(missing.arrangement);
    EXPECT_EQ(missing.problem, "无法载入 /x/qingsong-extras.so（没有这个文件）");
    moduleThere = true;
    const ArrangementParse read = ParseArrangementIcs(ics, "x.ics");
    ASSERT_TRUE(read.arrangement) << read.problem;
    EXPECT_EQ(read.arrangement->Years(), std::vector<int>{2027});

    SetArrangementIcsReaderSource(nullptr);
    // With no source set, the parse is refused with the program's own message.
    EXPECT_EQ(ParseArrangementIcs(ics, "x.ics").problem, "本程序不含读取日历文件（.ics）的部分");
    // Puts back a source that always gives the reader, so later tests in the process can still
    // read files.
    SetArrangementIcsReaderSource([](std::string&) -> ArrangementIcsReader { return &ReadArrangementIcs; });
}

} // namespace
} // namespace qs::calendar
