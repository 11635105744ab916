// Punching into a real work-log file with the clock pinned: which record a
// punch writes, what it copies, and when it asks instead of writing.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "calendar/core/CalendarBook.h"
#include "history/core/History.h"
#include "punch/core/Punch.h"
#include "store/Gbk.h"
#include "store/RecordFiles.h"
#include "store/testing/SampleWorkLog.h"
#include "store/testing/ScratchFolder.h"

namespace qs::punch {
namespace {

using qs::testing::DayRecord;
using qs::testing::ReadBack;

// The pinned "now": Wednesday 4 March 2026, 00:40:09, just after midnight.
const DateTime kNow = MakeDateTime(2026, 3, 4, 0, 40, 9);
// These are dates alone, with no time of day, as DateOnly gives them; work dates are compared
// against them.
const DateTime kToday = MakeDateTime(2026, 3, 4);
const DateTime kYesterday = MakeDateTime(2026, 3, 3);

// A day's record: who, when and the four times.
DayRecord day(const char* name, DateTime date, const char* in, const char* out = "", const char* otStart = "",
              const char* otEnd = "") {
    // Each person's company and address are derived from the name, and the date joined is fixed,
    // so a copy from the latest record can be checked field by field. Notes are filled so that
    // added records, whose notes are cleared, show that notes are not copied.
    DayRecord r;
    r.name = name;
    r.company = std::string(name) + "的公司";
    r.address = std::string(name) + "的地址";
    r.joined = MakeDateTime(2020, 5, 6);
    r.workDate = date;
    r.clockIn = in;
    r.clockOut = out;
    r.overtimeStart = otStart;
    r.overtimeEnd = otEnd;
    r.notes = "备注";
    return r;
}

class PunchTest : public ::testing::Test {
protected:
    // Every test works in its own scratch folder with the clock pinned to kNow, so CurrentDateTime
    // inside Punch returns it.
    PunchTest() {
        SetProgramDirectory(folder_.folder());
        SetClock([] { return kNow; });
    }
    // The store is closed and the clock unpinned, so no open file or pinned clock is left for the
    // next test.
    ~PunchTest() override {
        store_.Close();
        SetClock({});
    }

    void make(const std::vector<DayRecord>& records) {
        // Record n is built from records[n - 1], each with modified set to 1 January 2026, so a
        // write's own stamp stands out.
        qs::testing::MakeWorkLogFile(static_cast<int>(records.size()), [&](int n) {
            return qs::testing::ValuesOf(records[static_cast<std::size_t>(n - 1)], MakeDateTime(2026, 1, 1));
        });
        ASSERT_TRUE(OpenWorkLogFile(store_));
    }

    qs::testing::ScratchFolder folder_;
    RecordStore store_;
};

// Builds a request from the window that is not a forgotten clock-out answer; an unset day and
// minute mean today and now.
Request punch(Kind kind, std::optional<DateTime> date = {}, std::optional<int> minute = {}, bool replace = false) {
    Request request;
    request.kind = kind;
    request.day = date;
    request.minuteOfDay = minute;
    request.replace = replace;
    return request;
}

// recordNumber is also the record read back after the punch, so the question cases check that
// nothing was written to it.
struct Case {
    const char* what;
    std::vector<DayRecord> records;
    Request request;
    Result result;
    int recordNumber;               // written or asked about
    std::string existing;           // the time that was there
    std::optional<DayRecord> after; // the record `recordNumber` afterwards, for a write
};

TEST_F(PunchTest, WritesTheDaysRecordOrAsksFirst) {
    const DayRecord older = day("老王", MakeDateTime(2026, 2, 27), "08:00", "17:00");
    const DayRecord latest = day("小李", MakeDateTime(2026, 3, 2), "08:30", "17:30");
    const DayRecord open = day("小李", kYesterday, "08:10");
    // with copies a record, applies a change to the copy and returns it.
    auto with = [](DayRecord r, auto change) {
        change(r);
        return r;
    };
    // added builds what a new record holds: the person, company, address and date joined of from,
    // the new date, no times and no notes, then the case's change.
    auto added = [&](const DayRecord& from, DateTime date, auto change) {
        DayRecord r = day(from.name.c_str(), date, "");
        r.notes.clear();
        return with(r, change);
    };
    // In the first case the records are 小李 on 2 March and 老王 on 27 February. The latest work date
    // is 2 March, so the added third record copies 小李 and gets clock-in 00:40 from the pinned
    // time.
    const Case cases[] = {
        {"上班打卡 with no record of today adds one, copying the latest work date's person",
         {latest, older},
         punch(Kind::ClockIn),
         Result::Added,
         3,
         "",
         added(latest, kToday, [](DayRecord& r) { r.clockIn = "00:40"; })},
        {"上班打卡 fills an empty clock-in, blank counting as empty",
         {older, day("小李", kToday, " \xe3\x80\x80")},
         punch(Kind::ClockIn, std::nullopt, 9 * 60 + 5),
         Result::Filled,
         2,
         "",
         with(day("小李", kToday, "09:05"), [](DayRecord&) {})},
        {"上班打卡 over a clock-in asks first and writes nothing",
         {day("小李", kToday, "8点半")},
         punch(Kind::ClockIn),
         Result::NeedsConfirmation,
         1,
         "8点半",
         day("小李", kToday, "8点半")},
        {"上班打卡 over a clock-in, once agreed, replaces it",
         {day("小李", kToday, "8点半", "17:00")},
         punch(Kind::ClockIn, std::nullopt, 8 * 60 + 7, true),
         Result::Replaced,
         1,
         "8点半",
         day("小李", kToday, "08:07", "17:00")},
        {"下班打卡 after midnight with yesterday open asks which day",
         {latest, open},
         punch(Kind::ClockOut),
         Result::AskDay,
         2,
         "",
         open},
        {"下班打卡 for yesterday, once chosen, closes yesterday",
         {latest, open},
         punch(Kind::ClockOut, kYesterday),
         Result::Filled,
         2,
         "",
         with(open, [](DayRecord& r) { r.clockOut = "00:40"; })},
        {"下班打卡 for today, once chosen, adds today",
         {latest, open},
         punch(Kind::ClockOut, kToday),
         Result::Added,
         3,
         "",
         added(open, kToday, [](DayRecord& r) { r.clockOut = "00:40"; })},
        {"下班打卡 on a begun day does not ask about yesterday",
         {open, day("小李", kToday, "00:05")},
         punch(Kind::ClockOut),
         Result::Filled,
         2,
         "",
         day("小李", kToday, "00:05", "00:40")},
        {"加班开始 and the last of two records of a day",
         {day("甲", kToday, "08:00"), day("乙", kToday, "08:00", "17:00")},
         punch(Kind::OvertimeStart, std::nullopt, 18 * 60),
         Result::Filled,
         2,
         "",
         day("乙", kToday, "08:00", "17:00", "18:00")},
        {"加班结束 of an earlier day given by date",
         {day("甲", MakeDateTime(2026, 2, 10), "08:00", "17:00", "18:00"), latest},
         punch(Kind::OvertimeEnd, MakeDateTime(2026, 2, 10), 21 * 60 + 30),
         Result::Filled,
         1,
         "",
         day("甲", MakeDateTime(2026, 2, 10), "08:00", "17:00", "18:00", "21:30")},
        {"the first punch of an empty file starts from nothing",
         {},
         punch(Kind::ClockIn, std::nullopt, 7 * 60 + 59),
         Result::Added,
         1,
         "",
         with(DayRecord{},
              [](DayRecord& r) {
                  // With no record to copy, the person fields stay empty and the date joined falls
                  // back to the work date.
                  r.joined = kToday;
                  r.workDate = kToday;
                  r.clockIn = "07:59";
              })},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from a fresh file, so record numbers count from one in the order of
        // c.records.
        store_.Close();
        std::filesystem::remove(WorkLogFilePath());
        make(c.records);
        const Outcome outcome = Punch(store_, c.request);
        EXPECT_EQ(outcome.result, c.result) << outcome.message;
        EXPECT_EQ(outcome.recordNumber, c.recordNumber);
        EXPECT_EQ(outcome.existing, c.existing);
        // In the AskDay case yesterday is open with clock-in 08:10 and today has no record, so a
        // clock-out at 00:40 asks about yesterday.
        if (c.result == Result::AskDay) {
            EXPECT_EQ(outcome.openDay, kYesterday);
            EXPECT_EQ(outcome.openClockIn, "08:10");
        }
        int count = 0;
        const DayRecord back = ReadBack(c.recordNumber, &count);
        // Only Added grows the file; questions and fills leave the count as it was.
        EXPECT_EQ(count, static_cast<int>(c.records.size()) + (c.result == Result::Added ? 1 : 0));
        if (c.after) {
            EXPECT_EQ(back, *c.after);
        }
        // A write leaves the store's current record on the record written.
        if (outcome.written()) {
            EXPECT_EQ(store_.RecordNumber(), c.recordNumber);
        }
    }
}

TEST_F(PunchTest, StampsTheWriteWithTheClock) {
    make({day("小李", kToday, "")});
    ASSERT_EQ(Punch(store_, punch(Kind::ClockIn)).result, Result::Filled);
    store_.GoTo(1);
    // The modified stamp keeps the full clock, seconds included, while the punched time is cut to
    // 00:40.
    EXPECT_EQ(store_.ReadField(worklog::kModified).dateTime, kNow);
}

// Each punch leaves its entry in the history: live (打卡) only for the
// current time of today, backdated (补录) for a time or another day given,
// or a day given as the answer to the forgotten clock-out question.
TEST_F(PunchTest, EachPunchIsInTheHistoryLiveOrBackdatedFromWhereItWasMade) {
    struct SourceCase {
        const char* what;
        Request request;
        history::SourceKind kind;
    };
    // from sets where the punch was made and whether it answered the forgotten clock-out question.
    auto from = [](Request request, history::Surface surface, bool forgotten = false) {
        request.surface = surface;
        request.forgottenClockOut = forgotten;
        return request;
    };
    // The cases run in order on one file, and each must write. The first fills today's blank
    // overtime start and the second replaces it, which is why it sets replace. The third fills
    // today's blank clock-in at 08:00, the fourth fills yesterday's clock-out by date, and the
    // fifth replaces it.
    const SourceCase cases[] = {
        {"now, today", from(punch(Kind::OvertimeStart), history::Surface::Tray), history::SourceKind::Punched},
        {"today given without a time",
         from(punch(Kind::OvertimeStart, kToday, std::nullopt, true), history::Surface::CommandLine),
         history::SourceKind::Punched},
        {"a time given", from(punch(Kind::ClockIn, std::nullopt, 8 * 60, true), history::Surface::CommandLine),
         history::SourceKind::Backdated},
        {"another day", from(punch(Kind::ClockOut, kYesterday), history::Surface::HandOver),
         history::SourceKind::Backdated},
        {"the forgotten clock-out answered",
         from(punch(Kind::ClockOut, kYesterday, std::nullopt, true), history::Surface::Window, true),
         history::SourceKind::Backdated},
    };
    make({day("小李", kYesterday, "08:10"), day("小李", kToday, "")});
    for (const SourceCase& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(Punch(store_, c.request).written());
        // The history head leads to the latest change. Each punch adds exactly one entry, whose
        // source must match the request.
        const std::optional<history::Head> head = history::ReadHead(store_);
        ASSERT_TRUE(head);
        const std::optional<std::vector<history::Entry>> last = history::ReadChange(store_, head->entries);
        ASSERT_TRUE(last && last->size() == 1);
        EXPECT_EQ(last->front().source.kind, c.kind);
        EXPECT_EQ(last->front().source.surface, c.request.surface);
        EXPECT_EQ(last->front().source.forgottenClockOut, c.request.forgottenClockOut);
    }
}

TEST_F(PunchTest, WithoutAFileItFailsWithTheStoresMessage) {
    // With no file opened, the failure carries the store's own code and message, obtained through
    // workLogPositions.
    const Outcome outcome = Punch(store_, punch(Kind::ClockIn));
    EXPECT_EQ(outcome.result, Result::Failed);
    EXPECT_EQ(outcome.code, -67);
    EXPECT_FALSE(outcome.message.empty());
}

TEST_F(PunchTest, FindsTheDayWithoutMovingTheCursor) {
    make({day("甲", kYesterday, "08:00", "17:00"), day("乙", kToday, "08:10")});
    store_.GoTo(1);
    // kNow carries a time of day, and FindDay reduces it to the date to find record 2; 5 March has
    // no record and gives nothing.
    const auto today = FindDay(store_, kNow);
    ASSERT_TRUE(today);
    EXPECT_EQ(today->recordNumber, 2);
    EXPECT_EQ(today->times.clockIn, "08:10");
    EXPECT_EQ(today->times.clockOut, "");
    EXPECT_FALSE(FindDay(store_, MakeDateTime(2026, 3, 5)));
    // The current record set before the lookups is still record 1.
    EXPECT_EQ(store_.RecordNumber(), 1);
}

// A record whose seal is broken still shows its date at the first look over
// the file; the punch never writes into it nor copies from it.
TEST_F(PunchTest, PassesOverRecordsThatDoNotReadWhole) {
    // Replaces the last byte of record 2's payload with 01 when it was 00 and with 00 otherwise,
    // so the record stays in the file but no longer reads whole.
    const char* breakSealOfRecord2 =
        "UPDATE records SET payload = substr(payload, 1, length(payload) - 1) ||"
        " CASE WHEN substr(payload, -1) = X'00' THEN X'01' ELSE X'00' END WHERE id = 2";
    // Both records are dated today. Record 2 would be the last of the day, but it is broken, so
    // the clock-in lands in record 1, and FindDay also reports record 1.
    make({day("甲", kToday, ""), day("乙", kToday, "")});
    store_.Close();
    qs::testing::AlterWorkLog(breakSealOfRecord2);
    ASSERT_TRUE(OpenWorkLogFile(store_));
    Outcome outcome = Punch(store_, punch(Kind::ClockIn, std::nullopt, 8 * 60));
    EXPECT_EQ(outcome.result, Result::Filled);
    EXPECT_EQ(outcome.recordNumber, 1);
    EXPECT_EQ(ReadBack(1).clockIn, "08:00");
    EXPECT_EQ(FindDay(store_, kToday)->recordNumber, 1);

    store_.Close();
    std::filesystem::remove(WorkLogFilePath());
    // kToday - 5 + 30 is 29 March 2026, later than 2 March, so broken record 2 would have the
    // latest work date; the new third record copies 小李 from record 1 instead.
    make({day("小李", MakeDateTime(2026, 3, 2), "08:30", "17:30"), day("老王", kToday - 5 + 30, "08:00")});
    store_.Close();
    qs::testing::AlterWorkLog(breakSealOfRecord2);
    ASSERT_TRUE(OpenWorkLogFile(store_));
    outcome = Punch(store_, punch(Kind::ClockIn, std::nullopt, 8 * 60));
    EXPECT_EQ(outcome.result, Result::Added);
    EXPECT_EQ(outcome.recordNumber, 3);
    EXPECT_EQ(ReadBack(3).name, "小李");
}

// A clock-out of a day not begun asks about the day left open since the
// last working day, by the user's calendar, and the question on connecting
// (ForgottenClockOut) finds the same day. Monday 20 January 2025, 18:00,
// unless a case says otherwise.
TEST_F(PunchTest, AClockOutAsksAboutTheDayLeftOpenSinceTheLastWorkingDay) {
    const auto on = [](int month, int dayOfMonth, const char* in, const char* out = "") {
        return day("小李", MakeDateTime(2025, month, dayOfMonth), in, out);
    };
    struct OpenCase {
        const char* what;
        std::vector<DayRecord> records;
        std::optional<DateTime> open; // the day asked about
        // The default now is Monday 20 January 2025, 18:00. marks are hand-marked day kinds
        // written into the calendar book.
        DateTime now = MakeDateTime(2025, 1, 20, 18, 0, 0);
        std::vector<std::pair<calendar::Date, calendar::DayKind>> marks = {};
    };
    // Without marks the packaged calendar decides. From that Monday the days searched are Sunday,
    // Saturday and Friday, so a Thursday record is never looked at.
    const OpenCase cases[] = {
        {"Friday left open is asked about on Monday",
         {on(1, 16, "08:00", "17:00"), on(1, 17, "08:30")},
         MakeDateTime(2025, 1, 17)},
        {"Friday left open, a Saturday worked and closed",
         {on(1, 17, "08:30"), on(1, 18, "09:00", "12:00")},
         MakeDateTime(2025, 1, 17)},
        {"a Saturday worked and left open is the latest",
         {on(1, 17, "08:30", "17:00"), on(1, 18, "20:00")},
         MakeDateTime(2025, 1, 18)},
        {"Friday closed asks nothing", {on(1, 17, "08:30", "17:00")}, std::nullopt},
        {"a day before the last working day is not looked at",
         {on(1, 16, "08:00"), on(1, 17, "08:30", "17:00")},
         std::nullopt},
        {"the last of two records of the day counts", {on(1, 17, "08:30"), on(1, 17, "08:30", "17:00")}, std::nullopt},
        {"the first day after 春节 asks about the Monday before the break",
         {on(1, 27, "08:50")},
         MakeDateTime(2025, 1, 27),
         MakeDateTime(2025, 2, 5, 18, 0, 0)},
        {"a Friday the user marked as a day off is stepped over",
         {on(1, 16, "08:00")},
         MakeDateTime(2025, 1, 16),
         MakeDateTime(2025, 1, 20, 18, 0, 0),
         {{calendar::MakeDate(2025, 1, 17), calendar::DayKind::HolidayBreak}}},
        {"yesterday open on a Tuesday",
         {on(1, 20, "22:00")},
         MakeDateTime(2025, 1, 20),
         MakeDateTime(2025, 1, 21, 1, 30, 0)},
    };
    for (const OpenCase& c : cases) {
        SCOPED_TRACE(c.what);
        store_.Close();
        std::filesystem::remove(WorkLogFilePath());
        // Removing the calendar book makes each case start from the packaged calendar unless it
        // writes marks.
        std::filesystem::remove(CalendarBookPath());
        if (!c.marks.empty()) {
            calendar::CalendarBook book;
            ASSERT_TRUE(book.Open());
            for (const auto& [date, kind] : c.marks) ASSERT_TRUE(book.SetHandKind(date, kind));
        }
        // Punch takes today from the clock and ForgottenClockOut from its argument, so both are
        // given the case's now.
        SetClock([now = c.now] { return now; });
        make(c.records);
        const auto found = ForgottenClockOut(store_, c.now);
        EXPECT_EQ(found ? std::optional<DateTime>(found->day) : std::nullopt, c.open);
        const Outcome outcome = Punch(store_, punch(Kind::ClockOut));
        if (c.open) {
            EXPECT_EQ(outcome.result, Result::AskDay);
            EXPECT_EQ(outcome.openDay, *c.open);
            EXPECT_EQ(outcome.openClockIn, found->clockIn);
            EXPECT_EQ(outcome.recordNumber, found->recordNumber);
            // The record asked about must really carry the open day as its work date.
            EXPECT_EQ(ReadBack(found->recordNumber).workDate, *c.open);
        } else {
            // None of the cases with nothing open has a record dated the case's today, so the
            // clock-out adds one.
            EXPECT_EQ(outcome.result, Result::Added);
        }
    }

    // Once today is begun, its clock-out is its own, though Friday is open.
    store_.Close();
    std::filesystem::remove(WorkLogFilePath());
    std::filesystem::remove(CalendarBookPath());
    SetClock([] { return MakeDateTime(2025, 1, 20, 18, 0, 0); });
    // Friday 17 January stays open, but today has a clock-in of 08:40, so the clock-out fills
    // today's record 2 and asks nothing.
    make({on(1, 17, "08:30"), on(1, 20, "08:40")});
    // ForgottenClockOut still reports Friday; only Punch skips the question once today is begun.
    EXPECT_EQ(ForgottenClockOut(store_, CurrentDateTime())->day, MakeDateTime(2025, 1, 17));
    const Outcome outcome = Punch(store_, punch(Kind::ClockOut));
    EXPECT_EQ(outcome.result, Result::Filled);
    EXPECT_EQ(outcome.recordNumber, 2);
}

TEST(PunchTexts, ReadsAndWritesTimesAndDates) {
    EXPECT_EQ(MinuteText(0), "00:00");
    EXPECT_EQ(MinuteText(23 * 60 + 59), "23:59");
    // Hours may have one digit and minutes exactly two; text after the minutes, or a sign, fails.
    const std::pair<const char*, std::optional<int>> times[] = {
        {"8:05", 485},         {"08:05", 485},         {"23:59", 1439},         {"24:00", std::nullopt},
        {"8:5", std::nullopt}, {"8", std::nullopt},    {"-1:30", std::nullopt}, {"08:60", std::nullopt},
        {"", std::nullopt},    {"8:05x", std::nullopt}};
    for (const auto& [text, minutes] : times) EXPECT_EQ(ReadMinuteText(text), minutes) << text;
    // Dates must be zero-padded year-month-day text with a real day: 29 February passes in 2024
    // and fails in 2026.
    const std::pair<const char*, std::optional<DateTime>> dates[] = {{"2026-03-04", kToday},
                                                                     {"2024-02-29", MakeDateTime(2024, 2, 29)},
                                                                     {"2026-02-29", std::nullopt},
                                                                     {"2026-13-01", std::nullopt},
                                                                     {"2026-3-4", std::nullopt},
                                                                     {"2026/03/04", std::nullopt},
                                                                     {"", std::nullopt}};
    for (const auto& [text, date] : dates) EXPECT_EQ(DateTimeFromIsoText(text), date) << text;
    EXPECT_EQ(IsoText(kToday), "2026-03-04");
}

} // namespace
} // namespace qs::punch
