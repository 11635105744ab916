/*
 * Builds the HTML of the 修改记录 section and attaches a range's history to a printed report.
 * HistoryHtml gives a short paragraph when there are no entries or more than kMostPrintedEntries,
 * and otherwise a seven-column table in which each entry takes one row per shown field, its
 * number, moment, source and record text spanning those rows. AddPrintedHistory stores the history
 * and derives the printed head from it.
 */
#include "reports/HistoryPrint.h"

#include <string>
#include <vector>

#include "history/core/HistoryText.h"
#include "reports/core/HoursText.h"
#include "store/CivilDate.h"

namespace qs::reports {
namespace {

// Escaping comes first, so the <br> put in for each newline stays markup and a value's line breaks
// show inside its cell.
QString escaped(const std::string& utf8) {
    return QString::fromStdString(utf8).toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br>"));
}

// The fields an entry shows: those it changed, and those an addition or a
// removal gave or took (an empty value is no part of the record's story).
std::vector<history::FieldChange> shownFields(const history::Entry& entry) {
    // A modification keeps every changed field, even one empty on both sides; for any other action
    // such fields are dropped.
    std::vector<history::FieldChange> fields = history::ChangedFields(entry);
    if (entry.action != history::Action::Modify)
        std::erase_if(fields,
                      [](const history::FieldChange& change) { return change.before.empty() && change.after.empty(); });
    return fields;
}

// "修改第3条记录（2026-03-03）".
std::string recordText(const history::Entry& entry) {
    std::string text = history::ActionName(entry.action);
    // Start and Note entries name no record, only the action; for the others an empty workDate
    // leaves out the bracketed date.
    if (entry.action == history::Action::Start || entry.action == history::Action::Note) return text;
    text += "第" + std::to_string(entry.recordNumber) + "条记录";
    if (!entry.workDate.empty()) text += "（" + entry.workDate + "）";
    return text;
}

} // namespace

QString HistoryHtml(const RangeHistory& history, DateTime first, DateTime last) {
    QString text = QStringLiteral("<h3>修改记录</h3>");
    // These two dates are used only in the long-history message, as the --from and --to of the
    // suggested command.
    const std::string range = IsoText(CivilDateOf(first)), to = IsoText(CivilDateOf(last));
    if (history.entries.empty())
        return text + QStringLiteral("<p>这段时间的记录没有修改记录（修改记录开始以来没有改动过）。</p>");
    // Only more than kMostPrintedEntries replaces the table; exactly 40 entries are still listed.
    if (history.entries.size() > kMostPrintedEntries)
        return text + QStringLiteral(
                          "<p>这段时间的记录共有 %1 条修改记录，这里不一一列出。请在“工具 → 修改记录…”中按日期查看，"
                          "或在终端运行：qingsong history --from %2 --to %3</p>")
                          .arg(history.entries.size())
                          .arg(QString::fromStdString(range), QString::fromStdString(to));
    // %1 is the cell's text, %2 its rowspan and %3 extra style; each use fills all three in one
    // arg call, so a % sequence inside escaped text is not substituted again.
    const QString cell = QStringLiteral("<td rowspan=\"%2\" style=\"border: 0.5px solid #555;%3\">%1</td>");
    const QString oneLine = QStringLiteral(" white-space: nowrap;");
    text += QStringLiteral(
        "<table width=\"100%\" cellspacing=\"0\" cellpadding=\"3\" "
        "style=\"border-collapse: collapse; border: 0.5px solid #555;\"><thead><tr>");
    for (const char* column : {"编号", "时刻", "来源", "记录", "字段", "修改前", "修改后"})
        text += QStringLiteral("<th style=\"background: #e4e9f0; border: 0.5px solid #555;\">%1</th>")
                    .arg(QString::fromUtf8(column));
    text += QStringLiteral("</tr></thead>");
    for (const history::Entry& entry : history.entries) {
        std::vector<history::FieldChange> fields = shownFields(entry);
        // An entry with no shown fields still gets one row, with empty field cells, so that its
        // number, moment, source and record are printed.
        if (fields.empty()) fields.push_back({});
        const QString rows = QString::number(fields.size());
        for (std::size_t i = 0; i < fields.size(); ++i) {
            text += QStringLiteral("<tr>");
            // Only the first row of an entry carries its four cells, spanning all its rows: an
            // entry with 3 fields gives 3 rows, the first with 7 cells and the other two with 3.
            if (i == 0)
                text += cell.arg(QString::number(entry.number), rows, oneLine) +
                        cell.arg(escaped(entry.moment), rows, oneLine) +
                        cell.arg(escaped(history::SourceText(entry.source)), rows, QString()) +
                        cell.arg(escaped(recordText(entry)), rows, oneLine);
            text += cell.arg(escaped(fields[i].field), QStringLiteral("1"), oneLine) +
                    cell.arg(escaped(fields[i].before), QStringLiteral("1"), QString()) +
                    cell.arg(escaped(fields[i].after), QStringLiteral("1"), QString()) + QStringLiteral("</tr>");
        }
    }
    return text + QStringLiteral("</table>");
}

void AddPrintedHistory(PrintedHours& printed, std::optional<RangeHistory> history) {
    // Reset first, so a report given no history also loses any head from an earlier call.
    printed.head.reset();
    printed.history = std::move(history);
    // The head copies the hash and entry count the history was read with; PrintHours draws it
    // below the lines to sign only when it is set.
    if (printed.history) printed.head = PrintedHead{printed.history->head.hash, printed.history->head.entries};
}

} // namespace qs::reports
