/*
 * Implements the exchange test helpers. They build work-log field values from UTF-8 Day texts,
 * create and open a work-log file, and read its records back. They also run the Python readers and
 * split their tab-separated output into a map, and provide small file and JSON-quoting utilities.
 * Values reads dates through the same ReadDate and ReadStamp the import uses, so each Day date and
 * stamp must be a text those readers accept.
 */
#include "exchange/core/tests/ExchangeTestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>

#include "exchange/core/CsvLayout.h"
#include "store/Gbk.h"
#include "store/RecordFiles.h"

namespace qs::exchange::testing {

WorkLogValues Values(const Day& day) {
    // Dereferences the reader's result, so a date the reader refuses cannot be used in a Day.
    const auto date = [](const std::string& text) { return FieldValue::OfDateTime(*ReadDate(text)); };
    // Texts are stored in GBK, so each UTF-8 text is converted before it becomes a field.
    const auto text = [](const std::string& utf8) { return FieldValue::OfText(Gbk(utf8)); };
    // The order of this list is the column order; the work date is the fifth entry.
    return {text(day.name),
            text(day.company),
            text(day.address),
            date(day.joined),
            date(day.workDate),
            text(day.clockIn),
            text(day.clockOut),
            text(day.overtimeStart),
            text(day.overtimeEnd),
            text(day.notes),
            FieldValue::OfDateTime(*ReadStamp(day.stamp))};
}

void OpenNewWorkLog(RecordStore& store, const ScratchFolder& folder, const std::string& fileName) {
    const std::string path = folder.path(fileName);
    // An ASSERT here returns from this helper only; callers that go on will meet an unopened
    // store.
    ASSERT_TRUE(CreateRecordFile(store, path, WorkLogFields(), kWorkLogAlias)) << LastErrorMessage();
    ASSERT_TRUE(store.Open(path, kWorkLogAlias, AccessPassword())) << LastErrorCode();
}

std::vector<WorkLogValues> ReadRecords(RecordStore& store) {
    std::vector<WorkLogValues> records;
    store.ReadAll([&](const RecordStore::RecordRead& read) {
        // Each record's read code must be 0, but the record is kept either way, so the counts
        // still line up.
        EXPECT_EQ(read.code, 0) << "record " << read.recordNumber;
        records.push_back(read.values);
        return true;
    });
    return records;
}

Readout ReadWith(const std::string& reader, const std::string& path) {
    // The 2>&1 sends the reader's error output into `output`, so a failure shows its message in
    // the test log.
    const std::string command = QS_PYTHON " '" QS_EXCHANGE_READERS "' " + reader + " '" + path + "' 2>&1";
    std::FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) {
        ADD_FAILURE() << "cannot run " << command;
        return {};
    }
    std::string output;
    std::array<char, 4096> buffer;
    while (std::size_t n = std::fread(buffer.data(), 1, buffer.size(), pipe)) output.append(buffer.data(), n);
    // A non-zero exit fails the test, yet the output is still parsed and returned.
    const int status = pclose(pipe);
    EXPECT_EQ(status, 0) << command << "\n" << output;
    Readout readout;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) {
        const auto tab = line.find('\t');
        // The key is the text before the first tab and the value is everything after it. Lines
        // without a tab are dropped, and a repeated key keeps its last value.
        if (tab != std::string::npos) readout[line.substr(0, tab)] = line.substr(tab + 1);
    }
    return readout;
}

// Escapes only quote, backslash, newline, carriage return and tab; every other byte, including
// UTF-8 sequences, is copied unchanged.
std::string Json(const std::string& utf8) {
    std::string json = "\"";
    for (char c : utf8) {
        switch (c) {
            case '"':
                json += "\\\"";
                break;
            case '\\':
                json += "\\\\";
                break;
            case '\n':
                json += "\\n";
                break;
            case '\r':
                json += "\\r";
                break;
            case '\t':
                json += "\\t";
                break;
            default:
                json += c;
        }
    }
    return json + "\"";
}

std::string FileText(const std::string& path) {
    // Binary mode keeps CRLF line ends and the byte order mark exactly as written.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteFile(const std::string& path, const std::string& bytes) {
    // Opening the stream truncates any existing file, which is how the tests put an older package
    // in place.
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

} // namespace qs::exchange::testing
