// Adding, modifying and deleting records, and cancelling an entry.
#include <QApplication>
#include <QCoreApplication>
#include <QDateEdit>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>

#include "editor/tests/MainWindowDriver.h"
#include "store/RecordFiles.h"
#include "ui/testing/NoticeCheck.h"

namespace qs::testing {
namespace {

const DateTime kNow = MakeDateTime(2011, 7, 10, 9, 5, 3);

class MainWindowEditing : public MainWindowTest {
protected:
    void typeDay(const char* clockIn, const char* notes) {
        type("上班时间编辑框", clockIn);
        type("下班时间编辑框", "17:30");
        type("加班开始编辑框", "18:00");
        type("加班结束编辑框", "21:15");
        type("工作备注编辑框", notes);
    }

    DateTime modifiedTime(int number) {
        RecordStore store;
        EXPECT_TRUE(OpenWorkLogFile(store));
        store.GoTo(number);
        const DateTime value = store.ReadField(worklog::kModified).dateTime;
        store.Close();
        return value;
    }

    void expectBoxTitled(const char* title, ui::Icon icon) {
        EXPECT_EQ(boxes.last().title, QString::fromUtf8(title));
        EXPECT_EQ(boxes.last().icon, icon);
    }
};

// Long texts show from their beginning; a paste cut short says so where
// the notice covers neither the menu bar nor any box or button (not
// 加班开始 beside 下班时间), and a click on it goes through.
TEST_F(MainWindowEditing, LongTextsShowTheirBeginningAndAPasteNoticeCoversNoControl) {
    MakeWorkLogFile(2, [](int k) {
        DayRecord day = SampleDay(k);
        day.name = "Alexander Kowalski";
        day.company = "青松记事簿华南第三分公司暨珠江新城办事处";
        day.address = "广东省广州市天河区珠江新城华夏路青松大厦二十八层二八零八室东侧第三个门进去左手边再往前走";
        day.notes = "早上开会，下午在车间里调试新到的设备，晚上整理报告";
        return ValuesOf(day, kNow);
    });
    openWindow();
    connect();
    for (const char* name : {"姓名编辑框", "公司名称编辑框", "公司地址编辑框"}) {
        auto* box = control<QLineEdit>(name);
        ASSERT_GT(box->fontMetrics().horizontalAdvance(box->text()), box->width()) << name;
        EXPECT_EQ(box->cursorPosition(), 0) << name;
    }
    const QString tooLong = QStringLiteral("17:30 之后还在车间里加班到很晚才走，第二天早上八点又来了");
    for (const char* name : {"姓名编辑框", "下班时间编辑框", "加班结束编辑框"}) {
        SCOPED_TRACE(name);
        auto* box = control<QLineEdit>(name);
        box->setFocus();
        box->selectAll();
        box->insert(tooLong);
        ui::testing::ExpectNoticeCoversNoControl(window.get());
        ui::testing::SaveShot(window.get(), QStringLiteral("main-paste-") + name);
    }
    auto* notes = control<QPlainTextEdit>("工作备注编辑框");
    notes->setFocus();
    notes->selectAll();
    notes->insertPlainText(tooLong.repeated(12));
    ui::testing::ExpectNoticeCoversNoControl(window.get());
}

TEST_F(MainWindowEditing, AddStoresTheEntryAndBrowsesTheNewLastRecord) {
    browse(2, 2);
    trigger("加入新记录");
    control<QDateEdit>("入厂时间编辑框")->setDate(QDate(2009, 2, 16));
    typeDay("08:30", "写周报\n开会");
    expectBox("确定添加数据吗？");
    click("添加按钮");
    expectBoxTitled("确认添加", ui::Icon::Exclamation);
    EXPECT_EQ(boxes.last().buttons, ui::Buttons::OkCancel);

    EXPECT_EQ(shownNumber(), 3);
    EXPECT_EQ(text("提示信息"), "添加成功！");
    EXPECT_EQ(statusPart(1), "共有: 3 条数据");
    EXPECT_EQ(state("删除按钮"), "shown on 删除");
    EXPECT_EQ(state("添加按钮"), "hidden on 添加");
    EXPECT_EQ(state("下一条按钮"), "shown off 下一条");
    EXPECT_EQ(state("上一条按钮"), "shown on 上一条");

    int count = 0;
    const DayRecord stored = ReadBack(3, &count);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(stored.name, SampleDay(2).name); // kept from the record shown before
    EXPECT_EQ(stored.address, SampleDay(2).address);
    EXPECT_EQ(stored.joined, MakeDateTime(2009, 2, 16));
    EXPECT_EQ(stored.workDate, MakeDateTime(2011, 7, 10));
    EXPECT_EQ(stored.clockIn, "08:30");
    EXPECT_EQ(stored.overtimeEnd, "21:15");
    EXPECT_EQ(stored.notes, "写周报\n开会");
    EXPECT_EQ(modifiedTime(3), kNow);
}

TEST_F(MainWindowEditing, AddingWithEveryBoxEmptyStoresEmptyTextsAndTheShownDates) {
    CreateWorkLog(0);
    openWindow();
    connect();
    expectBox("确定添加数据吗？");
    click("添加按钮");
    EXPECT_EQ(shownNumber(), 1);
    EXPECT_EQ(state("删除按钮"), "shown on 删除");
    EXPECT_EQ(statusPart(0), "状态:数据库已连接");

    const DayRecord stored = ReadBack(1);
    EXPECT_EQ(stored.name, "");
    EXPECT_EQ(stored.notes, "");
    EXPECT_EQ(stored.joined, MakeDateTime(2011, 7, 10));
    EXPECT_EQ(stored.workDate, MakeDateTime(2011, 7, 10));
    EXPECT_EQ(modifiedTime(1), kNow);
}

TEST_F(MainWindowEditing, RefusingAddOrCancelGoesOnWithTheEntryAsTyped) {
    const std::pair<const char*, const char*> refusals[] = {
        {"添加按钮", "确定添加数据吗？"},
        {"删除按钮", "还完成操作，要取消吗？"},
    };
    for (const auto& [button, question] : refusals) {
        SCOPED_TRACE(button);
        browse(5, 2);
        trigger("加入新记录");
        typeDay("07:45", "未保存");
        expectBox(question, Answer::Cancel);
        click(button);
        EXPECT_EQ(state("添加按钮"), "shown on 添加");
        EXPECT_EQ(state("删除按钮"), "shown on 取消");
        EXPECT_EQ(text("工作备注编辑框"), "未保存");
        int count = 0;
        ReadBack(1, &count);
        EXPECT_EQ(count, 5);
        closeWindowNow();
    }
}

// With the work-log file no longer current, every write fails; the window
// says why with the store's code and message and keeps what it shows.
TEST_F(MainWindowEditing, FailedWritesReportTheStoreReasonAndKeepTheWindow) {
    struct Case {
        const char* command;
        bool inEntry;
        const char* failure;
        const char* title;
        const char* keptButton;
    };
    const Case cases[] = {
        {"添加按钮", true, "添加数据失败，原因为-67未设置当前数据库", "错误", "shown on 添加"},
        {"修改按钮", false, "修改数据失败，原因为-67未设置当前数据库", "错误", "shown on 修改"},
        {"删除按钮", false, "删除失败！未设置当前数据库", "信息：", "shown on 删除"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        browse(2, 2);
        if (c.inEntry) trigger("加入新记录");
        type("工作备注编辑框", "仍在这里");
        RecordStore::Shared().Close();
        boxes.answerNext(Answer::Ok); // the question
        expectBox(c.failure);
        click(c.command);
        expectBoxTitled(c.title, ui::Icon::Exclamation);
        EXPECT_EQ(state(c.command), c.keptButton);
        EXPECT_EQ(text("工作备注编辑框"), "仍在这里");
        EXPECT_EQ(text("提示信息"), "");
        closeWindowNow();
    }
}

// A time too long for its 8-byte box is never cut (晚上9点半 cut to 晚上9点
// would count as 21:00), nor rewritten while it is typed: typed or pasted,
// it stays as it is until the box is left or the record saved, and then
// goes in as its short form with a notice. A text that reads as no time
// stays, with a notice, and cannot be saved; one that fits its box is saved
// only once the user agrees. The record stores what the boxes show.
TEST_F(MainWindowEditing, ATimeTooLongForItsBoxIsShortenedWhenWholeNeverCut) {
    browse(2, 2);
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get())); // the boxes are left by focus
    trigger("加入新记录");
    const auto lineBox = [this](const char* name) { return control<QLineEdit>(name); };
    const auto notice = [this] {
        QCoreApplication::processEvents();
        QLabel* shown = ui::testing::ShownNoticeOf(window.get());
        const QString text = shown ? shown->text() : QString();
        if (shown) shown->hide();
        return text;
    };
    // Typing Chinese is committing it through the input method, a character
    // at a time; the box shows every character as it comes.
    const auto typeIn = [](QLineEdit* box, const QString& text) {
        box->setFocus();
        const QString before = box->text();
        for (qsizetype i = 0; i < text.size(); ++i) {
            QInputMethodEvent commit;
            commit.setCommitString(text.at(i));
            QCoreApplication::sendEvent(box, &commit);
            EXPECT_EQ(box->text(), before + text.left(i + 1));
        }
    };
    const auto leave = [this] {
        control<QPlainTextEdit>("工作备注编辑框")->setFocus();
        QCoreApplication::processEvents();
    };
    type("上班时间编辑框", "8:00");

    typeIn(lineBox("下班时间编辑框"), QStringLiteral("下午5点半"));
    leave();
    EXPECT_EQ(text("下班时间编辑框"), "17:30");
    EXPECT_EQ(notice(), "此栏最多 8 个字节，“下午5点半”已写为同一时间“17:30”。");

    lineBox("加班开始编辑框")->setFocus();
    lineBox("加班开始编辑框")->insert(QStringLiteral("晚上七点三十分")); // pasted
    EXPECT_EQ(text("加班开始编辑框"), "晚上七点三十分");
    leave();
    EXPECT_EQ(text("加班开始编辑框"), "19:30");
    EXPECT_EQ(notice(), "此栏最多 8 个字节，“晚上七点三十分”已写为同一时间“19:30”。");

    lineBox("加班结束编辑框")->setFocus();
    lineBox("加班结束编辑框")->insert(QStringLiteral("凌晨1点半"));
    leave();
    EXPECT_EQ(text("加班结束编辑框"), "凌晨1:30"); // still says the night

    // Not a time: it stays, is told, and keeps the record from being saved.
    lineBox("加班结束编辑框")->clear();
    typeIn(lineBox("加班结束编辑框"), QStringLiteral("晚上9点多一点"));
    leave();
    EXPECT_EQ(text("加班结束编辑框"), "晚上9点多一点");
    EXPECT_EQ(notice(), "“晚上9点多一点”超出此栏的 8 个字节，又不是能识别的时间，请改正。");
    expectBox("加班结束“晚上9点多一点”太长，又不是能识别的时间，无法保存。请改正后再保存。");
    click("添加按钮");
    EXPECT_EQ(state("添加按钮"), "shown on 添加");
    EXPECT_EQ(QApplication::focusWidget(), lineBox("加班结束编辑框"));
    int count = 0;
    ReadBack(1, &count);
    EXPECT_EQ(count, 2);

    // Put right, and left as it is when the record is saved.
    lineBox("加班结束编辑框")->clear();
    typeIn(lineBox("加班结束编辑框"), QStringLiteral("晚上9点半"));

    // What fits stays as typed, read or not; a time that reads as none is
    // saved only once the user agrees.
    lineBox("上班时间编辑框")->clear();
    lineBox("上班时间编辑框")->insert(QStringLiteral("早上八点左右到的"));
    EXPECT_EQ(text("上班时间编辑框"), "早上八点左右到的");
    expectBox("上班时间“早上八点左右到的”无法识别为时间，仍要保存吗？", Answer::Cancel);
    click("添加按钮");
    EXPECT_EQ(text("加班结束编辑框"), "21:30");
    EXPECT_EQ(state("添加按钮"), "shown on 添加");
    ReadBack(1, &count);
    EXPECT_EQ(count, 2);

    expectBox("上班时间“早上八点左右到的”无法识别为时间，仍要保存吗？");
    expectBox("确定添加数据吗？");
    click("添加按钮");
    const DayRecord stored = ReadBack(3);
    EXPECT_EQ(stored.clockIn, "早上八点左右到的");
    EXPECT_EQ(stored.clockOut, "17:30");
    EXPECT_EQ(stored.overtimeStart, "19:30");
    EXPECT_EQ(stored.overtimeEnd, "21:30");
}

// Typed a character at a time into the box (as an input method commits),
// a time is never rewritten halfway ("十七点三十" as 17:30, then "分" after
// it): the record stores the short form of the whole text.
TEST_F(MainWindowEditing, ATimeTypedACharacterAtATimeIsSavedAsTheWholeTextReads) {
    browse(3, 2);
    const auto typeEach = [this](const char* name, const QString& text) {
        auto* box = control<QLineEdit>(name);
        box->setFocus();
        box->selectAll();
        for (qsizetype i = 0; i < text.size(); ++i) {
            box->insert(text.at(i));
            EXPECT_EQ(box->text(), text.left(i + 1)) << name;
        }
    };
    typeEach("下班时间编辑框", QStringLiteral("十七点三十分"));
    typeEach("加班结束编辑框", QStringLiteral("晚上十一点半"));
    expectBox("确定修改数据吗？");
    click("修改按钮");
    EXPECT_EQ(text("提示信息"), "修改完毕！");
    EXPECT_EQ(text("下班时间编辑框"), "17:30");
    EXPECT_EQ(text("加班结束编辑框"), "23:30");
    const DayRecord stored = ReadBack(2);
    EXPECT_EQ(stored.clockOut, "17:30");
    EXPECT_EQ(stored.overtimeEnd, "23:30");
}

TEST_F(MainWindowEditing, ModifyOverwritesTheShownRecordAndLeavesItsHintUntilTheNextRecord) {
    browse(3, 2);
    type("工作备注编辑框", "改过的备注");
    type("下班时间编辑框", "19:00");
    expectBox("确定修改数据吗？");
    click("修改按钮");
    expectBoxTitled("确认修改吗？", ui::Icon::Exclamation);
    EXPECT_EQ(text("提示信息"), "修改完毕！");
    EXPECT_EQ(shownNumber(), 2);

    const DayRecord stored = ReadBack(2);
    EXPECT_EQ(stored.notes, "改过的备注");
    EXPECT_EQ(stored.clockOut, "19:00");
    EXPECT_EQ(stored.name, SampleDay(2).name);
    EXPECT_EQ(modifiedTime(2), kNow);
    EXPECT_EQ(ReadBack(3).notes, SampleDay(3).notes);

    click("下一条按钮");
    EXPECT_EQ(text("提示信息"), "");
}

TEST_F(MainWindowEditing, ARefusedModifyChangesNothing) {
    browse(3, 2);
    type("工作备注编辑框", "不要保存");
    expectBox("确定修改数据吗？", Answer::Cancel);
    click("修改按钮");
    EXPECT_EQ(ReadBack(2).notes, SampleDay(2).notes);
    EXPECT_EQ(modifiedTime(2), MakeDateTime(2011, 7, 9, 12));
    EXPECT_EQ(text("提示信息"), "");
    EXPECT_EQ(text("工作备注编辑框"), "不要保存");
}

TEST_F(MainWindowEditing, DeletingRecordThreeOfFiveShowsTheOldFifthAsFourOfFour) {
    browse(5, 3);
    expectBox("你确定删除这条记录吗？");
    click("删除按钮");
    expectBoxTitled("确认？", ui::Icon::Exclamation);

    EXPECT_EQ(shownNumber(), 4);
    EXPECT_EQ(text("姓名编辑框").toStdString(), SampleDay(5).name);
    EXPECT_EQ(text("提示信息"), "已删除！");
    EXPECT_EQ(statusPart(1), "共有: 4 条数据");
    EXPECT_FALSE(control("下一条按钮")->isEnabled());
    EXPECT_FALSE(control("到最后")->isEnabled());

    int count = 0;
    EXPECT_EQ(ReadBack(3, &count).name, SampleDay(4).name);
    EXPECT_EQ(count, 4);
}

TEST_F(MainWindowEditing, ARefusedDeleteKeepsTheRecord) {
    browse(5, 3);
    expectBox("你确定删除这条记录吗？", Answer::Cancel);
    click("删除按钮");
    EXPECT_EQ(shownNumber(), 3);
    int count = 0;
    ReadBack(1, &count);
    EXPECT_EQ(count, 5);
}

// The record can be marked deleted but not removed from the file: the
// window must say the delete failed and keep showing the record, not report
// "已删除！" over a record that is still there.
TEST_F(MainWindowEditing, ADeleteWhoseRecordCannotBeRemovedIsReportedAsFailed) {
    CreateWorkLog(3);
    AlterWorkLog("CREATE TRIGGER keep BEFORE DELETE ON records BEGIN SELECT RAISE(ABORT, 'kept'); END");
    openWindow();
    connect();
    click("到最后");

    expectBox("你确定删除这条记录吗？");
    expectBox("删除失败！写记录失败");
    click("删除按钮");
    expectBoxTitled("信息：", ui::Icon::Exclamation);
    EXPECT_EQ(shownNumber(), 3);
    EXPECT_EQ(text("姓名编辑框").toStdString(), SampleDay(3).name);
    EXPECT_EQ(text("提示信息"), "");
    EXPECT_EQ(statusPart(1), "共有: 3 条数据");
}

TEST_F(MainWindowEditing, DeletingTheOnlyRecordBeginsANewOneWithThePersonalDetailsKept) {
    browse(1, 1);
    const QDate joined = control<QDateEdit>("入厂时间编辑框")->date();
    expectBox("你确定删除这条记录吗？");
    expectBox("数据库为空!");
    click("删除按钮");

    EXPECT_EQ(state("删除按钮"), "shown on 取消");
    EXPECT_EQ(state("添加按钮"), "shown on 添加");
    EXPECT_EQ(text("提示信息"), "已删除！");
    EXPECT_EQ(text("姓名编辑框").toStdString(), SampleDay(1).name);
    EXPECT_EQ(text("公司地址编辑框").toStdString(), SampleDay(1).address);
    EXPECT_EQ(control<QDateEdit>("入厂时间编辑框")->date(), joined);
    EXPECT_EQ(control<QDateEdit>("年编辑框")->date(), QDate(2011, 7, 10));
    EXPECT_EQ(text("工作备注编辑框"), "");
    int count = -1;
    ReadBack(1, &count);
    EXPECT_EQ(count, 0);
}

TEST_F(MainWindowEditing, CancellingAnEntryBegunOnRecordTwoShowsTheLastRecord) {
    browse(5, 2);
    trigger("加入新记录");
    type("工作备注编辑框", "放弃");
    expectBox("还完成操作，要取消吗？");
    click("删除按钮");
    const ui::MessageBoxRequest& question = boxes.last();
    EXPECT_TRUE(question.owned);
    EXPECT_EQ(question.owner, window.get());
    EXPECT_EQ(question.title, "取消");
    EXPECT_EQ(question.icon, ui::Icon::Question);

    EXPECT_EQ(shownNumber(), 5);
    EXPECT_EQ(state("删除按钮"), "shown on 删除");
    EXPECT_EQ(state("添加按钮"), "hidden on 添加");
    EXPECT_FALSE(control("到最后")->isEnabled());
    int count = 0;
    ReadBack(1, &count);
    EXPECT_EQ(count, 5);
}

} // namespace
} // namespace qs::testing
