// The change history in the main window's 工具 menu: 撤销 and 重做 of adds,
// modifies, deletes and imports through the menu and the keys, across a
// restart, with the edit boxes keeping Ctrl+Z for their own typing; the
// 修改记录 window with the source of each change; 校验修改记录 intact and
// after a record was changed behind the history's back.
#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include <string>
#include <vector>

#include "MainWindowDriver.h"
#include "calendar/core/CalendarBook.h"
#include "exchange/ImportDialog.h"
#include "exchange/core/CsvExport.h"
#include "history/HistoryWindow.h"
#include "store/Gbk.h"
#include "store/RecordFiles.h"
#include "store/Vocabulary.h"
#include "ui/Notice.h"
#include "ui/ReportList.h"
#include "ui/testing/NoticeCheck.h"
#include "views/DetailWindow.h"
#include "views/ListWindow.h"

namespace qs::testing {
namespace {

using history::HistoryWindow;

class MainWindowHistory : public MainWindowTest {
protected:
    // The names of the records in the file, in order.
    static std::vector<std::string> names() {
        int count = 0;
        ReadBack(1, &count);
        std::vector<std::string> all;
        for (int k = 1; k <= count; ++k) all.push_back(ReadBack(k).name);
        return all;
    }

    void activate() {
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }

    // A key as a person presses it: to the widget with the keyboard.
    void press(QKeyCombination key) {
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : window.get();
        QTest::keyClick(target, key.key(), key.keyboardModifiers());
    }

    // A new window on the same files, as after quitting and starting again.
    void restart() {
        closeWindowNow();
        openWindow();
        connect();
        activate();
    }

    // An item of 工具 as the opened menu shows it, and chosen there.
    QString menuState(const char* caption) {
        auto* tools = window->findChild<QMenu*>(QStringLiteral("toolsMenu"));
        tools->popup(window->mapToGlobal(QPoint(60, 20)));
        const QString shown = itemState(item(caption));
        tools->close();
        return shown;
    }
    void choose(const char* caption) {
        if (menuState(caption).startsWith("shown on")) item(caption)->trigger();
    }

    QString notice() const {
        QLabel* shown = ui::ShownNotice(window.get());
        return shown ? shown->text() : QString();
    }

    std::string csvOf(const std::vector<int>& days, const char* name = "import.csv") {
        std::vector<exchange::WorkLogValues> records;
        for (int k : days) {
            exchange::WorkLogValues plain;
            for (const auto& value : ValuesOf(SampleDay(k), MakeDateTime(2011, 7, 9, 12))) plain.push_back(*value);
            records.push_back(plain);
        }
        const std::string path = directory.filePath(name);
        EXPECT_TRUE(exchange::WriteCsv(records, path).ok());
        return path;
    }

    void importFile(const std::string& path, int rows) {
        expectBox(QStringLiteral("已导入 %1 条记录。").arg(rows).toUtf8().constData());
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<ImportDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            dialog->loadFile(QString::fromStdString(path));
            dialog->findChild<QPushButton*>(QStringLiteral("导入按钮"))->click();
        });
        trigger("导入…");
    }

    // Opens 修改记录… and runs `look` on the window while it is up.
    void withHistoryWindow(const std::function<void(HistoryWindow&)>& look) {
        bool seen = false;
        QTimer::singleShot(0, [&] {
            HistoryWindow* shown = HistoryWindow::Current();
            if (!shown) return;
            seen = true;
            look(*shown);
            shown->reject();
        });
        choose("修改记录…");
        EXPECT_TRUE(seen);
    }

    // Each entry's first row: source column by entry number.
    static std::vector<QString> sources(const HistoryWindow& shown) {
        std::vector<QString> found;
        for (int row = 0; row < shown.rowCount(); ++row)
            if (!shown.cellText(row, 0).isEmpty()) found.push_back(shown.cellText(row, 2));
        return found;
    }
};

// Add, modify and delete, each undone with Ctrl+Z or 撤销 and made again
// with Ctrl+Shift+Z or 重做, the undo reaching back across a restart; a
// deleted record comes back at the end and the notice says its new number.
TEST_F(MainWindowHistory, AddModifyAndDeleteUndoneAndRedoneAcrossARestart) {
    browse(3, 2);
    activate();
    EXPECT_EQ(menuState("撤销"), "shown off 撤销");
    EXPECT_EQ(menuState("重做"), "shown off 重做");

    type("姓名编辑框", "李四");
    expectBox("确定修改数据吗？");
    click("修改按钮");
    trigger("加入新记录");
    type("姓名编辑框", "王五");
    expectBox("确定添加数据吗？");
    click("添加按钮");
    click("到最前");
    expectBox("你确定删除这条记录吗？");
    click("删除按钮");
    ASSERT_EQ(names(), (std::vector<std::string>{"李四", "张三3", "王五"}));
    EXPECT_EQ(menuState("撤销"), "shown on 撤销");
    EXPECT_EQ(menuState("重做"), "shown off 重做");

    const QKeyCombination undoKey(Qt::ControlModifier, Qt::Key_Z);
    const QKeyCombination redoKey(Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_Z);
    press(undoKey); // the delete
    EXPECT_EQ(names(), (std::vector<std::string>{"李四", "张三3", "王五", "张三1"}));
    EXPECT_EQ(shownNumber(), 4);
    EXPECT_EQ(text("姓名编辑框"), "张三1");
    EXPECT_TRUE(notice().contains(QStringLiteral("原第1条记录已恢复为第4条。"))) << notice().toStdString();
    EXPECT_EQ(menuState("重做"), "shown on 重做");
    // The record's history reaches back to its life before the delete.
    withHistoryWindow([&](HistoryWindow& shown) {
        EXPECT_EQ(sources(shown), (std::vector<QString>{"录入", "撤销（第4号修改）"}));
        EXPECT_EQ(shown.cellText(0, 3), "删除第1条（2011-02-02）");
    });
    activate();

    press(undoKey); // the add
    EXPECT_EQ(names(), (std::vector<std::string>{"李四", "张三3", "张三1"}));
    EXPECT_EQ(statusPart(1), "共有: 3 条数据");

    restart();
    EXPECT_EQ(menuState("撤销"), "shown on 撤销");
    EXPECT_EQ(menuState("重做"), "shown on 重做");
    choose("撤销"); // the modify, from before the restart
    EXPECT_EQ(names(), (std::vector<std::string>{"张三2", "张三3", "张三1"}));
    EXPECT_EQ(shownNumber(), 1);
    EXPECT_EQ(text("姓名编辑框"), "张三2");
    EXPECT_EQ(menuState("撤销"), "shown off 撤销"); // back at the history's start

    press(redoKey); // the modify again
    EXPECT_EQ(names(), (std::vector<std::string>{"李四", "张三3", "张三1"}));
    restart();
    choose("重做"); // the add again
    EXPECT_EQ(names(), (std::vector<std::string>{"李四", "张三3", "张三1", "王五"}));
    EXPECT_EQ(text("姓名编辑框"), "王五");
    press(redoKey); // the delete again
    EXPECT_EQ(names(), (std::vector<std::string>{"李四", "张三3", "王五"}));
    EXPECT_EQ(menuState("重做"), "shown off 重做");
    EXPECT_EQ(menuState("撤销"), "shown on 撤销");

    // A new change ends what can be redone.
    press(undoKey);
    EXPECT_EQ(menuState("重做"), "shown on 重做");
    type("姓名编辑框", "赵六");
    expectBox("确定修改数据吗？");
    click("修改按钮");
    EXPECT_EQ(menuState("重做"), "shown off 重做");
}

// Undoing the only record's add leaves the file empty and the window
// entering a new record; the add can still be made again, once the entry
// is given up.
TEST_F(MainWindowHistory, TheOnlyRecordUndoneCanBeRedone) {
    CreateWorkLog(0);
    openWindow();
    connect();
    activate();
    type("姓名编辑框", "王五");
    expectBox("确定添加数据吗？");
    click("添加按钮");
    ASSERT_EQ(names(), (std::vector<std::string>{"王五"}));

    expectBox("数据库为空!");
    press(QKeyCombination(Qt::ControlModifier, Qt::Key_Z));
    EXPECT_TRUE(names().empty());
    EXPECT_EQ(state("添加按钮"), "shown on 添加");

    expectBox("还完成操作，要取消吗？", Answer::Cancel);
    choose("重做");
    EXPECT_TRUE(names().empty());
    expectBox("还完成操作，要取消吗？");
    press(QKeyCombination(Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_Z));
    EXPECT_EQ(names(), (std::vector<std::string>{"王五"}));
    EXPECT_EQ(shownNumber(), 1);
    EXPECT_EQ(text("姓名编辑框"), "王五");
}

// Ctrl+Z in an edit box undoes what was typed there first; once the box
// has nothing of its own left, the key undoes the last change of records.
// Typing not yet stored is lost only after the user agrees.
TEST_F(MainWindowHistory, EditBoxesKeepTheirOwnUndoBeforeTheRecordsUndo) {
    browse(2, 1);
    type("工作备注编辑框", "改过的备注");
    expectBox("确定修改数据吗？");
    click("修改按钮");
    activate();

    const QKeyCombination undoKey(Qt::ControlModifier, Qt::Key_Z);
    for (const char* name : {"姓名编辑框", "工作备注编辑框"}) {
        QWidget* box = control(name);
        box->setFocus();
        const QString before = text(name);
        QTest::keyClick(box, Qt::Key_End, qobject_cast<QLineEdit*>(box) ? Qt::NoModifier : Qt::ControlModifier);
        QTest::keyClicks(box, QStringLiteral("XY"));
        ASSERT_EQ(text(name), before + "XY") << name;
        press(undoKey);
        EXPECT_EQ(text(name), before) << name;
        EXPECT_EQ(ReadBack(1).notes, "改过的备注") << name;
    }

    // The box has nothing left of its own: the records' undo. So in a date
    // box that was not changed.
    press(undoKey);
    EXPECT_EQ(ReadBack(1).notes, SampleDay(1).notes);
    press(QKeyCombination(Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_Z));
    EXPECT_EQ(ReadBack(1).notes, "改过的备注");
    control("年编辑框")->setFocus();
    press(undoKey);
    EXPECT_EQ(ReadBack(1).notes, SampleDay(1).notes);
    EXPECT_EQ(text("工作备注编辑框"), QString::fromStdString(SampleDay(1).notes));

    // Typed and not stored, in a box without undo of its own: asked first.
    control("姓名编辑框")->setFocus();
    type("姓名编辑框", "未保存");
    expectBox("当前记录有还没保存的修改，重做后会丢失。要重做吗？", Answer::Cancel);
    press(QKeyCombination(Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_Z));
    EXPECT_EQ(text("姓名编辑框"), "未保存");
    EXPECT_EQ(ReadBack(1).notes, SampleDay(1).notes);
    expectBox("当前记录有还没保存的修改，重做后会丢失。要重做吗？");
    choose("重做");
    EXPECT_EQ(ReadBack(1).notes, "改过的备注");
    EXPECT_EQ(text("姓名编辑框"), "张三1");
}

// An import undoes as one step and comes back as one; the list and the
// detail window show the records as the undo left them.
TEST_F(MainWindowHistory, AnImportUndoesAsOneStepAndTheListFollows) {
    MainWindow::SetListWindowHooks({&ListWindow::Open, &ListWindow::IsOpen});
    MainWindow::SetListWindowRefill(&ListWindow::ShowChangeFromOutside);
    browse(3, 3);
    activate();
    importFile(csvOf({11, 12, 13, 14}), 4);
    ASSERT_EQ(names().size(), 7u);
    activate();

    // The list's rows, and the name the detail window shows for its last.
    const auto throughList = [&](std::string& detailName) {
        click("列表");
        ListWindow* list = ListWindow::Current();
        EXPECT_NE(list, nullptr);
        if (!list) return -1;
        list->activateWindow();
        auto* rows = list->findChild<ui::ReportList*>(QStringLiteral("超级列表框1"));
        const int count = rows->rowCount();
        EXPECT_TRUE(LookIntoDetailWindow(rows, count - 1, [&](DetailWindow& detail) {
            detailName = detail.findChild<QLineEdit*>(QStringLiteral("姓名编辑框"))->text().toStdString();
        }));
        QTest::keyClick(list, Qt::Key_Escape);
        EXPECT_TRUE(QTest::qWaitFor([] { return ListWindow::Current() == nullptr; }));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        activate();
        return count;
    };
    std::string detailName;

    press(QKeyCombination(Qt::ControlModifier, Qt::Key_Z));
    EXPECT_EQ(names(), (std::vector<std::string>{"张三1", "张三2", "张三3"}));
    EXPECT_EQ(statusPart(1), "共有: 3 条数据");
    EXPECT_EQ(throughList(detailName), 3);
    EXPECT_EQ(detailName, "张三3");

    press(QKeyCombination(Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_Z));
    EXPECT_EQ(names().size(), 7u);
    EXPECT_EQ(names().back(), "张三14");
    EXPECT_EQ(text("姓名编辑框"), "张三14");
    EXPECT_EQ(throughList(detailName), 7);
    EXPECT_EQ(detailName, "张三14");

    MainWindow::SetListWindowRefill({});
    MainWindow::SetListWindowHooks({});
}

// 修改记录… shows each change with where it came from: a live punch, a
// backdated one, an edit and an import, the record's own history, and the
// whole history filtered by work dates.
TEST_F(MainWindowHistory, TheHistoryWindowShowsEachChangeWithItsSource) {
    browse(1, 1);
    activate();
    press(QKeyCombination(Qt::NoModifier, Qt::Key_F7)); // 上班打卡 today, 2011-07-10 09:05: live
    ASSERT_EQ(names().size(), 2u);
    punch::Request backdated;
    backdated.kind = punch::Kind::ClockOut;
    backdated.day = MakeDateTime(2011, 7, 8);
    backdated.minuteOfDay = 18 * 60;
    backdated.surface = history::Surface::HandOver;
    ASSERT_EQ(window->punchHandedOver(backdated).result, punch::Result::Added);
    click("到最前");
    type("工作备注编辑框", "补写的备注");
    expectBox("确定修改数据吗？");
    click("修改按钮");
    importFile(csvOf({5}, "五号.csv"), 1);
    click("到最前");

    withHistoryWindow([&](HistoryWindow& shown) {
        // Record 1's own history: its edit (after the opening entry).
        EXPECT_EQ(shown.findChild<QRadioButton*>(QStringLiteral("本条记录按钮"))->text(), "本条记录（第1条）");
        ASSERT_EQ(sources(shown), (std::vector<QString>{"录入"}));
        bool notesRow = false;
        for (int row = 0; row < shown.rowCount(); ++row)
            notesRow |= shown.cellText(row, 4) == "工作备注" && shown.cellText(row, 5) == "第1天的工作" &&
                        shown.cellText(row, 6) == "补写的备注";
        EXPECT_TRUE(notesRow);
        EXPECT_EQ(shown.cellText(0, 1).left(19), "2011-07-10 09:05:03");
        EXPECT_EQ(shown.cellText(0, 3), "修改第1条（2011-02-02）");

        shown.findChild<QRadioButton*>(QStringLiteral("全部记录按钮"))->click();
        const std::vector<QString> all = sources(shown);
        ASSERT_EQ(all.size(), 5u);
        EXPECT_EQ(all[0], "起始");
        EXPECT_EQ(all[1], "打卡（窗口）");
        EXPECT_EQ(all[2], "补录（转交）");
        EXPECT_EQ(all[3], "录入");
        EXPECT_TRUE(all[4].startsWith("导入（五号.csv")) << all[4].toStdString();
        EXPECT_TRUE(shown.findChild<QLabel*>(QStringLiteral("链头标签"))->text().contains("共 5 条修改记录"));
        ui::testing::SaveShot(&shown, QStringLiteral("history-window"));

        // Work dates in July 2011: the two punches.
        auto* byDates = shown.findChild<QCheckBox*>(QStringLiteral("按日期复选框"));
        ASSERT_TRUE(byDates->isEnabled());
        byDates->click();
        shown.findChild<QDateEdit*>(QStringLiteral("开始日期框"))->setDate(QDate(2011, 7, 1));
        shown.findChild<QDateEdit*>(QStringLiteral("结束日期框"))->setDate(QDate(2011, 7, 31));
        EXPECT_EQ(sources(shown), (std::vector<QString>{"打卡（窗口）", "补录（转交）"}));
    });
}

// 校验修改记录: intact, with the entries and the head; broken once a record
// is changed behind the history's back, naming the entry and the record.
TEST_F(MainWindowHistory, TheCheckReportsIntactThenTheFirstBrokenEntry) {
    browse(3, 2);
    type("工作备注编辑框", "改过的备注");
    expectBox("确定修改数据吗？");
    click("修改按钮");
    trigger("上一条");

    boxes.answerNext(Answer::Ok);
    choose("校验修改记录");
    ASSERT_EQ(boxes.count(), 2);
    EXPECT_TRUE(boxes.last().text.startsWith("修改记录完好：共 2 条")) << boxes.last().text.toStdString();
    EXPECT_EQ(boxes.last().title, "校验修改记录");
    EXPECT_EQ(boxes.last().icon, ui::Icon::Information);
    EXPECT_EQ(statusPart(1), "共有: 3 条数据");

    // Record 2 changed without an entry: the break is its last entry.
    RecordStore& store = RecordStore::Shared();
    ASSERT_TRUE(store.GoTo(2));
    FieldValues values(store.Fields().size());
    values[worklog::field::Notes] = FieldValue::OfText(Gbk("偷偷改的"));
    ASSERT_TRUE(store.Modify(values));
    store.FlushAllCaches();
    store.GoTo(1);

    boxes.answerNext(Answer::Ok);
    choose("校验修改记录");
    EXPECT_TRUE(boxes.last().text.startsWith("修改记录已被改动，从第 2 条起不可信（涉及第 2 条记录）。"))
        << boxes.last().text.toStdString();
    EXPECT_EQ(boxes.last().icon, ui::Icon::Exclamation);
}

// 校验修改记录 checks the calendar book beside the work log and tells both
// verdicts in its box; a mark changed behind the book's history is named
// there, the work log's verdict still first.
TEST_F(MainWindowHistory, TheCheckTellsTheCalendarBooksVerdictToo) {
    browse(3, 1);
    boxes.answerNext(Answer::Ok);
    choose("校验修改记录");
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_TRUE(boxes.last().text.contains("日历记录（CAL.edb）：没有日历记录文件")) << boxes.last().text.toStdString();
    {
        calendar::CalendarBook book;
        ASSERT_TRUE(book.Open());
        ASSERT_TRUE(book.SetLeave({calendar::MakeDate(2011, 7, 4), calendar::LeaveKind::Annual, 0, ""}));
    }
    boxes.answerNext(Answer::Ok);
    choose("校验修改记录");
    EXPECT_TRUE(boxes.last().text.contains("日历记录（CAL.edb）：修改记录完好：共 2 条"))
        << boxes.last().text.toStdString();
    EXPECT_EQ(boxes.last().icon, ui::Icon::Information);
    {
        RecordStore book;
        ASSERT_TRUE(book.Open(CalendarBookPath(), kCalendarBookAlias, AccessPassword()));
        FieldValues values(calendarbook::field::Count);
        values[calendarbook::field::Minutes] = FieldValue::OfInteger(60);
        ASSERT_TRUE(book.GoTo(1) && book.Modify(values));
    }
    boxes.answerNext(Answer::Ok);
    choose("校验修改记录");
    const QString told = boxes.last().text;
    EXPECT_TRUE(told.startsWith("修改记录完好")) << told.toStdString();
    EXPECT_TRUE(told.contains("日历记录（CAL.edb）：修改记录已被改动，从第 2 条起不可信（涉及第 1 条记录）"))
        << told.toStdString();
    EXPECT_EQ(boxes.last().icon, ui::Icon::Exclamation);
}

} // namespace
} // namespace qs::testing
