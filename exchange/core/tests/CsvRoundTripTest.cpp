// Records exported to CSV and imported into an empty work-log file come
// back field for field, the stamp too, in UTF-8 and in GBK.
#include <gtest/gtest.h>

#include "exchange/core/tests/ExchangeTestSupport.h"
#include "exchange/core/CsvExport.h"
#include "exchange/core/CsvImport.h"
#include "store/Gbk.h"

namespace qs::exchange::testing {
namespace {

std::vector<WorkLogValues> AwkwardRecords() {
    std::vector<Day> days(9);
    days[0].notes = "逗号,引号\"和\"\"两个\"\"";
    days[1].notes = "第一行\n第二行\r\n第三行\r最后";
    days[2].notes = std::string(512, 'x'); // a full notes field
    days[3].notes = "";
    for (int i = 0; i < 256; ++i) days[3].notes += "记"; // 512 bytes of Chinese
    days[4].name = "欧阳青松欧阳青松欧阳";               // 20 bytes: ends on a double-byte character
    days[4].clockOut = "下午五点";                       // 8 bytes in a field of 8
    days[4].clockIn = "早上八点半左右到厂里";            // 20 bytes in a field of 20
    days[5].joined = "1899-12-30";                       // the zero date
    days[5].workDate = "1899-12-30";
    days[5].stamp = "1899-12-30 00:00:00";
    days[6].name = ""; // empty texts everywhere
    days[6].company = days[6].address = days[6].clockIn = days[6].clockOut = "";
    days[7].joined = "0100-01-01"; // the ends of the date range
    days[7].workDate = "9999-12-31";
    days[7].stamp = "9999-12-31 00:00:00"; // the last value a record holds
    days[8].notes = " 前后有空格 ";
    days[8].overtimeStart = "\"18:00";
    days[8].overtimeEnd = "21:00,";
    // Texts a spreadsheet would take for formulas, and texts that already
    // start as the export's guard does.
    Day formulas;
    formulas.name = "=1+2";
    formulas.company = "+86 25 1234";
    formulas.address = "-南京";
    formulas.clockIn = "@SUM(A1)";
    formulas.clockOut = "\t08:00";
    formulas.overtimeStart = "\r18:00";
    formulas.overtimeEnd = "'=";
    formulas.notes = "''+cmd|' /C calc'!A0";
    days.push_back(formulas);
    Day apostrophes;
    apostrophes.name = "'";
    apostrophes.company = "''";
    apostrophes.address = "'南京";
    apostrophes.clockIn = "a=b";
    apostrophes.clockOut = "-";
    apostrophes.overtimeStart = "'\t";
    apostrophes.notes = "'''@";
    days.push_back(apostrophes);
    std::vector<WorkLogValues> records;
    for (const Day& day : days) records.push_back(Values(day));
    return records;
}

class CsvRoundTrip : public ::testing::Test {
protected:
    // Exports, imports the file into a new work-log file and reads it back.
    std::vector<WorkLogValues> roundTrip(const std::vector<WorkLogValues>& records, bool asGbk) {
        const std::string csv = folder.path("records.csv");
        EXPECT_TRUE(WriteCsv(records, csv).ok());
        std::string bytes = FileText(csv);
        Encoding encoding = Encoding::Utf8;
        if (asGbk) {
            GbkResult gbk = Utf8ToGbk(bytes.substr(3));
            EXPECT_TRUE(gbk.exact);
            bytes = gbk.text;
            encoding = Encoding::Gbk;
        }
        EXPECT_EQ(GuessEncoding(bytes), asGbk ? EncodingGuess::Gbk : EncodingGuess::Utf8);
        RecordStore store;
        OpenNewWorkLog(store, folder, asGbk ? "gbk.edb" : "utf8.edb");
        const ImportPreview preview = PreviewImport(bytes, encoding, ExistingWorkDays(store));
        EXPECT_FALSE(preview.hasErrors()) << preview.error;
        EXPECT_TRUE(preview.problems.empty()) << preview.problems.front().text;
        EXPECT_TRUE(AddRowsToStore(store, preview, true)) << LastErrorCode();
        return ReadRecords(store);
    }

    ScratchFolder folder;
};

TEST_F(CsvRoundTrip, AwkwardRecordsComeBackFieldForField) {
    const auto records = AwkwardRecords();
    for (bool asGbk : {false, true}) {
        SCOPED_TRACE(asGbk ? "GBK" : "UTF-8");
        const auto back = roundTrip(records, asGbk);
        ASSERT_EQ(back.size(), records.size());
        for (std::size_t n = 0; n < records.size(); ++n)
            for (int field = 0; field < column::Count; ++field)
                EXPECT_EQ(back[n][field], records[n][field]) << "record " << n + 1 << ", field " << field + 1;
    }
}

TEST_F(CsvRoundTrip, FileStartsWithByteOrderMarkAndChineseHeader) {
    const std::string csv = folder.path("records.csv");
    ASSERT_TRUE(WriteCsv({Values(Day{})}, csv).ok());
    const std::string text = FileText(csv);
    EXPECT_EQ(text.substr(0, 3), "\xEF\xBB\xBF");
    EXPECT_EQ(text.substr(3, text.find("\r\n") - 3),
              "\"姓名\",\"公司名称\",\"公司地址\",\"入厂时间\",\"上班日期\",\"上班时间\",\"下班时间\","
              "\"加班开始\",\"加班结束\",\"工作备注\",\"时间\"");
    EXPECT_NE(text.find("\"2008-03-01\",\"2010-05-24\",\"08:00\""), std::string::npos);
    EXPECT_NE(text.find("\"2010-05-24 18:02:07\"\r\n"), std::string::npos);
}

} // namespace
} // namespace qs::exchange::testing
