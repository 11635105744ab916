// The decisions of the one editing core, on a bare host window that holds
// only the shared controls by their names: what each mode switches, what is
// asked before a write, what a refused write leaves, and how a damaged
// record is treated. The main and detail windows add their own states on top
// (their tests hold those); a change to the core shows here first.
#include <QAction>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include "editing/RecordEditor.h"
#include "store/RecordFiles.h"
#include "store/Vocabulary.h"
#include "store/testing/SampleWorkLog.h"
#include "ui/PictureButton.h"
#include "ui/testing/PinnedClock.h"
#include "ui/testing/ScriptedMessageBoxes.h"
#include "ui/testing/TemporaryProgramDirectory.h"

namespace qs::testing {
namespace {

using ui::Answer;
using ui::testing::ScriptedMessageBoxes;

// The editor and the tests share this one store, so each test closes its work log in the fixture's
// destructor.
RecordStore& store() { return RecordStore::Shared(); }

// A window with the controls the core finds by name, and nothing else.
class HostWindow : public QWidget {
public:
    // The object names must match the ones the editing core searches for; the controls have no
    // layout or other role.
    HostWindow() {
        for (const char* name : {"姓名编辑框", "公司名称编辑框", "公司地址编辑框", "上班时间编辑框", "下班时间编辑框",
                                 "加班开始编辑框", "加班结束编辑框"})
            (new QLineEdit(this))->setObjectName(QString::fromUtf8(name));
        for (const char* name : {"入厂时间编辑框", "年编辑框"})
            (new QDateEdit(this))->setObjectName(QString::fromUtf8(name));
        (new QPlainTextEdit(this))->setObjectName(QStringLiteral("工作备注编辑框"));
        for (const char* name : {"到最前", "上一条按钮", "下一条按钮", "到最后", "添加按钮", "修改按钮", "删除按钮"})
            (new ui::PictureButton(this))->setObjectName(QString::fromUtf8(name));
        (new QLabel(this))->setObjectName(QStringLiteral("提示信息"));
    }
    // The QWidget default lets states() query any control's enabled and visible flags without
    // knowing its class.
    template <typename T = QWidget>
    T* control(const char* name) const {
        return findChild<T*>(QString::fromUtf8(name));
    }
};

class RecordEditorTest : public ::testing::Test {
protected:
    // The policy is filled before any editor exists, since editor() builds the editor from it;
    // shown records each (number, count) pair the editor reports.
    RecordEditorTest() {
        policy.showRecordNumber = [this](int number, int count) { shown.push_back({number, count}); };
        policy.previousItem = &previousItem;
        policy.nextItem = &nextItem;
        policy.addSucceeded = {QStringLiteral("添加成功！")};
        policy.modifySucceeded = {QStringLiteral("修改完毕！"), true, QStringLiteral("修改")};
        policy.deleteQuestionTitle = QStringLiteral("删除信息");
        policy.beforeDelete = [this] { ++beforeDeleteCalls; };
        policy.deleteSucceeded = {QStringLiteral("删除成功！")};
        host.show();
    }
    // Closes the work log so the next test opens its own file on the shared store.
    ~RecordEditorTest() override { store().Close(kWorkLogAlias); }

    void openWorkLog(int count) {
        MakeWorkLogFile(count, [](int k) { return ValuesOf(SampleDay(k), 0); });
        ASSERT_TRUE(OpenWorkLogFile(store())) << LastErrorCode();
    }
    RecordEditor& editor() {
        // Built on first use, so a test can change the policy and reset editor_ to get an editor
        // with the new policy.
        if (!editor_) editor_ = std::make_unique<RecordEditor>(&host, policy);
        return *editor_;
    }
    QString text(const char* name) const {
        // findChild by type returns null for a control of another type, so each kind is tried in
        // turn, with a button last.
        if (auto* box = host.control<QLineEdit>(name)) return box->text();
        if (auto* label = host.control<QLabel>(name)) return label->text();
        return host.control<QAbstractButton>(name)->text();
    }
    // "on"/"off" for each navigation button and menu item, then the add,
    // modify and delete buttons as shown/hidden with the delete caption.
    std::string states() const {
        std::string row;
        for (const char* name : {"到最前", "上一条按钮", "下一条按钮", "到最后"})
            row += host.control(name)->isEnabled() ? "on " : "off ";
        row += previousItem.isEnabled() ? "prev-on " : "prev-off ";
        row += nextItem.isEnabled() ? "next-on | " : "next-off | ";
        row += host.control("添加按钮")->isVisibleTo(&host) ? "add " : "- ";
        row += host.control("修改按钮")->isVisibleTo(&host) ? "modify " : "- ";
        row += text("删除按钮").toStdString();
        return row;
    }

    ui::testing::TemporaryProgramDirectory folder;
    // The editor's today is 2011-07-10, the date expected in new-record and damaged-record date
    // boxes.
    ui::testing::PinnedClock clock{2011, 7, 10, 9, 5, 3};
    ScriptedMessageBoxes boxes;
    HostWindow host;
    QAction previousItem{QStringLiteral("上一条")};
    QAction nextItem{QStringLiteral("下一条")};
    EditingPolicy policy;
    std::vector<std::pair<int, int>> shown;
    int beforeDeleteCalls = 0;
    // Declared last, so it is destroyed first, before the host window and policy it was built
    // with.
    std::unique_ptr<RecordEditor> editor_;
};

TEST_F(RecordEditorTest, EachPositionAndModeSwitchesItsControls) {
    openWorkLog(3);
    struct Step {
        const char* what;
        std::function<void(RecordEditor&)> act;
        const char* states;
        int shownNumber; // 0: no record shown by the step
    } steps[] = {
        {"first record", [](RecordEditor& e) { e.showRecord(); }, "off off on on prev-off next-on | - modify 删除", 1},
        {"middle", [](RecordEditor& e) { e.goNext(); }, "on on on on prev-on next-on | - modify 删除", 2},
        {"last", [](RecordEditor& e) { e.goLast(); }, "on on off off prev-on next-off | - modify 删除", 3},
        {"new record", [](RecordEditor& e) { e.enterNewRecordMode(); },
         "off off off off prev-off next-off | add - 取消", 0},
        {"back at the first", [](RecordEditor& e) { e.goFirst(); }, "off off on on prev-off next-on | - modify 删除",
         1},
    };
    for (const Step& step : steps) {
        // Cleared before each step, so the number checked is the one that step reported.
        shown.clear();
        step.act(editor());
        EXPECT_EQ(states(), step.states) << step.what;
        if (step.shownNumber > 0) {
            ASSERT_FALSE(shown.empty()) << step.what;
            EXPECT_EQ(shown.back(), std::make_pair(step.shownNumber, 3)) << step.what;
        }
    }
    // Moving and switching modes never opens a message box.
    EXPECT_EQ(boxes.count(), 0);
}

TEST_F(RecordEditorTest, NewRecordKeepsThePersonAndStartsAnEmptyDayToday) {
    openWorkLog(2);
    editor().showRecord();
    host.control<QLineEdit>("上班时间编辑框")->setText(QStringLiteral("08:00"));
    // The clock-in time typed just before is dropped, while the person's name carries over.
    editor().enterNewRecordMode();
    EXPECT_EQ(text("姓名编辑框"), QString::fromStdString(SampleDay(1).name));
    EXPECT_EQ(text("上班时间编辑框"), QString());
    EXPECT_EQ(host.control<QDateEdit>("年编辑框")->date(), QDate(2011, 7, 10)); // the pinned clock's day
}

TEST_F(RecordEditorTest, AnEmptyFileIsToldAndBeginsANewRecordOnlyWhereThePolicySaysSo) {
    openWorkLog(0);
    // Only one answer is scripted, for the empty-file message.
    boxes.answerNext(Answer::Ok);
    editor().showRecord();
    EXPECT_EQ(boxes.last().text, QStringLiteral("数据库为空!"));
    EXPECT_EQ(text("删除按钮"), QStringLiteral("取消"));

    // With the policy off, the rebuilt editor opens no box (the count stays 1) and stays in delete
    // mode with empty boxes.
    policy.emptyFileBeginsNewRecord = false;
    editor_.reset();
    editor().showRecord();
    EXPECT_EQ(boxes.count(), 1);
    EXPECT_EQ(text("删除按钮"), QStringLiteral("删除"));
    EXPECT_EQ(text("姓名编辑框"), QString());
}

TEST_F(RecordEditorTest, AStalePositionSettlesOnTheNearestRecord) {
    openWorkLog(3);
    store().GoLast();
    // Skip from the last record leaves the position past the end.
    store().Skip(); // past the last record, as another window may leave it
    editor().showRecord();
    EXPECT_EQ(shown.back(), std::make_pair(3, 3));
    EXPECT_EQ(text("姓名编辑框"), QString::fromStdString(SampleDay(3).name));
}

TEST_F(RecordEditorTest, EveryWriteIsAskedFirstAndACancelledQuestionWritesNothing) {
    openWorkLog(2);
    editor().showRecord();
    // The comma operator in each act runs the mode switch or move first, then the write.
    struct Case {
        const char* what;
        std::function<void()> act;
        const char* question;
    } cases[] = {
        {"add", [this] { editor().enterNewRecordMode(), editor().addRecord(); }, "确定添加数据吗？"},
        {"modify", [this] { editor().goFirst(), editor().modifyRecord(); }, "确定修改数据吗？"},
        {"delete", [this] { editor().goFirst(), editor().deleteOrCancel(); }, "你确定删除这条记录吗？"},
    };
    // Each question is answered with Cancel; exactly one new box must appear, and the record count
    // stays 2.
    for (const Case& c : cases) {
        const int before = boxes.count();
        boxes.answerNext(Answer::Cancel);
        c.act();
        ASSERT_EQ(boxes.count(), before + 1) << c.what;
        EXPECT_EQ(boxes.last().text, QString::fromUtf8(c.question)) << c.what;
        EXPECT_EQ(store().RecordCount(), 2) << c.what;
    }
    // A cancelled delete never reaches the beforeDelete hook.
    EXPECT_EQ(beforeDeleteCalls, 0);
    int count = 0;
    // Record 1 reads back unchanged, and the file still holds two records.
    EXPECT_EQ(ReadBack(1, &count), SampleDay(1));
    EXPECT_EQ(count, 2);
}

TEST_F(RecordEditorTest, AnAddStoresTheBoxesAndShowsTheNewLastRecord) {
    openWorkLog(2);
    editor().showRecord();
    editor().enterNewRecordMode();
    // Only the clock-in box is typed; the other boxes keep what new-record mode left.
    host.control<QLineEdit>("上班时间编辑框")->setText(QStringLiteral("08:30"));
    // Answers the add question; success is shown in the 提示信息 label, not in a box.
    boxes.answerNext(Answer::Ok);
    editor().addRecord();
    EXPECT_EQ(store().RecordCount(), 3);
    EXPECT_EQ(shown.back(), std::make_pair(3, 3));
    EXPECT_EQ(text("提示信息"), QStringLiteral("添加成功！"));
    EXPECT_EQ(ReadBack(3).clockIn, "08:30");
    EXPECT_EQ(ReadBack(3).name, SampleDay(1).name); // the person of the record shown before
}

TEST_F(RecordEditorTest, ARefusedDeleteIsToldAfterTheBackupAndKeepsTheRecord) {
    openWorkLog(2);
    editor().showRecord();
    // The trigger aborts every delete, so the write fails after the question is answered.
    AlterWorkLog("CREATE TRIGGER keep BEFORE DELETE ON records BEGIN SELECT RAISE(ABORT, 'kept'); END");
    // The two answers are for the delete question and the failure message.
    boxes.answerNext(Answer::Ok);
    boxes.answerNext(Answer::Ok);
    editor().deleteOrCancel();
    // beforeDelete runs once, before the failed delete.
    EXPECT_EQ(beforeDeleteCalls, 1);
    EXPECT_TRUE(boxes.last().text.startsWith(QStringLiteral("删除失败！"))) << boxes.last().text.toStdString();
    store().Close(kWorkLogAlias);
    int count = 0;
    // The file still holds both records.
    ReadBack(1, &count);
    EXPECT_EQ(count, 2);
}

TEST_F(RecordEditorTest, CancellingANewRecordIsAskedOverTheWindowAndGoesToTheLast) {
    openWorkLog(3);
    editor().showRecord();
    editor().enterNewRecordMode();
    // Answering Cancel keeps new-record mode.
    boxes.answerNext(Answer::Cancel);
    editor().deleteOrCancel();
    // owner identifies the window the box was shown over.
    EXPECT_EQ(boxes.last().owner, &host);
    EXPECT_EQ(text("删除按钮"), QStringLiteral("取消"));

    // Agreeing leaves new-record mode and shows the last record, 3 of 3.
    boxes.answerNext(Answer::Ok);
    editor().deleteOrCancel();
    EXPECT_EQ(shown.back(), std::make_pair(3, 3));
    EXPECT_EQ(text("删除按钮"), QStringLiteral("删除"));
}

TEST_F(RecordEditorTest, ADamagedRecordIsMarkedAndWrittenOverOnlyWhenTheUserAgrees) {
    openWorkLog(3);
    // The file is changed while closed and then reopened.
    store().Close(kWorkLogAlias);
    // Overwrites the payload of the second row by id with zero bytes.
    AlterWorkLog("UPDATE records SET payload = zeroblob(64) WHERE id = (SELECT min(id) + 1 FROM records)");
    ASSERT_TRUE(OpenWorkLogFile(store()));
    int damagedShown = 0;
    policy.showDamagedRecord = [&](int number) { damagedShown = number; };
    editor().showRecord();
    // Moving next reaches record 2, the damaged one.
    editor().goNext();
    EXPECT_EQ(damagedShown, 2);
    EXPECT_EQ(text("提示信息"), QStringLiteral("记录已损坏"));

    boxes.answerNext(Answer::Cancel); // the damaged-record question
    editor().modifyRecord();
    // Declining writes nothing: one box only, and the position stays on record 2.
    EXPECT_EQ(boxes.count(), 1);
    EXPECT_EQ(store().RecordNumber(), 2);

    // Its dates cannot be read: the boxes show today's, never the zero date
    // of no record, and a record written over takes what they show.
    for (const char* box : {"入厂时间编辑框", "年编辑框"})
        EXPECT_EQ(host.control<QDateEdit>(box)->date(), QDate(2011, 7, 10)) << box;
    // Showing today's dates in place of unreadable ones does not count as a change.
    EXPECT_FALSE(editor().hasUnsavedChanges());
    boxes.answerNext(Answer::Ok); // the damaged-record question
    boxes.answerNext(Answer::Ok); // 确定修改数据吗？
    boxes.answerNext(Answer::Ok); // 修改完毕！
    editor().modifyRecord();
    // Four boxes in all: the first, cancelled question and the three answered now.
    ASSERT_EQ(boxes.count(), 4);
    EXPECT_EQ(boxes.last().text, QStringLiteral("修改完毕！"));
    store().GoTo(2);
    // Both dates are stored as the pinned day the boxes showed.
    EXPECT_EQ(store().ReadField(worklog::kDateJoined).dateTime, MakeDateTime(2011, 7, 10));
    EXPECT_EQ(store().ReadField(worklog::kWorkDate).dateTime, MakeDateTime(2011, 7, 10));
}

} // namespace
} // namespace qs::testing
