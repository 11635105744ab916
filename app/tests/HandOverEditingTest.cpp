// A punch handed over from the command line while the user is changing a
// record: the real main, list and detail windows (offscreen), the real
// command server, and the real `qingsong` executable as the client. What
// the user has typed and not stored stays, the commands go on acting on the
// record the window shows, and the punch lands in its own record. The
// windows' clock is pinned to Sunday 10 July 2011, 09:05:03; the file holds
// three sample days of 2011 before it, so `punch in` adds record 4.
#include <gtest/gtest.h>

#include <functional>

#include <QCoreApplication>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>

#include "app/tests/HandOverFixture.h"
#include "app/tests/WindowSearch.h"
#include "store/testing/SampleWorkLog.h"
#include "ui/ReportList.h"
#include "ui/StatusBar.h"
#include "views/DetailWindow.h"
#include "views/ListWindow.h"

namespace qs::testing {
namespace {

using ui::Answer;

const DateTime kToday = MakeDateTime(2011, 7, 10);

template <typename Control = QWidget>
Control* control(QWidget* window, const char* name) {
    auto* found = window->findChild<Control*>(QString::fromUtf8(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
}

QString shown(QWidget* window, const char* name) {
    QWidget* box = control(window, name);
    if (auto* line = qobject_cast<QLineEdit*>(box)) return line->text();
    if (auto* text = qobject_cast<QPlainTextEdit*>(box)) return text->toPlainText();
    if (auto* label = qobject_cast<QLabel*>(box)) return label->text();
    return {};
}

void click(QWidget* window, const char* name) { QTest::mouseClick(control(window, name), Qt::LeftButton); }

// Typing Chinese is committing it through the input method, a character at a
// time, at the end of what the box holds.
void typeNotes(QWidget* window, const QString& text) {
    auto* box = control<QPlainTextEdit>(window, "工作备注编辑框");
    box->setFocus();
    box->moveCursor(QTextCursor::End);
    for (const QChar character : text) {
        QInputMethodEvent commit;
        commit.setCommitString(character);
        QCoreApplication::sendEvent(box, &commit);
    }
}

class HandOverWhileEditing : public HandOverTest {
protected:
    // The list and detail windows as the program wires them.
    HandOverWhileEditing() {
        MainWindow::SetListWindowHooks({&ListWindow::Open, &ListWindow::IsOpen});
        MainWindow::SetListWindowRefill(&ListWindow::ShowChangeFromOutside);
    }
    ~HandOverWhileEditing() override {
        delete DetailWindow::Current();
        delete ListWindow::Current();
        RunDeferredDeletes();
        MainWindow::SetListWindowRefill({});
        MainWindow::SetListWindowHooks({});
    }

    // `qingsong` with these words succeeds, saying nothing on its error output.
    void punch(const QStringList& arguments) {
        const cli::Reply reply = run(arguments);
        EXPECT_EQ(reply.code, 0) << reply.err;
        EXPECT_EQ(reply.err, "");
    }

    QString status(int part) const { return control<ui::StatusBar>(window_.get(), "状态条1")->partText(part); }

    // Opens the list from the main window, chooses record `record` there and
    // opens the detail window on it; `steps` run as soon as it shows the
    // record, and the window is closed afterwards.
    void inDetailWindowOn(int record, const std::function<void(DetailWindow&)>& steps) {
        click(window_.get(), "列表");
        ListWindow* list = ListWindow::Current();
        ASSERT_NE(list, nullptr);
        auto* rows = control<ui::ReportList>(list, "超级列表框1");
        const QRect row = rows->visualRect(rows->model()->index(record - 1, 0));
        QTest::mouseClick(rows->viewport(), Qt::LeftButton, {}, row.center());
        ASSERT_EQ(list->SelectedRecordNumber(), record);
        bool ran = false;
        WhenShown<DetailWindow>(
            list,
            [&](DetailWindow* detail) {
                ran = true;
                steps(*detail);
                delete detail;
            },
            // The title is set once the window shows its record.
            [](DetailWindow* detail) { return shown(detail, "透明标签1").startsWith(u'['); });
        list->menuItem(QStringLiteral("查看详细"))->trigger();
        EXPECT_TRUE(ran) << "no detail window showed up";
    }
};

// The main window browses record 2 with a note typed and not stored: the
// punch goes to a new record 4, the note stays, the status bar says where
// the punch went, and 修改 stores the note in record 2.
TEST_F(HandOverWhileEditing, TheMainWindowKeepsAChangeToAnotherRecord) {
    ASSERT_NE(server_, nullptr);
    QWidget* main = window_.get();
    click(main, "下一条按钮");
    ASSERT_EQ(shown(main, "序号标签"), QStringLiteral("序号：0002"));
    const QString typed = QStringLiteral("第2天的工作，下午补记：评审");
    typeNotes(main, QStringLiteral("，下午补记：评审"));
    ASSERT_EQ(shown(main, "工作备注编辑框"), typed);

    punch({"punch", "in"});
    EXPECT_EQ(shown(main, "工作备注编辑框"), typed);
    EXPECT_EQ(shown(main, "序号标签"), QStringLiteral("序号：0002"));
    EXPECT_EQ(shown(main, "上班时间编辑框"), QStringLiteral("08:2"));
    EXPECT_EQ(status(0), QStringLiteral("状态:打卡记入第4条"));
    EXPECT_EQ(status(1), QStringLiteral("共有: 4 条数据"));
    EXPECT_TRUE(control(main, "下一条按钮")->isEnabled()) << "record 2 is no longer the last but one";

    boxes_.answerNext(Answer::Ok);
    click(main, "修改按钮");
    EXPECT_EQ(boxes_.last().text, QStringLiteral("确定修改数据吗？"));
    EXPECT_EQ(shown(main, "提示信息"), QStringLiteral("修改完毕！"));
    int count = 0;
    DayRecord second = SampleDay(2);
    second.notes = typed.toStdString();
    EXPECT_EQ(ReadBack(2, &count), second);
    EXPECT_EQ(count, 4);
    const DayRecord punched = ReadBack(4);
    EXPECT_EQ(punched.workDate, kToday);
    EXPECT_EQ(punched.clockIn, "09:05");
    EXPECT_EQ(punched.notes, "");

    // Once the change is stored the window goes on from its own record.
    click(main, "下一条按钮");
    EXPECT_EQ(shown(main, "序号标签"), QStringLiteral("序号：0003"));
    EXPECT_EQ(status(0), QStringLiteral("状态:数据库已连接"));
}

// A punch into the very record being changed fills the box it wrote and
// leaves the typed note alone; 修改 then stores both.
TEST_F(HandOverWhileEditing, APunchIntoTheRecordBeingChangedFillsOnlyItsOwnBox) {
    ASSERT_NE(server_, nullptr);
    QWidget* main = window_.get();
    punch({"punch", "in"});
    ASSERT_EQ(shown(main, "序号标签"), QStringLiteral("序号：0004")) << "nothing typed: the punch is shown";
    typeNotes(main, QStringLiteral("写周报"));

    punch({"punch", "out", "--at", "18:00"});
    EXPECT_EQ(shown(main, "下班时间编辑框"), QStringLiteral("18:00"));
    EXPECT_EQ(shown(main, "工作备注编辑框"), QStringLiteral("写周报"));
    EXPECT_EQ(status(0), QStringLiteral("状态:数据库已连接"));

    boxes_.answerNext(Answer::Ok);
    click(main, "修改按钮");
    const DayRecord stored = ReadBack(4);
    EXPECT_EQ(stored.clockIn, "09:05");
    EXPECT_EQ(stored.clockOut, "18:00");
    EXPECT_EQ(stored.notes, "写周报");
}

// The detail window open on record 2 with a note typed: the punch lands in
// record 4, the list keeps record 2 chosen, the detail window keeps its
// record and the note, and 修改 stores the note in record 2.
TEST_F(HandOverWhileEditing, TheDetailWindowModifiesItsOwnRecord) {
    ASSERT_NE(server_, nullptr);
    const QString typed = QStringLiteral("第2天的工作（补）");
    inDetailWindowOn(2, [&](DetailWindow& detail) {
        typeNotes(&detail, QStringLiteral("（补）"));
        punch({"punch", "in"});
        ListWindow* list = ListWindow::Current();
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(control<ui::ReportList>(list, "超级列表框1")->rowCount(), 4);
        EXPECT_EQ(list->SelectedRecordNumber(), 2) << "the row chosen stays chosen";
        EXPECT_EQ(shown(&detail, "工作备注编辑框"), typed);
        EXPECT_TRUE(shown(&detail, "透明标签1").contains(QStringLiteral("序号：0002")));

        boxes_.answerNext(Answer::Ok);
        boxes_.answerNext(Answer::Ok);
        click(&detail, "修改按钮");
        EXPECT_EQ(boxes_.last().text, QStringLiteral("修改成功！"));
        EXPECT_EQ(shown(&detail, "工作备注编辑框"), typed);
        click(&detail, "下一条按钮");
        EXPECT_TRUE(shown(&detail, "透明标签1").contains(QStringLiteral("序号：0003")));
    });
    int count = 0;
    EXPECT_EQ(ReadBack(2, &count).notes, typed.toStdString());
    EXPECT_EQ(count, 4);
    EXPECT_EQ(ReadBack(3), SampleDay(3));
    EXPECT_EQ(ReadBack(4).workDate, kToday);
    EXPECT_EQ(ReadBack(4).clockIn, "09:05");
}

// With nothing typed, the detail window open on the punched day shows the
// punch at once, and stays on that record.
TEST_F(HandOverWhileEditing, TheDetailWindowShowsAPunchIntoItsRecord) {
    ASSERT_NE(server_, nullptr);
    punch({"punch", "in"});
    inDetailWindowOn(4, [&](DetailWindow& detail) {
        punch({"punch", "out", "--at", "18:00"});
        EXPECT_EQ(shown(&detail, "上班时间编辑框"), QStringLiteral("09:05"));
        EXPECT_EQ(shown(&detail, "下班时间编辑框"), QStringLiteral("18:00"));
        EXPECT_TRUE(shown(&detail, "透明标签1").contains(QStringLiteral("序号：0004")));
    });
}

// 删除 in the detail window after a punch deletes the record it shows.
TEST_F(HandOverWhileEditing, TheDetailWindowDeletesItsOwnRecord) {
    ASSERT_NE(server_, nullptr);
    inDetailWindowOn(2, [&](DetailWindow& detail) {
        punch({"punch", "in"});
        boxes_.answerNext(Answer::Ok);
        boxes_.answerNext(Answer::Ok);
        click(&detail, "删除按钮");
        EXPECT_EQ(boxes_.last().text, QStringLiteral("数据已成功删除！"));
    });
    int count = 0;
    EXPECT_EQ(ReadBack(1, &count), SampleDay(1));
    EXPECT_EQ(count, 3);
    EXPECT_EQ(ReadBack(2), SampleDay(3));
    EXPECT_EQ(ReadBack(3).workDate, kToday);
}

} // namespace
} // namespace qs::testing
