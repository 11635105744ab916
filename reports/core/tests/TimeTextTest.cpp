// Every form the time fields are read in, and every text refused, in one
// table: a refusal is as much a result as a reading.
#include <gtest/gtest.h>

#include "reports/core/TimeText.h"

namespace qs::reports {
namespace {

// Seconds since midnight for a clock time: hm(8, 30) is 8*3600 + 30*60 = 30600 and hm(8, 30, 15)
// is 30615. It is constexpr so the table below can call it in its initializers.
constexpr int hm(int h, int m, int s = 0) { return h * 3600 + m * 60 + s; }
// The two sentinels for the expected column are negative, so no hm() of a real time can be
// mistaken for either of them.
constexpr int kEmpty = -1;
constexpr int kRefused = -2;

// Every midnight form in the table reads as 0 and never as 86400: 0:00, 24:00, 12am, 凌晨12点, 晚上12点
// and 二十四点. Meanwhile 24:30 and 上午24:00 are refused.
TEST(TimeTextTest, ReadsTypedTimesAndRefusesWhatItCannotBeSureOf) {
    // Each row holds a text and either its reading in seconds or one of the two sentinels.
    const struct {
        const char* text;
        int seconds; // kEmpty, kRefused or the time of day
    } cases[] = {
        // nothing given
        {"", kEmpty},
        {"   ", kEmpty},
        {"\t　", kEmpty},
        // clock forms
        {"8:30", hm(8, 30)},
        {"08:30", hm(8, 30)},
        {"8：30", hm(8, 30)},
        {"８：３０", hm(8, 30)},
        {" 8:30 ", hm(8, 30)},
        {"8:30:15", hm(8, 30, 15)},
        {"23:59:59", hm(23, 59, 59)},
        {"0:00", 0},
        {"00:00", 0},
        {"24:00", 0},
        {"24:00:00", 0},
        {"8.30", hm(8, 30)},
        {"17.05", hm(17, 5)},
        {"0830", hm(8, 30)},
        {"1730", hm(17, 30)},
        // Chinese forms
        {"8点", hm(8, 0)},
        {"8点30", hm(8, 30)},
        {"8点30分", hm(8, 30)},
        {"8点05分", hm(8, 5)},
        {"8点5分", hm(8, 5)},
        {"8点半", hm(8, 30)},
        {"8点钟", hm(8, 0)},
        {"8点整", hm(8, 0)},
        {"8点30分15秒", hm(8, 30, 15)},
        {"17时30分", hm(17, 30)},
        {"17时", hm(17, 0)},
        {"17时半", hm(17, 30)},
        // parts of the day
        {"上午8点", hm(8, 0)},
        {"上午8:30", hm(8, 30)},
        {"早上7点半", hm(7, 30)},
        {"凌晨2点", hm(2, 0)},
        {"凌晨12点", 0},
        {"中午12点", hm(12, 0)},
        {"中午1点", hm(13, 0)},
        {"下午5:30", hm(17, 30)},
        {"早8点", hm(8, 0)},
        {"晚8点", hm(20, 0)},
        {"早上8点", hm(8, 0)},
        {"晚12点", 0},
        {"AM8:30", hm(8, 30)},
        {"am 8:30", hm(8, 30)},
        {"a.m.8:30", hm(8, 30)},
        {"PM8:30", hm(20, 30)},
        {"pm5点", hm(17, 0)},
        {"早13点", kRefused},
        {"am8:30pm", kRefused},
        {"早晚8点", kRefused},
        {"下午5", hm(17, 0)},
        {"下午12点半", hm(12, 30)},
        {"下午17:30", hm(17, 30)},
        {"傍晚6点", hm(18, 0)},
        {"晚上9点", hm(21, 0)},
        {"晚上12点", 0},
        {"5:30pm", hm(17, 30)},
        {"5:30 PM", hm(17, 30)},
        {"5pm", hm(17, 0)},
        {"5 p.m.", hm(17, 0)},
        {"12pm", hm(12, 0)},
        {"12am", 0},
        {"11:59am", hm(11, 59)},
        {"ｐｍ５", hm(17, 0)}, // am and pm go before the time too
        // Chinese numerals, as workers write them
        {"八点", hm(8, 0)},
        {"九点", hm(9, 0)},
        {"九点半", hm(9, 30)},
        {"十点", hm(10, 0)},
        {"十二点", hm(12, 0)},
        {"两点一刻", hm(2, 15)},
        {"下午两点一刻", hm(14, 15)},
        {"八点三刻", hm(8, 45)},
        {"8点1刻", hm(8, 15)},
        {"十七点三十", hm(17, 30)},
        {"十七点三十分", hm(17, 30)},
        {"二十点", hm(20, 0)},
        {"二十三点五十九分", hm(23, 59)},
        {"二十四点", 0},
        {"九点零五", hm(9, 5)},
        {"九点〇五分", hm(9, 5)},
        {"九点五分", hm(9, 5)},
        {"晚上九点半", hm(21, 30)},
        {"九点五", kRefused},   // five or fifty?
        {"两点二刻", kRefused}, // no one says it
        {"一二点", kRefused},
        {"十零点", kRefused},
        {"二十五点", kRefused},
        {"九点六十", kRefused},
        {"三十十点", kRefused},
        // the night and the next day
        {"夜里2点", hm(2, 0)},
        {"半夜12点", 0},
        {"深夜11点", hm(23, 0)},
        {"通宵6:00", hm(6, 0)},
        {"次日6:00", hm(6, 0)},
        {"次日凌晨1点半", hm(1, 30)},
        {"次日下午3点", hm(15, 0)},
        {"夜里8点", kRefused},
        {"凌晨次日6点", kRefused},
        // refused: could be more than one time, or is no time at all
        {"8", kRefused},
        {"17", kRefused},
        {"830", kRefused},
        {"08300", kRefused},
        {"8.5", kRefused},
        {"8:5", kRefused},
        {"8点5", kRefused},
        {"8.300", kRefused},
        {"8:30:5", kRefused},
        {"008:30", kRefused},
        {"25:00", kRefused},
        {"24:30", kRefused},
        {"8:60", kRefused},
        {"8:30:60", kRefused},
        {"2460", kRefused},
        {"上午12点", kRefused},
        {"上午17点", kRefused},
        {"晚上2点", kRefused},
        {"下午0点", kRefused},
        {"13pm", kRefused},
        {"0am", kRefused},
        {"下午5pm", kRefused},
        {"上午24:00", kRefused},
        {"次日24:00", kRefused},
        {"24:30", kRefused},
        {"8点多", kRefused},
        {"8点左右", kRefused},
        {"约8:30", kRefused},
        {"8:30-17:30", kRefused},
        {"8::30", kRefused},
        {":30", kRefused},
        {"8:", kRefused},
        {"点", kRefused},
        {"8点30分钟", kRefused},
        {"8点30秒", kRefused},
        {"休息", kRefused},
        {"\xff\xfe", kRefused},
        {"-8:30", kRefused},
        {"8:30:15:00", kRefused},
    };
    for (const auto& c : cases) {
        const TimeReading read = ReadTimeText(c.text);
        // The sentinels become whole expected readings. An Empty or Unreadable reading must also
        // carry 0 seconds, so a refused text cannot pass on a partly read time.
        const TimeReading expected = c.seconds == kEmpty     ? TimeReading{TimeStatus::Empty, 0}
                                     : c.seconds == kRefused ? TimeReading{TimeStatus::Unreadable, 0}
                                                             : TimeReading{TimeStatus::Read, c.seconds};
        // The text is quoted in the message so that, when a row fails, the whitespace-only rows
        // can be told apart.
        EXPECT_EQ(read.status, expected.status) << "\"" << c.text << "\"";
        EXPECT_EQ(read.seconds, expected.seconds) << "\"" << c.text << "\"";
    }
}

// The word records what the text said about its day. 24:00 counts as NextDay, not Plain. 晚上12点
// counts as Night, while 晚上9点 and 深夜11点 count as Other.
TEST(TimeTextTest, TellsWhetherATimeSaysTheNextDayOrTheNight) {
    const struct {
        const char* text;
        TimeWord word;
    } cases[] = {
        {"02:00", TimeWord::Plain},     {"2点", TimeWord::Plain},           {"九点", TimeWord::Plain},
        {"上午8点", TimeWord::Morning}, {"6am", TimeWord::Morning},         {"凌晨2点", TimeWord::Night},
        {"夜里1点", TimeWord::Night},   {"晚上12点", TimeWord::Night},      {"次日6:00", TimeWord::NextDay},
        {"24:00", TimeWord::NextDay},   {"次日下午3点", TimeWord::NextDay}, {"晚上9点", TimeWord::Other},
        {"深夜11点", TimeWord::Other},  {"下午5:30", TimeWord::Other},      {"5:30pm", TimeWord::Other},
        {"中午12点", TimeWord::Other},
    };
    // Every row must read before its word is compared; a word is only checked on a text that was
    // read.
    for (const auto& c : cases) {
        const TimeReading read = ReadTimeText(c.text);
        EXPECT_EQ(read.status, TimeStatus::Read) << c.text;
        EXPECT_EQ(read.word, c.word) << c.text;
    }
}

// Only an hour from 1 to 12 with no part of the day leaves its half of the
// day open; the reading of the span decides it.
TEST(TimeTextTest, TellsWhetherATimeLeavesItsHalfOfTheDayOpen) {
    // 12:00 and 0930 leave the half open, so neither the hour 12 nor a leading zero settles it. A
    // zero hour, an hour of 13 or more, a part-of-day word or a next-day word does settle it.
    const struct {
        const char* text;
        bool eitherHalf;
    } cases[] = {
        {"5:30", true},    {"09:30", true},    {"12:00", true},    {"1点", true},       {"十一点", true},
        {"9点半", true},   {"0930", true},     {"0:30", false},    {"00:00", false},    {"24:00", false},
        {"13:00", false},  {"十七点", false},  {"下午5点", false}, {"早8点", false},    {"AM8:30", false},
        {"5:30pm", false}, {"凌晨1点", false}, {"次日6点", false}, {"晚上10点", false},
    };
    for (const auto& c : cases) {
        const TimeReading read = ReadTimeText(c.text);
        EXPECT_EQ(read.status, TimeStatus::Read) << c.text;
        EXPECT_EQ(read.eitherHalf, c.eitherHalf) << c.text;
    }
}

// FitTimeText keeps a text that fits its width. Otherwise it stores a shorter form that reads the
// same, and failing that it refuses and stores nothing. The widths here match a count of two per
// Chinese character and one per other character. 晚上9点 is 7 and fits 8. 晚上9点半 is 9 and becomes
// 21:30, whose 5 still does not fit a width of 4.
TEST(TimeTextTest, ATimeTooLongForItsFieldIsShortenedOrRefusedNeverCut) {
    const struct {
        const char* text;
        int width;
        TimeFit fit;
        // This is the text expected in the field; it is empty for every refusal.
        const char* stored;
    } cases[] = {
        {"晚上9点", 8, TimeFit::Fits, "晚上9点"},
        {"8点多", 8, TimeFit::Fits, "8点多"}, // fits: kept as typed, whether it reads or not
        {"17:30", 8, TimeFit::Fits, "17:30"},
        {"晚上9点半", 8, TimeFit::Shortened, "21:30"},
        {"下午5点半", 8, TimeFit::Shortened, "17:30"},
        {"下午17:30", 8, TimeFit::Shortened, "17:30"},
        {"十七点三十分", 8, TimeFit::Shortened, "17:30"},
        {"8点30分15秒", 8, TimeFit::Shortened, "08:30:15"},
        {"凌晨2点半", 8, TimeFit::Shortened, "凌晨2:30"},
        {"夜里12点半", 8, TimeFit::Shortened, "凌晨0:30"},
        {"次日早上6点", 8, TimeFit::Shortened, "次日6:00"},
        {"次日下午3点", 8, TimeFit::Shortened, "次日1500"},
        {"上午十一点半", 8, TimeFit::Shortened, "上午1130"}, // "11:30" could be read as 23:30
        {"次日十一点", 8, TimeFit::Shortened, "次日1100"},
        {"中午十二点半", 8, TimeFit::Shortened, "中午1230"},
        {"上午九点三十分", 8, TimeFit::Shortened, "上午9:30"},
        {"          ", 8, TimeFit::Shortened, ""},
        {"下午5点多一点", 8, TimeFit::Refused, ""},
        {"下午五点三", 8, TimeFit::Refused, ""},
        {"晚上9点半", 20, TimeFit::Fits, "晚上9点半"},
        {"晚上9点半", 4, TimeFit::Refused, ""}, // even the short form is too long
    };
    // A short form keeps a part-of-day or next-day word only where the bare clock would read
    // otherwise. 凌晨2点半 becomes 凌晨2:30, while 晚上9点半 drops 晚上 because the hour 21 already settles
    // the half.
    for (const auto& c : cases) {
        const FittedTime fitted = FitTimeText(c.text, c.width);
        EXPECT_EQ(fitted.fit, c.fit) << c.text;
        EXPECT_EQ(fitted.text, c.stored) << c.text;
        // An empty shortened text, such as the ten spaces, has no time to compare, so the round
        // trip is checked only for shortened texts with content.
        if (fitted.fit == TimeFit::Shortened && !fitted.text.empty()) {
            // The short form must read to the same seconds as what was typed: 次日1500 and 次日下午3点
            // both give 15*3600 = 54000.
            EXPECT_EQ(ReadTimeText(fitted.text).seconds, ReadTimeText(c.text).seconds) << c.text;
        }
    }
}

} // namespace
} // namespace qs::reports
