// The one conversion from a stored work-log record to a work day: GBK texts
// (a cut double-byte character included), date-time numbers to civil dates
// (zero and damaged values included), the four times read once with their
// readability and flags, and the notes converted on demand.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "reports/core/WorkDay.h"
#include "store/Gbk.h"
#include "store/Vocabulary.h"

namespace qs::reports {
namespace {

namespace field = worklog::field;

// These are a stored record's defaults, and each test overrides only the fields it names through
// designated initializers. Name and notes are held already GBK-encoded, while the four times are
// plain text in the order clock-in, clock-out, overtime start, overtime end.
struct Stored {
    std::string name = Gbk("张三");
    DateTime joined = MakeDateTime(2020, 1, 6);
    DateTime workDate = MakeDateTime(2026, 3, 2);
    TimeTexts times = {"8:00", "17:00", "", ""};
    std::string notes = Gbk("备注");
    DateTime modified = MakeDateTime(2026, 3, 2, 18, 5, 9);
};

// Builds a record as the store hands it back: one value at each field constant's index in a vector
// of field::Count. Every text is GBK-encoded, and the company fields are fixed.
std::vector<FieldValue> values(const Stored& s) {
    std::vector<FieldValue> v(field::Count);
    v[field::Name] = FieldValue::OfText(s.name);
    v[field::CompanyName] = FieldValue::OfText(Gbk("青松公司"));
    v[field::CompanyAddress] = FieldValue::OfText(Gbk("松林路1号"));
    v[field::DateJoined] = FieldValue::OfDateTime(s.joined);
    v[field::WorkDate] = FieldValue::OfDateTime(s.workDate);
    v[field::ClockIn] = FieldValue::OfText(Gbk(s.times.clockIn));
    v[field::ClockOut] = FieldValue::OfText(Gbk(s.times.clockOut));
    v[field::OvertimeStart] = FieldValue::OfText(Gbk(s.times.overtimeStart));
    v[field::OvertimeEnd] = FieldValue::OfText(Gbk(s.times.overtimeEnd));
    v[field::Notes] = FieldValue::OfText(s.notes);
    v[field::Modified] = FieldValue::OfDateTime(s.modified);
    return v;
}

// Decodes as record 7. A failed decode is reported by EXPECT_TRUE, but the day is still returned
// so the checks that follow show what was left in it.
WorkDay decode(const Stored& s, WorkLogTexts texts = WorkLogTexts::All) {
    WorkDayDecoder decoder(texts);
    WorkDay day;
    EXPECT_TRUE(decoder.Decode(7, values(s), day));
    return day;
}

TEST(WorkDayTest, TextsComeBackAsUtf8AndACutCharacterIsDropped) {
    // substr(0, 1) keeps only the first of the two GBK bytes of the last character, so the field
    // ends in a lone lead byte that the decoder drops.
    const std::string cut = Gbk("张三") + Gbk("丰").substr(0, 1); // the field ended inside 丰
    const WorkDay day = decode({.name = cut});
    EXPECT_EQ(day.recordNumber, 7);
    EXPECT_EQ(day.name, "张三");
    EXPECT_EQ(day.companyName, "青松公司");
    EXPECT_EQ(day.companyAddress, "松林路1号");
    EXPECT_EQ(day.notes, "备注");
    // When all texts are converted, the raw notes are not kept as well.
    EXPECT_EQ(day.storedNotes, "");
    EXPECT_EQ(day.modified, MakeDateTime(2026, 3, 2, 18, 5, 9));
}

// 0.0 stands for 1899-12-30, and NaN lands on that same date. Values far outside the range are
// held to 100-01-01 and 9999-12-31. A value a nanosecond before midnight is rounded to the second
// before its time of day is dropped.
TEST(WorkDayTest, DateTimeNumbersBecomeTheDatesTheStoreKeeps) {
    struct Case {
        DateTime stored;
        CivilDate date;
    } cases[] = {
        {MakeDateTime(2026, 3, 2), MakeDate(2026, 3, 2)},
        {MakeDateTime(2026, 3, 2, 23, 59, 59), MakeDate(2026, 3, 2)}, // the time of day goes
        {MakeDateTime(2026, 3, 3) - 1e-9, MakeDate(2026, 3, 3)},      // rounded to the second first
        {0.0, MakeDate(1899, 12, 30)},                                // the zero value
        {std::numeric_limits<double>::quiet_NaN(), MakeDate(1899, 12, 30)},
        {-1e12, MakeDate(100, 1, 1)}, // damaged: limited to the store's range
        {1e12, MakeDate(9999, 12, 31)},
        {std::numeric_limits<double>::infinity(), MakeDate(9999, 12, 31)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        const WorkDay day = decode({.joined = c.stored, .workDate = c.stored});
        EXPECT_EQ(day.workDate, c.date);
        EXPECT_EQ(day.dateJoined, c.date);
        // The decoded date, turned back into a number, must equal the limited stored value with
        // its time of day dropped.
        EXPECT_EQ(DateTimeOf(day.workDate), DateOnly(LimitDateTime(c.stored)));
    }
}

// 8:00 to 5:30 gives 9*3600 + 1800 = 34200 because 5:30 leaves its half open and is reread as
// 17:30, which workEndReread records. 22:00 to 次日6:00 crosses midnight for 8 hours. A day with a
// problem counts zero work and zero overtime, and the problem names its field: the unread
// clock-in, the clock-in without a clock-out, or the overtime start inside 8:00 to 17:00.
TEST(WorkDayTest, TheFourTimesAreReadOnceWithTheirReadabilityAndFlags) {
    struct Case {
        TimeTexts times;
        HoursProblem problem;
        TimeField field;
        int workSeconds;
        int overtimeSeconds;
        bool workEndReread;
    } cases[] = {
        {{"8:00", "17:00", "18:00", "20:00"}, HoursProblem::None, TimeField::ClockIn, 9 * 3600, 2 * 3600, false},
        {{"8:00", "5:30", "", ""}, HoursProblem::None, TimeField::ClockIn, 9 * 3600 + 1800, 0, true},
        {{"22:00", "次日6:00", "", ""}, HoursProblem::None, TimeField::ClockIn, 8 * 3600, 0, false},
        {{"", "", "", ""}, HoursProblem::None, TimeField::ClockIn, 0, 0, false},
        {{"8点多", "17:00", "", ""}, HoursProblem::UnreadableTime, TimeField::ClockIn, 0, 0, false},
        {{"8:00", "", "", ""}, HoursProblem::HalfSpan, TimeField::ClockIn, 0, 0, false},
        {{"8:00", "17:00", "12:00", "13:00"}, HoursProblem::Overlap, TimeField::OvertimeStart, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.times.clockIn + " " + c.times.clockOut + " " + c.times.overtimeStart);
        const WorkDay day = decode({.times = c.times});
        EXPECT_EQ(day.times.clockIn, c.times.clockIn);
        EXPECT_EQ(day.times.overtimeEnd, c.times.overtimeEnd);
        EXPECT_EQ(day.Hours().problem, c.problem);
        // The field only means something when there is a problem.
        if (c.problem != HoursProblem::None) {
            EXPECT_EQ(day.Hours().field, c.field);
        }
        EXPECT_EQ(day.Hours().WorkSeconds(), c.workSeconds);
        EXPECT_EQ(day.Hours().OvertimeSeconds(), c.overtimeSeconds);
        EXPECT_EQ(day.Hours().workEndReread, c.workEndReread);
    }
}

// WithoutNotes leaves the notes as their stored GBK bytes in storedNotes and leaves the company
// address unconverted, while the name and the hours are still decoded. ConvertNotes moves the
// notes into notes and empties storedNotes; a second call leaves them as they are.
TEST(WorkDayTest, NotesAreConvertedOnDemand) {
    WorkDay day = decode({.notes = Gbk("夜班，赶工")}, WorkLogTexts::WithoutNotes);
    EXPECT_EQ(day.notes, "");
    EXPECT_EQ(day.storedNotes, Gbk("夜班，赶工"));
    EXPECT_EQ(day.companyAddress, "");
    EXPECT_EQ(day.name, "张三");
    EXPECT_EQ(day.Hours().WorkSeconds(), 9 * 3600);
    ConvertNotes(day);
    EXPECT_EQ(day.notes, "夜班，赶工");
    EXPECT_EQ(day.storedNotes, "");
    ConvertNotes(day); // once is enough
    EXPECT_EQ(day.notes, "夜班，赶工");
}

// The same decoder decodes three records in turn. The name must follow each record, with the third
// going back to the first's.
TEST(WorkDayTest, OneDecoderFollowsAChangedNameAndRefusesOtherFields) {
    WorkDayDecoder decoder;
    WorkDay first, second, third;
    ASSERT_TRUE(decoder.Decode(1, values({}), first));
    ASSERT_TRUE(decoder.Decode(2, values({.name = Gbk("李四")}), second));
    ASSERT_TRUE(decoder.Decode(3, values({}), third));
    EXPECT_EQ(first.name, "张三");
    EXPECT_EQ(second.name, "李四");
    EXPECT_EQ(third.name, "张三");

    // A clock-in stored as a date-time instead of text is refused, and so is a record one field
    // short, with Modified dropped by pop_back.
    std::vector<FieldValue> wrongKind = values({});
    wrongKind[field::ClockIn] = FieldValue::OfDateTime(0.0);
    std::vector<FieldValue> short_ = values({});
    short_.pop_back();
    // This copy of the third day keeps record number 3, so after the refused decodes that number
    // shows nothing was written into it.
    WorkDay untouched = third;
    // A day decoded over another reads its own times, not the hours kept.
    WorkDay reused;
    // This decodes into a day that already holds hours. The second decode, of 8:00 to 12:00, must
    // give 4*3600, not the 9*3600 left by the first.
    ASSERT_TRUE(decoder.Decode(6, values({.times = {"8:00", "17:00", "", ""}}), reused));
    EXPECT_EQ(reused.Hours().WorkSeconds(), 9 * 3600);
    ASSERT_TRUE(decoder.Decode(6, values({.times = {"8:00", "12:00", "", ""}}), reused));
    EXPECT_EQ(reused.Hours().WorkSeconds(), 4 * 3600);

    // Refused decodes return false and leave the target day as it was.
    EXPECT_FALSE(decoder.Decode(4, wrongKind, untouched));
    EXPECT_FALSE(decoder.Decode(5, short_, untouched));
    EXPECT_EQ(untouched.recordNumber, 3);
}

} // namespace
} // namespace qs::reports
