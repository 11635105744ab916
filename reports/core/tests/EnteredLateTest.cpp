// Values entered after their day, read from a real work log's change
// history written as the program writes it, with the clock moved from day
// to day: each source marks its record or not, the marks reach the day's
// flags and the month's cells, and records from before the history carry
// none.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "history/core/History.h"
#include "history/core/Undo.h"
#include "reports/core/EnteredLate.h"
#include "reports/core/HoursFormat.h"
#include "reports/core/HoursRows.h"
#include "reports/core/MonthCells.h"
#include "reports/core/WorkLog.h"
#include "store/Gbk.h"
#include "store/RecordFiles.h"
#include "store/testing/ScratchFolder.h"

namespace qs::reports {
namespace {

// Each test works on a fresh work-log file in a scratch folder, writes through the history layer
// with the clock set per day, then reads the marks back.
class EnteredLateTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Saved so TearDown can restore it; the scratch folder is set before WorkLogFilePath is
        // asked.
        previous_ = ProgramDirectory();
        SetProgramDirectory(folder_.folder());
        ASSERT_TRUE(CreateRecordFile(store_, WorkLogFilePath(), WorkLogFields(), kWorkLogAlias));
        ASSERT_TRUE(OpenWorkLogFile(store_));
    }
    void TearDown() override {
        store_.Close();
        // Clears the clock set by today, so no later test runs on a fixed March 2026 clock.
        SetClock({});
        SetProgramDirectory(previous_);
    }

    // The clock of the changes that follow: 10:00 on that day of March 2026.
    static void today(int day) {
        SetClock([day] { return MakeDateTime(2026, 3, day, 10, 0); });
    }

    // A record of March 2026 whose notes name it.
    static FieldValues values(int day, const char* notes, const char* clockIn = "08:00") {
        // Texts are stored as GBK, so each literal is converted before it is written.
        const auto t = [](const char* s) { return FieldValue::OfText(Gbk(s)); };
        // In field order: name, company, address, date joined, work date, clock-in, clock-out, the
        // two overtime times, notes, modified.
        return {t("李四"),
                t("青松公司"),
                t("松林路1号"),
                FieldValue::OfDateTime(MakeDateTime(2020, 1, 1)),
                FieldValue::OfDateTime(MakeDateTime(2026, 3, day)),
                t(clockIn),
                t("17:30"),
                t(""),
                t(""),
                t(notes),
                FieldValue::OfDateTime(CurrentDateTime())};
    }
    void add(int day, const char* notes, const history::Source& source) {
        ASSERT_TRUE(history::AddRecord(store_, values(day, notes), source));
    }
    // Modifies the record whose notes are `notes`: its clock-in.
    void modify(const char* notes, const history::Source& source) {
        ASSERT_TRUE(store_.GoTo(numberOf(notes)));
        // Only the clock-in is set; the other values are left default-constructed.
        FieldValues changed(worklog::field::Count);
        changed[worklog::field::ClockIn] = FieldValue::OfText(Gbk("07:45"));
        ASSERT_TRUE(history::ModifyCurrent(store_, changed, source));
    }
    // Notes are unique within each test, so they identify a record; the default All read converts
    // the notes, which the comparison needs.
    int numberOf(const char* notes) {
        WorkLog log;
        EXPECT_TRUE(ReadWorkLog(store_, log));
        for (const WorkDay& day : log.records)
            if (day.notes == notes) return day.recordNumber;
        ADD_FAILURE() << "no record " << notes;
        return 0;
    }
    // Each record's marks, by its notes.
    std::map<std::string, unsigned> marks(WorkLog& log) {
        // The log is the caller's, since the flags and month cells below are built from the same
        // days and their late bits.
        EXPECT_TRUE(ReadWorkLog(store_, log));
        EXPECT_TRUE(MarkLateEntries(store_, log));
        std::map<std::string, unsigned> read;
        for (const WorkDay& day : log.records) read[day.notes] = day.late;
        return read;
    }

    qs::testing::ScratchFolder folder_;
    std::string previous_;
    RecordStore store_;
};

TEST_F(EnteredLateTest, EachSourceMarksItsRecordAsTheHistoryTellsIt) {
    using history::SourceKind;
    using history::Surface;
    today(1);
    // Written straight to the store, bypassing history, so these two records have no entry of
    // their own.
    ASSERT_TRUE(store_.AddRecord(values(1, "before the history")));
    ASSERT_TRUE(store_.AddRecord(values(2, "before the history, changed later")));
    today(3);
    // Day 3 writes: what was typed or punched on its own date is expected unmarked, while a record
    // for day 2, a backdated punch, a forgotten clock-out and every import are expected
    // kEnteredLate whatever their date.
    add(3, "typed on its day", {});
    add(3, "punched live", {SourceKind::Punched, Surface::Tray});
    // A same-day typed change to a live punch still leaves it unmarked.
    modify("punched live", {});
    add(2, "typed the day after", {});
    add(3, "punched for another time today", {SourceKind::Backdated, Surface::CommandLine});
    history::Source forgotten{SourceKind::Backdated, Surface::Window};
    forgotten.forgottenClockOut = true;
    add(3, "typed on its day, its clock-out punched late", {});
    modify("typed on its day, its clock-out punched late", forgotten);
    history::Source imported{SourceKind::Imported};
    imported.fileName = "三月.csv";
    const FieldValues rows[] = {values(3, "imported today"), values(1, "imported")};
    // Two rows through the callback, one dated today and one dated the 1st; both are expected
    // kEnteredLate.
    ASSERT_TRUE(history::AddRecords(
        store_, 2,
        [&](std::size_t index, FieldValues& out) {
            out = rows[index];
            return true;
        },
        imported));
    add(3, "changed the next day", {});
    add(3, "removed the next day and brought back", {});
    // Changes made on day 4 to records dated the 3rd or earlier are expected kChangedLate,
    // including a removal followed by an undo.
    today(4);
    modify("changed the next day", {});
    modify("before the history, changed later", {});
    ASSERT_TRUE(store_.GoTo(numberOf("removed the next day and brought back")));
    ASSERT_TRUE(history::RemoveCurrent(store_, {}));
    ASSERT_EQ(history::Undo(store_).result, history::UndoOutcome::Result::Done);
    add(4, "typed on its day, day 4", {});

    WorkLog log;
    const std::map<std::string, unsigned> read = marks(log);
    const std::map<std::string, unsigned> expected = {
        {"before the history", 0},
        {"before the history, changed later", kChangedLate},
        {"typed on its day", 0},
        {"punched live", 0},
        {"typed the day after", kEnteredLate},
        {"punched for another time today", kEnteredLate},
        {"typed on its day, its clock-out punched late", kEnteredLate},
        {"imported today", kEnteredLate},
        {"imported", kEnteredLate},
        {"changed the next day", kChangedLate},
        {"removed the next day and brought back", kChangedLate},
        {"typed on its day, day 4", 0},
    };
    EXPECT_EQ(read, expected);

    // The day's flags, as every face shows them (after those of the hours,
    // here the cap of the days of many records), and the month's cells.
    const HoursReport report = ComputeHours(log.records, MakeDateTime(2026, 3, 1), MakeDateTime(2026, 3, 31), {});
    std::map<int, std::string> flags;
    for (const DayRow& row : DayRows(report, log.records, DayRowDates::RecordsOrLeave)) {
        // Collects the day's 事后 flags in order, joined as the cell joins them, then checks that
        // the cell text ends with them.
        std::string& late = flags[DayOf(row.date)];
        for (const std::string& flag : DayFlags(row))
            if (flag.starts_with("事后")) late += (late.empty() ? "" : "；") + flag;
        EXPECT_TRUE(late.empty() || DayCells(row)[kDayFlags].text.ends_with(late)) << DayCells(row)[kDayFlags].text;
    }
    // Day 1 has the late import; day 2 has the typed-late record and the changed record; day 3 has
    // both marks; day 4 has none.
    EXPECT_EQ(flags, (std::map<int, std::string>{
                         {1, "事后录入"}, {2, "事后录入；事后修改"}, {3, "事后录入；事后修改"}, {4, ""}}));
    const MonthCells cells =
        MakeMonthCells(2026, 3, report, MakeDateTime(2026, 3, 1), MakeDateTime(2026, 3, 31), {}, {}, log.records);
    // Cells are indexed from day 1, so cells[1] is 2 March and cells[3] is 4 March.
    EXPECT_TRUE(cells.cells[1].lines.front().ends_with(std::string(" ") + kLateCellMark))
        << cells.cells[1].lines.front();
    EXPECT_NE(cells.cells[1].tip.find("\n事后录入\n事后修改"), std::string::npos) << cells.cells[1].tip;
    EXPECT_EQ(cells.cells[3].lines.front(), "4");
    EXPECT_EQ(cells.cells[3].late, 0);
}

// Another machine's change is marked as its source and moment there mark
// it, whenever it arrives here.
TEST_F(EnteredLateTest, ASyncedChangeKeepsTheMarksOfWhereItWasMade) {
    using history::SourceKind;
    const auto synced = [](SourceKind origin, const char* moment) {
        history::Source source(SourceKind::Synced);
        source.machine = "家里";
        source.origin = origin;
        source.originMoment = moment;
        return source;
    };
    struct Case {
        const char* notes;
        SourceKind origin;
        const char* moment;
        unsigned marks;
    };
    const Case cases[] = {
        {"punched there on its day", SourceKind::Punched, "2026-03-03T18:00:00+08:00", 0},
        {"typed there on its day", SourceKind::Typed, "2026-03-03T18:00:00+08:00", 0},
        {"typed there the day after", SourceKind::Typed, "2026-03-04T09:00:00+08:00", kEnteredLate},
        {"punched there for another day", SourceKind::Backdated, "2026-03-03T18:00:00+08:00", kEnteredLate},
        {"imported there", SourceKind::Imported, "2026-03-03T18:00:00+08:00", kEnteredLate},
    };
    today(3);
    add(3, "typed here on its day, changed there the day after", {});
    // Arrival six days after the moments below; the expected marks follow the origin kind and
    // moment alone.
    today(9); // what the other machine did arrives days later
    for (const Case& c : cases) {
        history::SyncedWrite write{RecordStore::RecordWrite{RecordStore::RecordWrite::Kind::Add, 0, values(3, c.notes)},
                                   synced(c.origin, c.moment), ""};
        ASSERT_TRUE(history::WriteSynced(store_, {write}));
    }
    ASSERT_TRUE(store_.GoTo(numberOf("typed here on its day, changed there the day after")));
    FieldValues changed(worklog::field::Count);
    // Plain ASCII, the same bytes in GBK, so no conversion is needed.
    changed[worklog::field::ClockIn] = FieldValue::OfText("07:45");
    // A synced typed change stamped the day after the record's date, expected to mark it
    // kChangedLate though it was added here on its day.
    history::SyncedWrite modify{RecordStore::RecordWrite{RecordStore::RecordWrite::Kind::Modify,
                                                         store_.RecordIdentity(store_.RecordNumber()), changed},
                                synced(SourceKind::Typed, "2026-03-04T09:00:00+08:00"), ""};
    ASSERT_TRUE(history::WriteSynced(store_, {modify}));

    WorkLog log;
    const std::map<std::string, unsigned> read = marks(log);
    for (const Case& c : cases) EXPECT_EQ(read.at(c.notes), c.marks) << c.notes;
    EXPECT_EQ(read.at("typed here on its day, changed there the day after"), kChangedLate);
}

// A record carried back by an undo of its removal keeps the marks it had;
// a file without a history marks nothing.
TEST_F(EnteredLateTest, AnUndoneRemovalKeepsItsMarksAndAFileWithoutAHistoryHasNone) {
    today(3);
    ASSERT_TRUE(store_.AddRecord(values(1, "before the history")));
    WorkLog log;
    // Before any history write the file has no history, and the record carries no mark.
    EXPECT_EQ(marks(log), (std::map<std::string, unsigned>{{"before the history", 0}}));

    // Backdated, so kEnteredLate; it is removed and brought back on day 3, its own date, so
    // kEnteredLate alone is expected after the undo.
    add(3, "punched late", {history::SourceKind::Backdated, history::Surface::Window});
    ASSERT_TRUE(store_.GoTo(numberOf("punched late")));
    ASSERT_TRUE(history::RemoveCurrent(store_, {}));
    ASSERT_EQ(history::Undo(store_).result, history::UndoOutcome::Result::Done);
    EXPECT_EQ(marks(log), (std::map<std::string, unsigned>{{"before the history", 0}, {"punched late", kEnteredLate}}));
}

} // namespace
} // namespace qs::reports
