// Showing the current record and moving through the records.
#include "editor/tests/MainWindowDriver.h"
#include "store/RecordFiles.h"

namespace qs::testing {
namespace {

// Adds to the window test the checks this file repeats: the enabled state of the step-back and
// step-forward controls, running a command by its caption, and which record is shown.
class MainWindowNavigation : public MainWindowTest {
protected:
    // "on", "off" or "mixed" for the three controls of a group.
    QString group(const char* button1, const char* button2, const char* menuItem) {
        const bool a = control(button1)->isEnabled();
        const bool b = control(button2)->isEnabled();
        const bool c = item(menuItem)->isEnabled();
        if (a && b && c) return "on";
        if (!a && !b && !c) return "off";
        // Any disagreement between the two buttons and the menu item gives "mixed". No step
        // expects "mixed", so a button and its menu item that fall out of step fail the
        // comparison.
        return "mixed";
    }
    QString previousGroup() { return group("到最前", "上一条按钮", "上一条"); }
    QString nextGroup() { return group("下一条按钮", "到最后", "下一条"); }

    void run(const char* command) {
        // A "menu:" prefix picks the menu item. `command + 5` skips those five bytes, so
        // "menu:上一条" triggers 上一条, and any other caption is clicked as a control.
        if (QString::fromUtf8(command).startsWith("menu:"))
            trigger(command + 5);
        else
            click(command);
    }

    // The shown record must match SampleDay(number) in name and notes. The second status part must
    // give the record count, e.g. "共有: 5 条数据".
    void expectShows(int number, int count) {
        EXPECT_EQ(shownNumber(), number);
        EXPECT_EQ(text("姓名编辑框").toStdString(), SampleDay(number).name);
        EXPECT_EQ(text("工作备注编辑框").toStdString(), SampleDay(number).notes);
        EXPECT_EQ(statusPart(1), QString("共有: %1 条数据").arg(count));
    }
};

// One navigation case: the record shown before, the command run, the record expected after, and
// the expected state of each control group.
struct Step {
    int from;
    const char* command;
    int to;
    const char* previous;
    const char* next;
};

TEST_F(MainWindowNavigation, EachCommandShowsItsRecordAndDisablesTheGroupAtAnEnd) {
    // E.g. from record 4, 重新打开数据库 goes back to record 1, with the step-back group off and the
    // step-forward group on.
    const Step steps[] = {
        {3, "到最前", 1, "off", "on"},
        {2, "上一条按钮", 1, "off", "on"},
        {3, "menu:上一条", 2, "on", "on"},
        {3, "下一条按钮", 4, "on", "on"},
        {4, "menu:下一条", 5, "on", "off"},
        {2, "到最后", 5, "on", "off"},
        {4, "menu:重新打开数据库", 1, "off", "on"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(std::string(step.command) + " from " + std::to_string(step.from));
        // Each step begins on a five-record file at record `from`.
        browse(5, step.from);
        run(step.command);
        expectShows(step.to, 5);
        EXPECT_EQ(previousGroup(), step.previous);
        EXPECT_EQ(nextGroup(), step.next);
        // The window is closed so the next step opens a new one.
        closeWindowNow();
    }
}

// With one record, both groups stay off at the start and after reopening.
TEST_F(MainWindowNavigation, AOneRecordFileDisablesBothGroupsWhateverIsDone) {
    browse(1, 1);
    EXPECT_EQ(previousGroup(), "off");
    EXPECT_EQ(nextGroup(), "off");
    trigger("重新打开数据库");
    expectShows(1, 1);
    EXPECT_EQ(previousGroup(), "off");
    EXPECT_EQ(nextGroup(), "off");
}

// Another window moved the shared position off the records while this one
// was hidden; the next command must still show a record that exists.
TEST_F(MainWindowNavigation, AStalePositionSettlesOnTheNearestRecord) {
    struct Case {
        const char* where;
        void (*move)(RecordStore&);
        const char* command;
        int shown;
        const char* previous;
        const char* next;
    };
    const Case cases[] = {
        {"after the last",
         [](RecordStore& s) {
             // GoLast then Skip leaves the shared position one past the last record, without the
             // window knowing.
             s.GoLast();
             s.Skip();
         },
         "下一条按钮", 5, "on", "off"},
        {"before the first",
         [](RecordStore& s) {
             // GoFirst then Skip(-1) leaves it one before the first.
             s.GoFirst();
             s.Skip(-1);
         },
         "上一条按钮", 1, "off", "on"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        browse(5, 3);
        // The window reads this same shared store, so the move shows up only at the next command.
        c.move(RecordStore::Shared());
        run(c.command);
        expectShows(c.shown, 5);
        EXPECT_EQ(previousGroup(), c.previous);
        EXPECT_EQ(nextGroup(), c.next);
        closeWindowNow();
    }
}

TEST_F(MainWindowNavigation, AFileEmptiedElsewhereBeginsANewRecordAtTheNextCommand) {
    browse(1, 1);
    RecordStore::Shared().Delete();
    RecordStore::Shared().PurgeDeleted();
    // The box is queued before the reopen that raises it.
    expectBox("数据库为空!");
    trigger("重新打开数据库");
    EXPECT_EQ(boxes.last().icon, ui::Icon::Exclamation);
    // The delete button now reads 取消 and the add button 添加, so reopening has begun a new record.
    EXPECT_EQ(state("删除按钮"), "shown on 取消");
    EXPECT_EQ(state("添加按钮"), "shown on 添加");
}

} // namespace
} // namespace qs::testing
