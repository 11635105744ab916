/*
 * Builds the 加班说明 HTML for the printed report. It makes one bordered table with a header row, then
 * one row per note in the given order, and returns an empty string for no notes.
 */
#include "reports/OvertimeNotesPrint.h"

#include "reports/core/DayKind.h"
#include "reports/core/HoursText.h"
#include "store/CivilDate.h"

namespace qs::reports {

QString OvertimeNotesHtml(const std::vector<calendar::OvertimeNote>& notes) {
    if (notes.empty()) return {};
    // %1 takes the cell's text and %2 any extra style, here the no-wrap rule or nothing.
    const QString cell = QStringLiteral("<td style=\"border: 0.5px solid #555;%2\">%1</td>");
    // Text is HTML-escaped and its line breaks become <br>, so a work text of "a<b", a line break
    // and "c" prints as a&lt;b<br>c.
    const auto escaped = [](const std::string& utf8) {
        return QString::fromStdString(utf8).toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br>"));
    };
    QString text = QStringLiteral(
        "<h3>加班说明</h3><table width=\"100%\" cellspacing=\"0\" cellpadding=\"3\" "
        "style=\"border-collapse: collapse; border: 0.5px solid #555;\"><thead><tr>");
    // The work done takes what the other columns leave.
    const std::pair<const char*, int> columns[] = {{"日期", 18}, {"安排人", 20}, {"方式", 10}, {"内容", 52}};
    for (const auto& [column, percent] : columns)
        text += QStringLiteral("<th width=\"%2%\" style=\"background: #e4e9f0; border: 0.5px solid #555;\">%1</th>")
                    .arg(QString::fromUtf8(column))
                    .arg(percent);
    text += QStringLiteral("</tr></thead>");
    // The date with its weekday, and the channel, are kept on one line. The arranger and work
    // cells wrap.
    const QString oneLine = QStringLiteral(" white-space: nowrap;");
    for (const calendar::OvertimeNote& note : notes) {
        const DateTime day = DateTimeOf(note.date);
        text += QStringLiteral("<tr>") + cell.arg(escaped(DateText(day) + " " + WeekdayText(day)), oneLine) +
                cell.arg(escaped(note.arranger), QString()) +
                cell.arg(escaped(std::string(calendar::OvertimeChannelName(note.channel))), oneLine) +
                cell.arg(escaped(note.work), QString()) + QStringLiteral("</tr>");
    }
    return text + QStringLiteral("</table>");
}

} // namespace qs::reports
