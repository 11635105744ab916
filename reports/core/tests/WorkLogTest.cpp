// Reading a real work-log file: texts come back as UTF-8, a damaged record
// is set apart with its code, and the store's current record stays put.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>

#include "reports/core/WorkLog.h"
#include "store/Gbk.h"
#include "store/RecordFiles.h"
#include "store/Vocabulary.h"

namespace qs::reports {
namespace {

// Each test gets its own temporary folder, named from the process id and the test's name, and
// points the program directory at it before creating and opening an empty work-log file. TearDown
// closes the store before putting the program directory back and deleting the folder.
class WorkLogTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ =
            std::filesystem::temp_directory_path() / ("qs-worklog-" + std::to_string(::getpid()) + "-" +
                                                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(folder_);
        previous_ = ProgramDirectory();
        SetProgramDirectory(folder_.string());
        ASSERT_TRUE(CreateRecordFile(store, WorkLogFilePath(), WorkLogFields(), kWorkLogAlias));
        ASSERT_TRUE(OpenWorkLogFile(store));
    }
    void TearDown() override {
        store.Close();
        SetProgramDirectory(previous_);
        std::filesystem::remove_all(folder_);
    }

    // Adds one record in the work-log field order: name, company, address, date joined, work date,
    // clock-in, clock-out fixed at 17:30, two empty overtime times, notes and the modified stamp.
    // An ASSERT here leaves only this helper, not the test.
    void add(const char* clockIn, const char* notes, DateTime date) {
        const auto t = [](const char* s) { return FieldValue::OfText(Gbk(s)); };
        ASSERT_TRUE(
            store.AddRecord({t("李四"), t("青松公司"), t("松林路1号"), FieldValue::OfDateTime(MakeDateTime(2020, 1, 1)),
                             FieldValue::OfDateTime(date), t(clockIn), t("17:30"), t(""), t(""), t(notes),
                             FieldValue::OfDateTime(MakeDateTime(2026, 3, 1, 9, 0))}));
    }

    RecordStore store;
    std::filesystem::path folder_;
    std::string previous_;
};

// Three records are added, and the second is damaged from outside the store by cutting its payload
// to 20 characters. The read keeps the other two in order with their own record numbers and lists
// record 2 as unread with kRecordReadFailed.
TEST_F(WorkLogTest, ReadsEveryRecordAndSetsDamagedOnesApart) {
    add("8点半", "第一天", MakeDateTime(2026, 3, 2));
    add("8:00", "第二天", MakeDateTime(2026, 3, 3));
    add("上午9点", "第三天", MakeDateTime(2026, 3, 4));
    // The store is closed while the file is changed directly through SQLite, then reopened.
    store.Close();
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(WorkLogFilePath().c_str(), &db), SQLITE_OK);
    ASSERT_EQ(
        sqlite3_exec(db, "UPDATE records SET payload = substr(payload, 1, 20) WHERE id = 2", nullptr, nullptr, nullptr),
        SQLITE_OK);
    sqlite3_close(db);
    ASSERT_TRUE(OpenWorkLogFile(store));
    // Record 3 is made current so the checks below can show that a full read leaves it current,
    // with its own notes still readable.
    ASSERT_TRUE(store.GoTo(3));

    WorkLog log;
    ASSERT_TRUE(ReadWorkLog(store, log));
    ASSERT_EQ(log.records.size(), 2u);
    EXPECT_EQ(log.records[0].recordNumber, 1);
    EXPECT_EQ(log.records[0].name, "李四");
    EXPECT_EQ(log.records[0].times.clockIn, "8点半");
    EXPECT_EQ(log.records[0].notes, "第一天");
    EXPECT_EQ(log.records[0].workDate, MakeDate(2026, 3, 2));
    EXPECT_EQ(log.records[1].recordNumber, 3);
    EXPECT_EQ(log.records[1].times.clockIn, "上午9点");
    ASSERT_EQ(log.unread.size(), 1u);
    EXPECT_EQ(log.unread[0].recordNumber, 2);
    EXPECT_EQ(log.unread[0].code, err::kRecordReadFailed);
    EXPECT_EQ(store.RecordNumber(), 3);
    EXPECT_EQ(GbkToUtf8(store.ReadField(worklog::kNotes).text).text, "第三天");

    // A second read with WithoutNotes gives the same days. Their notes stay empty until
    // ConvertNotes is called on one of them.
    WorkLog forTotals;
    ASSERT_TRUE(ReadWorkLog(store, forTotals, WorkLogTexts::WithoutNotes));
    ASSERT_EQ(forTotals.records.size(), 2u);
    EXPECT_EQ(forTotals.records[1].times.clockIn, "上午9点");
    EXPECT_EQ(forTotals.records[1].name, "李四");
    EXPECT_EQ(forTotals.records[1].notes, "");
    ConvertNotes(forTotals.records[1]);
    EXPECT_EQ(forTotals.records[1].notes, "第三天");
    EXPECT_EQ(forTotals.records[1].storedNotes, "");
    ConvertNotes(forTotals.records[1]); // once is enough
    EXPECT_EQ(forTotals.records[1].notes, "第三天");
}

// A record read in place decodes to the same day as the same record read
// whole.
TEST_F(WorkLogTest, ARecordReadInPlaceIsTheSameDay) {
    add("晚上8点", "夜班", MakeDateTime(2026, 3, 2));
    WorkLog log;
    ASSERT_TRUE(ReadWorkLog(store, log));
    ASSERT_EQ(log.records.size(), 1u);
    const WorkDay& whole = log.records[0];

    // Position i holds field i, so the in-place decode looks up each field where the whole read
    // finds it.
    WorkLogPositions at{};
    for (std::size_t i = 0; i < at.size(); ++i) at[i] = i;
    WorkDay inPlace;
    // The decoder is a temporary made inside the callback. Its result is not checked here; the
    // fields compared below are.
    ASSERT_TRUE(store.ReadRecordInPlace(
        1, [&](const RecordStore::RecordInPlace& record) { WorkDayDecoder().Decode(record, at, inPlace); }));
    EXPECT_EQ(inPlace.recordNumber, 1);
    EXPECT_EQ(inPlace.workDate, whole.workDate);
    EXPECT_EQ(inPlace.dateJoined, MakeDate(2020, 1, 1));
    EXPECT_EQ(inPlace.dateJoined, whole.dateJoined);
    EXPECT_EQ(inPlace.modified, whole.modified);
    EXPECT_EQ(inPlace.name, whole.name);
    EXPECT_EQ(inPlace.companyName, whole.companyName);
    EXPECT_EQ(inPlace.companyAddress, "松林路1号");
    EXPECT_EQ(inPlace.times.clockIn, "晚上8点");
    EXPECT_EQ(inPlace.times.clockOut, whole.times.clockOut);
    EXPECT_EQ(inPlace.notes, "夜班");
    // Reading 0 is the clock-in, 晚上8点 read as 20:00, and reading 2 is the empty overtime start.
    EXPECT_EQ(inPlace.Hours().readings[0].status, TimeStatus::Read);
    EXPECT_EQ(inPlace.Hours().readings[2].status, TimeStatus::Empty);
    EXPECT_EQ(inPlace.Hours().problem, whole.Hours().problem);
    EXPECT_EQ(inPlace.Hours().field, TimeField::ClockOut); // 20:00 to 17:30 says nothing of the next day
}

// A file of other records (the user file) holds no work days: each of its
// records is set apart, none read as a day of zero values.
TEST_F(WorkLogTest, RecordsOfAnotherFileAreSetApart) {
    // A user file with three fields per record and two records; its days must all be set apart
    // rather than read.
    RecordStore users;
    ASSERT_TRUE(CreateRecordFile(users, UserFilePath(), UserFields(), kUserAlias));
    ASSERT_TRUE(OpenUserFile(users));
    for (const char* name : {"甲", "乙"})
        ASSERT_TRUE(
            users.AddRecord({FieldValue::OfText(Gbk(name)), FieldValue::OfText("x"), FieldValue::OfInteger(1)}));
    WorkLog log;
    ASSERT_TRUE(ReadWorkLog(users, log));
    EXPECT_TRUE(log.records.empty());
    ASSERT_EQ(log.unread.size(), 2u);
    EXPECT_EQ(log.unread[1].recordNumber, 2);
    EXPECT_EQ(log.unread[1].code, err::kRecordReadFailed);
    users.Close();
}

// A log read again over an earlier read holds what a fresh read holds:
// nothing of the days it held before (their hours, late marks or notes)
// stays behind, however the file and the texts asked for changed.
TEST_F(WorkLogTest, AReadOverAnEarlierOneIsAFreshRead) {
    // Three days are read, then each is marked late = 1 so that anything kept from this read would
    // show later.
    add("8:00", "第一天", MakeDateTime(2026, 3, 2));
    add("9:00", "第二天", MakeDateTime(2026, 3, 3));
    add("8点", "第三天", MakeDateTime(2026, 3, 4));
    WorkLog log;
    ASSERT_TRUE(ReadWorkLog(store, log));
    for (WorkDay& day : log.records) day.late = 1;
    ASSERT_TRUE(log.records[1].Hours().Readable());

    // Deleting and purging record 1 renumbers the rest, so the 9:00 day becomes record 1. Its
    // clock-in is then overwritten with 上午17点, a text the time reader refuses.
    ASSERT_TRUE(store.GoTo(1));
    ASSERT_TRUE(store.Delete());
    ASSERT_TRUE(store.PurgeDeleted());
    ASSERT_TRUE(store.GoTo(1));
    ASSERT_TRUE(store.WriteField(worklog::kClockIn, FieldValue::OfText(Gbk("上午17点"))));

    // Each pass reads over the log left by the pass before and compares it, field by field, with a
    // fresh read in the same mode. late is set again at the end so the next pass starts from stale
    // marks.
    for (const WorkLogTexts texts : {WorkLogTexts::WithoutNotes, WorkLogTexts::All}) {
        ASSERT_TRUE(ReadWorkLog(store, log, texts));
        WorkLog fresh;
        ASSERT_TRUE(ReadWorkLog(store, fresh, texts));
        ASSERT_EQ(log.records.size(), 2u);
        ASSERT_EQ(fresh.records.size(), 2u);
        for (std::size_t i = 0; i < 2; ++i) {
            const WorkDay& again = log.records[i];
            const WorkDay& first = fresh.records[i];
            EXPECT_EQ(again.recordNumber, first.recordNumber);
            EXPECT_EQ(again.workDate, first.workDate);
            EXPECT_EQ(again.times.clockIn, first.times.clockIn);
            EXPECT_EQ(again.notes, first.notes);
            EXPECT_EQ(again.storedNotes, first.storedNotes);
            EXPECT_EQ(again.companyAddress, first.companyAddress);
            EXPECT_EQ(again.late, 0);
            EXPECT_EQ(again.Hours().problem, first.Hours().problem);
            EXPECT_EQ(again.Hours().work, first.Hours().work);
        }
        EXPECT_EQ(log.records[0].Hours().problem, HoursProblem::UnreadableTime);
        // The old third day, 8点 to 17:30, spans 8*3600 = 28800 to 17*3600 + 1800 = 63000.
        EXPECT_EQ(log.records[1].Hours().work, (Span{8 * 3600, 17 * 3600 + 1800}));
        for (WorkDay& day : log.records) day.late = 1;
    }
    EXPECT_EQ(log.records[0].notes, "第二天");

    // On a closed store the read fails and leaves the log with no days and no unread records,
    // rather than holding the last read.
    store.Close();
    EXPECT_FALSE(ReadWorkLog(store, log));
    EXPECT_TRUE(log.records.empty());
    EXPECT_TRUE(log.unread.empty());
}

// Without an open file the read fails and sets kNoCurrentFile as the last error code.
TEST_F(WorkLogTest, FailsWithoutACurrentFile) {
    store.Close();
    WorkLog log;
    EXPECT_FALSE(ReadWorkLog(store, log));
    EXPECT_EQ(LastErrorCode(), err::kNoCurrentFile);
}

} // namespace
} // namespace qs::reports
