#include "exchange/core/CsvImport.h"

#include <csv.h>

#include <algorithm>
#include <fstream>

#include "exchange/core/CsvLayout.h"
#include "reports/core/TimeText.h"
#include "store/Gbk.h"

namespace qs::exchange {
namespace {

constexpr std::string_view kBom = "\xEF\xBB\xBF";

bool isAscii(std::string_view bytes) {
    return std::all_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Length of the well-formed UTF-8 character at the front, or 0.
std::size_t utf8Character(std::string_view s) {
    const auto b = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    const auto tail = [&](std::size_t i) { return i < s.size() && (b(i) & 0xC0) == 0x80; };
    if (s.empty()) return 0;
    if (b(0) < 0x80) return 1;
    if (b(0) >= 0xC2 && b(0) <= 0xDF) return tail(1) ? 2 : 0;
    if (b(0) >= 0xE0 && b(0) <= 0xEF) {
        if (!tail(1) || !tail(2)) return 0;
        if (b(0) == 0xE0 && b(1) < 0xA0) return 0;  // overlong
        if (b(0) == 0xED && b(1) >= 0xA0) return 0; // surrogate
        return 3;
    }
    if (b(0) >= 0xF0 && b(0) <= 0xF4) {
        if (!tail(1) || !tail(2) || !tail(3)) return 0;
        if (b(0) == 0xF0 && b(1) < 0x90) return 0;
        if (b(0) == 0xF4 && b(1) >= 0x90) return 0;
        return 4;
    }
    return 0;
}

bool isUtf8(std::string_view bytes) {
    while (!bytes.empty()) {
        const std::size_t length = utf8Character(bytes);
        if (length == 0) return false;
        bytes.remove_prefix(length);
    }
    return true;
}

// Widths of the text fields by column, 0 for the date columns.
constexpr int kWidths[column::Count] = {20, 100, 512, 0, 0, 20, 8, 8, 8, 512, 0};

std::string at(int line, int column) {
    std::string where = "第 " + std::to_string(line) + " 行";
    if (column > 0) where += "，第 " + std::to_string(column) + " 列（" + FieldTitles()[column - 1] + "）";
    return where + "：";
}

// Shows a text in a message, shortened.
std::string quoted(std::string_view utf8) {
    std::string shown;
    std::size_t characters = 0;
    while (!utf8.empty() && characters < 24) {
        std::size_t length = std::max<std::size_t>(utf8Character(utf8), 1);
        shown.append(utf8.substr(0, length));
        utf8.remove_prefix(length);
        ++characters;
    }
    return "“" + shown + (utf8.empty() ? "”" : "…”");
}

// The first character of a UTF-8 text that GBK cannot hold, as a message.
std::string unencodable(std::string_view utf8) {
    while (!utf8.empty()) {
        const std::size_t length = utf8Character(utf8);
        if (length == 0) return "含有不是 UTF-8 的字节，请检查文件的编码";
        if (!Utf8ToGbk(utf8.substr(0, length)).exact)
            return "字符“" + std::string(utf8.substr(0, length)) + "”无法用 GBK 保存";
        utf8.remove_prefix(length);
    }
    return "含有 GBK 无法保存的字符";
}

class RowReader {
public:
    RowReader(Encoding encoding, const WorkDays& existing, ImportPreview& preview)
        : encoding_(encoding), existing_(existing), preview_(preview) {}

    void field(std::string_view text) {
        if (fields_.empty()) rowLine_ = line_ - static_cast<int>(std::count(text.begin(), text.end(), '\n'));
        fields_.emplace_back(text);
    }

    void endRow() {
        if (fields_.empty()) return;
        if (tooMany()) {
            fields_.clear();
            return;
        }
        if (!headerChecked_) {
            headerChecked_ = true;
            if (isHeader()) {
                fields_.clear();
                return;
            }
        }
        addRow();
        fields_.clear();
    }

    bool tooMany() const { return preview_.rows.size() >= kImportRowLimit; }

    int line_ = 1;

private:
    bool isHeader() const {
        const auto& titles = FieldTitles();
        if (fields_.size() != titles.size()) return false;
        for (std::size_t i = 0; i < titles.size(); ++i) {
            std::string_view title = fields_[i];
            if (i == 0 && title.substr(0, kBom.size()) == kBom) title.remove_prefix(kBom.size());
            // A GBK file carries the titles in GBK.
            if (title != titles[i] && title != Gbk(titles[i])) return false;
        }
        return true;
    }

    void problem(int column, std::string text, bool rejects = true) {
        ++preview_.problemCount;
        if (preview_.problems.size() < kProblemsKept)
            preview_.problems.push_back({rowLine_, column, at(rowLine_, column) + text, rejects});
    }

    // The GBK bytes of a text field; false when it cannot be stored.
    bool text(int column, const std::string& raw, std::string& gbk) {
        if (encoding_ == Encoding::Utf8) {
            GbkResult converted = Utf8ToGbk(raw);
            if (!converted.exact) {
                problem(column + 1, unencodable(raw));
                return false;
            }
            gbk = std::move(converted.text);
        } else {
            if (!GbkToUtf8(raw).exact) {
                problem(column + 1, "含有不是 GBK 的字节，请检查文件的编码");
                return false;
            }
            gbk = raw;
        }
        const std::size_t width = kWidths[column];
        if (gbk.size() > width && isTimeColumn(column)) return time(column, gbk);
        if (gbk.size() > width) {
            const std::size_t length = gbk.size();
            gbk = CutGbk(gbk, width);
            problem(column + 1,
                    "长 " + std::to_string(length) + " 字节，超过字段的 " + std::to_string(width) +
                        " 字节，已按整字截断为" + quoted(GbkToUtf8(gbk).text),
                    false);
        }
        return true;
    }

    static bool isTimeColumn(int column) {
        return column == column::ClockIn || column == column::ClockOut || column == column::OvertimeStart ||
               column == column::OvertimeEnd;
    }

    // A time too long for its field: a cut time would be counted as another
    // time, so it is written in its short form when it reads as a time, and
    // is an error of its row when it does not.
    bool time(int column, std::string& gbk) {
        const std::string utf8 = GbkToUtf8(gbk).text;
        const std::size_t width = kWidths[column];
        const reports::FittedTime fitted = reports::FitTimeText(utf8, static_cast<int>(width));
        const std::string limit =
            "长 " + std::to_string(gbk.size()) + " 字节，超过字段的 " + std::to_string(width) + " 字节";
        if (fitted.fit == reports::TimeFit::Refused) {
            problem(column + 1, quoted(utf8) + limit + "，又不是能识别的时间，无法完整保存");
            return false;
        }
        gbk = Utf8ToGbk(fitted.text).text;
        problem(column + 1, quoted(utf8) + limit + "，已写为同一时间的短式" + quoted(fitted.text), false);
        return true;
    }

    std::string shown(const std::string& raw) const {
        return quoted(encoding_ == Encoding::Utf8 ? raw : GbkToUtf8(raw).text);
    }

    void addRow() {
        ImportRow row;
        row.line = rowLine_;
        row.values = {FieldValue::OfText({}),    FieldValue::OfText({}),    FieldValue::OfText({}),
                      FieldValue::OfDateTime(0), FieldValue::OfDateTime(0), FieldValue::OfText({}),
                      FieldValue::OfText({}),    FieldValue::OfText({}),    FieldValue::OfText({}),
                      FieldValue::OfText({}),    FieldValue::OfDateTime(0)};
        // With columns missing or extra, no field is where it belongs.
        const bool columnsRight = fields_.size() == static_cast<std::size_t>(column::Count);
        if (!columnsRight)
            problem(0, "有 " + std::to_string(fields_.size()) + " 列，应为 " + std::to_string(column::Count) + " 列");
        bool good = columnsRight;
        for (int i = 0; columnsRight && i < column::Count; ++i) {
            const std::string& raw = fields_[i];
            if (i == column::DateJoined || i == column::WorkDate) {
                const auto date = ReadDate(raw);
                if (date)
                    row.values[i].dateTime = *date;
                else {
                    problem(i + 1, shown(raw) + "不是日期（应为 年-月-日，如 2010-05-24）");
                    good = false;
                }
            } else if (i == column::Modified) {
                const auto stamp = raw.empty() ? std::optional(CurrentDateTime()) : ReadStamp(raw);
                if (stamp)
                    row.values[i].dateTime = *stamp;
                else {
                    problem(i + 1, shown(raw) + "不是日期时间（应为 年-月-日 时:分:秒）");
                    good = false;
                }
            } else if (!text(i, raw, row.values[i].text)) {
                good = false;
            }
        }
        if (!good) {
            row.state = RowState::Rejected;
            ++preview_.rejected;
        } else if (existing_.count(static_cast<std::int64_t>(row.values[column::WorkDate].dateTime))) {
            row.state = RowState::SameWorkDate;
            ++preview_.sameWorkDate;
        }
        preview_.rows.push_back(std::move(row));
    }

    Encoding encoding_;
    const WorkDays& existing_;
    ImportPreview& preview_;
    std::vector<std::string> fields_;
    int rowLine_ = 1;
    bool headerChecked_ = false;
};

void onField(void* text, std::size_t length, void* reader) {
    static_cast<RowReader*>(reader)->field({static_cast<const char*>(text), length});
}

void onRowEnd(int, void* reader) { static_cast<RowReader*>(reader)->endRow(); }

} // namespace

LoadedFile LoadImportFile(const std::string& path) {
    LoadedFile file;
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) {
        file.error = "无法打开文件“" + path + "”";
        return file;
    }
    const auto size = static_cast<std::size_t>(in.tellg());
    if (size > kImportSizeLimit) {
        file.error = "文件有 " + std::to_string(size >> 20) + " MB，超过导入的上限 " +
                     std::to_string(kImportSizeLimit >> 20) + " MB，不像导出的记录文件";
        return file;
    }
    file.bytes.resize(size);
    in.seekg(0);
    if (!in.read(file.bytes.data(), size)) {
        file.bytes.clear();
        file.error = "无法读取文件“" + path + "”";
        return file;
    }
    if (file.bytes.empty() || file.bytes == kBom)
        file.error = "文件是空的，没有可导入的记录";
    else if (file.bytes.find('\0') != std::string::npos)
        file.error = "文件含有二进制数据，不是 CSV 文本文件";
    return file;
}

EncodingGuess GuessEncoding(std::string_view bytes) {
    if (bytes.substr(0, kBom.size()) == kBom || isAscii(bytes)) return EncodingGuess::Utf8;
    const bool utf8 = isUtf8(bytes);
    const bool gbk = GbkToUtf8(bytes).exact;
    if (utf8 == gbk) return EncodingGuess::Unclear;
    return utf8 ? EncodingGuess::Utf8 : EncodingGuess::Gbk;
}

WorkDays ExistingWorkDays(RecordStore& store) {
    WorkDays days;
    store.ReadAll([&](const RecordStore::RecordRead& record) {
        if (record.code == 0 && record.values.size() > column::WorkDate)
            days.insert(static_cast<std::int64_t>(DateOnly(record.values[column::WorkDate].dateTime)));
        return true;
    });
    return days;
}

ImportPreview PreviewImport(std::string_view bytes, Encoding encoding, const WorkDays& existing) {
    ImportPreview preview;
    if (encoding == Encoding::Utf8 && bytes.substr(0, kBom.size()) == kBom) bytes.remove_prefix(kBom.size());

    csv_parser parser;
    csv_init(&parser, CSV_STRICT | CSV_STRICT_FINI);
    RowReader reader(encoding, existing, preview);
    // Fed one line at a time, so that every row knows the line it starts on.
    bool parsed = true;
    while (!bytes.empty() && parsed && !reader.tooMany()) {
        const std::size_t end = std::min(bytes.find('\n'), bytes.size() - 1) + 1;
        parsed = csv_parse(&parser, bytes.data(), end, onField, onRowEnd, &reader) == end;
        bytes.remove_prefix(end);
        if (parsed) ++reader.line_;
    }
    if (parsed) {
        --reader.line_; // the last line needs no step past it
        parsed = csv_fini(&parser, onField, onRowEnd, &reader) == 0;
    }
    csv_free(&parser);
    if (!parsed) {
        preview.error = at(reader.line_, 0) + "引号不成对或用错了位置，不是正确的 CSV 格式";
        preview.rows.clear();
    } else if (reader.tooMany() && !bytes.empty()) {
        preview.error = "文件的记录超过 " + std::to_string(kImportRowLimit) + " 行，超出导入的上限，不像导出的记录文件";
        preview.rows.clear();
    } else if (preview.rows.empty()) {
        preview.error = "文件中没有记录";
    }
    return preview;
}

std::vector<FieldValues> RecordsToAdd(const ImportPreview& preview, bool skipSameWorkDate) {
    std::vector<FieldValues> records;
    if (!preview.error.empty()) return records;
    records.reserve(preview.rows.size());
    for (const ImportRow& row : preview.rows) {
        if (row.state == RowState::Rejected) continue;
        if (row.state == RowState::SameWorkDate && skipSameWorkDate) continue;
        records.emplace_back(row.values.begin(), row.values.end());
    }
    return records;
}

std::string CutGbk(std::string_view gbk, std::size_t width) {
    std::size_t end = 0;
    while (end < gbk.size()) {
        const std::size_t step = static_cast<unsigned char>(gbk[end]) >= 0x81 ? 2 : 1;
        if (end + step > width) break;
        end += step;
    }
    return std::string(gbk.substr(0, end));
}

} // namespace qs::exchange
