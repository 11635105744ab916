#include "exchange/core/XlsxExport.h"

#include <xlsxwriter.h>

#include <algorithm>
#include <array>
#include <optional>
#include <string_view>

#include "exchange/core/CsvLayout.h"
#include "files/SyncPath.h"
#include "reports/core/HoursFormat.h"
#include "reports/core/TimeText.h"
#include "reports/core/WorkLog.h"
#include "store/CivilDate.h"
#include "store/Gbk.h"

namespace qs::exchange {
namespace {

constexpr double kWidestColumn = 60;

// Display width of a GBK text in character cells: its longest line in bytes
// (a Chinese character is two bytes and fills two cells).
double cellWidth(const std::string& gbk) {
    std::size_t widest = 0, start = 0;
    while (start <= gbk.size()) {
        std::size_t end = gbk.find('\n', start);
        if (end == std::string::npos) end = gbk.size();
        widest = std::max(widest, end - start);
        start = end + 1;
    }
    return static_cast<double>(widest);
}

// The same of a UTF-8 text, counted without converting it: a character
// past ASCII is two bytes in GBK.
double utf8CellWidth(std::string_view utf8) {
    std::size_t widest = 0, line = 0;
    for (const char c : utf8) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '\n') {
            line = 0;
            continue;
        }
        if (byte < 0x80)
            ++line;
        else if (byte >= 0xC0)
            line += 2;
        widest = std::max(widest, line);
    }
    return static_cast<double>(widest);
}

// Days before 1 January 1900 have no date cell in a workbook; they are
// written as text in the same form.
bool hasDateCell(DateTime value) {
    static const DateTime firstDateCell = MakeDateTime(1900, 1, 1);
    return LimitDateTime(value) >= firstDateCell;
}

lxw_datetime cellDate(DateTime value) {
    const DateTimeParts parts = PartsOf(value); // limited like every value split
    return {parts.year, parts.month, parts.day, parts.hour, parts.minute, static_cast<double>(parts.second)};
}

// The text of a text column as the record's day holds it (UTF-8).
const std::string* textOf(const reports::WorkDay& day, int field) {
    switch (field) {
        case column::Name:
            return &day.name;
        case column::CompanyName:
            return &day.companyName;
        case column::CompanyAddress:
            return &day.companyAddress;
        case column::ClockIn:
            return &day.times.clockIn;
        case column::ClockOut:
            return &day.times.clockOut;
        case column::OvertimeStart:
            return &day.times.overtimeStart;
        case column::OvertimeEnd:
            return &day.times.overtimeEnd;
        case column::Notes:
            return &day.notes;
        default:
            return nullptr;
    }
}

class Workbook {
public:
    explicit Workbook(const std::string& path) {
        lxw_workbook_options options{};
        // Not the library's low-memory mode: it writes the rows to a
        // temporary file without ever checking those writes, so a full disk
        // would give a workbook cut short that closes without an error.
        options.constant_memory = LXW_FALSE;
        // The library's own temporary files go beside the file too, not to
        // the system's temporary folder, which may be small or shared.
        folder_ = files::FolderOf(path).string();
        options.tmpdir = folder_.data();
        book_ = workbook_new_opt(path.c_str(), &options);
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
        format_set_num_format(text_, "@");
        format_set_align(text_, LXW_ALIGN_VERTICAL_TOP);
        for (bool bold : {false, true}) {
            lxw_format** figures = bold ? titleFigures_ : figures_;
            const char* numberFormats[] = {"0", "0.00", "+0.00;-0.00;0.00"};
            for (int kind = 0; kind < 3; ++kind) {
                figures[kind] = workbook_add_format(book_);
                format_set_num_format(figures[kind], numberFormats[kind]);
                if (bold) {
                    format_set_bold(figures[kind]);
                    format_set_bg_color(figures[kind], 0xDDEBF7);
                    format_set_border(figures[kind], LXW_BORDER_THIN);
                }
            }
        }
        for (int bold = 0; bold < 2; ++bold)
            for (int nextDay = 0; nextDay < 2; ++nextDay)
                for (int seconds = 0; seconds < 2; ++seconds) {
                    lxw_format* format = workbook_add_format(book_);
                    const std::string clock = seconds ? "hh:mm:ss" : "hh:mm";
                    format_set_num_format(format, ((nextDay ? "\"次日\"" : "") + clock).c_str());
                    if (bold) {
                        format_set_bold(format);
                        format_set_bg_color(format, 0xDDEBF7);
                        format_set_border(format, LXW_BORDER_THIN);
                    }
                    times_[bold][nextDay][seconds] = format;
                }
        notes_ = workbook_add_format(book_);
        format_set_num_format(notes_, "@");
        format_set_text_wrap(notes_);
        format_set_align(notes_, LXW_ALIGN_VERTICAL_TOP);
    }
    ~Workbook() {
        if (book_) workbook_close(book_);
    }

    // Closes the workbook, which writes the file; the library's error text.
    std::string close() {
        if (!book_) return "无法创建工作簿";
        const lxw_error error = workbook_close(book_);
        book_ = nullptr;
        return error == LXW_NO_ERROR ? std::string() : std::string("写工作簿失败：") + lxw_strerror(error);
    }

    bool ok() const { return book_ != nullptr; }

    // Writes the records sheet as the records pass and keeps what the
    // totals sheet needs of them.
    Scan writeRecords(const RecordSource& records) {
        lxw_worksheet* sheet = workbook_add_worksheet(book_, kRecordsSheet);
        const auto& titles = FieldTitles();
        std::array<double, column::Count> widths{};
        for (int i = 0; i < column::Count; ++i) {
            worksheet_write_string(sheet, 0, i, titles[i].c_str(), title_);
            widths[i] = cellWidth(Gbk(titles[i]));
        }
        worksheet_freeze_panes(sheet, 1, 0);
        lxw_row_t row = 0;
        const Scan scan = records.forEach([&](const WorkLogValues& record) {
            ++row;
            reports::WorkDay day;
            const bool decoded = decoder_.Decode(static_cast<int>(row), record, day);
            for (int i = 0; i < column::Count; ++i) {
                const FieldValue& value = record[i];
                if (i == column::DateJoined || i == column::WorkDate || i == column::Modified) {
                    const bool stamp = i == column::Modified;
                    if (hasDateCell(value.dateTime)) {
                        lxw_datetime when = cellDate(value.dateTime);
                        worksheet_write_datetime(sheet, row, i, &when, stamp ? stamp_ : date_);
                    } else {
                        const std::string text = stamp ? StampText(value.dateTime) : IsoText(value.dateTime);
                        worksheet_write_string(sheet, row, i, text.c_str(), text_);
                    }
                    widths[i] = std::max(widths[i], stamp ? 19.0 : 10.0);
                } else {
                    const std::string* decodedText = decoded ? textOf(day, i) : nullptr;
                    const std::string utf8 = decodedText ? std::string() : GbkToUtf8(value.text).text;
                    const std::string& text = decodedText ? *decodedText : utf8;
                    worksheet_write_string(sheet, row, i, text.c_str(), i == column::Notes ? notes_ : text_);
                    widths[i] = std::max(widths[i], cellWidth(value.text));
                }
            }
            if (decoded) workRecords_.push_back(std::move(day));
        });
        for (int i = 0; i < column::Count; ++i)
            worksheet_set_column(sheet, i, i, std::min(widths[i] + 2, kWidestColumn), nullptr);
        worksheet_autofilter(sheet, 0, 0, row, column::Count - 1);
        return scan;
    }

    void writeHours(const HoursSheet& hours) {
        std::optional<DateTime> first = hours.range.first, last = hours.range.last;
        for (const reports::WorkDay& record : workRecords_) {
            const DateTime date = DateTimeOf(record.workDate);
            if (!hours.range.first) first = std::min(first.value_or(date), date);
            if (!hours.range.last) last = std::max(last.value_or(date), date);
        }
        lxw_worksheet* sheet = workbook_add_worksheet(book_, kHoursSheet);
        std::vector<double> widths;
        lxw_row_t row = 0;
        // The titles of a table.
        const auto line = [&](const std::vector<std::string>& cells, lxw_format* format) {
            for (std::size_t i = 0; i < cells.size(); ++i) writeString(sheet, row, i, cells[i], format, widths);
            ++row;
        };
        // A row of cells, each as its kind says: figures as numbers, times
        // and dates as such, words as text.
        const auto cellLine = [&](const std::vector<reports::Cell>& cells, lxw_format* format) {
            for (std::size_t column = 0; column < cells.size(); ++column)
                writeCell(sheet, row, column, cells[column], format, widths);
            ++row;
        };
        // A line of words across the table, which widens no column.
        const auto wideLine = [&](const std::string& text) {
            worksheet_merge_range(sheet, row, 0, row, reports::DayColumns().size() - 1, text.c_str(), nullptr);
            ++row;
        };
        if (!first || !last) {
            line({"没有记录"}, nullptr);
        } else {
            const reports::HoursReport report =
                reports::ComputeHours(workRecords_, *first, *last, hours.rule, hours.calendar);
            wideLine("从 " + IsoText(*first) + " 到 " + IsoText(*last) + "：" + reports::SummaryText(report.total));
            wideLine(reports::RatesText(report.total, report.leave.restDayWorkPaid));
            wideLine(reports::LeaveSummaryText(report.leave));
            std::string flags;
            for (const std::string& flag : reports::RangeFlags(report)) flags += (flags.empty() ? "" : "；") + flag;
            if (!flags.empty()) wideLine(flags);
            ++row;
            line(reports::PeriodColumns(), title_);
            for (const reports::WeekTotal& week : report.weeks)
                cellLine(reports::PeriodCells(reports::WeekRowOf(week)), nullptr);
            cellLine(reports::PeriodCells(reports::RangeRowOf(report.total)), title_);
            ++row;
            line({"按月"}, nullptr);
            line(reports::MonthRateColumns(), title_);
            for (const reports::MonthOvertime& month : report.months) cellLine(reports::MonthRateCells(month), nullptr);
            ++row;
            line(reports::DayColumns(), title_);
            const std::vector<reports::DayRow> days =
                reports::DayRows(report, workRecords_, reports::DayRowDates::RecordsOrLeave);
            for (const reports::DayRow& day : days) cellLine(reports::DayCells(day), nullptr);
            if (reports::AnyHandMarked(days)) wideLine(reports::HandMarkNote());
        }
        for (std::size_t i = 0; i < widths.size(); ++i)
            worksheet_set_column(sheet, i, i, std::min(widths[i] + 2, kWidestColumn), nullptr);
    }

private:
    static void noteWidth(std::vector<double>& widths, lxw_row_t row, std::size_t column, double width) {
        if (widths.size() <= column) widths.resize(column + 1, 0);
        if (row > 0) widths[column] = std::max(widths[column], width);
    }

    // A cell of the hours sheet by its kind. A figure without a value
    // ("无法识别", an empty difference) is written as a plain string, a time
    // without one ("08:00 / 13:00", "—") as text.
    void writeCell(lxw_worksheet* sheet, lxw_row_t row, std::size_t column, const reports::Cell& cell,
                   lxw_format* format, std::vector<double>& widths) {
        switch (cell.kind) {
            case reports::CellKind::Text:
                writeText(sheet, row, column, cell.text, format, widths); // as typed, whatever it looks like
                return;
            case reports::CellKind::Date:
                if (cell.value && hasDateCell(*cell.value)) {
                    lxw_datetime when = cellDate(*cell.value);
                    worksheet_write_datetime(sheet, row, column, &when, date_);
                    noteWidth(widths, row, column, 10);
                    return;
                }
                break;
            case reports::CellKind::Clock:
                if (cell.value)
                    writeTime(sheet, row, column, cell, format, widths);
                else
                    writeText(sheet, row, column, cell.text, format, widths);
                return;
            case reports::CellKind::Count:
            case reports::CellKind::Hours:
            case reports::CellKind::SignedHours:
                if (cell.value) {
                    writeFigure(sheet, row, column, cell, format, widths);
                    return;
                }
                break;
        }
        writeString(sheet, row, column, cell.text, format, widths);
    }

    // Words as text; an empty cell is left empty, but for a title row's.
    void writeText(lxw_worksheet* sheet, lxw_row_t row, std::size_t column, const std::string& text, lxw_format* format,
                   std::vector<double>& widths) {
        if (!text.empty())
            worksheet_write_string(sheet, row, column, text.c_str(), format ? format : text_);
        else if (format)
            worksheet_write_string(sheet, row, column, "", format);
        noteWidth(widths, row, column, utf8CellWidth(text));
    }

    // A string in the row's own format. The first row's long summary does
    // not widen its column.
    void writeString(lxw_worksheet* sheet, lxw_row_t row, std::size_t column, const std::string& text,
                     lxw_format* format, std::vector<double>& widths) {
        worksheet_write_string(sheet, row, column, text.c_str(), format);
        noteWidth(widths, row, column, utf8CellWidth(text));
    }

    // A time of the report ("08:30", "08:30:15", "次日06:00") as a time
    // cell: a fraction of the work date, past 1 on the next day, so that
    // clock-out minus clock-in gives the hours.
    void writeTime(lxw_worksheet* sheet, lxw_row_t row, std::size_t column, const reports::Cell& cell,
                   lxw_format* format, std::vector<double>& widths) {
        const int seconds = static_cast<int>(*cell.value);
        const bool nextDay = seconds >= reports::kSecondsPerDay;
        const int second = seconds - (nextDay ? reports::kSecondsPerDay : 0);
        const double value = (nextDay ? 1.0 : 0.0) + second / 86400.0;
        worksheet_write_number(sheet, row, column, value,
                               times_[format == title_ ? 1 : 0][nextDay ? 1 : 0][seconds % 60 != 0 ? 1 : 0]);
        noteWidth(widths, row, column, utf8CellWidth(cell.text));
    }

    // A figure as a number cell, so that a spreadsheet can sum it: hours
    // keep their two decimals and a difference above zero its sign; counts
    // stay whole.
    void writeFigure(lxw_worksheet* sheet, lxw_row_t row, std::size_t column, const reports::Cell& cell,
                     lxw_format* format, std::vector<double>& widths) {
        double number = *cell.value;
        int kind = 0;
        if (cell.kind != reports::CellKind::Count) {
            number = reports::HoursFigure(static_cast<int>(*cell.value));
            kind = cell.kind == reports::CellKind::SignedHours && number > 0 ? 2 : 1;
        }
        worksheet_write_number(sheet, row, column, number, (format == title_ ? titleFigures_ : figures_)[kind]);
        noteWidth(widths, row, column, utf8CellWidth(cell.text));
    }

    std::string folder_; // where the library keeps its temporary files
    lxw_workbook* book_ = nullptr;
    reports::WorkDayDecoder decoder_;
    std::vector<reports::WorkDay> workRecords_;
    lxw_format* title_ = nullptr;
    lxw_format* date_ = nullptr;
    lxw_format* stamp_ = nullptr;
    lxw_format* text_ = nullptr;
    lxw_format* notes_ = nullptr;
    lxw_format* figures_[3] = {};      // whole, two decimals, signed two decimals
    lxw_format* titleFigures_[3] = {}; // the same in a title row
    lxw_format* times_[2][2][2] = {};  // [title row][next day][with seconds]
};

} // namespace

Outcome WriteWorkbook(const RecordSource& records, const std::string& path, const HoursSheet& hours, Scan* scan) {
    SafeFile file(path);
    if (!file.ok()) return Commit(file);
    Workbook book(file.temporaryPath());
    Scan scanned;
    if (book.ok()) {
        scanned = book.writeRecords(records);
        book.writeHours(hours);
    }
    if (std::string error = book.close(); !error.empty()) file.fail(error + "（“" + path + "”）");
    if (scan) *scan = scanned;
    return Finish(file, scanned);
}

} // namespace qs::exchange
