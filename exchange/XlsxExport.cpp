/*
 * Writes work-log records into an xlsx workbook through libxlsxwriter. Workbook owns the library
 * handle and the cell formats its constructor creates. writeRecords fills one sheet with a bold,
 * frozen header row, date or text cells per field, and column widths taken from the widest line
 * seen. close writes the file and turns a library error into text. WriteWorkbook builds the
 * workbook at SafeFile's temporary path, records any error on the SafeFile and returns what commit
 * reports.
 */
#include "exchange/XlsxExport.h"

#include <xlsxwriter.h>

#include <algorithm>
#include <array>

#include "exchange/CsvLayout.h"
#include "store/Gbk.h"

namespace qs::exchange {
namespace {

// Cap on a column's width in character cells, so a long note cannot make one very wide column.
constexpr double kWidestColumn = 60;

// Display width of a GBK text in character cells: its longest line in bytes
// (a Chinese character is two bytes and fills two cells).
double cellWidth(const std::string& gbk) {
    // For example "ab\ncdef" has lines of 2 and 4 bytes, so its width is 4. The loop runs while
    // start <= size, so an empty text gives 0.
    std::size_t widest = 0, start = 0;
    while (start <= gbk.size()) {
        std::size_t end = gbk.find('\n', start);
        if (end == std::string::npos) end = gbk.size();
        widest = std::max(widest, end - start);
        start = end + 1;
    }
    return static_cast<double>(widest);
}

// Days before 1 January 1900 have no date cell in a workbook; they are
// written as text in the same form.
bool hasDateCell(DateTime value) { return LimitDateTime(value) >= MakeDateTime(1900, 1, 1); }

lxw_datetime cellDate(DateTime value) {
    // The parts come from the limited value, the same one hasDateCell tested.
    value = LimitDateTime(value);
    return {YearOf(value), qs::MonthOf(value), DayOf(value), HourOf(value), MinuteOf(value),
            static_cast<double>(SecondOf(value))};
}

class Workbook {
public:
    explicit Workbook(const std::string& path) {
        lxw_workbook_options options{};
        // Constant-memory mode is off, so cells stay in memory until the workbook is closed.
        options.constant_memory = LXW_FALSE;
        book_ = workbook_new_opt(path.c_str(), &options);
        // When no workbook was created no formats are made, ok() is false and close reports
        // 无法创建工作簿.
        if (!book_) return;
        title_ = workbook_add_format(book_);
        format_set_bold(title_);
        format_set_bg_color(title_, 0xDDEBF7);
        format_set_border(title_, LXW_BORDER_THIN);
        date_ = workbook_add_format(book_);
        format_set_num_format(date_, "yyyy-mm-dd");
        stamp_ = workbook_add_format(book_);
        format_set_num_format(stamp_, "yyyy-mm-dd hh:mm:ss");
        text_ = workbook_add_format(book_);
        // The "@" number format marks cells as text, so a spreadsheet does not read their contents
        // as numbers or dates.
        format_set_num_format(text_, "@");
        format_set_align(text_, LXW_ALIGN_VERTICAL_TOP);
        notes_ = workbook_add_format(book_);
        format_set_num_format(notes_, "@");
        format_set_text_wrap(notes_);
        format_set_align(notes_, LXW_ALIGN_VERTICAL_TOP);
    }
    ~Workbook() {
        // When close() was never called the destructor still closes the handle, and any error is
        // dropped.
        if (book_) workbook_close(book_);
    }

    // Closes the workbook, which writes the file; the library's error text.
    std::string close() {
        if (!book_) return "无法创建工作簿";
        const lxw_error error = workbook_close(book_);
        // Cleared so that the destructor does not close the workbook a second time.
        book_ = nullptr;
        return error == LXW_NO_ERROR ? std::string() : std::string("写工作簿失败：") + lxw_strerror(error);
    }

    bool ok() const { return book_ != nullptr; }

    void writeRecords(const std::vector<WorkLogValues>& records, const Progress& progress) {
        lxw_worksheet* sheet = workbook_add_worksheet(book_, kRecordsSheet);
        const auto& titles = FieldTitles();
        std::array<double, column::Count> widths{};
        for (int i = 0; i < column::Count; ++i) {
            worksheet_write_string(sheet, 0, i, titles[i].c_str(), title_);
            // Titles are measured in GBK bytes like the data, so a two-character Chinese title is
            // 4 cells wide.
            widths[i] = cellWidth(Gbk(titles[i]));
        }
        // Freezing row 0 keeps the titles in view while scrolling.
        worksheet_freeze_panes(sheet, 1, 0);
        const int total = static_cast<int>(records.size());
        for (int n = 0; n < total; ++n) {
            const lxw_row_t row = static_cast<lxw_row_t>(n + 1);
            for (int i = 0; i < column::Count; ++i) {
                const FieldValue& value = records[n][i];
                if (i == column::DateJoined || i == column::WorkDate || i == column::Modified) {
                    const bool stamp = i == column::Modified;
                    if (hasDateCell(value.dateTime)) {
                        lxw_datetime when = cellDate(value.dateTime);
                        worksheet_write_datetime(sheet, row, i, &when, stamp ? stamp_ : date_);
                    } else {
                        const std::string text = stamp ? StampText(value.dateTime) : DateText(value.dateTime);
                        worksheet_write_string(sheet, row, i, text.c_str(), text_);
                    }
                    // Date cells are at least 10 cells wide and stamp cells 19, the lengths of
                    // yyyy-mm-dd and yyyy-mm-dd hh:mm:ss.
                    widths[i] = std::max(widths[i], stamp ? 19.0 : 10.0);
                } else {
                    // The library takes UTF-8, while the width is measured on the GBK bytes.
                    const std::string utf8 = GbkToUtf8(value.text).text;
                    worksheet_write_string(sheet, row, i, utf8.c_str(), i == column::Notes ? notes_ : text_);
                    widths[i] = std::max(widths[i], cellWidth(value.text));
                }
            }
            // Progress comes every 500 rows and after the last, so 1200 records report 500, 1000
            // and 1200.
            if (progress && (n % 500 == 499 || n + 1 == total)) progress(n + 1, total);
        }
        for (int i = 0; i < column::Count; ++i)
            worksheet_set_column(sheet, i, i, std::min(widths[i] + 2, kWidestColumn), nullptr);
        // The filter spans the title row 0 through row total, the last record.
        worksheet_autofilter(sheet, 0, 0, static_cast<lxw_row_t>(total), column::Count - 1);
    }

private:
    lxw_workbook* book_ = nullptr;
    lxw_format* title_ = nullptr;
    lxw_format* date_ = nullptr;
    lxw_format* stamp_ = nullptr;
    lxw_format* text_ = nullptr;
    lxw_format* notes_ = nullptr;
};

} // namespace

Outcome WriteWorkbook(const std::vector<WorkLogValues>& records, const std::string& path, const Progress& progress) {
    SafeFile file(path);
    // A SafeFile that could not start returns its commit outcome right away.
    if (!file.ok()) return file.commit();
    Workbook book(file.temporaryPath());
    if (book.ok()) book.writeRecords(records, progress);
    // The library's error gets the target path appended before the SafeFile records it, so commit
    // reports the failure.
    if (std::string error = book.close(); !error.empty()) file.fail(error + "（“" + path + "”）");
    return file.commit();
}

} // namespace qs::exchange
