// The change history where a worker and a manager look: 工时统计's table of
// days and its 月历 mark the values entered after their day, and the month's
// PDF ends with the history of its records and the head it was read with,
// read back by pdftotext and, from the page drawn by pdftoppm, by zbarimg.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTableWidget>

#include "history/core/History.h"
#include "reports/HistoryPrint.h"
#include "reports/HoursWindow.h"
#include "reports/MonthCalendar.h"
#include "reports/core/HoursFormat.h"
#include "store/Gbk.h"
#include "store/RecordFiles.h"
#include "ui/testing/PinnedClock.h"
#include "ui/testing/ScriptedMessageBoxes.h"
#include "ui/testing/TemporaryProgramDirectory.h"

namespace qs::reports {
namespace {

// What `program` printed; zbarimg fails on a page without a code.
QString run(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    EXPECT_TRUE(process.waitForFinished(30000)) << program.toStdString();
    if (program != QStringLiteral("zbarimg")) {
        EXPECT_EQ(process.exitCode(), 0) << program.toStdString();
    }
    return QString::fromUtf8(process.readAllStandardOutput());
}

FieldValues dayOf(int day, const char* clockIn, const char* clockOut = "") {
    const auto t = [](const char* s) { return FieldValue::OfText(Gbk(s)); };
    return {t("王五"),
            t("青松机械厂"),
            t("松林路1号"),
            FieldValue::OfDateTime(MakeDateTime(2020, 1, 6)),
            FieldValue::OfDateTime(MakeDateTime(2026, 3, day)),
            t(clockIn),
            t(clockOut),
            t(""),
            t(""),
            t(""),
            FieldValue::OfDateTime(CurrentDateTime())};
}

// A day from before the history, one punched live, one punched for an
// earlier day, one imported, and the live one's clock-out typed the next
// day.
TEST(HistoryPrint, TheWindowMarksLateValuesAndItsPdfEndsWithTheHistoryAndItsHead) {
    for (const char* tool : {"pdftotext", "pdftoppm", "zbarimg"})
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty()) GTEST_SKIP() << tool << " is missing";
    ui::testing::TemporaryProgramDirectory directory;
    ui::testing::ScriptedMessageBoxes boxes;
    ui::testing::PinnedClock clock(2026, 3, 2, 18, 0);
    RecordStore& store = RecordStore::Shared();
    ASSERT_TRUE(CreateRecordFile(store, WorkLogFilePath(), WorkLogFields(), kWorkLogAlias));
    ASSERT_TRUE(OpenWorkLogFile(store));
    ASSERT_TRUE(store.AddRecord(dayOf(2, "8:00", "17:00")));
    clock.set(MakeDateTime(2026, 3, 6, 8, 1));
    ASSERT_TRUE(history::AddRecord(store, dayOf(6, "08:01"), {history::SourceKind::Punched, history::Surface::Window}));
    ASSERT_TRUE(history::AddRecord(store, dayOf(4, "08:30", "17:30"),
                                   {history::SourceKind::Backdated, history::Surface::CommandLine}));
    history::Source imported{history::SourceKind::Imported};
    imported.fileName = "三月.csv";
    imported.stamp = "2026-03-05 18:00:00";
    ASSERT_TRUE(history::AddRecord(store, dayOf(5, "08:00", "17:00"), imported));
    clock.set(MakeDateTime(2026, 3, 7, 9, 0));
    ASSERT_TRUE(store.GoTo(2));
    FieldValues clockOut(worklog::field::Count);
    clockOut[worklog::field::ClockOut] = FieldValue::OfText(Gbk("17:45"));
    ASSERT_TRUE(history::ModifyCurrent(store, clockOut, {}));
    const std::optional<history::Head> head = history::ReadHead(store);
    ASSERT_TRUE(head);
    ASSERT_EQ(head->entries, 5); // 起始 and the four changes

    HoursWindow window(nullptr, MakeDateTime(2026, 3, 1));
    auto* days = window.findChild<QTableWidget*>(QStringLiteral("日表"));
    ASSERT_NE(days, nullptr);
    QMap<QString, QString> flags;
    for (int r = 0; r < days->rowCount(); ++r)
        flags[days->item(r, kDayDate)->text()] = days->item(r, kDayFlags)->text();
    EXPECT_EQ(flags, (QMap<QString, QString>{{"2026年3月2日", ""},
                                             {"2026年3月4日", "事后录入"},
                                             {"2026年3月5日", "事后录入"},
                                             {"2026年3月6日", "事后修改"}}));
    const auto cellOf = [&](int day) { return window.monthView()->CellOf(MakeDateTime(2026, 3, day)); };
    EXPECT_TRUE(cellOf(4)->text().startsWith(QStringLiteral("4 事后"))) << cellOf(4)->text().toStdString();
    EXPECT_TRUE(cellOf(4)->toolTip().contains(QStringLiteral("\n事后录入"))) << cellOf(4)->toolTip().toStdString();
    EXPECT_TRUE(cellOf(6)->toolTip().contains(QStringLiteral("\n事后修改"))) << cellOf(6)->toolTip().toStdString();
    EXPECT_FALSE(cellOf(2)->text().contains(QStringLiteral("事后")));

    const QString pdf = QString::fromStdString(directory.filePath("三月.pdf"));
    boxes.answerNext(ui::Answer::Ok);
    ASSERT_TRUE(window.ExportPdf(pdf));
    const QString text = run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    for (const char* row : {
             R"(2026年3月4日\s+周三.*事后录入)",
             R"(2026年3月6日\s+周五.*事后修改)",
             R"(修改记录\s)",
             // The entries, oldest first: 起始 has no date and is not the month's.
             R"(2\s+2026-03-06T08:01:00[+-]\d\d:\d\d\s+打卡（窗口）\s+添加第2条记录（2026-03-06）\s+姓名\s+王五)",
             R"(3\s+2026-03-06T08:01:00\S*\s+补录（命令行）\s+添加第3条记录（2026-03-04）)",
             R"(4\s+2026-03-06T08:01:00\S*\s+导入（三月\.csv)",
             R"(5\s+2026-03-07T09:00:00\S*\s+录入\s+修改第2条记录（2026-03-06）\s+下班时间\s+17:45)",
             R"(共 5 条)",
         })
        EXPECT_TRUE(text.contains(QRegularExpression(QString::fromUtf8(row)))) << row << "\n" << text.toStdString();
    EXPECT_TRUE(text.contains(QString::fromStdString(head->hash))) << text.toStdString();

    // The QR code of the head, on the page drawn as a person prints it.
    const QString prefix = pdf + QStringLiteral(".page");
    run(QStringLiteral("pdftoppm"), {"-r", "150", "-png", pdf, prefix});
    QString codes;
    const QFileInfo info(pdf);
    for (const QString& page :
         QDir(info.absolutePath()).entryList({info.fileName() + QStringLiteral(".page*.png")}, QDir::Files)) {
        codes += run(QStringLiteral("zbarimg"), {"--quiet", "--raw", info.absolutePath() + '/' + page});
        // With QS_SHOTS naming a folder, the pages are kept there for a person to look at.
        if (const QString shots = qEnvironmentVariable("QS_SHOTS"); !shots.isEmpty())
            QFile::copy(info.absolutePath() + '/' + page, shots + QStringLiteral("/history-") + page);
    }
    EXPECT_EQ(codes, QString::fromStdString(head->hash + "\n"));
}

// Up to 40 entries are listed one by one; beyond, their number and where
// to read them. A history without entries of the range says so.
TEST(HistoryPrint, ALongHistoryIsCountedWithWhereToReadIt) {
    RangeHistory history;
    history.head = {41, std::string(64, 'a')};
    for (int n = 1; n <= 41; ++n) {
        history::Entry entry;
        entry.number = n;
        entry.action = history::Action::Modify;
        entry.recordNumber = 1;
        entry.moment = "2026-03-03T09:00:" + std::to_string(10 + n) + "+08:00";
        entry.workDate = "2026-03-03";
        entry.before = {{"上班时间", ""}};
        entry.after = {{"上班时间", "08:00"}};
        history.entries.push_back(entry);
    }
    const DateTime first = MakeDateTime(2026, 3, 1), last = MakeDateTime(2026, 3, 31);
    const QString pointer = QStringLiteral("qingsong history --from 2026-03-01 --to 2026-03-31");
    const QString counted = HistoryHtml(history, first, last);
    EXPECT_TRUE(counted.contains(QStringLiteral("共有 41 条修改记录"))) << counted.toStdString();
    EXPECT_TRUE(counted.contains(pointer));
    EXPECT_TRUE(counted.contains(QStringLiteral("工具 → 修改记录…")));
    EXPECT_FALSE(counted.contains(QStringLiteral("2026-03-03T09:00:11")));

    history.entries.pop_back();
    const QString listed = HistoryHtml(history, first, last);
    EXPECT_FALSE(listed.contains(pointer));
    for (int n = 1; n <= 40; ++n)
        EXPECT_TRUE(listed.contains(QString::fromStdString("2026-03-03T09:00:" + std::to_string(10 + n)))) << n;
    history.entries.clear();
    EXPECT_TRUE(HistoryHtml(history, first, last).contains(QStringLiteral("没有修改记录")));
}

} // namespace
} // namespace qs::reports
