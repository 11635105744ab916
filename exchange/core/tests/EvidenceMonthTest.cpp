// The month's evidence package written from a real work-log file, read back
// by Python's zipfile and csv and checked by sha256sum.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "calendar/core/Arrangement.h"
#include "calendar/core/CalendarBook.h"
#include "exchange/core/EvidenceMonth.h"
#include "exchange/core/tests/ExchangeTestSupport.h"
#include "history/core/History.h"

namespace qs::exchange::testing {
namespace {

// The report handed to every package below; its bytes must come back unchanged from the unpacked
// archive.
const evidence::PackedFile kReport{"工时统计-2026年2月.txt", "2026-02-01 至 2026-02-28：……\n", "这个月的工时统计"};

// Records in January, February and March 2026.
void AddMonths(RecordStore& store) {
    // One record in January, two in February and one in March, so a February package must hold
    // exactly 2 records and a March one exactly 1.
    for (const char* date : {"2026-01-30", "2026-02-02", "2026-02-27", "2026-03-02"}) {
        Day day;
        day.workDate = date;
        day.notes = std::string("工作日 ") + date;
        const WorkLogValues values = Values(day);
        // An ASSERT in a void helper returns only from the helper on failure; the calling test
        // goes on.
        ASSERT_TRUE(store.AddRecord(FieldValues(values.begin(), values.end())));
    }
}

TEST(EvidenceMonth, PackageHoldsTheMonthsRecordsItsCalendarAndAManifestThatChecks) {
    ScratchFolder folder;
    RecordStore store;
    OpenNewWorkLog(store, folder);
    AddMonths(store);
    const std::string path = folder.path("存证包.zip");
    // A file already at the path must be replaced, because the archive is read back as a zip
    // below.
    WriteFile(path, "an older package");
    // Any day in the month selects the whole month. The empty third member gives no history, and
    // the calendar path names a book that does not exist yet.
    MonthEvidence month{MakeDateTime(2026, 2, 14), kReport, {}, folder.path("CAL.edb")};
    std::vector<int> steps;
    Scan scan;
    // The progress callback records each `done` count so the order of steps can be compared.
    const Outcome written =
        WriteMonthEvidence(store, month, path, &scan, [&steps](int done, int) { steps.push_back(done); });
    ASSERT_TRUE(written.ok()) << written.error;
    // Only February's 2 records are counted, not those of January or March.
    EXPECT_EQ(scan.records, 2);
    EXPECT_EQ(steps, (std::vector<int>{1, 2, 3, kEvidenceSteps}));
    struct stat status {};
    ASSERT_EQ(::stat(path.c_str(), &status), 0);
    // Only the owner may read and write the package: the mode bits must be 0600.
    EXPECT_EQ(status.st_mode & 0777, 0600u);
    EXPECT_FALSE(std::filesystem::exists(folder.path("CAL.edb"))) << "the calendar book is read, never made";

    // ReadWith runs the independent Python reader, and its results come back keyed by name, e.g.
    // "names" and "sha256sum".
    Readout zip = ReadWith("zip", path);
    EXPECT_EQ(zip["names"],
              "[\"工时统计-2026年2月.txt\", \"记录-2026年2月.csv\", \"2026年节假日安排.txt\", "
              "\"加班说明-2026年2月.json\", \"manifest.sha256\", \"manifest.sha256.tsq\", \"说明.txt\"]");
    // The manifest check must report "0".
    EXPECT_EQ(zip["sha256sum"], "0");
    // The unpacked files are read from the package path with ".d/" appended.
    const std::string out = path + ".d/";
    EXPECT_EQ(FileText(out + "工时统计-2026年2月.txt"), kReport.bytes);
    Readout csv = ReadWith("csv", out + "记录-2026年2月.csv");
    // 3 rows means the header plus the 2 February records.
    EXPECT_EQ(csv["rows"], "3");
    // Keys are "row/column": row 2 is the first record, and column 5 is the work date in the order
    // Values builds. The reader prints JSON text, so the expectation goes through Json.
    EXPECT_EQ(csv["2/5"], Json("2026-02-02"));
    EXPECT_EQ(csv["3/5"], Json("2026-02-27"));
    // The year's arrangement reads back, and holds that year alone.
    const calendar::ArrangementParse calendar = calendar::ParseArrangementText(FileText(out + "2026年节假日安排.txt"));
    ASSERT_TRUE(calendar.arrangement) << calendar.problem;
    EXPECT_EQ(calendar.arrangement->Years(), std::vector<int>{2026});
    // With no calendar book, the packaged arrangement for 2026 supplies the 春节 break.
    EXPECT_EQ(calendar.arrangement->Find(calendar::MakeDate(2026, 2, 17)).breakName, "春节");
    EXPECT_NE(FileText(out + "说明.txt").find("2026 年 2 月"), std::string::npos);
    // No calendar book: a month without 加班说明, said as such.
    EXPECT_EQ(FileText(out + "加班说明-2026年2月.json"), calendar::OvertimeNotesMonthJson({}, 2026, 2));
}

// The package of a file that keeps a history: the entries of the month's
// records (one moved into the month by a change among them, none of the
// other months) with the head at writing, and the month's 加班说明 from the
// calendar book, each listed in the manifest. A file without a history has
// no history file.
TEST(EvidenceMonth, HistoryOfTheMonthsRecordsAndItsOvertimeNotesArePacked) {
    ScratchFolder folder;
    RecordStore store;
    OpenNewWorkLog(store, folder);
    const std::string path = folder.path("存证包.zip");
    AddMonths(store);
    // At this point the store keeps no history, so the package has no 修改记录 file.
    ASSERT_TRUE(WriteMonthEvidence(store, {MakeDateTime(2026, 2, 1), kReport, StoreHistoryJson(store), {}}, path).ok());
    EXPECT_EQ(ReadWith("zip", path)["names"].find("修改记录"), std::string::npos) << "no history kept yet";

    {
        // The book goes out of scope at the end of this block, before the package is written.
        calendar::CalendarBook book;
        ASSERT_TRUE(book.Open(folder.path("CAL.edb"))) << book.lastError();
        // This note falls in February and must be packed.
        ASSERT_TRUE(book.SetOvertimeNote(
            {calendar::MakeDate(2026, 2, 27), "张经理", calendar::OvertimeChannel::WeChat, "赶出口订单"}));
        // This note falls in March, so it must stay out of February's package.
        ASSERT_TRUE(book.SetOvertimeNote(
            {calendar::MakeDate(2026, 3, 2), "李主任", calendar::OvertimeChannel::Email, "三月的"}));
    }
    Day backdated;
    backdated.workDate = "2026-02-10";
    const WorkLogValues values = Values(backdated);
    // A backdated addition; its history entry is expected to show the kind 补录.
    ASSERT_TRUE(history::AddRecord(store, FieldValues(values.begin(), values.end()),
                                   {history::SourceKind::Backdated, history::Surface::CommandLine}));
    Day march;
    march.workDate = "2026-03-20";
    const WorkLogValues marchValues = Values(march);
    // A March record whose history entry must not appear in February's file.
    ASSERT_TRUE(history::AddRecord(store, FieldValues(marchValues.begin(), marchValues.end()), {}));
    // Record 4 (2026-03-02) moved to 2026-02-28: it belongs to February now.
    ASSERT_TRUE(store.GoTo(4));
    // Only the work date is set in this field list; the change moves the record into February.
    FieldValues moved(worklog::field::Count);
    moved[worklog::field::WorkDate] = FieldValue::OfDateTime(MakeDateTime(2026, 2, 28));
    ASSERT_TRUE(history::ModifyCurrent(store, moved, {}));
    // The head is read after the last change, so the packaged hash and entry count must equal it.
    const std::optional<history::Head> head = history::ReadHead(store);
    ASSERT_TRUE(head);

    ASSERT_TRUE(WriteMonthEvidence(
                    store, {MakeDateTime(2026, 2, 1), kReport, StoreHistoryJson(store), folder.path("CAL.edb")}, path)
                    .ok());
    Readout zip = ReadWith("zip", path);
    EXPECT_NE(zip["names"].find("\"修改记录-2026年2月.json\""), std::string::npos) << zip["names"];
    EXPECT_EQ(zip["sha256sum"], "0");
    const std::string manifest = FileText(path + ".d/manifest.sha256");
    // Each name in the manifest follows two spaces and ends the line, so the search includes both.
    for (const char* name : {"  修改记录-2026年2月.json\n", "  加班说明-2026年2月.json\n"})
        EXPECT_NE(manifest.find(name), std::string::npos) << name << "\n" << manifest;
    const std::string json = FileText(path + ".d/修改记录-2026年2月.json");
    EXPECT_NE(json.find("\"hash\":\"" + head->hash + "\""), std::string::npos) << json;
    EXPECT_NE(json.find("\"entries\":" + std::to_string(head->entries)), std::string::npos) << json;
    EXPECT_NE(json.find("\"date\":\"2026-02-10\""), std::string::npos) << json;
    EXPECT_NE(json.find("\"kind\":\"补录\""), std::string::npos) << json;
    EXPECT_NE(json.find("\"date\":\"2026-02-28\""), std::string::npos) << json;
    // The March record's entry must be left out, even though it is in the same history.
    EXPECT_EQ(json.find("2026-03-20"), std::string::npos) << "March's record is not February's\n" << json;
    const std::string notes = FileText(path + ".d/加班说明-2026年2月.json");
    EXPECT_NE(notes.find("张经理"), std::string::npos) << notes;
    EXPECT_EQ(notes.find("李主任"), std::string::npos) << notes;
}

// The arrangement the hours were counted with: a year imported into the
// calendar book takes the packaged one's place, and the dates marked by hand
// are listed.
TEST(EvidenceMonth, CalendarIsTheOneOfTheCalendarBook) {
    ScratchFolder folder;
    {
        calendar::CalendarBook book;
        ASSERT_TRUE(book.Open(folder.path("CAL.edb"))) << book.lastError();
        calendar::Arrangement imported;
        imported.source = "导入的安排.json";
        imported.AddDayOff(calendar::MakeDate(2026, 2, 16), "春节");
        imported.AddWorkday(calendar::MakeDate(2026, 2, 28), "春节");
        ASSERT_TRUE(book.ImportArrangement(imported));
        ASSERT_TRUE(book.SetHandKind(calendar::MakeDate(2026, 3, 7), calendar::DayKind::MakeupWorkday));
        ASSERT_TRUE(book.SetHandKind(calendar::MakeDate(2025, 3, 8), calendar::DayKind::MakeupWorkday));
    }
    // The year's text is built from the calendar book, where the imported arrangement replaces the
    // packaged one for 2026.
    const std::string text = YearCalendarText(2026, folder.path("CAL.edb"));
    const calendar::ArrangementParse parsed = calendar::ParseArrangementText(text);
    ASSERT_TRUE(parsed.arrangement) << parsed.problem << "\n" << text;
    // Only the imported arrangement's dates are listed; hand-marked dates appear as comment lines
    // instead.
    EXPECT_EQ(parsed.arrangement->ListedDates(),
              (std::vector<calendar::Date>{calendar::MakeDate(2026, 2, 16), calendar::MakeDate(2026, 2, 28)}));
    EXPECT_NE(parsed.arrangement->source.find("导入的安排.json"), std::string::npos) << parsed.arrangement->source;
    EXPECT_NE(text.find("# 手工标记的日期：\n# 2026-03-07 makeup_workday\n"), std::string::npos) << text;
    // A hand mark from 2025 does not belong to 2026's text.
    EXPECT_EQ(text.find("2025-03-08"), std::string::npos) << text;
    // A year no arrangement covers says so.
    EXPECT_NE(YearCalendarText(2199, folder.path("CAL.edb")).find("2199 年的节假日安排尚未载入"), std::string::npos);
}

TEST(EvidenceMonth, HistoryGivenIsPackedAndAMonthWithoutRecordsWritesNothing) {
    ScratchFolder folder;
    RecordStore store;
    OpenNewWorkLog(store, folder);
    AddMonths(store);
    const std::string path = folder.path("存证包.zip");
    // Filled by the history callback with the first and last day it is asked for.
    DateTime asked[2] = {0, 0};
    MonthEvidence month{MakeDateTime(2026, 3, 1),
                        kReport,
                        [&asked](DateTime first, DateTime last) -> std::optional<std::string> {
                            asked[0] = first;
                            asked[1] = last;
                            return "[{\"sequence\": 1}]";
                        },
                        {}};
    // A March package with 1 record, so the history callback is called.
    ASSERT_TRUE(WriteMonthEvidence(store, month, path).ok());
    // The callback receives the month's whole range, from March 1 to March 31.
    EXPECT_EQ(asked[0], MakeDateTime(2026, 3, 1));
    EXPECT_EQ(asked[1], MakeDateTime(2026, 3, 31));
    Readout zip = ReadWith("zip", path);
    EXPECT_NE(zip["names"].find("\"修改记录-2026年3月.json\""), std::string::npos) << zip["names"];
    EXPECT_EQ(zip["sha256sum"], "0");
    EXPECT_NE(FileText(path + ".d/manifest.sha256").find("  修改记录-2026年3月.json\n"), std::string::npos);

    // The old content is put back so the test can show that a failed write leaves it untouched.
    WriteFile(path, "an older package");
    month.month = MakeDateTime(2026, 4, 1);
    // April has no records, so nothing is written and kNothingToExport is returned.
    EXPECT_EQ(WriteMonthEvidence(store, month, path).error, kNothingToExport);
    EXPECT_EQ(FileText(path), "an older package");
    // The folder does not exist, so writing the package must fail.
    const Outcome unwritable =
        WriteMonthEvidence(store, {MakeDateTime(2026, 2, 1), kReport, {}, {}}, folder.path("missing/存证包.zip"));
    EXPECT_FALSE(unwritable.ok());
}

} // namespace
} // namespace qs::exchange::testing
