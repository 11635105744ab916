// 导出…, 导入… and 导出存证包… in the main window's 工具 menu: the dialogs
// open on the connected work-log file; an import appends after the records
// already there in one commit and the window shows the last record.
#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include <fstream>

#include "MainWindowDriver.h"
#include "exchange/core/CsvExport.h"
#include "exchange/EvidenceDialog.h"
#include "exchange/ExportDialog.h"
#include "exchange/ImportDialog.h"
#include "history/core/History.h"
#include "store/Gbk.h"
#include "store/RecordFiles.h"
#include "ui/MenuItems.h"

namespace qs::testing {
namespace {

// Fixture on MainWindowTest with helpers that write a CSV of sample records and that drive the
// modal dialog a 工具 item opens. The dialogs are found through QApplication::activeModalWidget and
// their buttons by object name.
class MainWindowExchangeTest : public MainWindowTest {
protected:
    // A CSV file of records `first` to `last` of the sample records, as an
    // export writes it.
    std::string csvOf(int first, int last) {
        // Each record's fields are collected as plain values in the order ValuesOf gives them, and
        // WriteCsv takes one such list per row.
        std::vector<exchange::WorkLogValues> records;
        for (int k = first; k <= last; ++k) {
            // Every row gets the same timestamp, 2011-07-09 12:00, so rows differ only by their
            // sample day k. For example, csvOf(11, 14) gives the four rows whose names end in 11
            // to 14.
            FieldValues values = ValuesOf(SampleDay(k), MakeDateTime(2011, 7, 9, 12));
            exchange::WorkLogValues plain;
            for (const auto& value : values) plain.push_back(*value);
            records.push_back(plain);
        }
        // The path is always import.csv in the test directory, so a second call in one test
        // overwrites the first file.
        const std::string path = directory.filePath("import.csv");
        // EXPECT rather than ASSERT, because an ASSERT cannot return from a function that returns
        // a value. The path is returned even when the write failed.
        EXPECT_TRUE(exchange::WriteCsv(records, path).ok());
        return path;
    }

    // Triggers the item and, once its dialog is up, runs `steps` on it.
    template <typename Dialog>
    bool withDialog(const char* caption, const std::function<void(Dialog&)>& steps) {
        // Reports whether a dialog of type Dialog was ever the active modal widget. Callers wrap
        // the call in EXPECT_TRUE, so a wrong or missing dialog fails the test.
        bool seen = false;
        // The check is queued before trigger because opening the dialog blocks inside trigger.
        // With a delay of 0, the lambda runs from the event loop while the dialog is up.
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
            // If the modal widget is something else, such as a message box, steps never run and
            // seen stays false.
            if (!dialog) return;
            seen = true;
            steps(*dialog);
            // Steps that closed the dialog, for example by a successful export, leave nothing to
            // do. Otherwise reject closes it so that trigger can return.
            if (dialog->isVisible()) dialog->reject();
        });
        trigger(caption);
        return seen;
    }

    // Returns null when no button has that object name. Callers call through the result directly,
    // so the name must match the dialog's.
    QPushButton* button(QWidget& dialog, const char* name) {
        return dialog.findChild<QPushButton*>(QString::fromUtf8(name));
    }
};

TEST_F(MainWindowExchangeTest, ItemsAndHotkeysInTheToolsMenu) {
    openWindow();
    QAction* exportItem = item("导出…");
    QAction* importItem = item("导入…");
    ASSERT_TRUE(exportItem && importItem);
    EXPECT_EQ(exportItem->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_E));
    EXPECT_EQ(importItem->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_I));
    // Beyond the shortcut being set, both items must pass ui::HotkeyActive.
    EXPECT_TRUE(ui::HotkeyActive(exportItem));
    EXPECT_TRUE(ui::HotkeyActive(importItem));

    // 工具 offers the hours and the holidays first, then export and import, then going to a
    // record (and on to the next of the same day) and restoring, then undo and redo, then the
    // change history and its check, then syncing.
    QMenu* tools = nullptr;
    // The 工具 menu is found as a QMenu holding the export action. If several menus hold it, the
    // last one wins.
    for (QObject* holder : exportItem->associatedObjects())
        if (auto* menu = qobject_cast<QMenu*>(holder)) tools = menu;
    ASSERT_NE(tools, nullptr);
    QStringList captions;
    for (QAction* action : tools->actions())
        if (!action->isSeparator()) captions << action->text();
    EXPECT_EQ(captions, (QStringList{QStringLiteral("工时统计"), QStringLiteral("节假日…"), QStringLiteral("导出…"),
                                     QStringLiteral("导入…"), QStringLiteral("导出存证包…"), QStringLiteral("转到…"),
                                     QStringLiteral("同一天的下一条"), QStringLiteral("从备份恢复…"),
                                     QStringLiteral("撤销"), QStringLiteral("重做"), QStringLiteral("修改记录…"),
                                     QStringLiteral("校验修改记录"), QStringLiteral("同步…")}));
    EXPECT_EQ(item("同一天的下一条")->shortcut(), QKeySequence(Qt::Key_F3));
}

TEST_F(MainWindowExchangeTest, WithoutConnectionTheToolsSaySoAndOpenNothing) {
    // The work log exists, but connect() is never called, so the window stays without a
    // connection.
    CreateWorkLog(2);
    openWindow();
    expectBox("请先打开数据库，再导出记录。");
    trigger("导出…");
    expectBox("请先打开数据库，再导入记录。");
    trigger("导入…");
    expectBox("请先打开数据库，再导出存证包。");
    trigger("导出存证包…");
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(MainWindowExchangeTest, ImportAppendsAfterTheRecordsAndShowsTheLast) {
    // Three records, with the window on record 2.
    browse(3, 2);
    // Four rows after three records: the file should hold 3 + 4 = 7. Row 11 becomes record 4 and
    // row 14 becomes record 7.
    const std::string csv = csvOf(11, 14);
    expectBox("已导入 4 条记录。");
    EXPECT_TRUE(withDialog<ImportDialog>("导入…", [&](ImportDialog& dialog) {
        dialog.loadFile(QString::fromStdString(csv));
        ASSERT_TRUE(button(dialog, "导入按钮")->isEnabled());
        button(dialog, "导入按钮")->click();
    }));
    int count = 0;
    EXPECT_EQ(ReadBack(7, &count).name, "张三14");
    EXPECT_EQ(count, 7);
    EXPECT_EQ(ReadBack(4).name, "张三11");
    // Record 3 keeps its name, which shows the rows were appended rather than written over
    // existing records.
    EXPECT_EQ(ReadBack(3).name, "张三3");
    EXPECT_EQ(shownNumber(), 7);
    EXPECT_EQ(text("姓名编辑框"), "张三14");
}

// A time too long for its field goes into the file as its short form, never
// cut; one that reads as no time keeps the whole import out.
TEST_F(MainWindowExchangeTest, ImportWritesTimesTooLongForTheirFieldInTheirShortForm) {
    browse(3, 2);
    // The file is written by hand with a UTF-8 BOM and CRLF line ends. Only the clock-out and
    // overtime-end cells change between calls, and the path is reused.
    const auto csvWith = [this](const char* clockOut, const char* overtimeEnd) {
        const std::string path = directory.filePath("times.csv");
        std::ofstream(path, std::ios::binary) << "\xEF\xBB\xBF姓名,公司名称,公司地址,入厂时间,上班日期,上班时间,"
                                                 "下班时间,加班开始,加班结束,工作备注,时间\r\n"
                                              << "王小明,青松机械厂,南京,2008-03-01,2011-07-20,8:00," << clockOut
                                              << ",19:00," << overtimeEnd << ",,2011-07-20 22:00:00\r\n";
        return QString::fromStdString(path);
    };
    expectBox("已导入 1 条记录。");
    EXPECT_TRUE(withDialog<ImportDialog>("导入…", [&](ImportDialog& dialog) {
        // The spoken forms 下午5点半 and 晚上9点半 are expected back as 17:30 and 21:30.
        dialog.loadFile(csvWith("下午5点半", "晚上9点半"));
        ASSERT_TRUE(button(dialog, "导入按钮")->isEnabled());
        button(dialog, "导入按钮")->click();
    }));
    int count = 0;
    const DayRecord stored = ReadBack(4, &count);
    EXPECT_EQ(count, 4);
    EXPECT_EQ(stored.clockOut, "17:30");
    EXPECT_EQ(stored.overtimeEnd, "21:30");

    EXPECT_TRUE(withDialog<ImportDialog>("导入…", [&](ImportDialog& dialog) {
        dialog.loadFile(csvWith("17:00", "晚上9点多一点"));
        // The import button stays disabled, so withDialog rejects the dialog and nothing is
        // written. The count stays at 4.
        EXPECT_FALSE(button(dialog, "导入按钮")->isEnabled());
    }));
    ReadBack(4, &count);
    EXPECT_EQ(count, 4);
}

TEST_F(MainWindowExchangeTest, ImportCancelledOrRefusedByTheStoreAppendsNothing) {
    // Three records, with the window on the last one.
    browse(3, 3);
    const std::string csv = csvOf(11, 12);
    EXPECT_TRUE(withDialog<ImportDialog>("导入…", [&](ImportDialog& dialog) {
        dialog.loadFile(QString::fromStdString(csv));
        button(dialog, "取消按钮")->click();
    }));
    int count = 0;
    ReadBack(1, &count);
    EXPECT_EQ(count, 3);

    // The second of the two rows cannot be written: neither is.
    AlterWorkLog(
        "CREATE TRIGGER refuse BEFORE INSERT ON records WHEN (SELECT COUNT(*) FROM records) >= 4 "
        "BEGIN SELECT RAISE(ABORT, 'full'); END");
    // Answers the error box the refused import raises. The trigger lets the first row in because
    // it sees 3 records, then aborts the second because it sees 4. Because both rows go in one
    // commit, the count stays 3.
    boxes.answerNext(Answer::Ok);
    EXPECT_TRUE(withDialog<ImportDialog>("导入…", [&](ImportDialog& dialog) {
        dialog.loadFile(QString::fromStdString(csv));
        button(dialog, "导入按钮")->click();
        EXPECT_TRUE(dialog.isVisible()) << "the dialog stays for another try";
    }));
    // The full text is compared, including the store's error code as the dialog passes it on.
    EXPECT_EQ(boxes.last().text, QStringLiteral("导入失败，没有添加任何记录：-63写记录失败"));
    EXPECT_EQ(boxes.last().icon, ui::Icon::Error);
    ReadBack(1, &count);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(shownNumber(), 3);
}

TEST_F(MainWindowExchangeTest, ExportOffersTheMonthOfTheShownRecord) {
    // The offered range runs from the first to the last day of that month, 1 to 31 March.
    browse(3, 2); // record 2 works on 3 March 2011
    EXPECT_TRUE(withDialog<ExportDialog>("导出…", [&](ExportDialog& dialog) {
        auto* from = dialog.findChild<QDateEdit*>(QStringLiteral("起始日期框"));
        auto* to = dialog.findChild<QDateEdit*>(QStringLiteral("截止日期框"));
        EXPECT_EQ(from->date(), QDate(2011, 3, 1));
        EXPECT_EQ(to->date(), QDate(2011, 3, 31));
        EXPECT_TRUE(dialog.findChild<QLineEdit*>(QStringLiteral("文件名编辑框"))
                        ->text()
                        .endsWith(QStringLiteral("工作记录-2011-03.xlsx")));
    }));
}

// The package of the shown record's month, its PDF the one 工时统计 prints:
// read back by Python's zipfile, sha256sum and pdftotext.
TEST_F(MainWindowExchangeTest, EvidencePackageOfTheShownMonthHoldsItsPdf) {
    browse(3, 2); // record 2 works on 3 March 2011, the only one of that month
    // A change with its history entry: the package holds the month's history.
    FieldValues notes(worklog::field::Count);
    notes[worklog::field::Notes] = FieldValue::OfText(Gbk("补记"));
    ASSERT_TRUE(history::ModifyCurrent(RecordStore::Shared(), notes, {}));
    const QString zip = QString::fromStdString(directory.filePath("三月.zip"));
    // Answers the box that reports the finished export.
    boxes.answerNext(ui::Answer::Ok);
    EXPECT_TRUE(withDialog<EvidenceDialog>("导出存证包…", [&](EvidenceDialog& dialog) {
        EXPECT_EQ(dialog.findChild<QDateEdit*>(QStringLiteral("月份框"))->date(), QDate(2011, 3, 1));
        auto* file = dialog.findChild<QLineEdit*>(QStringLiteral("文件名编辑框"));
        EXPECT_TRUE(file->text().endsWith(QStringLiteral("存证包-2011年3月.zip"))) << file->text().toStdString();
        // The offered name is replaced with a path in the test directory.
        file->setText(zip);
        button(dialog, "导出按钮")->click();
        auto* progress = dialog.findChild<QProgressBar*>(QStringLiteral("进度条"));
        // The export has finished by the time click returns: the progress bar is full and the
        // dialog is closed.
        EXPECT_EQ(progress->value(), progress->maximum());
        EXPECT_FALSE(dialog.isVisible());
    }));
    EXPECT_TRUE(
        boxes.last().text.startsWith(QStringLiteral("已把 2011 年 3 月的存证包（1 条记录）导出到“%1”。").arg(zip)))
        << boxes.last().text.toStdString();
    EXPECT_EQ(shownNumber(), 2) << "the window stays on its record";

    // The archive is extracted beside itself into a directory named after it with ".d" added.
    const QString out = zip + QStringLiteral(".d");
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import sys, zipfile\nz = zipfile.ZipFile(sys.argv[1])\nprint(z.namelist())\n"
                                 "z.extractall(sys.argv[2])"),
                  zip, out});
    ASSERT_TRUE(python.waitForFinished(30000));
    EXPECT_EQ(QString::fromUtf8(python.readAllStandardOutput()),
              QStringLiteral("['工时统计-2011年3月.pdf', '记录-2011年3月.csv', '2011年节假日安排.txt', "
                             "'加班说明-2011年3月.json', '修改记录-2011年3月.json', 'manifest.sha256', "
                             "'manifest.sha256.tsq', '说明.txt']\n"));
    QProcess check;
    check.setWorkingDirectory(out);
    // sha256sum -c recomputes each file named in manifest.sha256 inside the extracted directory.
    // It exits with 0 only if every one matches.
    check.start(QStringLiteral("sha256sum"), {QStringLiteral("-c"), QStringLiteral("manifest.sha256")});
    ASSERT_TRUE(check.waitForFinished(30000));
    EXPECT_EQ(check.exitCode(), 0) << check.readAllStandardOutput().toStdString();
    QProcess pdf;
    // With "-" as the output, pdftotext writes the text to standard output, where it is read.
    pdf.start(QStringLiteral("pdftotext"), {out + QStringLiteral("/工时统计-2011年3月.pdf"), QStringLiteral("-")});
    ASSERT_TRUE(pdf.waitForFinished(30000));
    const QString printed = QString::fromUtf8(pdf.readAllStandardOutput());
    for (const char* said : {"工时统计", "张三2", "2011年3月3日", "主管签字", "修改记录", "补记"})
        EXPECT_TRUE(printed.contains(QString::fromUtf8(said))) << said << "\n" << printed.toStdString();
}

// A month without records writes nothing and says so; a file there is
// replaced only when the user says yes.
TEST_F(MainWindowExchangeTest, EvidencePackageOfAnEmptyMonthOrOverAFileKeptIsNotWritten) {
    browse(3, 2);
    const std::string zip = directory.filePath("package.zip");
    std::ofstream(zip) << "an older package";
    // Answers are queued before the dialog opens because the boxes appear during the click. The
    // dialog must stay open after the click in both cases.
    const auto exportTo = [&](QDate month, std::initializer_list<ui::Answer> answers) {
        for (const ui::Answer answer : answers) boxes.answerNext(answer);
        EXPECT_TRUE(withDialog<EvidenceDialog>("导出存证包…", [&](EvidenceDialog& dialog) {
            dialog.findChild<QDateEdit*>(QStringLiteral("月份框"))->setDate(month);
            dialog.findChild<QLineEdit*>(QStringLiteral("文件名编辑框"))->setText(QString::fromStdString(zip));
            button(dialog, "导出按钮")->click();
            EXPECT_TRUE(dialog.isVisible());
        }));
    };
    // Cancel declines replacing the existing file.
    exportTo(QDate(2011, 3, 1), {ui::Answer::Cancel});
    EXPECT_EQ(boxes.last().text, QStringLiteral("“%1”已经存在。\n要替换它吗？").arg(QString::fromStdString(zip)));
    // The first Ok answers the replace question. The second answers the notice that June has no
    // records, which comes last. Even after the user agrees to replace, nothing is written.
    exportTo(QDate(2011, 6, 1), {ui::Answer::Ok, ui::Answer::Ok});
    EXPECT_EQ(boxes.last().text, QStringLiteral("2011 年 6 月没有记录，没有导出。"));
    std::ifstream kept(zip);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "an older package");
}

} // namespace
} // namespace qs::testing
