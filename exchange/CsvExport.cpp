#include "exchange/CsvExport.h"

#include <csv.h>

#include "exchange/CsvLayout.h"
#include "store/Gbk.h"

namespace qs::exchange {
namespace {

// Appends one field, quoted by libcsv, and the separator after it.
void appendField(std::string& row, std::string_view text, bool last) {
    const std::size_t at = row.size();
    row.resize(at + text.size() * 2 + 2);
    const std::size_t written = csv_write(row.data() + at, row.size() - at, text.data(), text.size());
    row.resize(at + written);
    row += last ? "\r\n" : ",";
}

// The rows are built in GBK, as the texts are stored, and turned into UTF-8
// a block of whole rows at a time: one conversion per block instead of one
// per field. Quotes, commas and line ends are ASCII and never the second
// byte of a GBK character, so quoting the GBK bytes quotes the text.
void appendRecord(std::string& rows, const WorkLogValues& record) {
    for (int i = 0; i < column::Count; ++i) {
        const FieldValue& value = record[i];
        const bool last = i + 1 == column::Count;
        switch (i) {
            case column::DateJoined:
            case column::WorkDate:
                appendField(rows, DateText(value.dateTime), last);
                break;
            case column::Modified:
                appendField(rows, StampText(value.dateTime), last);
                break;
            default:
                appendField(rows, value.text, last);
        }
    }
}

bool flush(std::string& gbkRows, std::FILE* out) {
    const std::string utf8 = GbkToUtf8(gbkRows).text;
    gbkRows.clear();
    return std::fwrite(utf8.data(), 1, utf8.size(), out) == utf8.size();
}

} // namespace

Outcome WriteCsv(const RecordSource& records, const std::string& path, Scan* scan) {
    SafeFile file(path);
    std::FILE* out = file.stream();
    if (!out) return file.commit();

    std::string rows;
    const auto& titles = FieldTitles();
    for (int i = 0; i < column::Count; ++i) appendField(rows, Gbk(titles[i]), i + 1 == column::Count);
    bool written = std::fwrite("\xEF\xBB\xBF", 1, 3, out) == 3;
    const Scan scanned = records.forEach([&](const WorkLogValues& record) {
        appendRecord(rows, record);
        if (rows.size() >= 1 << 16 && written) written = flush(rows, out);
    });
    if (written) flush(rows, out);
    if (scan) *scan = scanned;
    return file.finish(scanned);
}

} // namespace qs::exchange
