#include "exchange/core/CsvExport.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "exchange/core/CsvLayout.h"
#include "store/Gbk.h"

namespace qs::exchange {
namespace {

// Writes one field at `out` as RFC 4180 has it: between quotes, a quote
// inside doubled; then the separator after it. Returns where it ended. A
// field's text is turned from GBK into UTF-8 on the way when `gbk` is set;
// `out` has room for three bytes per byte of the text and five more.
// Quotes, commas and line ends are ASCII and never the second byte of a GBK
// character, so a quote found in the GBK bytes is a quote of the text, and
// a character cut off before a quote or at the field's end is dropped as
// it would be were the row converted whole: the field is the text a
// reports::WorkDay holds, converted here straight into the row instead of
// copied through one. A text a spreadsheet would run as a formula gets its
// apostrophe when `guard` is set, decided on the text as converted (a byte
// GBK does not decode, dropped, may stand before a formula sign); the part
// before the first quote decides it, as a quote is no formula sign.
char* putField(char* out, std::string_view text, bool gbk, bool guard, bool last) {
    *out++ = '"';
    for (bool first = true;; first = false) {
        const std::size_t quote = text.find('"');
        const std::string_view part = text.substr(0, quote);
        char* const start = out;
        out = gbk ? out + GbkToUtf8(part, out) : std::copy(part.begin(), part.end(), out);
        if (first && guard && NeedsFormulaGuard(std::string_view(start, static_cast<std::size_t>(out - start)))) {
            std::copy_backward(start, out, out + 1);
            *start = '\'';
            ++out;
        }
        if (quote == std::string_view::npos) break;
        *out++ = '"';
        *out++ = '"';
        text.remove_prefix(quote + 1);
    }
    *out++ = '"';
    if (last) {
        *out++ = '\r';
        *out++ = '\n';
    } else {
        *out++ = ',';
    }
    return out;
}

// The text of a date column, remembered from the row before: the date
// joined is the same on nearly every row.
class DateColumn {
public:
    explicit DateColumn(DateChars (*format)(DateTime)) : format_(format) {}
    std::string_view text(DateTime value) {
        if (!(value == last_)) {
            chars_ = format_(value);
            last_ = value;
        }
        return chars_.view();
    }

private:
    DateChars (*format_)(DateTime);
    DateTime last_ = std::numeric_limits<double>::quiet_NaN(); // equal to no value
    DateChars chars_{};
};

// The rows, as UTF-8, gathered into blocks that are written whole.
class Rows {
public:
    static constexpr std::size_t kBlock = 1 << 20;

    // Starts with the header row.
    Rows() {
        std::string_view texts[column::Count];
        for (int i = 0; i < column::Count; ++i) texts[i] = FieldTitles()[i];
        addRow(texts, false);
    }

    void add(const WorkLogValues& record) {
        std::string_view texts[column::Count];
        for (int i = 0; i < column::Count; ++i) texts[i] = record[i].text;
        texts[column::DateJoined] = joined_.text(record[column::DateJoined].dateTime);
        texts[column::WorkDate] = workDate_.text(record[column::WorkDate].dateTime);
        texts[column::Modified] = modified_.text(record[column::Modified].dateTime);
        addRow(texts, true);
    }

    bool full() const { return used_ >= kBlock; }
    std::string_view gathered() const { return std::string_view(block_.data(), used_); }

    // Writes the rows gathered so far and lets the disk start on them
    // while the next rows are read.
    bool writeTo(SafeFile& file) {
        const std::size_t size = std::exchange(used_, 0);
        if (std::fwrite(block_.data(), 1, size, file.stream()) != size) return false;
        file.startWriteback();
        return true;
    }

private:
    // The texts are GBK when `gbk` is set, except the dates; the header's
    // are not, and need no guard.
    void addRow(const std::string_view (&texts)[column::Count], bool gbk) {
        std::size_t most = 0;
        for (std::string_view text : texts) most += text.size() * 3 + 5;
        if (block_.size() < used_ + most) block_.resize(used_ + most); // grows, never shrinks
        char* const start = block_.data() + used_;
        char* out = start;
        for (int i = 0; i < column::Count; ++i) {
            const bool date = i == column::DateJoined || i == column::WorkDate || i == column::Modified;
            out = putField(out, texts[i], gbk && !date, gbk && !date, i + 1 == column::Count);
        }
        used_ += static_cast<std::size_t>(out - start);
    }

    std::string block_;
    std::size_t used_ = 0; // bytes of block_ that hold rows
    DateColumn joined_{DateCharsOf};
    DateColumn workDate_{DateCharsOf};
    DateColumn modified_{StampCharsOf};
};

} // namespace

Outcome WriteCsv(const RecordSource& records, const std::string& path, Scan* scan) {
    SafeFile file(path);
    std::FILE* out = file.stream();
    if (!out) return Commit(file);

    Rows rows;
    bool written = std::fwrite("\xEF\xBB\xBF", 1, 3, out) == 3;
    const Scan scanned = records.forEach([&](const WorkLogValues& record) {
        rows.add(record);
        if (rows.full() && written) written = rows.writeTo(file);
    });
    if (written) rows.writeTo(file);
    if (scan) *scan = scanned;
    return Finish(file, scanned);
}

std::string CsvBytes(const RecordSource& records, Scan* scan) {
    Rows rows;
    const Scan scanned = records.forEach([&](const WorkLogValues& record) { rows.add(record); });
    if (scan) *scan = scanned;
    return "\xEF\xBB\xBF" + std::string(rows.gathered());
}

} // namespace qs::exchange
