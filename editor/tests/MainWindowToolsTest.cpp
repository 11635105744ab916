// The main window's tools menu: 转到… (Ctrl+G), 从备份恢复…, the restore
// offered when connecting fails, and the automatic backups the window
// takes around its connection and deletes.
#include <QApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <fstream>

#include "backup/AutomaticBackups.h"
#include "backup/RestoreWindow.h"
#include "editor/GoToDialog.h"
#include "editor/tests/MainWindowDriver.h"
#include "store/RecordFiles.h"
#include "ui/testing/Contrast.h"
#include "ui/testing/NoticeCheck.h"

namespace qs::testing {
namespace {

namespace fs = std::filesystem;

class MainWindowTools : public MainWindowTest {
protected:
    // Runs `steps` on the dialog of kind T as soon as it is shown modally.
    template <typename T>
    void whenShown(std::function<void(T&)> steps) {
        QTimer::singleShot(0, [steps] {
            T* dialog = nullptr;
            ASSERT_TRUE(QTest::qWaitFor(
                [&] { return (dialog = qobject_cast<T*>(QApplication::activeModalWidget())) != nullptr; }));
            steps(*dialog);
            if (dialog->isVisible()) dialog->reject(); // never hang a failing test
        });
    }

    void goTo(const QString& text, const QString& expectedHint = {}) {
        activate();
        whenShown<GoToDialog>([=](GoToDialog& dialog) {
            dialog.findChild<QLineEdit*>("转到编辑框")->setText(text);
            dialog.findChild<QDialogButtonBox*>("按钮框")->button(QDialogButtonBox::Ok)->click();
            if (!expectedHint.isEmpty()) {
                EXPECT_EQ(dialog.findChild<QLabel*>("提示标签")->text(), expectedHint);
            }
        });
        pressCtrlG();
    }

    void activate() {
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }

    void pressCtrlG() { QTest::keyClick(window.get(), Qt::Key_G, Qt::ControlModifier); }

    std::vector<backup::BackupEntry> backups() { return backup::ProgramBackups().list(); }

    // In the restore window: waits for every check, then restores the
    // backup of row `row` (0 = newest) and answers both boxes.
    void restoreRow(int row) {
        boxes.answerNext(Answer::Ok); // the question
        boxes.answerNext(Answer::Ok); // done
        whenShown<backup::RestoreWindow>([row](backup::RestoreWindow& restore) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return restore.allChecked(); }));
            auto* list = restore.findChild<QTableWidget*>("备份列表");
            list->selectRow(row);
            EXPECT_EQ(list->item(row, 5)->text(), QStringLiteral("完好"));
            restore.findChild<QPushButton*>("恢复按钮")->click();
        });
    }

    // The records in backup `index` (0 = newest), as its check reads them.
    int backedUpRecords(std::size_t index) {
        backup::Summary read;
        EXPECT_TRUE(backup::VerifyBackup(backups().at(index).folder, read).ok());
        return read.recordCount.value_or(-1);
    }

    int recordsInFile() {
        int count = 0;
        ReadBack(1, &count);
        return count;
    }

    void openToolsMenu() { emit window->findChild<QMenu*>("toolsMenu")->aboutToShow(); }
};

TEST_F(MainWindowTools, CtrlGGoesToARecordNumberOrAWorkDateAndShowsItInBrowsing) {
    browse(6, 1);
    goTo("4");
    EXPECT_EQ(shownNumber(), 4);
    EXPECT_EQ(text("姓名编辑框"), "张三4");
    EXPECT_EQ(state("上一条按钮"), "shown on 上一条");
    EXPECT_EQ(state("下一条按钮"), "shown on 下一条");

    goTo(QStringLiteral("2011年3月3日")); // record 2's work date
    EXPECT_EQ(shownNumber(), 2);
    goTo("2011-7-7"); // record 6, the last: the next group is off
    EXPECT_EQ(shownNumber(), 6);
    EXPECT_EQ(state("下一条按钮"), "shown off 下一条");
    goTo(" 1 ");
    EXPECT_EQ(shownNumber(), 1);
    EXPECT_EQ(state("上一条按钮"), "shown off 上一条");
}

// A work date without its year is a day of this year (2011 on the pinned
// clock); a day of two records goes to the first, says so, and F3 goes on
// to the other and round again.
TEST_F(MainWindowTools, GoToADayOfSeveralRecordsSaysSoAndF3GoesOn) {
    CreateWorkLog(6);
    {
        RecordStore store; // record 5 on record 2's day, 3 March 2011
        ASSERT_TRUE(OpenWorkLogFile(store));
        ASSERT_TRUE(store.GoTo(5));
        ASSERT_TRUE(store.WriteField(worklog::kWorkDate, FieldValue::OfDateTime(MakeDateTime(2011, 3, 3))));
        store.Close();
    }
    openWindow();
    connect();
    goTo("7-7"); // record 6
    EXPECT_EQ(shownNumber(), 6);
    goTo(QStringLiteral("2月2日")); // record 1
    EXPECT_EQ(shownNumber(), 1);
    goTo("7-8", QStringLiteral("没有上班日期为 2011年7月8日 的记录。"));
    goTo("2-29", QStringLiteral("2011年没有2月29日。"));
    EXPECT_EQ(shownNumber(), 1);

    const auto notice = [&] {
        QLabel* shown = ui::testing::ShownNoticeOf(window.get());
        return shown ? shown->text() : QString();
    };
    goTo("3-3");
    EXPECT_EQ(shownNumber(), 2);
    EXPECT_EQ(notice(), QStringLiteral("2011年3月3日 有 2 条记录，这是第 1 条；按 F3 转到下一条。"));
    ui::testing::ExpectNoticeCoversNoControl(window.get());
    ui::testing::SaveShot(window.get(), "main-goto-two-records");
    const struct {
        int number;
        QString notice;
    } steps[] = {
        {5, QStringLiteral("2011年3月3日 的第 2 条记录，共 2 条。")},
        {2, QStringLiteral("2011年3月3日 的第 1 条记录，共 2 条。")},
    };
    activate();
    for (const auto& step : steps) {
        QTest::keyClick(window.get(), Qt::Key_F3);
        EXPECT_EQ(shownNumber(), step.number);
        EXPECT_EQ(notice(), step.notice);
    }
    click("下一条按钮"); // record 3, the only one of its day
    QTest::keyClick(window.get(), Qt::Key_F3);
    EXPECT_EQ(shownNumber(), 3);
    EXPECT_EQ(notice(), QStringLiteral("2011年4月4日 没有别的记录。"));
}

TEST_F(MainWindowTools, GoToSaysWhatItCannotFindAndLeavesTheRecordShown) {
    browse(3, 2);
    goTo("9", QStringLiteral("没有第 9 条记录，共有 3 条。"));
    goTo("2012-1-1", QStringLiteral("没有上班日期为 2012年1月1日 的记录。"));
    goTo("abc", QStringLiteral("请输入记录号（如 15）或上班日期（如 2026-1-5）。"));
    EXPECT_EQ(shownNumber(), 2);
    EXPECT_EQ(boxes.count(), 0);

    // Not while a new record is being entered.
    trigger("加入新记录");
    activate();
    bool opened = false;
    QTimer::singleShot(0, [&] {
        if (QWidget* dialog = QApplication::activeModalWidget()) {
            opened = true;
            dialog->close();
        }
    });
    pressCtrlG();
    QCoreApplication::processEvents();
    EXPECT_FALSE(opened);
}

TEST_F(MainWindowTools, BackupsAreTakenBeforeTheFirstDeleteAndWhenDisconnectingAfterChanges) {
    browse(4, 2);
    EXPECT_TRUE(backups().empty());
    expectBox("你确定删除这条记录吗？");
    click("删除按钮");
    ASSERT_EQ(backups().size(), 1u);
    EXPECT_EQ(backedUpRecords(0), 4); // taken before the delete
    expectBox("你确定删除这条记录吗？");
    click("删除按钮");
    EXPECT_EQ(backups().size(), 1u); // once per connection

    connectionItem()->trigger(); // disconnect: two records fewer than backed up
    ASSERT_EQ(backups().size(), 2u);
    EXPECT_EQ(backedUpRecords(0), 2);

    connect();
    connectionItem()->trigger(); // nothing changed: nothing new
    EXPECT_EQ(backups().size(), 2u);
}

TEST_F(MainWindowTools, ABackupThatCannotBeWrittenIsReportedOnceAndTheDeleteGoesOn) {
    browse(3, 1);
    { std::ofstream blocker(fs::path(directory.path()) / "backups"); }
    expectBox("你确定删除这条记录吗？");
    boxes.answerNext(Answer::Ok);
    click("删除按钮");
    EXPECT_TRUE(boxes.last().text.startsWith(QStringLiteral("自动备份没有完成：")));
    EXPECT_EQ(boxes.last().title, QStringLiteral("自动备份"));
    EXPECT_EQ(recordsInFile(), 2);

    const int shown = boxes.count();
    connectionItem()->trigger();
    connect();
    expectBox("你确定删除这条记录吗？");
    click("删除按钮");
    connectionItem()->trigger();
    EXPECT_EQ(boxes.count(), shown + 1); // only the delete question
    EXPECT_EQ(recordsInFile(), 1);
}

// A backups/ that is a link to another folder: the backup is refused with
// its notice and nothing is written there; the restore window says why it
// lists nothing.
TEST_F(MainWindowTools, ABackupFolderThatIsALinkIsRefusedWithANoticeAndNeverFollowed) {
    browse(3, 1);
    const fs::path elsewhere = fs::path(directory.path()) / "elsewhere";
    fs::create_directory(elsewhere);
    fs::create_directory_symlink(elsewhere, fs::path(directory.path()) / "backups");
    expectBox("你确定删除这条记录吗？");
    boxes.answerNext(Answer::Ok);
    click("删除按钮");
    EXPECT_TRUE(boxes.last().text.startsWith(
        QStringLiteral("自动备份没有完成：备份文件夹中有链接或不属于当前用户的文件，程序不会使用它们。")))
        << boxes.last().text.toStdString();
    EXPECT_EQ(recordsInFile(), 2);
    EXPECT_TRUE(fs::is_empty(elsewhere));

    whenShown<backup::RestoreWindow>([](backup::RestoreWindow& restore) {
        EXPECT_EQ(restore.findChild<QTableWidget*>("备份列表")->rowCount(), 0);
        EXPECT_EQ(restore.findChild<QLabel*>("进度标签")->text(),
                  QStringLiteral("备份文件夹是一个链接或不属于当前用户，程序不会使用它。"));
    });
    trigger("从备份恢复…");
}

// The mistake and its mending: a record deleted by mistake comes back from
// the backup taken before the delete; the main window shows record 1.
TEST_F(MainWindowTools, RestoringTheBackupBeforeAMistakenDeleteBringsTheRecordBack) {
    browse(5, 3);
    expectBox("你确定删除这条记录吗？");
    click("删除按钮");
    ASSERT_EQ(recordsInFile(), 4);

    openToolsMenu();
    EXPECT_TRUE(item("从备份恢复…")->isEnabled());
    restoreRow(0);
    trigger("从备份恢复…");
    ASSERT_EQ(boxes.count(), 3);
    EXPECT_EQ(boxes.boxes()[1].title, QStringLiteral("从备份恢复"));
    EXPECT_EQ(recordsInFile(), 5);
    EXPECT_EQ(connectionItem()->text(), QStringLiteral("断开数据库连接"));
    EXPECT_EQ(shownNumber(), 1);
    goTo("3");
    EXPECT_EQ(text("姓名编辑框"), "张三3");
    // What the restore replaced is kept as the newest backup.
    EXPECT_EQ(backedUpRecords(0), 4);
}

TEST_F(MainWindowTools, RestoreIsOfferedWhileDisconnectedAndBrowsingButNotDuringEntry) {
    browse(2, 1);
    openToolsMenu();
    EXPECT_TRUE(item("从备份恢复…")->isEnabled());
    trigger("加入新记录");
    openToolsMenu();
    EXPECT_FALSE(item("从备份恢复…")->isEnabled());
    EXPECT_FALSE(item("转到…")->isEnabled());
    boxes.answerNext(Answer::Ok); // the cancel question
    click("删除按钮");
    connectionItem()->trigger();
    openToolsMenu();
    EXPECT_TRUE(item("从备份恢复…")->isEnabled());
}

TEST_F(MainWindowTools, ADamagedBackupShowsAsSuchAndCannotBeRestored) {
    browse(2, 1);
    connectionItem()->trigger();
    const backup::BackupEntry entry = backups().at(0);
    {
        std::fstream file(entry.folder / "MRK.edb", std::ios::in | std::ios::out | std::ios::binary);
        file.seekp(2000);
        file.put('\x5a');
    }
    whenShown<backup::RestoreWindow>([](backup::RestoreWindow& restore) {
        ASSERT_TRUE(QTest::qWaitFor([&] { return restore.allChecked(); }));
        auto* list = restore.findChild<QTableWidget*>("备份列表");
        list->selectRow(0);
        EXPECT_EQ(list->item(0, 5)->text(), QStringLiteral("已损坏：文件被改动"));
        EXPECT_TRUE(restore.findChild<QLabel*>("检查说明标签")
                        ->text()
                        .startsWith(QStringLiteral("这个备份已损坏，不能用来恢复：工作记录文件 MRK.edb 与备份时不同")));
        EXPECT_FALSE(restore.findChild<QPushButton*>("恢复按钮")->isEnabled());
    });
    trigger("从备份恢复…");
    EXPECT_EQ(connectionItem()->text(), QStringLiteral("打开数据库"));
}

// A damaged backup is drawn in a colour pair readable under a light and a
// dark theme alike, and its state carries a mark.
TEST_F(MainWindowTools, ADamagedBackupIsReadableAndMarkedUnderLightAndDarkThemes) {
    browse(2, 1);
    connectionItem()->trigger();
    {
        std::fstream file(backups().at(0).folder / "MRK.edb", std::ios::in | std::ios::out | std::ios::binary);
        file.seekp(2000);
        file.put('\x5a');
    }
    const QPalette before = QApplication::palette();
    for (const auto& [theme, palette] :
         {std::pair{"light", ui::testing::LightThemePalette()}, std::pair{"dark", ui::testing::DarkThemePalette()}}) {
        QApplication::setPalette(palette);
        whenShown<backup::RestoreWindow>([theme](backup::RestoreWindow& restore) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return restore.allChecked(); }));
            auto* list = restore.findChild<QTableWidget*>("备份列表");
            list->clearSelection();
            list->setCurrentItem(nullptr);
            ASSERT_TRUE(list->item(0, 5)->text().startsWith(QStringLiteral("已损坏")));
            for (int column = 0; column < 4; ++column)
                EXPECT_GE(ui::testing::CellContrast(list, 0, column), 4.5) << theme << " column " << column;
            EXPECT_FALSE(list->item(0, 5)->icon().isNull()) << theme;
        });
        trigger("从备份恢复…");
    }
    QApplication::setPalette(before);
}

// A backup removed since the window listed it (pruned, or deleted by
// hand) is said to be gone, not damaged; nothing is replaced and the list
// no longer shows it.
TEST_F(MainWindowTools, ABackupGoneSinceItWasListedIsSaidToBeGone) {
    browse(2, 1);
    connectionItem()->trigger();
    const backup::BackupEntry entry = backups().at(0);
    boxes.answerNext(Answer::Ok); // the question
    boxes.answerNext(Answer::Ok); // the failure
    whenShown<backup::RestoreWindow>([&](backup::RestoreWindow& restore) {
        ASSERT_TRUE(QTest::qWaitFor([&] { return restore.allChecked(); }));
        auto* list = restore.findChild<QTableWidget*>("备份列表");
        list->selectRow(0);
        fs::remove_all(entry.folder);
        restore.findChild<QPushButton*>("恢复按钮")->click();
        EXPECT_EQ(list->rowCount(), 0);
    });
    trigger("从备份恢复…");
    ASSERT_EQ(boxes.count(), 2);
    EXPECT_EQ(boxes.boxes()[1].text,
              QStringLiteral("恢复没有完成：这个备份已经不存在了。\r\n当前的记录文件没有改动。"));
    EXPECT_EQ(recordsInFile(), 2);
    EXPECT_TRUE(backups().empty());
}

// Each backup's time shows whole; of a damaged backup the window says what
// its check found, and how many records of which days still read.
TEST_F(MainWindowTools, TheRestoreWindowShowsWholeTimesAndWhatTheCheckFound) {
    browse(2, 1);
    clock.set(MakeDateTime(2026, 12, 28, 23, 59, 59)); // the widest time of day
    connectionItem()->trigger();
    ASSERT_EQ(backups().size(), 1u);
    fs::remove(backups().at(0).folder / "summary");
    whenShown<backup::RestoreWindow>([](backup::RestoreWindow& restore) {
        ASSERT_TRUE(QTest::qWaitFor([&] { return restore.allChecked(); }));
        auto* list = restore.findChild<QTableWidget*>("备份列表");
        EXPECT_EQ(list->item(0, 0)->text(), QStringLiteral("2026年12月28日 23:59:59"));
        const QAbstractItemView* view = list; // the width its texts need, as its own sizing finds it
        EXPECT_LE(view->sizeHintForColumn(0), list->columnWidth(0)) << "the time is cut off";
        list->selectRow(0);
        EXPECT_EQ(list->item(0, 5)->text(), QStringLiteral("已损坏：缺少摘要"));
        EXPECT_EQ(list->item(0, 1)->text(), "2");
        EXPECT_EQ(list->item(0, 2)->text(), QStringLiteral("2011年2月2日"));
        EXPECT_EQ(list->item(0, 3)->text(), QStringLiteral("2011年3月3日"));
        const QString told = restore.findChild<QLabel*>("检查说明标签")->text();
        EXPECT_EQ(told, QStringLiteral("这个备份已损坏，不能用来恢复：备份的摘要文件缺失或不完整，无法核对备份的文件。"
                                       "能读出的记录有 2 条，上班日期从 2011年2月2日 到 2011年3月3日。"));
        EXPECT_TRUE(told.endsWith(list->item(0, 0)->toolTip()));
        ui::testing::SaveShot(&restore, "restore-damaged");
    });
    trigger("从备份恢复…");
}

// Connecting to a damaged work-log file: the failure message as ever, then
// the offer to restore, which runs before any connection.
TEST_F(MainWindowTools, AFailedConnectToADamagedFileOffersTheRestore) {
    browse(3, 1);
    connectionItem()->trigger();
    ASSERT_EQ(backups().size(), 1u);
    {
        std::ofstream damage(WorkLogFilePath(), std::ios::trunc);
        damage << "overwritten by a copy";
    }

    boxes.answerNext(Answer::Ok); // the failure message
    boxes.answerNext(Answer::Ok); // the offer
    restoreRow(0);
    connectionItem()->trigger();
    ASSERT_EQ(boxes.count(), 4);
    EXPECT_TRUE(boxes.boxes()[0].text.startsWith(QStringLiteral("打开数据库失败，原因为-22")));
    EXPECT_EQ(boxes.boxes()[0].title, QStringLiteral("错误"));
    EXPECT_EQ(boxes.boxes()[1].text, QStringLiteral("工作记录文件已损坏或不存在。\r\n要从自动备份中恢复吗？"));
    EXPECT_EQ(connectionItem()->text(), QStringLiteral("断开数据库连接"));
    EXPECT_EQ(shownNumber(), 1);
    EXPECT_EQ(recordsInFile(), 3);
    // The damaged file was kept too, as a backup that shows as damaged.
    ASSERT_EQ(backups().size(), 2u);
    backup::Summary read;
    EXPECT_EQ(backup::VerifyBackup(backups()[0].folder, read).problem, backup::Problem::Damaged);
}

TEST_F(MainWindowTools, WithoutBackupsAFailedConnectOnlyReports) {
    CreateWorkLog(1);
    {
        std::ofstream damage(WorkLogFilePath(), std::ios::trunc);
        damage << "x";
    }
    openWindow();
    boxes.answerNext(Answer::Ok);
    connectionItem()->trigger();
    EXPECT_EQ(boxes.count(), 1);
    EXPECT_EQ(connectionItem()->text(), QStringLiteral("打开数据库"));
}

} // namespace
} // namespace qs::testing
