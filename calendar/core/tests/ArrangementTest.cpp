// Holiday arrangements: the compact text compiled into the program, the
// chinese-days JSON a user imports, and what each refuses.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "calendar/core/Arrangement.h"

namespace qs::calendar {
namespace {

// Reads in binary mode so the bytes, line endings included, can be compared exactly with the
// compiled-in text. A file that cannot be read comes back empty, which the test refuses.
std::string ReadFile(const char* path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The text compiled into the program must match the data file named by QS_ARRANGEMENT_FILE byte
// for byte, parse without a problem, and cover exactly the years 2004 to 2026.
TEST(ArrangementTest, ThePackagedTextIsTheDataFileAndReadsWhole) {
    const std::string file = ReadFile(QS_ARRANGEMENT_FILE);
    ASSERT_FALSE(file.empty());
    EXPECT_EQ(PackagedArrangementText(), file);
    const ArrangementParse parse = ParseArrangementText(file);
    // On failure, line and problem say where and why the reader stopped.
    ASSERT_TRUE(parse.arrangement) << parse.line << ": " << parse.problem;
    const Arrangement& packaged = PackagedArrangement();
    EXPECT_EQ(packaged.source, "chinese-days 1.5.7");
    std::vector<int> years;
    // Twenty-three years, 2004 through 2026 inclusive, with none missing between them.
    for (int year = 2004; year <= 2026; ++year) years.push_back(year);
    EXPECT_EQ(packaged.Years(), years);
    EXPECT_FALSE(packaged.Covers(2027));
    // Written back, it is the same arrangement.
    const ArrangementParse again = ParseArrangementText(ArrangementText(packaged));
    // Writing the packaged arrangement out and reading it back must give the same text and the
    // same count of listed dates, so the text form drops no day.
    ASSERT_TRUE(again.arrangement);
    EXPECT_EQ(ArrangementText(*again.arrangement), ArrangementText(packaged));
    EXPECT_EQ(again.arrangement->ListedDates().size(), packaged.ListedDates().size());
}

TEST(ArrangementTest, FindsDaysOffWorkdaysAndDaysInLieu) {
    const Arrangement& packaged = PackagedArrangement();
    struct Case {
        Date date;
        ArrangedAs as;
        bool inLieu;
        bool listed;
        std::string_view breakName;
    };
    // Listed says whether the date appears in the data itself. 2012-06-23 and 2015-06-21 are days
    // off that carry their break's name yet are unlisted, while an ordinary Saturday, or a weekend
    // that only touches a break, is Nothing.
    const Case cases[] = {
        {MakeDate(2026, 2, 15), ArrangedAs::DayOff, false, true, "春节"},
        {MakeDate(2026, 2, 20), ArrangedAs::DayOff, true, true, "春节"},
        {MakeDate(2026, 2, 28), ArrangedAs::Workday, false, true, "春节"},
        {MakeDate(2026, 3, 2), ArrangedAs::Nothing, false, false, ""},
        {MakeDate(2026, 3, 7), ArrangedAs::Nothing, false, false, ""}, // an ordinary Saturday
        // 端午 2012 was 22–24 June; the data leaves out Saturday the 23rd, the day itself.
        {MakeDate(2012, 6, 23), ArrangedAs::DayOff, false, false, "端午"},
        {MakeDate(2015, 6, 21), ArrangedAs::DayOff, false, false, "端午"},
        // A weekend that only touches a break on one side stays a weekend.
        {MakeDate(2016, 1, 2), ArrangedAs::Nothing, false, false, ""},
        // 2018's second 元旦 break, at the end of the year.
        {MakeDate(2018, 12, 30), ArrangedAs::DayOff, false, true, "元旦"},
        {MakeDate(2018, 12, 29), ArrangedAs::Workday, false, true, "元旦"},
    };
    // Each field is checked on its own, with the date in ISO form, so a failure names the day and
    // the part that differs.
    for (const Case& c : cases) {
        const ArrangedDay day = packaged.Find(c.date);
        EXPECT_EQ(day.as, c.as) << IsoText(c.date);
        EXPECT_EQ(day.inLieu, c.inLieu) << IsoText(c.date);
        EXPECT_EQ(day.listed, c.listed) << IsoText(c.date);
        EXPECT_EQ(day.breakName, c.breakName) << IsoText(c.date);
    }
}

// 0211 sits in both holidays and inLieuDays, so it is a day off marked in lieu. In the written
// text the consecutive days 0205 and 0206 merge into one run, 0211 stays single, and the source
// given to the reader becomes the first line.
TEST(ArrangementTest, ReadsTheChineseDaysJson) {
    const std::string json = R"({
        "holidays": {"2027-01-01": "New Year's Day,元旦,1", "2027-02-05": "Spring Festival,春节,4",
                     "2027-02-06": "Spring Festival,春节,4", "2027-02-11": "Spring Festival,春节,4"},
        "workdays": {"2027-02-20": "Spring Festival,春节,4"},
        "inLieuDays": {"2027-02-11": "Spring Festival,春节,4"}
    })";
    const ArrangementParse parse = ParseChineseDaysJson(json, "chinese-days 9.9.9");
    ASSERT_TRUE(parse.arrangement) << parse.problem;
    const Arrangement& arrangement = *parse.arrangement;
    EXPECT_TRUE(arrangement.Covers(2027));
    EXPECT_EQ(arrangement.Find(MakeDate(2027, 2, 5)).as, ArrangedAs::DayOff);
    EXPECT_TRUE(arrangement.Find(MakeDate(2027, 2, 11)).inLieu);
    EXPECT_EQ(arrangement.Find(MakeDate(2027, 2, 20)).as, ArrangedAs::Workday);
    EXPECT_EQ(arrangement.Find(MakeDate(2027, 2, 20)).breakName, "春节");
    EXPECT_EQ(ArrangementText(arrangement),
              "source chinese-days 9.9.9\n"
              "2027 元旦 off 0101\n"
              "2027 春节 off 0205-0206 0211 work 0220 lieu 0211\n");
}

TEST(ArrangementTest, RefusesWhatIsNotAnArrangement) {
    struct Case {
        const char* what;
        std::string text;
        bool json;
        int line;
    };
    const Case cases[] = {
        {"not JSON", "{\"holidays\": {", true, 0},
        {"a JSON array", "[1, 2]", true, 0},
        {"a table missing", R"({"holidays": {}, "workdays": {}})", true, 0},
        {"a date that is not one", R"({"holidays": {"2027-02-30": "a,春节,1"}, "workdays": {}, "inLieuDays": {}})",
         true, 0},
        {"a name with a space", R"({"holidays": {"2027-02-03": "a,春 节,1"}, "workdays": {}, "inLieuDays": {}})", true,
         0},
        {"a value that is no text", R"({"holidays": {"2027-02-03": 4}, "workdays": {}, "inLieuDays": {}})", true, 0},
        {"a day both off and worked",
         R"({"holidays": {"2027-02-06": "a,春节,1"}, "workdays": {"2027-02-06": "a,春节,1"}, "inLieuDays": {}})", true,
         0},
        {"a year that is no year", "# c\n20x6 春节 off 0101\n", false, 2},
        {"no days", "2026 春节 off\n", false, 1},
        {"a day before its kind", "2026 春节 0101 off 0102\n", false, 1},
        {"31 February", "2026 春节 off 0231\n", false, 1},
        {"a run backwards", "2026 春节 off 0210-0205\n", false, 1},
        {"a day both off and worked", "2026 春节 off 0214\n2026 春节 work 0214\n", false, 2},
        {"too large", std::string(kMaxArrangementBytes + 1, '#'), false, 0},
    };
    for (const Case& c : cases) {
        const ArrangementParse parse = c.json ? ParseChineseDaysJson(c.text, "x") : ParseArrangementText(c.text);
        EXPECT_FALSE(parse.arrangement) << c.what;
        EXPECT_EQ(parse.line, c.line) << c.what;
        EXPECT_FALSE(parse.problem.empty()) << c.what;
    }
}

// Replace takes each year the newer arrangement covers as a whole. 2026 loses the packaged 春节 and
// keeps only 10-01, 2027 is added, 2025 is untouched, and the two sources are joined with a
// semicolon.
TEST(ArrangementTest, ANewerArrangementReplacesOnlyTheYearsItCovers) {
    Arrangement arrangement = PackagedArrangement();
    Arrangement newer;
    newer.source = "import";
    newer.AddDayOff(MakeDate(2026, 10, 1), "国庆节"); // 2026 as a company might have it
    newer.AddDayOff(MakeDate(2027, 1, 1), "元旦");
    arrangement.Replace(newer);
    EXPECT_TRUE(arrangement.Covers(2027));
    EXPECT_EQ(arrangement.Find(MakeDate(2026, 2, 16)).as, ArrangedAs::Nothing); // 2026 taken whole from the newer
    EXPECT_EQ(arrangement.Find(MakeDate(2026, 10, 1)).as, ArrangedAs::DayOff);
    EXPECT_EQ(arrangement.Find(MakeDate(2025, 1, 28)).as, ArrangedAs::DayOff); // 2025 kept
    EXPECT_EQ(arrangement.source, "chinese-days 1.5.7; import");
}

} // namespace
} // namespace qs::calendar
