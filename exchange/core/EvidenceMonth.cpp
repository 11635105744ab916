/*
 * Builds and writes one month's evidence package. It gathers the month's report, the month's
 * records as CSV, the year's holiday arrangement as text, the month's overtime notes and, when a
 * history hook is set, the history JSON, then packs them into one zip and commits it through
 * SafeFile. WriteMonthEvidence runs these steps in order and reports progress up to
 * kEvidenceSteps. The calendar book at calendarBookPath is only read, and only when a path is
 * given. A store that cannot be read, or a month without records, ends the call before any file is
 * reserved or written.
 */
#include "exchange/core/EvidenceMonth.h"

#include <filesystem>
#include <vector>

#include "calendar/core/Arrangement.h"
#include "calendar/core/CalendarBook.h"
#include "exchange/core/CsvExport.h"
#include "history/core/HistoryText.h"
#include "reports/core/RangeHistory.h"
#include "store/CivilDate.h"

namespace qs::exchange {

// The month is not zero-padded: ("记录", any day of March 2025) gives "记录-2025年3月".
std::string MonthStem(const char* what, DateTime month) {
    return std::string(what) + "-" + std::to_string(YearOf(month)) + "年" + std::to_string(MonthOf(month)) + "月";
}

std::string MonthText(DateTime month) {
    return std::to_string(YearOf(month)) + " 年 " + std::to_string(MonthOf(month)) + " 月";
}

std::string YearCalendarText(int year, const std::string& calendarBookPath) {
    calendar::Arrangement used = calendar::PackagedArrangement();
    std::string text = "# " + std::to_string(year) + " 年的节假日安排：计算工时所用的，由青松记事簿导出。\n";
    calendar::CalendarBook book;
    std::error_code error;
    // An empty path, or a path that does not exist, keeps the packaged arrangement with no remark.
    // The error_code overload keeps exists() from throwing.
    if (!calendarBookPath.empty() && std::filesystem::exists(calendarBookPath, error)) {
        if (book.Open(calendarBookPath)) {
            // The book's imported arrangement is laid over the packaged one, and only a book that
            // opened can add the unreadable-year and hand-mark lines.
            used.Replace(book.imported());
            for (const int unreadable : book.unreadableYears())
                if (unreadable == year) text += "# " + calendar::UnreadableArrangementText(year) + "\n";
        } else {
            text += "# 日历文件打不开，下面只有程序自带的安排，没有导入的安排和手工标记。\n";
        }
    }
    // Only the asked year's dates are copied into a fresh arrangement that keeps the source. A
    // workday is tested before in-lieu and in-lieu before day off, and a day that is none of these
    // is dropped.
    calendar::Arrangement ofYear;
    ofYear.source = used.source;
    for (const calendar::Date date : used.ListedDates()) {
        if (calendar::YearOf(date) != year) continue;
        const calendar::ArrangedDay day = used.Find(date);
        if (day.as == calendar::ArrangedAs::Workday)
            ofYear.AddWorkday(date, day.breakName);
        else if (day.inLieu)
            ofYear.AddInLieu(date, day.breakName);
        else if (day.as == calendar::ArrangedAs::DayOff)
            ofYear.AddDayOff(date, day.breakName);
    }
    // The note still comes before the text of the empty arrangement, so the file always holds the
    // year's status.
    if (ofYear.Empty()) text += "# " + std::to_string(year) + " 年的节假日安排尚未载入：只按周末和法定节假日计算。\n";
    text += calendar::ArrangementText(ofYear);
    // Hand marks come only from an opened book. With no path, or a book that failed to open, the
    // text ends here.
    if (!book.IsOpen()) return text;
    // The heading goes in once, before the first hand-marked date of the year, and not at all when
    // there is none.
    bool heading = false;
    for (const auto& [date, kind] : book.handKinds()) {
        if (calendar::YearOf(date) != year) continue;
        if (!heading) text += "# 手工标记的日期：\n";
        heading = true;
        text += "# " + IsoText(date) + " " + std::string(calendar::MachineName(kind)) + "\n";
    }
    return text;
}

HistoryJson StoreHistoryJson(RecordStore& store) {
    // The lambda holds `store` by reference. A failed or absent range history gives nullopt, which
    // leaves the history file out of the package.
    return [&store](DateTime first, DateTime last) -> std::optional<std::string> {
        const std::optional<reports::RangeHistory> read = reports::ReadRangeHistory(store, first, last);
        if (!read) return std::nullopt;
        return history::HistoryJson(read->entries, read->head);
    };
}

namespace {

// The month's 加班说明 as a file of the package; nothing when the calendar
// book cannot be read.
std::optional<evidence::PackedFile> OvertimeNotesFile(DateTime month, const std::string& calendarBookPath) {
    std::string json;
    // Without a book the JSON is built from no notes, so the package still carries the month's
    // (empty) notes file.
    if (calendarBookPath.empty()) {
        json = calendar::OvertimeNotesMonthJson({}, YearOf(month), MonthOf(month));
    } else {
        int bookError = 0;
        std::optional<std::string> read =
            calendar::ReadMonthOvertimeNotesJson(YearOf(month), MonthOf(month), bookError, calendarBookPath);
        // A book that was given but cannot be read gives no notes file at all.
        if (!read) return std::nullopt;
        json = std::move(*read);
    }
    return evidence::PackedFile{MonthStem("加班说明", month) + ".json", std::move(json),
                                "这个月各天的加班说明（安排人、安排方式、加班内容）"};
}

} // namespace

Outcome WriteMonthEvidence(RecordStore& store, const MonthEvidence& month, const std::string& path, Scan* scan,
                           const Progress& progress) {
    const auto step = [&progress](int done) {
        if (progress) progress(done, kEvidenceSteps);
    };
    // MonthOf always sets both bounds, so dereferencing them for the history hook below is sound.
    const WorkDateRange range = WorkDateRange::MonthOf(month.month);
    Scan scanned;
    std::vector<evidence::PackedFile> files;
    files.push_back(month.report);
    // The CSV is built first because its scan decides whether the package is written at all.
    files.push_back({MonthStem("记录", month.month) + ".csv", CsvBytes(StoreRecords(store, range), &scanned),
                     "这个月的全部记录（CSV，与“导出…”写的一样）"});
    // The caller gets the scan even when the month then fails.
    if (scan) *scan = scanned;
    // A store error or a month without records returns before the zip or the target file is
    // touched.
    if (std::string problem = ScanProblem(scanned); !problem.empty()) return {problem};
    step(1);
    files.push_back({std::to_string(YearOf(month.month)) + "年节假日安排.txt",
                     YearCalendarText(YearOf(month.month), month.calendarBookPath),
                     "计算工时所用的这一年的节假日安排"});
    if (std::optional<evidence::PackedFile> notes = OvertimeNotesFile(month.month, month.calendarBookPath))
        files.push_back(std::move(*notes));
    if (month.history)
        if (std::optional<std::string> json = month.history(*range.first, *range.last))
            files.push_back({MonthStem("修改记录", month.month) + ".json", std::move(*json), "这个月记录的修改记录"});
    step(2);
    std::string zip;
    // A packaging failure returns its own error, and no file is reserved.
    if (const evidence::Outcome made = evidence::PackageBytes(files, MonthText(month.month), zip); !made.ok())
        return {made.error};
    step(3);
    SafeFile file(path);
    file.write(zip);
    const Outcome committed = Commit(file);
    // The last progress step is reported only after a successful rename.
    if (committed.ok()) step(kEvidenceSteps);
    return committed;
}

} // namespace qs::exchange
