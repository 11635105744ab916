// Reading CSV for import: which rows would be added, every problem by line
// and column, the encodings, and files that are no work log at all.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>

#include "exchange/core/tests/ExchangeTestSupport.h"
#include "exchange/core/CsvImport.h"
#include "exchange/core/CsvLayout.h"
#include "history/core/History.h"
#include "store/Gbk.h"

namespace qs::exchange::testing {
namespace {

const std::string kHeader =
    "姓名,公司名称,公司地址,入厂时间,上班日期,上班时间,下班时间,加班开始,加班结束,工作备注,时间\r\n";

std::string Row(const std::string& workDate = "2010-05-24", const std::string& notes = "备注",
                const std::string& name = "王小明") {
    return name + ",青松机械厂,南京,2008-03-01," + workDate + ",08:00,17:30,,," + notes + ",2010-05-24 18:02:07\r\n";
}

ImportPreview Preview(const std::string& utf8, const WorkDays& existing = {}) {
    return PreviewImport(utf8, Encoding::Utf8, existing);
}

TEST(CsvImport, ProblemsByLineAndColumn) {
    struct Case {
        const char* what;
        std::string body; // after the header, which is line 1
        int line, column;
        bool rejects;
        const char* says;
    };
    const Case cases[] = {
        {"a date that is not a date", Row("2010-02-30"), 2, 5, true, "“2010-02-30”不是日期"},
        {"a stamp that is not a stamp", "王,公司,地址,2008-03-01,2010-05-24,08:00,17:30,,,备注,昨天\r\n", 2, 11, true,
         "“昨天”不是日期时间"},
        {"too few columns", Row() + "王小明,青松机械厂\r\n", 3, 0, true, "有 2 列，应为 11 列"},
        {"too many columns: refused at the first field beyond", Row() + Row() + "a,b,c,d,e,f,g,h,i,j,k,l,m\r\n", 4, 12,
         true, "第 4 行，第 12 列：多于 11 列，应为 11 列"},
        {"characters GBK cannot hold, each named once", Row("2010-05-24", "好😀再🎉见😀"), 2, 10, true,
         "字符“😀”“🎉”无法用 GBK 保存"},
        {"a name longer than its field is cut between characters", Row("2010-05-24", "", "欧阳青松欧阳青松欧阳青"), 2,
         1, false, "已按整字截断为“欧阳青松欧阳青松欧阳”"},
        {"a cut that would split a character", Row("2010-05-24", "", "a欧阳青松欧阳青松欧阳"), 2, 1, false,
         "已按整字截断为“a欧阳青松欧阳青松欧”"},
        {"line numbers count the line breaks inside notes", Row("2010-05-24", "\"一\n二\n三\"") + Row("2010-05-32"), 5,
         5, true, "不是日期"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ImportPreview preview = Preview(kHeader + c.body);
        ASSERT_TRUE(preview.error.empty()) << preview.error;
        ASSERT_EQ(preview.problems.size(), 1u);
        const ImportProblem& problem = preview.problems[0];
        EXPECT_EQ(problem.line, c.line);
        EXPECT_EQ(problem.column, c.column);
        EXPECT_EQ(problem.rejectsRow, c.rejects);
        EXPECT_NE(problem.text.find(c.says), std::string::npos) << problem.text;
        // rfind at position 0 only matches at the start, so the text must begin with "第 N 行".
        EXPECT_EQ(problem.text.rfind("第 " + std::to_string(c.line) + " 行", 0), 0u) << problem.text;
        // hasErrors holds exactly when the single problem rejects its row.
        EXPECT_EQ(preview.hasErrors(), c.rejects);
    }
}

// Shapes of files that would once fill the memory with fields: each row is
// refused at its twelfth field, and what comes after the row is read on.
TEST(CsvImport, RowsOfCountlessFieldsAreRefusedAtTheFirstFieldBeyond) {
    struct Case {
        const char* what;
        std::string body; // after the header, which is line 1
        int line;         // of the first refused row
        std::size_t rows;
    };
    const Case cases[] = {
        {"four megabytes of commas", std::string(4u << 20, ','), 2, 1},
        {"empty quoted fields",
         [] {
             std::string body;
             for (int i = 0; i < 500000; ++i) body += "\"\",";
             return body;
         }(),
         2, 1},
        {"long rows of commas line after line",
         Row() + std::string(100000, ',') + "\n" + std::string(70000, ',') + "\r\n" + Row("2010-05-25"), 3, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ImportPreview preview = Preview(kHeader + c.body);
        ASSERT_TRUE(preview.error.empty()) << preview.error;
        EXPECT_EQ(preview.rows.size(), c.rows);
        EXPECT_EQ(preview.rejected, c.rows == 1 ? 1 : 2);
        ASSERT_FALSE(preview.problems.empty());
        EXPECT_EQ(preview.problems[0].line, c.line);
        EXPECT_EQ(preview.problems[0].column, 12);
        // A refused row yields one problem, not one per field beyond the eleventh, so problems
        // match refused rows.
        EXPECT_EQ(preview.problemCount, static_cast<std::size_t>(preview.rejected));
    }
}

// A line longer than the reader takes at once keeps the line numbers of
// the rows after it, and the reader tells its progress within it.
TEST(CsvImport, LongLinesAreReadInPiecesWithProgress) {
    const std::string note = "\"" + std::string(300000, 'x') + "\n" + std::string(2u << 20, 'y') + "\"";
    const std::string bytes = kHeader + Row("2010-05-24", note) + Row("2010-05-32");
    std::vector<std::size_t> told;
    // The progress callback gets bytes done and the total; returning true lets reading go on.
    const ImportPreview preview = PreviewImport(bytes, Encoding::Utf8, {}, [&](std::size_t done, std::size_t total) {
        EXPECT_EQ(total, bytes.size());
        told.push_back(done);
        return true;
    });
    ASSERT_EQ(preview.problems.size(), 2u);
    EXPECT_EQ(preview.problems[0].line, 2) << "the cut note";
    EXPECT_EQ(preview.problems[1].line, 4) << "the date after the note of two lines";
    EXPECT_EQ(preview.problems[1].column, 5);
    ASSERT_GE(told.size(), 2u);
    EXPECT_TRUE(std::is_sorted(told.begin(), told.end()));
    // Every report comes before the end, so the last one is below the total.
    EXPECT_LT(told.back(), bytes.size());

    // Asked to stop, the reader stops and keeps nothing.
    int calls = 0;
    // The callback returns true on its first call and false on its second, so the reader must stop
    // after exactly two calls.
    const ImportPreview stopped =
        PreviewImport(bytes, Encoding::Utf8, {}, [&](std::size_t, std::size_t) { return ++calls < 2; });
    EXPECT_EQ(calls, 2);
    EXPECT_TRUE(stopped.cancelled);
    // A cancelled preview counts as having errors, so nothing can be committed from it.
    EXPECT_TRUE(stopped.hasErrors());
    EXPECT_TRUE(stopped.rows.empty());
    EXPECT_TRUE(RecordsToAdd(stopped, false).empty());
}

// The limit counts rows: a header, empty lines and the line end after the
// last row do not count.
TEST(CsvImport, TheRowLimitCountsRowsOnly) {
    std::string rows;
    // Reserving ahead spares the many reallocations of appending 100000 rows.
    rows.reserve(kImportRowLimit * 100);
    for (std::size_t i = 0; i < kImportRowLimit; ++i) rows += Row();
    std::string withoutLastLineEnd = rows;
    // Drops the two bytes "\r\n" after the last row.
    withoutLastLineEnd.resize(rows.size() - 2);
    struct Case {
        const char* what;
        std::string bytes;
        bool accepted;
    };
    // The last two cases have no header, so every line is a row. The "x" is a malformed extra row,
    // and the limit refuses the file whatever its fields hold.
    const Case cases[] = {
        {"header, the most rows and an empty last line", kHeader + rows + "\r\n", true},
        {"the most rows without a line end after the last", withoutLastLineEnd, true},
        {"one row more", rows + Row(), false},
        {"one row more without a line end", rows + "x", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ImportPreview preview = Preview(c.bytes);
        EXPECT_EQ(preview.error.empty(), c.accepted) << preview.error;
        // A file refused for its row count keeps no rows at all.
        EXPECT_EQ(preview.rows.size(), c.accepted ? kImportRowLimit : 0u);
        if (!c.accepted) {
            EXPECT_NE(preview.error.find("超过 100000 行"), std::string::npos) << preview.error;
        }
    }
}

// Long texts are turned into GBK a piece at a time: the pieces never
// split a character, and a fault far into the text is still found.
TEST(CsvImport, LongTextsAreMeasuredCutAndCheckedWhole) {
    // 100000 characters are 300000 UTF-8 bytes but 200000 GBK bytes, which is the length the
    // message gives. "cut" is 256 characters, 512 GBK bytes, the size of the notes field.
    std::string chinese;
    for (int i = 0; i < 100000; ++i) chinese += "记";
    std::string cut;
    for (int i = 0; i < 256; ++i) cut += "记";
    std::string late = chinese;
    // 3000 UTF-8 bytes from the end is 1000 characters before the end, so the fault lies in the
    // last pieces converted.
    late.insert(late.size() - 3000, "😀");
    struct Case {
        const char* what;
        std::string notes;
        Encoding encoding;
        const char* says;
        std::string kept; // UTF-8; empty when the row is refused
    };
    const Case cases[] = {
        {"UTF-8", chinese, Encoding::Utf8, "长 200000 字节", cut},
        {"GBK", chinese, Encoding::Gbk, "长 200000 字节", cut},
        {"GBK, a byte off the even pieces", "a" + chinese, Encoding::Gbk, "长 200001 字节",
         "a" + cut.substr(0, cut.size() - 3)},
        {"UTF-8, a character GBK cannot hold near the end", late, Encoding::Utf8, "字符“😀”无法用 GBK 保存", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string file = kHeader + Row("2010-05-24", c.notes);
        // The GBK case converts the whole file, header included, before reading it.
        const ImportPreview preview = PreviewImport(c.encoding == Encoding::Gbk ? Gbk(file) : file, c.encoding, {});
        ASSERT_EQ(preview.problems.size(), 1u);
        EXPECT_NE(preview.problems[0].text.find(c.says), std::string::npos) << preview.problems[0].text;
        EXPECT_EQ(preview.problems[0].column, 10);
        const auto records = RecordsToAdd(preview, true);
        ASSERT_EQ(records.size(), c.kept.empty() ? 0u : 1u);
        if (!c.kept.empty()) {
            // Stored texts are GBK, so the expected UTF-8 is converted before comparing.
            EXPECT_EQ((*records[0][column::Notes]).text, Gbk(c.kept));
        }
    }
}

TEST(CsvImport, CutTextIsStoredCutAndTheRowKept) {
    // 600 ASCII bytes are cut to the 512 of the notes field. A cut only warns, so the row is kept.
    const ImportPreview preview = Preview(kHeader + Row("2010-05-24", std::string(600, 'z')));
    const auto records = RecordsToAdd(preview, true);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ((*records[0][column::Notes]).text, std::string(512, 'z'));
}

TEST(CsvImport, RowsOnAWorkDateThatHasARecordAreMarkedAndAddedOnlyOnRequest) {
    // WorkDays holds each existing work date as the integer day of its DateTime.
    const WorkDays existing{static_cast<std::int64_t>(MakeDateTime(2010, 5, 24))};
    const ImportPreview preview = Preview(kHeader + Row("2010-05-24") + Row("2010-05-25"), existing);
    ASSERT_EQ(preview.rows.size(), 2u);
    EXPECT_EQ(preview.rows[0].state, RowState::SameWorkDate);
    EXPECT_EQ(preview.rows[1].state, RowState::Add);
    EXPECT_EQ(preview.sameWorkDate, 1);
    // true skips the row on an existing work date; false adds it as well.
    EXPECT_EQ(RecordsToAdd(preview, true).size(), 1u);
    EXPECT_EQ(RecordsToAdd(preview, false).size(), 2u);
}

// The commit appends, in file order, exactly the rows the preview says it
// adds; a file with errors adds none.
TEST(CsvImport, TheCommitAppendsTheRowsThePreviewAdds) {
    const WorkDays existing{static_cast<std::int64_t>(MakeDateTime(2010, 5, 24))};
    // The file order is 26, 24, 25, and the 24th already has a record, so skipping leaves 26 then
    // 25.
    const ImportPreview preview =
        Preview(kHeader + Row("2010-05-26") + Row("2010-05-24") + Row("2010-05-25"), existing);
    const struct {
        bool skipSameWorkDate;
        std::vector<DateTime> workDates;
    } cases[] = {
        {true, {MakeDateTime(2010, 5, 26), MakeDateTime(2010, 5, 25)}},
        {false, {MakeDateTime(2010, 5, 26), MakeDateTime(2010, 5, 24), MakeDateTime(2010, 5, 25)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.skipSameWorkDate ? "skipping" : "not skipping");
        ScratchFolder folder;
        RecordStore store;
        OpenNewWorkLog(store, folder);
        // LastErrorCode is printed only when the commit fails.
        ASSERT_TRUE(AddRowsToStore(store, preview, c.skipSameWorkDate)) << LastErrorCode();
        std::vector<DateTime> workDates;
        for (const WorkLogValues& record : ReadRecords(store))
            workDates.push_back(record[worklog::field::WorkDate].dateTime);
        EXPECT_EQ(workDates, c.workDates);
    }

    ScratchFolder folder;
    RecordStore store;
    OpenNewWorkLog(store, folder);
    const ImportPreview broken = Preview(kHeader + Row() + "王\"小明,青松\r\n" + Row());
    ASSERT_FALSE(broken.error.empty());
    AddRowsToStore(store, broken, false);
    EXPECT_EQ(store.RecordCount(), 0);
}

// The rows go into the history as one change, each entry naming the file,
// its SHA-256 and the stamp its row gave.
TEST(CsvImport, TheCommitIsOneChangeOfTheHistoryWithTheFileAndEachRowsStamp) {
    const std::string bytes = kHeader + Row("2010-05-26") + Row("2010-05-25");
    const ImportPreview preview = Preview(bytes);
    ScratchFolder folder;
    RecordStore store;
    OpenNewWorkLog(store, folder);
    ASSERT_TRUE(AddRowsToStore(store, preview, true, ImportSource("/某处/旧记录.csv", bytes)));
    const std::optional<std::vector<history::Entry>> entries = history::ReadAll(store);
    ASSERT_TRUE(entries);
    // Entry 0 is 起始. Both imported rows share change number 2, which makes them one change.
    ASSERT_EQ(entries->size(), 3u); // 起始 and the two rows
    for (std::size_t i = 1; i < entries->size(); ++i) {
        const history::Entry& entry = (*entries)[i];
        EXPECT_EQ(entry.change, 2);
        EXPECT_EQ(entry.source.kind, history::SourceKind::Imported);
        // Only the file's own name is recorded, not its folder.
        EXPECT_EQ(entry.source.fileName, "旧记录.csv");
        EXPECT_EQ(entry.source.fileSha256, history::HashOf(bytes));
        // The stamp is the row's eleventh column, which Row always sets to this value.
        EXPECT_EQ(entry.source.stamp, "2010-05-24 18:02:07");
    }
    // Entries follow the file's order, so the first added entry is the first row, the 26th.
    EXPECT_EQ((*entries)[1].workDate, "2010-05-26");
}

TEST(CsvImport, WithoutHeaderEveryLineIsARecord) {
    const ImportPreview preview = Preview(Row() + Row("2010-05-25"));
    EXPECT_EQ(preview.rows.size(), 2u);
    EXPECT_FALSE(preview.hasErrors());
}

TEST(CsvImport, OneBadLineAmongAThousandGoodOnesStopsTheImport) {
    std::string body;
    for (int i = 0; i < 1000; ++i) body += Row(i == 500 ? "2010-05-xx" : "2010-05-24");
    const ImportPreview preview = Preview(kHeader + body);
    // The refused row still counts among the 1000 rows, but one rejection stops the import.
    EXPECT_EQ(preview.rows.size(), 1000u);
    EXPECT_EQ(preview.rejected, 1);
    EXPECT_TRUE(preview.hasErrors());
    ASSERT_EQ(preview.problems.size(), 1u);
    EXPECT_EQ(preview.problems[0].line, 502);
}

TEST(CsvImport, BrokenQuotesRefuseTheFileWithTheirLine) {
    const ImportPreview preview = Preview(kHeader + Row() + "王\"小明,青松\r\n" + Row());
    EXPECT_TRUE(preview.hasErrors());
    EXPECT_NE(preview.error.find("第 3 行"), std::string::npos) << preview.error;
    EXPECT_TRUE(RecordsToAdd(preview, false).empty());

    // A quote opened in the notes and never closed is a file error, not a row problem.
    const ImportPreview open = Preview(kHeader + Row("2010-05-24", "\"never closed"));
    EXPECT_FALSE(open.error.empty());
}

TEST(CsvImport, FilesThatAreNoWorkLog) {
    ScratchFolder folder;
    struct Case {
        const char* name;
        std::string bytes;
        const char* says;
    };
    std::string binary(4096, '\0');
    // Multiples of 7 cut to a byte give NULs and control bytes no text file holds.
    for (std::size_t i = 0; i < binary.size(); ++i) binary[i] = static_cast<char>(i * 7);
    const Case cases[] = {
        {"empty.csv", "", "文件是空的"},
        {"bom-only.csv", "\xEF\xBB\xBF", "文件是空的"},
        {"binary.csv", binary, "不是 CSV 文本文件"},
        {"huge.csv", std::string(50u << 20, 'a'), "超过导入的上限"},
    };
    for (const Case& c : cases) {
        WriteFile(folder.path(c.name), c.bytes);
        const LoadedFile file = LoadImportFile(folder.path(c.name));
        EXPECT_NE(file.error.find(c.says), std::string::npos) << c.name << ": " << file.error;
    }
    // A path that does not exist cannot be opened.
    EXPECT_NE(LoadImportFile(folder.path("none.csv")).error.find("无法打开"), std::string::npos);
    // A folder is said to be one, not given a size; a pipe is not waited on.
    EXPECT_EQ(LoadImportFile(folder.folder()).error, "“" + folder.folder() + "”是一个文件夹，不是要导入的文件");
    // mkfifo makes a named pipe; loading must return its error rather than block reading it.
    ASSERT_EQ(::mkfifo(folder.path("pipe.csv").c_str(), 0600), 0);
    EXPECT_EQ(LoadImportFile(folder.path("pipe.csv")).error, "“" + folder.path("pipe.csv") + "”不是普通文件，无法导入");
    // Under the size limit but far more rows than any work log: refused
    // before the rows fill the memory.
    std::string lines;
    // Short lines keep the file far under the size limit, so the row count alone refuses it.
    for (std::size_t i = 0; i < kImportRowLimit + 5; ++i) lines += "x\n";
    EXPECT_NE(Preview(lines).error.find("超出导入的上限"), std::string::npos);
    // A header alone leaves no records, which is an error of its own.
    EXPECT_EQ(Preview(kHeader).error, "文件中没有记录");
}

TEST(CsvImport, EncodingGuesses) {
    const std::string chinese = "王小明,青松机械厂\r\n";
    struct Case {
        std::string bytes;
        EncodingGuess guess;
    };
    const Case cases[] = {
        {"\xEF\xBB\xBF" + chinese, EncodingGuess::Utf8},
        {chinese, EncodingGuess::Utf8},
        {Gbk(chinese), EncodingGuess::Gbk},
        {"plain ascii,only\r\n", EncodingGuess::Utf8},
        {"\xD6\xD0\xCE\xC4\xFF\xFF", EncodingGuess::Unclear}, // neither reads it whole
        {"文中", EncodingGuess::Unclear},                     // its UTF-8 bytes are GBK pairs too
    };
    // On failure the bytes are streamed out to show which case failed.
    for (const Case& c : cases) EXPECT_EQ(GuessEncoding(c.bytes), c.guess) << c.bytes;
}

TEST(CsvImport, GbkFileWithTheWrongEncodingChosenShowsProblemsNotGarbage) {
    // GBK bytes read as UTF-8 give problems that suggest checking the encoding, rather than rows
    // of garbled text.
    const ImportPreview preview = PreviewImport(Gbk(kHeader + Row()), Encoding::Utf8, {});
    EXPECT_TRUE(preview.hasErrors());
    ASSERT_FALSE(preview.problems.empty());
    EXPECT_NE(preview.problems[0].text.find("检查文件的编码"), std::string::npos) << preview.problems[0].text;
}

TEST(CsvImport, CutGbkNeverEndsInHalfACharacter) {
    // The result is 6 bytes: "a"(1) 中(2) 文(2) "b"(1). At 2 bytes 中 would split, leaving "a". At 3
    // the cut keeps "a中", and at 4 byte 4 starts 文, so it is still "a中". 99 keeps the whole text.
    const std::string text = Gbk("a中文b");
    EXPECT_EQ(CutGbk(text, 2), "a");
    EXPECT_EQ(CutGbk(text, 3), Gbk("a中"));
    EXPECT_EQ(CutGbk(text, 4), Gbk("a中"));
    EXPECT_EQ(CutGbk(text, 99), text);
}

// A time too long for its field would be counted as another time if it
// were cut ("下午5点半" as 下午5点): it goes in as its short form, or keeps
// its row out when it reads as no time at all. The file written holds no
// cut time.
TEST(CsvImport, ATimeTooLongForItsFieldIsShortenedOrAnErrorNeverCut) {
    // The row varies only clock-out (column 7) and overtime end (column 9); overtime start is
    // fixed at 18:00 and the notes are empty.
    const auto rowWithTimes = [](const std::string& clockOut, const std::string& overtimeEnd) {
        return "王小明,青松机械厂,南京,2008-03-01,2010-05-24,08:00," + clockOut + ",18:00," + overtimeEnd +
               ",,2010-05-24 18:02:07\r\n";
    };
    struct Case {
        const char* what;
        std::string clockOut, overtimeEnd;
        bool rejects;
        const char* storedOut;
        const char* storedEnd;
        const char* says;
    };
    // The readable times are stored in short forms that fit the field, such as "17:30" or
    // "次日1:30". "下午5点多一点" reads as no time at all and refuses its row.
    const Case cases[] = {
        {"readable clock-out", "下午5点半", "20:00", false, "17:30", "20:00", "已写为同一时间的短式“17:30”"},
        {"readable overtime end", "17:00", "晚上9点半", false, "17:00", "21:30", "短式“21:30”"},
        {"next day kept", "17:00", "次日凌晨1点半", false, "17:00", "次日1:30", "短式“次日1:30”"},
        {"unreadable", "下午5点多一点", "20:00", true, "", "", "又不是能识别的时间"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ImportPreview preview = Preview(kHeader + rowWithTimes(c.clockOut, c.overtimeEnd));
        ASSERT_EQ(preview.problems.size(), 1u);
        EXPECT_EQ(preview.problems[0].rejectsRow, c.rejects);
        EXPECT_EQ(preview.hasErrors(), c.rejects);
        EXPECT_NE(preview.problems[0].text.find(c.says), std::string::npos) << preview.problems[0].text;
        // false adds every row, since here no existing work date could mark one.
        const std::vector<FieldValues> added = RecordsToAdd(preview, false);
        if (c.rejects) {
            EXPECT_TRUE(added.empty());
            continue;
        }
        ASSERT_EQ(added.size(), 1u);
        EXPECT_EQ(added[0][column::ClockOut]->text, Gbk(c.storedOut));
        EXPECT_EQ(added[0][column::OvertimeEnd]->text, Gbk(c.storedEnd));
    }
}

} // namespace
} // namespace qs::exchange::testing
