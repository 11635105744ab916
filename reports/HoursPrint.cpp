#include "reports/HoursPrint.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QFile>
#include <QGraphicsScene>
#include <QTextBlock>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QTextDocument>
#include <algorithm>
#include <cstdio>

#include "files/SafeFile.h"
#include "reports/HistoryPrint.h"
#include "reports/HoursChart.h"
#include "reports/OvertimeNotesPrint.h"
#include "reports/core/ChartBars.h"
#include "reports/core/DayKind.h"
#include "reports/core/HoursFormat.h"
#include "reports/core/HoursRows.h"
#include "reports/core/HoursText.h"
#include "store/ProgramConstants.h"
#include "ui/Fonts.h"

namespace qs::reports {
namespace {

// The chart is laid out at this size and scaled to the page's width.
constexpr double kChartWidth = 900;
constexpr double kChartHeight = 400;

QString html(const std::string& utf8) { return QString::fromStdString(utf8).toHtmlEscaped(); }

// A row of a printed table. A day whose hours cannot be read is printed in
// red, a day off shaded, whatever its cells say.
struct Row {
    std::vector<std::string> cells;
    bool unreadable = false;
    bool dayOff = false;
};

// A table whose cells keep to one line, but those of the columns `wrapping`.
QString tableHtml(const std::vector<std::string>& columns, const std::vector<Row>& rows,
                  const std::vector<std::size_t>& wrapping, int boldLastRows = 0) {
    QString text = QStringLiteral(
        "<table width=\"100%\" cellspacing=\"0\" cellpadding=\"3\" "
        "style=\"border-collapse: collapse; border: 0.5px solid #555;\"><thead><tr>");
    for (const std::string& column : columns)
        text +=
            QStringLiteral("<th style=\"background: #e4e9f0; border: 0.5px solid #555;\">%1</th>").arg(html(column));
    text += QStringLiteral("</tr></thead>");
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const bool bold = static_cast<int>(rows.size() - r) <= boldLastRows;
        // Days that cannot be read in red; days off shaded as in the chart.
        const std::vector<std::string>& cells = rows[r].cells;
        text += QStringLiteral("<tr style=\"%1%2\">")
                    .arg(rows[r].unreadable ? QStringLiteral("color: #c81e1e;") : QString(),
                         rows[r].dayOff ? QStringLiteral(" background: #ececec;") : QString());
        for (std::size_t c = 0; c < cells.size(); ++c)
            text +=
                QStringLiteral("<td style=\"border: 0.5px solid #555;%2%3\">%1</td>")
                    .arg(html(cells[c]), bold ? QStringLiteral(" font-weight: bold;") : QString(),
                         std::ranges::find(wrapping, c) != wrapping.end() ? QString()
                                                                          : QStringLiteral(" white-space: nowrap;"));
        text += QStringLiteral("</tr>");
    }
    return text + QStringLiteral("</table>");
}

// The column of PeriodColumns that may wrap: the days worked by kind.
constexpr std::size_t kPeriodKinds = 2;

QString documentHtml(const PrintedHours& hours) {
    const PeriodTotal& total = hours.report.total;
    QString text = QStringLiteral("<h2 align=\"center\">工时统计</h2>");
    text += QStringLiteral(
                "<p>姓名：%1　　公司：%2<br>日期：%3<br>休息：每天 %4 分钟（不计工时）　　标准工时：每天 %5 小时</p>")
                .arg(hours.name.toHtmlEscaped(), hours.company.toHtmlEscaped(),
                     html(DateText(total.first) + "至" + DateText(total.last)))
                .arg(hours.rule.breakMinutes)
                .arg(hours.rule.standardMinutes / 60.0, 0, 'g', 4);
    text += QStringLiteral("<p><b>%1</b></p>").arg(html(SummaryText(total)));
    text += QStringLiteral("<p>%1</p>").arg(html(RatesText(total, hours.report.leave.restDayWorkPaid)));
    const LeaveTotals& leave = hours.report.leave;
    text += QStringLiteral("<p>%1　%2</p>")
                .arg(html(InLieuBalanceText(leave.inLieuBalanceMinutes)), html(AnnualLeaveText(leave.annual)));
    // A 调休 past what there is, in red beside the balance.
    for (const InLieuWarning& warning : leave.inLieuWarnings)
        text += QStringLiteral("<p style=\"color: #c81e1e;\">调休超出：%1</p>").arg(html(InLieuWarningText(warning)));
    for (const std::string& flag : RangeFlags(hours.report)) text += QStringLiteral("<p>%1</p>").arg(html(flag));
    if (hours.unreadRecords > 0)
        text += QStringLiteral("<p>另有 %1 条记录已损坏，无法读取。</p>").arg(hours.unreadRecords);

    std::vector<Row> kinds;
    for (const KindRow& kind : KindRows(hours.report)) kinds.push_back({CellTexts(KindCells(kind))});
    text += QStringLiteral("<h3>按类别汇总</h3>") + tableHtml(KindColumns(), kinds, {});

    // Every date of a range of up to two months, as a form to sign; the
    // dates with records or leave of a longer one. Days off shaded.
    const bool everyDate = total.last - total.first < kMostDailyBars;
    std::vector<DayRow> dayRows;
    if (hours.records)
        dayRows = DayRows(hours.report, *hours.records, everyDate ? DayRowDates::Every : DayRowDates::RecordsOrLeave);
    std::vector<Row> days;
    for (const DayRow& row : dayRows)
        days.push_back({CellTexts(DayCells(row)), !row.readable, !IsWorkingDay(row.kind)});
    text += QStringLiteral("<h3>每日明细</h3>");
    text += days.empty() ? QStringLiteral("<p>这段时间没有记录。</p>")
                         : tableHtml(DayColumns(), days, {kDayFlags, kDayNotes}, 0);
    if (AnyHandMarked(dayRows)) text += QStringLiteral("<p>%1</p>").arg(html(HandMarkNote()));

    std::vector<Row> periods;
    for (const WeekTotal& week : hours.report.weeks) periods.push_back({CellTexts(PeriodCells(WeekRowOf(week)))});
    periods.push_back({CellTexts(PeriodCells(RangeRowOf(total)))});
    text += QStringLiteral("<h3>每周汇总</h3>") + tableHtml(PeriodColumns(), periods, {kPeriodKinds}, 1);
    text += OvertimeNotesHtml(hours.overtimeNotes);
    if (hours.history) text += HistoryHtml(*hours.history, total.first, total.last);
    return text;
}

// The PDF's resolution and what its properties say of it.
void describePdf(QPdfWriter& writer) {
    writer.setResolution(300);
    writer.setTitle(QStringLiteral("工时统计"));
    writer.setCreator(QString::fromUtf8(kProgramName));
}

} // namespace

bool PrintHours(const PrintedHours& hours, QPagedPaintDevice& device) {
    // Landscape: the table of days has a column for each of its figures.
    device.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF(12, 12, 12, 12),
                                     QPageLayout::Millimeter));
    QPainter painter;
    if (!painter.begin(&device)) return false;

    const QRect area = device.pageLayout().paintRectPixels(device.logicalDpiX());
    const double dotsPerPoint = device.logicalDpiY() / 72.0;
    QFont font(ui::ResolvedFontFamily(QStringLiteral("宋体")));
    font.setPointSizeF(8.5);
    const double headerHeight = 14 * dotsPerPoint;
    const double footerHeight = 14 * dotsPerPoint;
    const QSizeF body(area.width(), area.height() - headerHeight - footerHeight);

    QTextDocument document;
    document.documentLayout()->setPaintDevice(&device);
    document.setDefaultFont(font);
    document.setDocumentMargin(0);
    document.setPageSize(body);
    document.setHtml(documentHtml(hours));
    const int textPages = std::max(1, document.pageCount());

    // The chart goes below the tables, or on a page of its own when the
    // last page has no room for it.
    const QSizeF chartSize(kChartWidth, kChartHeight);
    const double chartHeight = body.width() * chartSize.height() / chartSize.width();
    const double captionHeight = 24 * dotsPerPoint;
    const double textBottom =
        document.documentLayout()->blockBoundingRect(document.lastBlock()).bottom() - (textPages - 1) * body.height();
    // Below them the lines to sign, which keep to the chart's page.
    const double signatureHeight = 40 * dotsPerPoint;
    const double chartSpace = hours.withChart ? captionHeight + chartHeight : 0.0;
    const double headSpace = hours.head ? HeadBlockHeight(dotsPerPoint) : 0.0;
    double chartTop = textBottom + 6 * dotsPerPoint;
    int pages = textPages;
    if (chartTop + chartSpace + signatureHeight + headSpace > body.height()) {
        pages = textPages + 1;
        chartTop = 0;
    }
    const double signatureTop = chartTop + chartSpace;

    const QString heading = QStringLiteral("工时统计　%1　%2").arg(hours.name, hours.company);
    QFont small = font;
    small.setPointSizeF(8);
    for (int page = 0; page < pages; ++page) {
        if (page > 0) device.newPage();
        painter.save();
        painter.setFont(small);
        painter.setPen(QColor(90, 90, 90));
        painter.drawText(QRectF(0, 0, body.width(), headerHeight - 4 * dotsPerPoint), Qt::AlignLeft | Qt::AlignBottom,
                         heading);
        painter.drawLine(QPointF(0, headerHeight - 2 * dotsPerPoint),
                         QPointF(body.width(), headerHeight - 2 * dotsPerPoint));
        painter.drawText(QRectF(0, headerHeight + body.height(), body.width(), footerHeight), Qt::AlignCenter,
                         QStringLiteral("第 %1 页 共 %2 页").arg(page + 1).arg(pages));
        painter.restore();

        if (page < textPages) {
            painter.save();
            painter.translate(0, headerHeight - page * body.height());
            document.drawContents(&painter, QRectF(0, page * body.height(), body.width(), body.height()));
            painter.restore();
        }
    }
    if (hours.withChart) {
        QFont caption = font;
        caption.setPointSizeF(11);
        caption.setBold(true);
        painter.setFont(caption);
        painter.setPen(Qt::black);
        painter.drawText(QRectF(0, headerHeight + chartTop, body.width(), captionHeight),
                         Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("工时图表"));
        QGraphicsScene scene;
        QChart* chart = MakeHoursChart(hours.chartReport, hours.chartFirst, hours.chartLast, hours.rule);
        scene.addItem(chart);
        chart->setGeometry(QRectF(QPointF(0, 0), chartSize));
        scene.render(&painter, QRectF(0, headerHeight + chartTop + captionHeight, body.width(), chartHeight),
                     QRectF(QPointF(0, 0), chartSize));
    }
    // 员工签字 ____  主管签字 ____  日期 ____ on one line.
    painter.setFont(font);
    painter.setPen(Qt::black);
    const double lineY = headerHeight + signatureTop + signatureHeight - 8 * dotsPerPoint;
    const double third = body.width() / 3;
    const QString signatures[] = {QStringLiteral("员工签字："), QStringLiteral("主管签字："), QStringLiteral("日期：")};
    for (int i = 0; i < 3; ++i) {
        const double left = i * third;
        const QRectF label(left, lineY - 14 * dotsPerPoint, third, 14 * dotsPerPoint);
        const QRectF drawn = painter.boundingRect(label, Qt::AlignLeft | Qt::AlignBottom, signatures[i]);
        painter.drawText(label, Qt::AlignLeft | Qt::AlignBottom, signatures[i]);
        painter.drawLine(QPointF(drawn.right() + 2 * dotsPerPoint, lineY),
                         QPointF(left + third - 10 * dotsPerPoint, lineY));
    }
    if (hours.head)
        DrawHeadBlock(painter, QRectF(0, headerHeight + signatureTop + signatureHeight, body.width(), headSpace),
                      *hours.head, font, dotsPerPoint);
    return painter.end();
}

PrintedHours PrintedHoursOf(const WorkLog& log, const HoursReport& report, const HoursRule& rule,
                            const HoursCalendar& calendar) {
    PrintedHours printed;
    printed.records = &log.records;
    printed.report = report;
    printed.rule = rule;
    printed.unreadRecords = static_cast<int>(log.unread.size());
    if (calendar.overtimeNotes)
        printed.overtimeNotes = calendar::OvertimeNotesBetween(*calendar.overtimeNotes, CivilDateOf(report.total.first),
                                                               CivilDateOf(report.total.last));
    // The name and company of the range's last record; of the file's last
    // record when the range has none.
    const WorkDay* source = nullptr;
    if (!report.days.empty())
        source = &log.records[report.days.back().records.back()];
    else if (!log.records.empty())
        source = &log.records.back();
    if (source) {
        printed.name = QString::fromStdString(source->name);
        printed.company = QString::fromStdString(source->companyName);
    }
    // The chart of the whole range.
    printed.withChart = true;
    printed.chartFirst = report.total.first;
    printed.chartLast = report.total.last;
    printed.chartReport = report;
    return printed;
}

bool WriteHoursPdf(const PrintedHours& hours, const QString& path) {
    // Written whole through the program's one way of writing files: the
    // PDF goes into its new file, which takes the name only when complete.
    files::SafeFile file(QFile::encodeName(path).toStdString());
    if (!file.ok()) return false;
    {
        QFile device;
        if (!device.open(file.descriptor(), QIODevice::WriteOnly, QFileDevice::DontCloseHandle)) return false;
        QPdfWriter writer(&device);
        describePdf(writer);
        if (!PrintHours(hours, writer)) return false;
        if (!device.flush() || device.size() == 0) return false;
    }
    return file.commit();
}

bool PrintHoursOn(const PrintedHours& hours, QPrinter& printer) {
    const QString path = printer.outputFileName();
    if (printer.outputFormat() != QPrinter::PdfFormat || path.isEmpty()) return PrintHours(hours, printer);
    // The printer writes the file it is given: here the new file beside the
    // chosen one, made owner-only, which takes the chosen name when whole.
    files::SafeFile file(QFile::encodeName(path).toStdString());
    if (!file.ok()) return false;
    printer.setOutputFileName(QFile::decodeName(file.temporaryPath().c_str()));
    const bool printed = PrintHours(hours, printer);
    printer.setOutputFileName(path);
    return printed && file.commit();
}

QByteArray HoursPdf(const PrintedHours& hours) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        describePdf(writer);
        if (!PrintHours(hours, writer)) return {};
    }
    return buffer.data();
}

} // namespace qs::reports
