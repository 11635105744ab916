// 导出… and 导入… in the main window's 工具 menu: the dialogs open on the
// connected work-log file; an import appends after the records already
// there in one commit and the window shows the last record.
#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTimer>

#include <fstream>

#include "MainWindowDriver.h"
#include "exchange/core/CsvExport.h"
#include "exchange/ExportDialog.h"
#include "exchange/ImportDialog.h"
#include "store/Gbk.h"
#include "store/RecordFiles.h"
#include "ui/MenuItems.h"

namespace qs::testing {
namespace {

class MainWindowExchangeTest : public MainWindowTest {
protected:
    // A CSV file of records `first` to `last` of the sample records, as an
    // export writes it.
    std::string csvOf(int first, int last) {
        std::vector<exchange::WorkLogValues> records;
        for (int k = first; k <= last; ++k) {
            FieldValues values = ValuesOf(SampleDay(k), MakeDateTime(2011, 7, 9, 12));
            exchange::WorkLogValues plain;
            for (const auto& value : values) plain.push_back(*value);
            records.push_back(plain);
        }
        const std::string path = directory.filePath("import.csv");
        EXPECT_TRUE(exchange::WriteCsv(records, path).ok());
        return path;
    }

    // Triggers the item and, once its dialog is up, runs `steps` on it.
    template <typename Dialog>
    bool withDialog(const char* caption, const std::function<void(Dialog&)>& steps) {
        bool seen = false;
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
            if (!dialog) return;
            seen = true;
            steps(*dialog);
            if (dialog->isVisible()) dialog->reject();
        });
        trigger(caption);
        return seen;
    }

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
    EXPECT_TRUE(ui::HotkeyActive(exportItem));
    EXPECT_TRUE(ui::HotkeyActive(importItem));

    // 工具 offers the hours and the holidays first, then export and import, then going to a
    // record (and on to the next of the same day) and restoring, then undo and redo, then the
    // change history and its check.
    QMenu* tools = nullptr;
    for (QObject* holder : exportItem->associatedObjects())
        if (auto* menu = qobject_cast<QMenu*>(holder)) tools = menu;
    ASSERT_NE(tools, nullptr);
    QStringList captions;
    for (QAction* action : tools->actions())
        if (!action->isSeparator()) captions << action->text();
    EXPECT_EQ(captions, (QStringList{QStringLiteral("工时统计"), QStringLiteral("节假日…"), QStringLiteral("导出…"),
                                     QStringLiteral("导入…"), QStringLiteral("转到…"), QStringLiteral("同一天的下一条"),
                                     QStringLiteral("从备份恢复…"), QStringLiteral("撤销"), QStringLiteral("重做"),
                                     QStringLiteral("修改记录…"), QStringLiteral("校验修改记录")}));
    EXPECT_EQ(item("同一天的下一条")->shortcut(), QKeySequence(Qt::Key_F3));
}

TEST_F(MainWindowExchangeTest, WithoutConnectionTheToolsSaySoAndOpenNothing) {
    CreateWorkLog(2);
    openWindow();
    expectBox("请先打开数据库，再导出记录。");
    trigger("导出…");
    expectBox("请先打开数据库，再导入记录。");
    trigger("导入…");
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(MainWindowExchangeTest, ImportAppendsAfterTheRecordsAndShowsTheLast) {
    browse(3, 2);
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
    EXPECT_EQ(ReadBack(3).name, "张三3");
    EXPECT_EQ(shownNumber(), 7);
    EXPECT_EQ(text("姓名编辑框"), "张三14");
}

// A time too long for its field goes into the file as its short form, never
// cut; one that reads as no time keeps the whole import out.
TEST_F(MainWindowExchangeTest, ImportWritesTimesTooLongForTheirFieldInTheirShortForm) {
    browse(3, 2);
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
        EXPECT_FALSE(button(dialog, "导入按钮")->isEnabled());
    }));
    ReadBack(4, &count);
    EXPECT_EQ(count, 4);
}

TEST_F(MainWindowExchangeTest, ImportCancelledOrRefusedByTheStoreAppendsNothing) {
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
    boxes.answerNext(Answer::Ok);
    EXPECT_TRUE(withDialog<ImportDialog>("导入…", [&](ImportDialog& dialog) {
        dialog.loadFile(QString::fromStdString(csv));
        button(dialog, "导入按钮")->click();
        EXPECT_TRUE(dialog.isVisible()) << "the dialog stays for another try";
    }));
    EXPECT_EQ(boxes.last().text, QStringLiteral("导入失败，没有添加任何记录：-63写记录失败"));
    EXPECT_EQ(boxes.last().icon, ui::Icon::Error);
    ReadBack(1, &count);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(shownNumber(), 3);
}

TEST_F(MainWindowExchangeTest, ExportOffersTheMonthOfTheShownRecord) {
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

} // namespace
} // namespace qs::testing
