// Crafted arrangement files through each reader (the chinese-days JSON, a
// holiday calendar, the compact text the calendar book and the program
// keep): each is refused with a reason before anything is kept, or read and
// kept by the calendar book exactly as the book reads it back.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "calendar/core/ArrangementIcs.h"
#include "calendar/core/CalendarBook.h"
#include "store/RecordFiles.h"
#include "store/testing/ScratchFolder.h"

namespace qs::calendar {
namespace {

enum class Reader { Json, Ics, Text };

std::string Json(const std::string& holidays) {
    return R"({"holidays": {)" + holidays + R"(}, "workdays": {}, "inLieuDays": {}})";
}

std::string Calendar(const std::string& body) {
    return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//test//holidays//ZH\r\n" + body + "END:VCALENDAR\r\n";
}

std::string Event(const std::string& summary, const std::string& day = "20270101") {
    return "BEGIN:VEVENT\r\nUID:" + day + "@test\r\nDTSTART;VALUE=DATE:" + day + "\r\nSUMMARY:" + summary +
           "\r\nEND:VEVENT\r\n";
}

std::string Repeated(const std::string& part, int times) {
    std::string text;
    for (int i = 0; i < times; ++i) text += part;
    return text;
}

// A calendar whose events sit inside `levels` components opened by `begin`.
std::string Nested(const std::string& begin, int levels) {
    return Calendar(Repeated(begin, levels) + Event("元旦 休") + Repeated("END:X-DEEP\r\n", levels));
}

// Pads a text to more than an arrangement file may hold.
std::string Oversized(const std::string& head, const std::string& line) {
    std::string text = head;
    while (text.size() <= kMaxArrangementBytes) text += line;
    return text;
}

ArrangementParse Read(Reader reader, const std::string& text, const std::string& source) {
    switch (reader) {
        case Reader::Json:
            return ParseChineseDaysJson(text, source);
        case Reader::Ics:
            return ParseArrangementIcs(text, source);
        case Reader::Text:
            break;
    }
    return ParseArrangementText(text);
}

class ArrangementInputsTest : public ::testing::Test {
protected:
    void SetUp() override { SetProgramDirectory(scratch.folder()); }
    void TearDown() override { SetProgramDirectory({}); }

    testing::ScratchFolder scratch;
};

TEST_F(ArrangementInputsTest, EachReaderRefusesWithAReasonOrTheBookKeepsWhatItRead) {
    const std::string newYear = R"("2027-01-01": "New Year's Day,元旦,1")";
    const std::string wholeYearOff = "2026 假 off 0101-1231";
    struct Case {
        const char* what;
        Reader reader;
        std::string text;
        std::string problem; // the start of the refusal; empty when it is read
        std::string source = "x";
        std::function<void(const Arrangement&)> check = nullptr; // of what was read
    };
    const Case cases[] = {
        // A byte that is no UTF-8 in a break's name.
        {"json: a name that is no UTF-8", Reader::Json,
         Json(R"("2027-01-01": "a,)"
              "\xff"
              R"(休,1")"),
         "不是节假日安排的 JSON 文件"},
        {"ics: a name that is no UTF-8", Reader::Ics, Calendar(Event("\xff休")), "假期名称不对：2027-01-01"},
        {"text: a name that is no UTF-8", Reader::Text, "2027 \xff off 0101\n", "假期名称不对"},
        // Year 0000, with a name of two bytes.
        {"json: year 0000", Reader::Json, Json(newYear + R"(, "0000-01-01": "a,ab,1")"),
         "日期 0000-01-01 不在 1900 至 2199 年之间"},
        {"ics: year 0000", Reader::Ics, Calendar(Event("元旦 休", "00000101")), "日程“元旦 休”的日期不对"},
        {"text: year 0000", Reader::Text, "0000 ab off 0101\n", "年份不对"},
        // A newline in a name.
        {"json: a newline in a name", Reader::Json, Json(R"("2027-01-01": "a,元旦\n)" + wholeYearOff + R"(,1")"),
         "假期名称不对：2027-01-01"},
        {"ics: an escaped newline in a summary is a gap in the name", Reader::Ics,
         Calendar(Event("元旦\\n" + wholeYearOff + " 休")), "", "x",
         [](const Arrangement& read) {
             EXPECT_EQ(read.Years(), std::vector<int>{2027});
             EXPECT_EQ(read.Find(MakeDate(2027, 1, 1)).breakName, "元旦、2026、off、0101-1231");
         }},
        // A newline in the file's name, which becomes the source.
        {"json: a newline in the source", Reader::Json, Json(newYear), "", "x.json\n" + wholeYearOff,
         [](const Arrangement& read) { EXPECT_EQ(read.Years(), std::vector<int>{2027}); }},
        {"ics: a newline in the source", Reader::Ics, Calendar(Event("元旦 休")), "", "x.ics\n" + wholeYearOff,
         [](const Arrangement& read) { EXPECT_EQ(read.Years(), std::vector<int>{2027}); }},
        {"text: an escaped source stays one line", Reader::Text,
         "source x.json\\x0a" + wholeYearOff + "\\\\\n2027 元旦 off 0101\n", "", "x",
         [&](const Arrangement& read) {
             EXPECT_EQ(read.source, "x.json\n" + wholeYearOff + "\\");
             EXPECT_EQ(read.Years(), std::vector<int>{2027});
         }},
        {"text: a source written before the escapes reads as it was", Reader::Text,
         "source 假期\\2027\\x.json\n2027 元旦 off 0101\n", "", "x",
         [](const Arrangement& read) { EXPECT_EQ(read.source, "假期\\2027\\x.json"); }},
        // Nesting: the readers would build every level before they could refuse one.
        {"json: nested a hundred thousand deep", Reader::Json, std::string(100000, '['), "JSON 文件的层次过深"},
        {"json: brackets inside a name are no nesting", Reader::Json, Json(R"("2027-01-01": "a,元旦[[[[[[[[[[[[,1")"),
         "", "x",
         [](const Arrangement& read) { EXPECT_EQ(read.Find(MakeDate(2027, 1, 1)).breakName, "元旦[[[[[[[[[[[["); }},
        {"ics: BEGIN folded over two lines, thirty thousand deep", Reader::Ics, Nested("BEG\r\n IN:X-DEEP\r\n", 30000),
         "日历文件的层次过深"},
        {"ics: BEGIN folded with a tab", Reader::Ics, Nested("BE\r\n\tGIN:X-DEEP\r\n", 10), "日历文件的层次过深"},
        {"ics: BEGIN with a parameter", Reader::Ics, Nested("BEGIN;X=1:X-DEEP\r\n", 10), "日历文件的层次过深"},
        {"ics: BEGIN with blanks before its colon", Reader::Ics, Nested("begin \t:X-DEEP\r\n", 10),
         "日历文件的层次过深"},
        {"ics: ENDs before BEGINs do not make room", Reader::Ics,
         Calendar(Repeated("END:X-DEEP\r\n", 10) + Repeated("BEGIN:X-DEEP\r\n", 10)), "日历文件的层次过深"},
        // Size, and what a small file makes the readers build.
        {"json: more values than an arrangement has", Reader::Json,
         R"({"holidays": {}, "workdays": {}, "inLieuDays": {}, "x": [)" + Repeated("{},", 60000) + "{}]}",
         "JSON 文件的条目过多"},
        {"ics: more lines than a holiday calendar has", Reader::Ics,
         Calendar(Event("元旦 休") + Repeated("X-A:b\r\n", 60000)), "日历文件的行数过多"},
        {"json: larger than 1 MB", Reader::Json, Oversized("{\"holidays\": {", "\"2027-01-01\": \"a,元旦,1\",\n"),
         std::string(kTooLargeProblem)},
        {"ics: larger than 1 MB", Reader::Ics, Oversized(Calendar(Event("元旦 休")), "X-NOTE:padding\r\n"),
         std::string(kTooLargeProblem)},
        {"text: larger than 1 MB", Reader::Text, Oversized("2027 元旦 off 0101\n", "# padding\n"),
         std::string(kTooLargeProblem)},
        {"ics: a summary line of most of a megabyte", Reader::Ics,
         Calendar(Event(std::string(kMaxArrangementBytes - 1000, 'x') + " 休")),
         "日程“" + std::string(40, 'x') + "…”的名称过长"},
        {"ics: a summary of most of a megabyte of markers only", Reader::Ics,
         Calendar(Event(Repeated("休", static_cast<int>(kMaxArrangementBytes / 3) - 400))), "", "x",
         [](const Arrangement& read) { EXPECT_EQ(read.Find(MakeDate(2027, 1, 1)).breakName, "节假日"); }},
        // A name the calendar book's GBK cannot hold is kept as the book reads it.
        {"ics: a name GBK cannot hold", Reader::Ics, Calendar(Event("\xF0\x9F\x8E\x89节 休")), "", "x",
         [](const Arrangement& read) { EXPECT_EQ(read.Years(), std::vector<int>{2027}); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ArrangementParse parse = Read(c.reader, c.text, c.source);
        if (!c.problem.empty()) {
            EXPECT_FALSE(parse.arrangement);
            EXPECT_TRUE(parse.problem.starts_with(c.problem)) << parse.problem;
            continue;
        }
        ASSERT_TRUE(parse.arrangement) << parse.problem;
        if (c.check) c.check(*parse.arrangement);
        // The book keeps it beside a year imported before, and reads back what it holds.
        std::filesystem::remove(CalendarBookPath());
        std::string kept;
        {
            CalendarBook book;
            ASSERT_TRUE(book.Open());
            ASSERT_TRUE(book.ImportArrangement(*ParseArrangementText("2028 元旦 off 0101\n").arrangement));
            ASSERT_TRUE(book.ImportArrangement(*parse.arrangement)) << book.lastError();
            EXPECT_EQ(book.imported().Years(), (std::vector<int>{2027, 2028}));
            kept = ArrangementText(book.imported());
        }
        CalendarBook book;
        ASSERT_TRUE(book.Open());
        EXPECT_EQ(ArrangementText(book.imported()), kept);
        EXPECT_EQ(book.imported().source, parse.arrangement->source);
        EXPECT_TRUE(book.unreadableYears().empty());
        EXPECT_EQ(book.imported().Years(), (std::vector<int>{2027, 2028}));
        // 2026 is the packaged year, whatever the source said.
        EXPECT_EQ(book.MakeCalendar().KindOf(MakeDate(2026, 3, 3)), DayKind::Workday);
    }
}

} // namespace
} // namespace qs::calendar
