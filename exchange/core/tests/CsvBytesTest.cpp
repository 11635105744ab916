// The exact bytes of an exported CSV file, against a file written by an
// earlier build of the export: changes made for speed must not change a
// byte, whatever the records hold, nor where the writer's blocks fall.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "exchange/core/tests/ExchangeTestSupport.h"
#include "exchange/core/CsvExport.h"
#include "exchange/core/CsvLayout.h"
#include "reports/core/WorkDay.h"
#include "store/Gbk.h"

namespace qs::exchange::testing {
namespace {

// Records that reach every path of the writer: quotes, commas and line
// ends in Chinese text, empty and full fields, bytes GBK does not decode,
// and dates out of range, before day zero or not a number.
std::vector<WorkLogValues> SampleRecords() {
    std::vector<WorkLogValues> records;
    Day day;
    records.push_back(Values(day));
    day.notes = "逗号,引号\"和\"\"两个\"\"，\r\n第二行\n第三行\r最后";
    day.overtimeStart = "\"18:00";
    day.overtimeEnd = "21:00,";
    records.push_back(Values(day));
    day = Day{};
    day.name = day.company = day.address = day.clockIn = day.clockOut = "";
    day.notes = std::string(512, 'x');
    records.push_back(Values(day));
    day = Day{};
    day.notes.clear();
    for (int i = 0; i < 256; ++i) day.notes += "记";
    day.name = "欧阳青松欧阳青松欧阳";
    records.push_back(Values(day));

    WorkLogValues odd = Values(Day{});
    odd[column::Name].text = "\xd0\xd5\xd0";                // a lead byte cut off at the end
    odd[column::CompanyName].text = "\x81\x20\x80\xff\xa1"; // refused pairs and bytes
    odd[column::CompanyAddress].text = "\xd0\"\xd5\"";      // a lead byte before a quote
    odd[column::DateJoined].dateTime = std::nan("");
    odd[column::WorkDate].dateTime = -1.25;
    odd[column::Modified].dateTime = kMaxDateTime + 100;
    records.push_back(odd);
    odd[column::DateJoined].dateTime = kMinDateTime - 5;
    odd[column::WorkDate].dateTime = MakeDateTime(1999, 12, 31, 23, 59, 59) + 0.6 / 86400;
    odd[column::Modified].dateTime = MakeDateTime(1999, 12, 31, 23, 59, 59) + 0.6 / 86400;
    records.push_back(odd);
    odd[column::Modified].dateTime = -0.5;
    records.push_back(odd);
    return records;
}

std::string Expected() { return FileText(QS_EXCHANGE_TEST_DATA "/sample-export.csv"); }

TEST(CsvBytes, SampleRecordsAsTheEarlierExportWroteThem) {
    ScratchFolder folder;
    const std::string path = folder.path("sample.csv");
    ASSERT_TRUE(WriteCsv(SampleRecords(), path).ok());
    EXPECT_EQ(FileText(path), Expected());
}

// Enough rows for the text to be converted and written in several blocks:
// the file is the header and the sample's rows over and over.
TEST(CsvBytes, ManyRowsAreTheSampleRowsRepeated) {
    const std::string sample = Expected();
    const std::size_t bodyStart = sample.find("\r\n") + 2;
    std::vector<WorkLogValues> records;
    std::string expected = sample.substr(0, bodyStart);
    for (int i = 0; i < 1200; ++i) {
        for (const WorkLogValues& record : SampleRecords()) records.push_back(record);
        expected += sample.substr(bodyStart);
    }
    ScratchFolder folder;
    const std::string path = folder.path("many.csv");
    ASSERT_TRUE(WriteCsv(records, path).ok());
    const std::string written = FileText(path);
    ASSERT_GT(written.size(), 2500000u); // three blocks of 1 MB
    EXPECT_TRUE(written == expected)
        << "the files differ from byte "
        << std::mismatch(written.begin(), written.end(), expected.begin(), expected.end()).first - written.begin();
}

// The export converts the stored texts straight into its rows rather than
// through a work day (no copy of each text on the way), and must write the
// text the work day holds: broken GBK dropped as the one conversion drops
// it, and the formula guard decided on the text as written, so that a
// formula behind a byte that does not decode still gets its apostrophe.
TEST(CsvBytes, EachTextIsTheWorkDaysText) {
    const std::string texts[] = {
        "\xd0\xd5\xd0",         // a lead byte cut off at the end
        "\xd0\"\xd5\"",         // a lead byte before a quote
        "\x81\x20\x80\xff\xa1", // refused pairs and bytes
        "\x81=1+1",             // a formula behind a byte that does not decode
        "'\xff-2",              // … and behind an apostrophe
        "\xd0\xd5=1",           // a character before a formula sign: no formula
        "\xd0\"=1",             // a quote first: no formula
        "=1",
    };
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        WorkLogValues values = Values(Day{});
        values[column::Notes].text = text;
        reports::WorkDay day;
        ASSERT_TRUE(reports::WorkDayDecoder().Decode(1, values, day));
        std::string cell = "\"";
        if (NeedsFormulaGuard(day.notes)) cell += '\'';
        for (char c : day.notes) cell += c == '"' ? std::string(2, c) : std::string(1, c);
        cell += "\",\"2010-05-24 18:02:07\"\r\n"; // and the stamp

        ScratchFolder folder;
        const std::string path = folder.path("one.csv");
        ASSERT_TRUE(WriteCsv(std::vector<WorkLogValues>{values}, path).ok());
        const std::string written = FileText(path);
        ASSERT_GE(written.size(), cell.size());
        EXPECT_EQ(written.substr(written.size() - cell.size()), cell);
        EXPECT_EQ(written[written.size() - cell.size() - 1], ','); // the cell is the whole field
    }
}

} // namespace
} // namespace qs::exchange::testing
