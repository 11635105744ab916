#include "exchange/core/CsvImport.h"

#include <sys/stat.h>

#include <csv.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <unordered_set>
#include <utility>

#include "exchange/core/CsvLayout.h"
#include "history/core/History.h"
#include "reports/core/TimeText.h"
#include "store/Gbk.h"
#include "store/Utf8.h"

namespace qs::exchange {
namespace {

constexpr std::string_view kBom = "\xEF\xBB\xBF";

bool isAscii(std::string_view bytes) {
    return std::all_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Widths of the text fields by column, 0 for the date columns.
constexpr int widthOf(int column) { return worklog::kFields[static_cast<std::size_t>(column)].width; }

std::string at(int line, int column) {
    std::string where = "第 " + std::to_string(line) + " 行";
    if (column > 0) where += "，第 " + std::to_string(column) + " 列";
    if (column > 0 && column <= column::Count) where += "（" + FieldTitles()[column - 1] + "）";
    return where + "：";
}

// Shows a text in a message, shortened.
std::string quoted(std::string_view utf8) {
    std::string shown;
    std::size_t characters = 0;
    while (!utf8.empty() && characters < 24) {
        std::size_t length = std::max<std::size_t>(Utf8CharacterLength(utf8), 1);
        shown.append(utf8.substr(0, length));
        utf8.remove_prefix(length);
        ++characters;
    }
    return "“" + shown + (utf8.empty() ? "”" : "…”");
}

// The characters of a UTF-8 text that GBK cannot hold, as a message: each
// one once, in the order they come, the first kNamed of them by name.
std::string unencodable(std::string_view utf8) {
    constexpr std::size_t kNamed = 20;
    std::unordered_set<std::string_view> seen;
    std::string named;
    while (!utf8.empty()) {
        const std::size_t length = Utf8CharacterLength(utf8);
        if (length == 0) return "含有不是 UTF-8 的字节，请检查文件的编码";
        const std::string_view character = utf8.substr(0, length);
        utf8.remove_prefix(length);
        if (length == 1 || Utf8ToGbk(character).exact || !seen.insert(character).second) continue;
        if (seen.size() <= kNamed) named += "“" + std::string(character) + "”";
    }
    if (seen.empty()) return "含有 GBK 无法保存的字符";
    const std::string more = seen.size() > kNamed ? "等 " + std::to_string(seen.size()) + " 个字符" : "";
    return "字符" + named + more + "无法用 GBK 保存";
}

// Fed at most this much at a time, so that a long line cannot keep the
// reader from telling its progress.
constexpr std::size_t kPiece = 64u << 10;
constexpr std::size_t kProgressStep = 1u << 20;

// The end of the longest run of whole characters at the front of `text`
// that is at most `most` bytes long (at least one character).
std::size_t characterBoundary(std::string_view text, std::size_t most, Encoding encoding) {
    if (text.size() <= most) return text.size();
    std::size_t end = most;
    if (encoding == Encoding::Utf8) {
        while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    } else {
        end = CutGbk(text, most).size();
    }
    return end > 0 ? end : most;
}

// A text field in GBK: the first `keep` bytes, the length of the whole and
// whether it converts without a fault. A long text is taken a piece at a
// time, so that it never stands whole in memory once more, and `tick` is
// called after every megabyte of it.
// Longer than any time text the reader understands, in GBK bytes: a longer
// one is refused without being read.
constexpr std::size_t kLongestTimeText = 64;

struct GbkField {
    std::string head;
    std::size_t length = 0;
    bool exact = true;
};

GbkField gbkField(std::string_view text, Encoding encoding, std::size_t keep, const std::function<void()>& tick) {
    constexpr std::size_t kConverted = 64u << 10;
    GbkField field;
    std::size_t sinceTick = 0;
    while (!text.empty()) {
        if (sinceTick >= kProgressStep) {
            sinceTick = 0;
            tick();
        }
        const std::string_view piece = text.substr(0, characterBoundary(text, kConverted, encoding));
        text.remove_prefix(piece.size());
        sinceTick += piece.size();
        std::string gbk;
        if (encoding == Encoding::Utf8) {
            GbkResult converted = Utf8ToGbk(piece);
            field.exact = field.exact && converted.exact;
            gbk = std::move(converted.text);
        } else {
            field.exact = field.exact && GbkToUtf8(piece).exact;
            gbk = piece;
        }
        field.length += gbk.size();
        if (field.head.size() < keep) field.head.append(gbk, 0, keep - field.head.size());
    }
    return field;
}

// Where the eight text fields and the three date fields of a row are kept.
constexpr int kTextSlot[column::Count] = {0, 1, 2, -1, -1, 3, 4, 5, 6, 7, -1};
constexpr int kDateSlot[column::Count] = {-1, -1, -1, 0, 1, -1, -1, -1, -1, -1, 2};

class RowReader {
public:
    // `tick` is called now and then while a long field is converted.
    RowReader(Encoding encoding, const WorkDays& existing, ImportPreview& preview, std::function<void()> tick)
        : encoding_(encoding), existing_(existing), preview_(preview), tick_(std::move(tick)) {}

    // Keeps the first eleven fields of a row; those beyond are only counted.
    void field(std::string_view text) {
        if (fieldCount_ == 0) rowLine_ = line_ - static_cast<int>(std::count(text.begin(), text.end(), '\n'));
        if (fieldCount_ < column::Count) fields_[fieldCount_].assign(text);
        ++fieldCount_;
    }

    void endRow() {
        const std::size_t count = std::exchange(fieldCount_, 0);
        if (count == 0) return;
        if (!headerChecked_) {
            headerChecked_ = true;
            if (count == column::Count && isHeader()) return;
        }
        if (preview_.rows.size() >= kImportRowLimit) {
            tooManyRows_ = true;
            return;
        }
        addRow(count);
    }

    // A row beyond the limit turned up: nothing more is read.
    bool tooManyRows() const { return tooManyRows_; }

    int line_ = 1; // the line being read

private:
    bool isHeader() const {
        const auto& titles = FieldTitles();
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

    // Sets a text field to its GBK bytes, without the apostrophe the export
    // puts before a formula; false when it cannot be stored. A time too long
    // for its field is kept whole up to a length no time text reaches, to be
    // written in its short form.
    bool text(int column, std::string_view raw, RowValues& values) {
        raw = WithoutFormulaGuard(raw);
        const auto width = static_cast<std::size_t>(widthOf(column));
        const std::size_t keep = isTimeColumn(column) ? std::max<std::size_t>(width, kLongestTimeText) : width;
        const GbkField gbk = gbkField(raw, encoding_, keep, tick_);
        if (!gbk.exact) {
            problem(column + 1,
                    encoding_ == Encoding::Utf8 ? unencodable(raw) : "含有不是 GBK 的字节，请检查文件的编码");
            return false;
        }
        if (gbk.length > width && isTimeColumn(column)) return time(column, gbk, values);
        const std::string kept = CutGbk(gbk.head, width);
        if (gbk.length > width)
            problem(column + 1,
                    "长 " + std::to_string(gbk.length) + " 字节，超过字段的 " + std::to_string(width) +
                        " 字节，已按整字截断为" + quoted(GbkToUtf8(kept).text),
                    false);
        values.setText(column, kept);
        return true;
    }

    static bool isTimeColumn(int column) {
        return column == column::ClockIn || column == column::ClockOut || column == column::OvertimeStart ||
               column == column::OvertimeEnd;
    }

    // A time too long for its field: a cut time would be counted as another
    // time, so it is written in its short form when it reads as a time, and
    // is an error of its row when it does not.
    bool time(int column, const GbkField& gbk, RowValues& values) {
        const std::string utf8 = GbkToUtf8(gbk.head).text + (gbk.length > gbk.head.size() ? "…" : "");
        const std::size_t width = static_cast<std::size_t>(widthOf(column));
        const reports::FittedTime fitted = gbk.length > gbk.head.size()
                                               ? reports::FittedTime{reports::TimeFit::Refused, {}}
                                               : reports::FitTimeText(utf8, static_cast<int>(width));
        const std::string limit =
            "长 " + std::to_string(gbk.length) + " 字节，超过字段的 " + std::to_string(width) + " 字节";
        if (fitted.fit == reports::TimeFit::Refused) {
            problem(column + 1, quoted(utf8) + limit + "，又不是能识别的时间，无法完整保存");
            return false;
        }
        values.setText(column, Utf8ToGbk(fitted.text).text);
        problem(column + 1, quoted(utf8) + limit + "，已写为同一时间的短式" + quoted(fitted.text), false);
        return true;
    }
    std::string shown(const std::string& raw) const {
        return quoted(encoding_ == Encoding::Utf8 ? raw : GbkToUtf8(raw).text);
    }

    void addRow(std::size_t count) {
        ImportRow row;
        row.line = rowLine_;
        // With columns missing or extra, no field is where it belongs.
        const bool columnsRight = count == static_cast<std::size_t>(column::Count);
        if (count > static_cast<std::size_t>(column::Count))
            problem(column::Count + 1,
                    "多于 " + std::to_string(column::Count) + " 列，应为 " + std::to_string(column::Count) + " 列");
        else if (!columnsRight)
            problem(0, "有 " + std::to_string(count) + " 列，应为 " + std::to_string(column::Count) + " 列");
        bool good = columnsRight;
        for (int i = 0; columnsRight && i < column::Count; ++i) {
            const std::string& raw = fields_[i];
            if (i == column::DateJoined || i == column::WorkDate) {
                const auto date = ReadDate(raw);
                if (date)
                    row.values.setDate(i, *date);
                else {
                    problem(i + 1, shown(raw) + "不是日期（应为 年-月-日，如 2010-05-24）");
                    good = false;
                }
            } else if (i == column::Modified) {
                const auto stamp = raw.empty() ? std::optional(CurrentDateTime()) : ReadStamp(raw);
                if (stamp)
                    row.values.setDate(i, *stamp);
                else {
                    problem(i + 1, shown(raw) + "不是日期时间（应为 年-月-日 时:分:秒）");
                    good = false;
                }
            } else if (!text(i, raw, row.values)) {
                good = false;
            }
        }
        row.values.shrink();
        if (!good) {
            row.state = RowState::Rejected;
            ++preview_.rejected;
        } else if (existing_.count(static_cast<std::int64_t>(row.values.date(column::WorkDate)))) {
            row.state = RowState::SameWorkDate;
            ++preview_.sameWorkDate;
        }
        preview_.rows.push_back(std::move(row));
    }

    Encoding encoding_;
    const WorkDays& existing_;
    ImportPreview& preview_;
    std::function<void()> tick_;
    std::string fields_[column::Count]; // reused row after row
    std::size_t fieldCount_ = 0;        // fields of the row so far
    int rowLine_ = 1;
    bool headerChecked_ = false;
    bool tooManyRows_ = false;
};

void onField(void* text, std::size_t length, void* reader) {
    static_cast<RowReader*>(reader)->field({static_cast<const char*>(text), length});
}

void onRowEnd(int, void* reader) { static_cast<RowReader*>(reader)->endRow(); }

} // namespace

LoadedFile LoadImportFile(const std::string& path) {
    LoadedFile file;
    // A folder has no size to speak of, and a pipe or a device would be
    // waited on: only a plain file is read.
    struct stat info;
    if (::stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
        file.error = S_ISDIR(info.st_mode) ? "“" + path + "”是一个文件夹，不是要导入的文件"
                                           : "“" + path + "”不是普通文件，无法导入";
        return file;
    }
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
    const bool utf8 = IsUtf8(bytes);
    // Checked a piece at a time: the file is not held twice.
    bool gbk = true;
    for (std::string_view rest = bytes; gbk && !rest.empty();) {
        const std::string_view piece = rest.substr(0, characterBoundary(rest, kPiece, Encoding::Gbk));
        gbk = GbkToUtf8(piece).exact;
        rest.remove_prefix(piece.size());
    }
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

ImportPreview PreviewImport(std::string_view bytes, Encoding encoding, const WorkDays& existing,
                            const ImportProgress& progress) {
    ImportPreview preview;
    if (encoding == Encoding::Utf8 && bytes.substr(0, kBom.size()) == kBom) bytes.remove_prefix(kBom.size());

    csv_parser parser;
    csv_init(&parser, CSV_STRICT | CSV_STRICT_FINI);
    // A long field grows the parser's buffer a block at a time: large
    // blocks, few moves.
    csv_set_blk_size(&parser, kPiece);
    const std::size_t total = bytes.size();
    std::size_t fed = 0, told = 0;
    const auto tell = [&] {
        told = fed;
        if (progress && !preview.cancelled && !progress(fed, total)) preview.cancelled = true;
    };
    RowReader reader(encoding, existing, preview, tell);
    // Fed a line at a time (a long line in pieces), so that every row knows
    // the line it starts on.
    int line = 1;
    bool parsed = true;
    while (fed < total && parsed && !reader.tooManyRows() && !preview.cancelled) {
        if (fed - told >= kProgressStep) {
            tell();
            if (preview.cancelled) break;
        }
        const char* const piece = bytes.data() + fed;
        const std::size_t window = std::min(total - fed, kPiece);
        const void* const newline = std::memchr(piece, '\n', window);
        const std::size_t length = newline ? static_cast<const char*>(newline) - piece + 1 : window;
        reader.line_ = line;
        parsed = csv_parse(&parser, piece, length, onField, onRowEnd, &reader) == length;
        fed += length;
        if (newline) ++line;
    }
    if (parsed && !preview.cancelled && !reader.tooManyRows())
        parsed = csv_fini(&parser, onField, onRowEnd, &reader) == 0;
    csv_free(&parser);
    if (preview.cancelled) {
        preview.error = "已取消读取文件";
        preview.rows.clear();
    } else if (!parsed) {
        preview.error = at(reader.line_, 0) + "引号不成对或用错了位置，不是正确的 CSV 格式";
        preview.rows.clear();
    } else if (reader.tooManyRows()) {
        preview.error = "文件的记录超过 " + std::to_string(kImportRowLimit) + " 行，超出导入的上限，不像导出的记录文件";
        preview.rows.clear();
    } else if (preview.rows.empty()) {
        preview.error = "文件中没有记录";
    }
    if (!preview.error.empty()) preview.rows.shrink_to_fit();
    return preview;
}

namespace {

bool added(const ImportRow& row, bool skipSameWorkDate) {
    return row.state == RowState::Add || (row.state == RowState::SameWorkDate && !skipSameWorkDate);
}

void rowRecord(const ImportRow& row, FieldValues& values) {
    values.clear();
    values.reserve(column::Count);
    for (int field = 0; field < column::Count; ++field) values.emplace_back(row.values[field]);
}

} // namespace

std::vector<FieldValues> RecordsToAdd(const ImportPreview& preview, bool skipSameWorkDate) {
    std::vector<FieldValues> records;
    if (!preview.error.empty()) return records;
    records.reserve(CountToAdd(preview, skipSameWorkDate));
    for (const ImportRow& row : preview.rows)
        if (added(row, skipSameWorkDate)) rowRecord(row, records.emplace_back());
    return records;
}

bool AddRowsToStore(RecordStore& store, const ImportPreview& preview, bool skipSameWorkDate,
                    const history::Source& source) {
    std::vector<const ImportRow*> rows;
    if (preview.error.empty()) {
        rows.reserve(CountToAdd(preview, skipSameWorkDate));
        for (const ImportRow& row : preview.rows)
            if (added(row, skipSameWorkDate)) rows.push_back(&row);
    }
    return history::AddRecords(
        store, rows.size(),
        [&](std::size_t index, FieldValues& values) {
            rowRecord(*rows[index], values);
            return true;
        },
        source,
        [&](std::size_t index, history::Source& entrySource) {
            entrySource.stamp = StampText(rows[index]->values.date(column::Modified));
        });
}

history::Source ImportSource(const std::string& path, std::string_view bytes) {
    history::Source source(history::SourceKind::Imported);
    source.fileName = path.substr(path.find_last_of('/') + 1);
    source.fileSha256 = history::HashOf(bytes);
    return source;
}

std::size_t CountToAdd(const ImportPreview& preview, bool skipSameWorkDate) {
    if (!preview.error.empty()) return 0;
    return static_cast<std::size_t>(std::count_if(preview.rows.begin(), preview.rows.end(),
                                                  [&](const ImportRow& row) { return added(row, skipSameWorkDate); }));
}

FieldValue RowValues::operator[](int field) const {
    if (kDateSlot[field] >= 0) return FieldValue::OfDateTime(date(field));
    return FieldValue::OfText(std::string(text(field)));
}

std::string_view RowValues::text(int field) const {
    const int slot = kTextSlot[field];
    if (slot < 0 || slot >= textsSet_) return {};
    const std::size_t begin = slot == 0 ? 0 : ends_[slot - 1];
    return std::string_view(texts_).substr(begin, ends_[slot] - begin);
}

DateTime RowValues::date(int field) const { return kDateSlot[field] < 0 ? 0 : dates_[kDateSlot[field]]; }

void RowValues::setText(int field, std::string_view gbk) {
    const int slot = kTextSlot[field];
    if (slot < textsSet_) return; // only forwards
    for (; textsSet_ < slot; ++textsSet_) ends_[textsSet_] = static_cast<std::uint16_t>(texts_.size());
    texts_.append(gbk);
    ends_[slot] = static_cast<std::uint16_t>(texts_.size());
    textsSet_ = static_cast<std::uint8_t>(slot + 1);
}

void RowValues::setDate(int field, DateTime value) {
    if (kDateSlot[field] >= 0) dates_[kDateSlot[field]] = value;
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
