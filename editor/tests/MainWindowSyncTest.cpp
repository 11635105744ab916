// Syncing from the windows: 工具 → 同步… chooses the sync folder through the
// file dialog, names the machine once and stops syncing again; two program
// folders sharing one sync folder see each other's days after an exchange
// (one run by itself after a change, and at the start), and the same field
// changed on both apart shows in 同步冲突 with both values, where one choice
// settles it on both; the calendar book's leave marks go the same way, and
// one day marked differently on both shows in 同步冲突 by its day.
#include <QApplication>
#include <QDateEdit>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <filesystem>
#include <cstdint>
#include <functional>
#include <string>

#include "MainWindowDriver.h"
#include "backup/RestoreWindow.h"
#include "calendar/core/CalendarBook.h"
#include "store/RecordFiles.h"
#include "sync/SyncSession.h"
#include "sync/exchange/Exchange.h"
#include "ui/ReportList.h"
#include "views/ListWindow.h"

namespace qs::testing {
namespace {

// Runs `act` on the modal dialog called `name` (the file dialog for "") once it is up (and closes it
// afterwards when `act` left it open), while `open` opens it.
void InModal(const char* name, const std::function<void()>& open, const std::function<void(QDialog&)>& act,
             bool* seen) {
    *seen = false;
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&, name = QString::fromUtf8(name)] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        // The file dialog is known by its class.
        if (dialog == nullptr || (name.isEmpty() ? !qobject_cast<QFileDialog*>(dialog) : dialog->objectName() != name))
            return;
        poll.stop();
        *seen = true;
        act(*dialog);
        if (dialog->isVisible()) dialog->reject();
    });
    poll.start();
    open();
}

template <typename T = QWidget>
T* Child(QWidget& parent, const char* name) {
    T* found = parent.findChild<T*>(QString::fromUtf8(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
}

class MainWindowSync : public MainWindowTest {
protected:
    MainWindowSync() {
        office = directory.path();
        home = otherFolder.path();
        sync::SyncSession::SetAccountPassword("账户密码 pw");
        MainWindow::SetListWindowHooks({&ListWindow::Open, &ListWindow::IsOpen});
        MainWindow::SetListWindowRefill(&ListWindow::ShowChangeFromOutside);
    }
    ~MainWindowSync() override {
        if (ListWindow* list = ListWindow::Current()) delete list;
        MainWindow::SetListWindowHooks({});
        MainWindow::SetListWindowRefill({});
        sync::SyncSession::SetAccountPassword({});
    }

    // Quits the program of one folder and starts it on another.
    void switchTo(const std::string& folder) {
        if (ListWindow* list = ListWindow::Current()) delete list;
        closeWindowNow();
        RecordStore& store = RecordStore::Shared();
        while (store.HasCurrentFile()) store.Close();
        store.Close(kWorkLogAlias);
        SetProgramDirectory(folder);
    }

    void start(const std::string& folder) {
        switchTo(folder);
        openWindow();
        connect();
    }

    // 工具 → 同步…, `act` in it, then 关闭.
    void inSyncDialog(const std::function<void(QDialog&)>& act) {
        bool seen = false;
        InModal(
            "同步窗口", [this] { trigger("同步…"); }, act, &seen);
        EXPECT_TRUE(seen) << "no 同步 dialog";
    }

    // Chooses the sync folder with the file dialog and starts syncing as `name`.
    // `password` is typed when the login handed none.
    void join(const char* name, const char* password = nullptr) {
        inSyncDialog([&](QDialog& dialog) {
            bool chosen = false;
            InModal(
                "", [&] { Child<QPushButton>(dialog, "选择按钮")->click(); },
                [&](QDialog& files) {
                    auto& fileDialog = static_cast<QFileDialog&>(files);
                    EXPECT_EQ(fileDialog.fileMode(), QFileDialog::Directory);
                    fileDialog.setDirectory(syncFolder.path()); // the folder opened, nothing in it chosen
                    files.accept();                             // QFileDialog::accept, as the 选择 button does
                },
                &chosen);
            EXPECT_TRUE(chosen) << "no file dialog";
            EXPECT_EQ(Child<QLineEdit>(dialog, "文件夹框")->text(), syncFolder.path());
            Child<QLineEdit>(dialog, "名称框")->setText(QString::fromUtf8(name));
            auto* passwordBox = Child<QLineEdit>(dialog, "密码框");
            EXPECT_EQ(passwordBox->isVisible(), password != nullptr);
            if (password) passwordBox->setText(QString::fromUtf8(password));
            Child<QPushButton>(dialog, "开始按钮")->click();
        });
    }

    // 同步… → 同步冲突, which shows one conflict: `choose` is given its row's
    // texts and names the button to click; no row is left after.
    void chooseInConflicts(const std::function<const char*(const QStringList& row)>& choose) {
        inSyncDialog([&](QDialog& dialog) {
            bool seen = false;
            InModal(
                "同步冲突窗口", [&] { Child<QPushButton>(dialog, "冲突按钮")->click(); },
                [&](QDialog& conflicts) {
                    auto* table = Child<QTableWidget>(conflicts, "冲突表");
                    ASSERT_EQ(table->rowCount(), 1);
                    QStringList row;
                    for (int column = 0; column < table->columnCount(); ++column) row << table->item(0, column)->text();
                    Child<QPushButton>(conflicts, choose(row))->click();
                    EXPECT_EQ(table->rowCount(), 0);
                },
                &seen);
            EXPECT_TRUE(seen) << "no 同步冲突 window";
        });
    }

    // 立即同步; the dialog's outcome text.
    QString exchange() {
        QString told;
        inSyncDialog([&](QDialog& dialog) {
            Child<QPushButton>(dialog, "立即按钮")->click();
            told = Child<QPlainTextEdit>(dialog, "结果框")->toPlainText();
        });
        return told;
    }

    void rename(const char* name) {
        type("姓名编辑框", name);
        expectBox("确定修改数据吗？");
        click("修改按钮");
        EXPECT_EQ(text("提示信息"), "修改完毕！");
    }

    // Whether a row of the list window shows `wanted` (a work date).
    bool listShows(const QString& wanted) {
        click("列表");
        ListWindow* list = ListWindow::Current();
        if (list == nullptr) return false;
        auto* rows = list->findChild<ui::ReportList*>(QStringLiteral("超级列表框1"));
        for (int row = 0; row < rows->rowCount(); ++row)
            for (int column = 0; column < 12; ++column)
                if (rows->cellText(row, column) == wanted) return true;
        return false;
    }

    // The bytes of the machines' files in the sync folder: they grow as the machines send.
    std::uintmax_t sent() const {
        std::uintmax_t bytes = 0;
        for (const auto& entry : std::filesystem::directory_iterator(syncFolder.path().toStdString()))
            if (entry.path().extension() == ".qslog") bytes += entry.file_size();
        return bytes;
    }

    ui::testing::TemporaryProgramDirectory otherFolder; // the second machine's program folder
    std::string office, home;
    QTemporaryDir syncFolder;
};

TEST_F(MainWindowSync, TheFolderIsChosenTheMachineNamedOnceAndSyncingStopsAgain) {
    switchTo(office);
    CreateWorkLog(2);
    start(office);
    EXPECT_EQ(itemState(item("同步…")), "shown on 同步…");
    join("办公室");

    EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(office) / sync::kSettingsFileName));
    bool ownFile = false;
    for (const auto& entry : std::filesystem::directory_iterator(syncFolder.path().toStdString()))
        ownFile |= entry.path().extension() == ".qslog";
    EXPECT_TRUE(ownFile) << "no machine file in the sync folder";

    inSyncDialog([&](QDialog& dialog) {
        auto* name = Child<QLineEdit>(dialog, "名称框");
        EXPECT_EQ(name->text(), "办公室");
        EXPECT_TRUE(name->isReadOnly());
        EXPECT_FALSE(Child<QLineEdit>(dialog, "密码框")->isVisible()); // the login's password serves
        EXPECT_TRUE(Child<QPushButton>(dialog, "立即按钮")->isEnabled());
        boxes.answerNext(Answer::Ok); // 要停止同步吗？
        Child<QPushButton>(dialog, "停止按钮")->click();
        EXPECT_FALSE(Child<QPushButton>(dialog, "立即按钮")->isEnabled());
        EXPECT_EQ(Child<QPlainTextEdit>(dialog, "结果框")->toPlainText(), "同步没有开启。");
        EXPECT_EQ(name->text(), "办公室"); // the machine keeps its name
    });
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(office) / sync::kSettingsFileName));
}

TEST_F(MainWindowSync, ADayAddedOnOneMachineShowsInTheOthersListAndAConflictIsSettledOnBoth) {
    switchTo(office);
    CreateWorkLog(1);
    switchTo(home);
    MakeWorkLogFile(1, [](int) {
        DayRecord day = SampleDay(5);
        day.name = "家里的一天";
        return ValuesOf(day, MakeDateTime(2011, 7, 9, 12));
    });

    // The office adds a day and sends it.
    start(office);
    join("办公室");
    QTest::qWait(500); // the exchanges the joining asked for are done: what follows the add is its own
    trigger("加入新记录");
    type("姓名编辑框", "办公室加的一天");
    expectBox("确定添加数据吗？");
    click("添加按钮");
    ASSERT_EQ(shownNumber(), 2);
    // The change goes out by itself.
    const std::uintmax_t before = sent();
    EXPECT_TRUE(QTest::qWaitFor([&] { return sent() > before; }, 20000)) << "nothing sent after the change";

    // Home joins and receives it.
    start(home);
    join("家里");
    EXPECT_TRUE(listShows(QStringLiteral("2011年7月10日"))); // the office's new day, today
    int count = 0;
    ReadBack(1, &count);
    ASSERT_EQ(count, 3);
    EXPECT_EQ(ReadBack(3).name, "办公室加的一天");
    EXPECT_EQ(ReadBack(3).workDate, MakeDateTime(2011, 7, 10));
    exchange();

    // Both change the office's first day's name before seeing the other's change.
    // At the start, once the key is derived, home's day arrives by itself.
    start(office);
    EXPECT_TRUE(QTest::qWaitFor([&] { return statusPart(1).startsWith("同步收到"); }, 20000))
        << statusPart(1).toStdString();
    ASSERT_EQ(shownNumber(), 1);
    rename("办公室改的");
    exchange();
    start(home);
    int number = 0;
    for (int k = 1; k <= 3; ++k)
        if (ReadBack(k).name == SampleDay(1).name) number = k;
    ASSERT_GT(number, 0);
    RecordStore::Shared().GoTo(number);
    window->ShowCurrentRecord();
    rename("家里改的");
    exchange();
    EXPECT_TRUE(statusPart(1).contains("冲突")) << statusPart(1).toStdString();

    // 同步冲突 shows both values with their machines; the office's is kept.
    chooseInConflicts([&](const QStringList& row) {
        const QString shown = row.join(u'|');
        EXPECT_TRUE(shown.contains("办公室改的") && shown.contains("家里改的")) << shown.toStdString();
        EXPECT_TRUE(shown.contains("办公室") && shown.contains("家里")) << shown.toStdString();
        EXPECT_TRUE(row[0].contains(QStringLiteral("第%1条").arg(number))) << row[0].toStdString();
        return row[2] == "办公室改的" ? "左边按钮" : "右边按钮";
    });
    EXPECT_EQ(ReadBack(number).name, "办公室改的");
    EXPECT_EQ(text("姓名编辑框"), "办公室改的");

    start(office);
    exchange();
    EXPECT_EQ(ReadBack(1).name, "办公室改的");
    EXPECT_EQ(count, 3);
    inSyncDialog([&](QDialog& dialog) { EXPECT_EQ(Child<QPushButton>(dialog, "冲突按钮")->text(), "同步冲突…(&C)"); });
}

// Without the login's password the dialog asks for it; another account
// password than the folder's is told in plain words and joins nothing.
TEST_F(MainWindowSync, AnotherAccountPasswordIsToldAndNothingIsJoined) {
    switchTo(office);
    CreateWorkLog(1);
    start(office);
    join("办公室");
    switchTo(home);
    CreateWorkLog(1);
    sync::SyncSession::SetAccountPassword({});
    start(home);
    boxes.answerNext(Answer::Ok, [](const ui::MessageBoxRequest& box) {
        EXPECT_TRUE(box.text.startsWith("同步文件夹里的记录是用另一个账户密码加密的")) << box.text.toStdString();
    });
    join("家里", "别的密码");
    EXPECT_EQ(boxes.count(), 1);
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(home) / sync::kSettingsFileName));
    inSyncDialog([&](QDialog& dialog) { EXPECT_FALSE(Child<QPushButton>(dialog, "立即按钮")->isEnabled()); });
}

// The calendar book's marks go as the work log's records do: a leave mark
// made on the office goes out by itself and is on the laptop after its
// exchange; a day marked differently on both
// while the office's program was not running is one row of 同步冲突, named
// by its day and what it is, and the choice settles it on both.
TEST_F(MainWindowSync, ALeaveMarkIsCarriedAndADayMarkedOnBothShowsIn同步冲突) {
    const calendar::Date first = calendar::MakeDate(2026, 12, 14), second = calendar::MakeDate(2026, 12, 15);
    const auto mark = [](calendar::Date date, calendar::LeaveKind kind) {
        calendar::CalendarBook book;
        ASSERT_TRUE(book.Open());
        ASSERT_TRUE(book.SetLeave({date, kind, 0, ""}));
    };
    const auto marks = [] {
        calendar::CalendarBook book;
        EXPECT_TRUE(book.Open());
        return book.leaveMarks();
    };
    switchTo(office);
    CreateWorkLog(1);
    switchTo(home);
    CreateWorkLog(1);

    start(office);
    join("办公室");
    QTest::qWait(500); // the exchanges the joining asked for are done: what follows the mark is its own
    const std::uintmax_t before = sent();
    mark(first, calendar::LeaveKind::Annual);
    // The mark goes out by itself.
    EXPECT_TRUE(QTest::qWaitFor([&] { return sent() > before; }, 20000)) << "nothing sent after the mark";

    start(home);
    join("家里");
    ASSERT_EQ(marks().count(first), 1u);
    EXPECT_EQ(marks().at(first).kind, calendar::LeaveKind::Annual);
    mark(second, calendar::LeaveKind::Sick);
    exchange();

    switchTo(office);
    mark(second, calendar::LeaveKind::Personal);
    start(office);
    exchange();
    chooseInConflicts([&](const QStringList& row) {
        EXPECT_EQ(row[0], "2026-12-15 请假") << row.join(u'|').toStdString();
        EXPECT_EQ(row[1], "类别");
        const bool officeLeft = row[2] == "事假";
        EXPECT_EQ(row[officeLeft ? 4 : 2], "病假") << row.join(u'|').toStdString();
        EXPECT_TRUE(row[officeLeft ? 3 : 5].startsWith("办公室")) << row.join(u'|').toStdString();
        return officeLeft ? "左边按钮" : "右边按钮";
    });
    EXPECT_EQ(marks().at(second).kind, calendar::LeaveKind::Personal);

    start(home);
    exchange();
    EXPECT_EQ(marks().at(second).kind, calendar::LeaveKind::Personal);
    EXPECT_EQ(marks().at(first).kind, calendar::LeaveKind::Annual);
    inSyncDialog([&](QDialog& dialog) { EXPECT_EQ(Child<QPushButton>(dialog, "冲突按钮")->text(), "同步冲突…(&C)"); });
}

// A record removed on the other machine moves the ones after it up: the
// window goes on showing the record it showed, under its new number.
TEST_F(MainWindowSync, TheRecordShownStaysShownWhenAnotherMachineRemovesOneBeforeIt) {
    for (const std::string& folder : {office, home}) {
        switchTo(folder);
        CreateWorkLog(3);
    }
    start(home);
    join("家里");
    start(office);
    join("办公室");
    expectBox("你确定删除这条记录吗？");
    click("删除按钮");
    ASSERT_EQ(ReadBack(1).name, SampleDay(2).name);
    exchange();

    start(home);
    click("下一条按钮");
    ASSERT_EQ(text("姓名编辑框").toStdString(), SampleDay(2).name);
    exchange();
    EXPECT_EQ(text("姓名编辑框").toStdString(), SampleDay(2).name);
    EXPECT_EQ(shownNumber(), 1);
}

// 从备份恢复 puts back a work log that lacks a day another machine sent:
// the next exchange of the same run brings the day back, without a restart.
TEST_F(MainWindowSync, ADayAnotherMachineSentComesBackAfterARestoreInTheSameRun) {
    for (const std::string& folder : {office, home}) {
        switchTo(folder);
        CreateWorkLog(1);
    }
    start(office);
    join("办公室");
    start(home);
    join("家里");
    trigger("加入新记录");
    type("姓名编辑框", "家里加的一天");
    expectBox("确定添加数据吗？");
    click("添加按钮");
    exchange();

    // Every backup of the office was taken before the office read home's day.
    start(office);
    exchange();
    ASSERT_TRUE(listShows(QStringLiteral("2011年7月10日")));
    if (ListWindow* list = ListWindow::Current()) delete list;
    boxes.answerNext(Answer::Ok); // the question
    boxes.answerNext(Answer::Ok); // done
    bool restored = false;
    QTimer::singleShot(0, [&] {
        backup::RestoreWindow* restore = nullptr;
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return (restore = qobject_cast<backup::RestoreWindow*>(QApplication::activeModalWidget())); }));
        ASSERT_TRUE(QTest::qWaitFor([&] { return restore->allChecked(); }));
        auto* list = restore->findChild<QTableWidget*>("备份列表");
        ASSERT_GT(list->rowCount(), 0);
        list->selectRow(0);
        restore->findChild<QPushButton*>("恢复按钮")->click();
        restored = true;
        if (restore->isVisible()) restore->reject();
    });
    trigger("从备份恢复…");
    ASSERT_TRUE(restored);
    int count = 0;
    ReadBack(1, &count);
    ASSERT_EQ(count, 1) << "the backup lacks home's day";

    exchange();
    ReadBack(1, &count);
    EXPECT_EQ(count, 2) << "home's day read again";
    EXPECT_TRUE(listShows(QStringLiteral("2011年7月10日")));
}

} // namespace
} // namespace qs::testing
