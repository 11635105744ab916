#include "exchange/core/XlsxExport.h"

#include <xlsxwriter.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <string_view>
#include <cstdlib>
#include <optional>

#include "exchange/core/CsvLayout.h"
#include "files/SyncPath.h"
#include "reports/core/HoursRows.h"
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

// Days before 1 January 1900 have no date cell in a workbook; they are
// written as text in the same form.
bool hasDateCell(DateTime value) { return LimitDateTime(value) >= MakeDateTime(1900, 1, 1); }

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
        // Only the columns of figures hold numbers: a time or a note typed
        // as "-1" or "+1" stays the text it is.
        // The hours at each rate follow each table's own columns, after their 类别.
        const std::size_t periodRates = reports::PeriodColumns().size() + 1;
        const std::size_t dayRates = reports::DayColumns().size() + 1;
        const std::vector<std::size_t> periodFigures{2, 3, 4, 5, 8, periodRates, periodRates + 1, periodRates + 2};
        const std::vector<std::size_t> dayFigures{
            reports::kDayRecords, reports::kDayWork, reports::kDayOvertime, reports::kDayDifference, dayRates,
            dayRates + 1,         dayRates + 2};
        const std::vector<std::size_t> monthFigures{1, 2, 3};
        const auto withRates = [](std::vector<std::string> cells, std::vector<std::string> rates) {
            for (std::string& cell : rates) cells.push_back(std::move(cell));
            return cells;
        };
        const auto isFigure = [](const std::vector<std::size_t>& figures, std::size_t column) {
            return std::find(figures.begin(), figures.end(), column) != figures.end();
        };
        const auto line = [&](const std::vector<std::string>& cells, lxw_format* format) {
            for (std::size_t i = 0; i < cells.size(); ++i) writeCell(sheet, row, i, cells[i], format, false, widths);
            ++row;
        };
        // A week or the range: its caption and dates as text, the means as times.
        const auto periodLine = [&](const std::vector<std::string>& cells, lxw_format* format) {
            for (std::size_t i = 0; i < cells.size(); ++i) {
                if (i <= 1)
                    writeText(sheet, row, i, cells[i], format, widths);
                else if (i == 6 || i == 7)
                    writeTime(sheet, row, i, cells[i], format, widths);
                else
                    writeCell(sheet, row, i, cells[i], format, isFigure(periodFigures, i), widths);
            }
            ++row;
        };
        if (!first || !last) {
            line({"没有记录"}, nullptr);
        } else {
            const reports::HoursReport report =
                reports::ComputeHours(workRecords_, *first, *last, hours.rule, hours.calendar);
            const std::string summary =
                "从 " + IsoText(*first) + " 到 " + IsoText(*last) + "：" + reports::SummaryText(report.total);
            worksheet_merge_range(sheet, 0, 0, 0, reports::DayColumns().size() - 1, summary.c_str(), nullptr);
            ++row;
            ++row;
            line(withRates(reports::PeriodColumns(), reports::RateColumns()), title_);
            for (const reports::WeekTotal& week : report.weeks)
                periodLine(withRates(reports::WeekRow(week), reports::RateCells(week.total)), nullptr);
            periodLine(withRates(reports::RangeRow(report.total), reports::RateCells(report.total)), title_);
            ++row;
            line({"按月"}, nullptr);
            line(reports::MonthRateColumns(), title_);
            for (const reports::MonthOvertime& month : report.months) {
                const std::vector<std::string> cells = reports::MonthRateRow(month);
                for (std::size_t i = 0; i < cells.size(); ++i)
                    if (isFigure(monthFigures, i))
                        writeCell(sheet, row, i, cells[i], nullptr, true, widths);
                    else
                        writeText(sheet, row, i, cells[i], nullptr, widths);
                ++row;
            }
            ++row;
            line(withRates(reports::DayColumns(), reports::RateColumns()), title_);
            for (const reports::DayTotal& day : report.days) {
                const std::vector<std::string> cells =
                    withRates(reports::DayRow(day, workRecords_), reports::RateCells(day));
                for (std::size_t i = 0; i < cells.size(); ++i) {
                    if (i == reports::kDayDate && hasDateCell(day.date)) {
                        lxw_datetime when = cellDate(day.date);
                        worksheet_write_datetime(sheet, row, i, &when, date_);
                        noteWidth(widths, row, i, 10);
                    } else if (i == reports::kDayNotes || i == dayRates - 1 || (!day.readable && isTimeColumn(i))) {
                        writeText(sheet, row, i, cells[i], nullptr, widths); // as typed, whatever it looks like
                    } else if (isTimeColumn(i)) {
                        writeTime(sheet, row, i, cells[i], nullptr, widths);
                    } else {
                        writeCell(sheet, row, i, cells[i], nullptr, isFigure(dayFigures, i), widths);
                    }
                }
                ++row;
            }
        }
        for (std::size_t i = 0; i < widths.size(); ++i)
            worksheet_set_column(sheet, i, i, std::min(widths[i] + 2, kWidestColumn), nullptr);
    }

private:
    static bool isTimeColumn(std::size_t column) {
        return column == reports::kDayClockIn || column == reports::kDayClockOut ||
               column == reports::kDayOvertimeStart || column == reports::kDayOvertimeEnd;
    }

    static void noteWidth(std::vector<double>& widths, lxw_row_t row, std::size_t column, double width) {
        if (widths.size() <= column) widths.resize(column + 1, 0);
        if (row > 0) widths[column] = std::max(widths[column], width);
    }

    void writeText(lxw_worksheet* sheet, lxw_row_t row, std::size_t column, const std::string& text, lxw_format* format,
                   std::vector<double>& widths) {
        if (!text.empty()) worksheet_write_string(sheet, row, column, text.c_str(), format ? format : text_);
        noteWidth(widths, row, column, cellWidth(Gbk(text)));
    }

    // A time as the report shows it ("08:30", "08:30:15", "次日06:00") as a
    // time cell: a fraction of the work date, past 1 on the next day, so
    // that clock-out minus clock-in gives the hours. Anything else (several
    // times side by side, "—") stays text.
    void writeTime(lxw_worksheet* sheet, lxw_row_t row, std::size_t column, const std::string& text, lxw_format* format,
                   std::vector<double>& widths) {
        std::string_view clock = text;
        const bool nextDay = clock.starts_with("次日");
        if (nextDay) clock.remove_prefix(std::string_view("次日").size());
        const auto two = [&clock](std::size_t at) {
            return at + 2 <= clock.size() && std::isdigit(static_cast<unsigned char>(clock[at])) &&
                           std::isdigit(static_cast<unsigned char>(clock[at + 1]))
                       ? (clock[at] - '0') * 10 + (clock[at + 1] - '0')
                       : -1;
        };
        const bool seconds = clock.size() == 8 && clock[5] == ':' && two(6) >= 0;
        if ((clock.size() != 5 && !seconds) || clock[2] != ':' || two(0) < 0 || two(3) < 0) {
            writeText(sheet, row, column, text, format, widths);
            return;
        }
        const int second = two(0) * 3600 + two(3) * 60 + (seconds ? two(6) : 0);
        const double value = (nextDay ? 1.0 : 0.0) + second / 86400.0;
        worksheet_write_number(sheet, row, column, value,
                               times_[format == title_ ? 1 : 0][nextDay ? 1 : 0][seconds ? 1 : 0]);
        noteWidth(widths, row, column, cellWidth(Gbk(text)));
    }

    // A figure in a column of figures as a number cell, so that a spreadsheet
    // can sum it; any other text as text. The first row's long summary does
    // not widen its column.
    void writeCell(lxw_worksheet* sheet, lxw_row_t row, std::size_t column, const std::string& text, lxw_format* format,
                   bool figure, std::vector<double>& widths) {
        char* end = nullptr;
        const double number = text.empty() || !figure ? 0 : std::strtod(text.c_str(), &end);
        if (figure && !text.empty() && *end == '\0' && text.find_first_of("xXnN") == std::string::npos) {
            // Hours keep their two decimals and a difference its sign; counts stay whole.
            const int kind = text.find('.') == std::string::npos ? 0 : text.front() == '+' ? 2 : 1;
            worksheet_write_number(sheet, row, column, number, (format == title_ ? titleFigures_ : figures_)[kind]);
        } else {
            worksheet_write_string(sheet, row, column, text.c_str(), format);
        }
        if (widths.size() <= column) widths.resize(column + 1, 0);
        if (row > 0) widths[column] = std::max(widths[column], cellWidth(Gbk(text)));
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
