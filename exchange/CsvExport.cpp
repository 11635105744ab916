#include "exchange/CsvExport.h"

#include <csv.h>

#include "exchange/CsvLayout.h"
#include "store/Gbk.h"

namespace qs::exchange {
namespace {

// Appends one field, quoted by libcsv, and the separator after it.
void appendField(std::string& row, const std::string& utf8, bool last) {
    const std::size_t at = row.size();
    row.resize(at + utf8.size() * 2 + 2);
    const std::size_t written = csv_write(row.data() + at, row.size() - at, utf8.data(), utf8.size());
    row.resize(at + written);
    row += last ? "\r\n" : ",";
}

std::string fieldText(const FieldValue& value, int index) {
    switch (index) {
    case column::DateJoined:
    case column::WorkDate: return DateText(value.dateTime);
    case column::Modified: return StampText(value.dateTime);
    default: return GbkToUtf8(value.text).text;
    }
}

} // namespace

Outcome WriteCsv(const std::vector<WorkLogValues>& records, const std::string& path, const Progress& progress) {
    SafeFile file(path);
    std::FILE* out = file.stream();
    if (!out) return file.commit();

    std::string row = "\xEF\xBB\xBF";
    const auto& titles = FieldTitles();
    for (int i = 0; i < column::Count; ++i) appendField(row, titles[i], i + 1 == column::Count);
    const int total = static_cast<int>(records.size());
    for (int n = 0; n < total; ++n) {
        for (int i = 0; i < column::Count; ++i)
            appendField(row, fieldText(records[n][i], i), i + 1 == column::Count);
        if (row.size() >= 1 << 16 || n + 1 == total) {
            if (std::fwrite(row.data(), 1, row.size(), out) != row.size()) break;
            row.clear();
        }
        if (progress && (n % 500 == 499 || n + 1 == total)) progress(n + 1, total);
    }
    if (!row.empty()) std::fwrite(row.data(), 1, row.size(), out);
    return file.commit();
}

} // namespace qs::exchange
