// The platform seams: message boxes (scripted and real), program end,
// exit clean-ups and the waiting delay.
#include <gtest/gtest.h>
#include <gtest/gtest-spi.h>

#include <QAbstractEventDispatcher>
#include <QClipboard>
#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <cstdio>

#include "ui/MessageBox.h"
#include "ui/ProgramEnd.h"
#include "ui/Waiting.h"
#include "ui/testing/ProgramEndRecorder.h"
#include "ui/testing/ScriptedMessageBoxes.h"

namespace qs::ui {
namespace {

using testing::ProgramEndRecorder;
using testing::ScriptedMessageBoxes;

TEST(ScriptedMessageBoxesTest, RecordsEachBoxAndAnswersInOrder) {
    QWidget owner;
    ScriptedMessageBoxes boxes;
    boxes.answerNext(Answer::Cancel);
    boxes.answerNext(Answer::Ok);

    // Queued answers are used in order: the first box gets Cancel and the second gets Ok.
    EXPECT_EQ(ShowMessageBox("第一", {}, Buttons::OkCancel, Icon::Question), Answer::Cancel);
    EXPECT_EQ(OwnedMessageBox(&owner, "第二", "错误", Buttons::Ok, Icon::Exclamation), Answer::Ok);

    ASSERT_EQ(boxes.count(), 2);
    const MessageBoxRequest& first = boxes.boxes()[0];
    EXPECT_FALSE(first.owned);
    EXPECT_EQ(first.owner, nullptr);
    // ShowMessageBox was given an empty title and recorded this default title.
    EXPECT_EQ(first.title, "信息："); // the default title of the default box
    EXPECT_EQ(first.buttons, Buttons::OkCancel);
    EXPECT_EQ(first.icon, Icon::Question);
    const MessageBoxRequest& second = boxes.last();
    EXPECT_TRUE(second.owned);
    EXPECT_EQ(second.owner, &owner);
    EXPECT_EQ(second.text, "第二");
    EXPECT_EQ(second.title, "错误");
}

// OwnedMessageBox, with a null owner and an empty title, keeps the title empty, unlike
// ShowMessageBox.
TEST(ScriptedMessageBoxesTest, OwnedBoxKeepsAnEmptyTitle) {
    ScriptedMessageBoxes boxes;
    boxes.answerNext(Answer::Ok);
    OwnedMessageBox(nullptr, "x", {});
    EXPECT_EQ(boxes.last().title, "");
}

TEST(ScriptedMessageBoxesTest, WhileShownRunsBeforeTheAnswerReturns) {
    ScriptedMessageBoxes boxes;
    bool answered = false;
    // The callback runs while the scripted box counts as shown, so answered is still false inside
    // it.
    boxes.answerNext(Answer::Ok, [&](const MessageBoxRequest& box) {
        EXPECT_FALSE(answered);
        EXPECT_EQ(box.text, "操作成功！");
    });
    ShowMessageBox("操作成功！");
    answered = true;
}

TEST(ScriptedMessageBoxesTest, UnexpectedBoxFailsTheTestWithItsTextAndAnswersCancel) {
    Answer answer = Answer::Ok;
    // The fixture is created inside the check, so its destructor runs there too. A box with no
    // queued answer adds a non-fatal failure that quotes its text, and ShowMessageBox returns
    // Cancel.
    EXPECT_NONFATAL_FAILURE(
        {
            ScriptedMessageBoxes boxes;
            answer = ShowMessageBox("没人准备的提示");
        },
        "没人准备的提示");
    EXPECT_EQ(answer, Answer::Cancel);
}

// An answer still queued when the fixture is destroyed is reported as a failure containing "never
// asked for".
TEST(ScriptedMessageBoxesTest, UnusedAnswerFailsTheTest) {
    EXPECT_NONFATAL_FAILURE(
        {
            ScriptedMessageBoxes boxes;
            boxes.answerNext(Answer::Ok);
        },
        "never asked for");
}

TEST(ScriptedMessageBoxesTest, RealBoxesComeBackWhenTheFixtureEnds) {
    { ScriptedMessageBoxes boxes; }
    // With no answerer the real box opens; dismiss it from the event loop.
    QTimer::singleShot(0, [] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        box->reject();
    });
    ShowMessageBox("real");
}

// Opens a real box and hands it to `inspect` from inside its modal loop.
template <typename Inspect>
Answer withRealBox(Answer (*open)(), Inspect inspect) {
    // The timer is queued before open() is called, so it runs once the box's modal loop starts.
    // `open` is a plain function pointer, so only captureless lambdas can be passed as the opener.
    QTimer::singleShot(0, [inspect] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr) {
            ADD_FAILURE() << "no modal message box is open";
            return;
        }
        inspect(box);
    });
    return open();
}

// Searches for an exact caption and returns null if none matches, or if the matching button is not
// a QPushButton.
QPushButton* buttonCaptioned(QMessageBox* box, const QString& caption) {
    for (QAbstractButton* button : box->buttons())
        if (button->text() == caption) return qobject_cast<QPushButton*>(button);
    return nullptr;
}

TEST(RealMessageBoxTest, DefaultBoxIsApplicationModalWithChineseButtons) {
    // Icon::Error maps to QMessageBox::Critical. A box with no owner has no parent and blocks the
    // whole application. Clicking the button with the given caption turns into Answer::Ok.
    const Answer answer = withRealBox([] { return ShowMessageBox("要继续吗？", {}, Buttons::OkCancel, Icon::Error); },
                                      [](QMessageBox* box) {
                                          EXPECT_EQ(box->parentWidget(), nullptr);
                                          EXPECT_EQ(box->windowModality(), Qt::ApplicationModal);
                                          EXPECT_EQ(box->windowTitle(), "信息：");
                                          EXPECT_EQ(box->icon(), QMessageBox::Critical);
                                          EXPECT_EQ(box->text(), "要继续吗？");
                                          ASSERT_NE(buttonCaptioned(box, "取消"), nullptr);
                                          ASSERT_NE(buttonCaptioned(box, "确定"), nullptr);
                                          buttonCaptioned(box, "确定")->click();
                                      });
    EXPECT_EQ(answer, Answer::Ok);
}

// A global, because the opener passed to withRealBox cannot capture the owner.
QWidget* realOwner = nullptr;

TEST(RealMessageBoxTest, OwnedBoxIsModalToItsOwnerAndEscIsCancel) {
    QWidget owner;
    owner.show();
    realOwner = &owner;
    const Answer answer = withRealBox(
        [] { return OwnedMessageBox(realOwner, "第一行\r\n第二行", "退出软件", Buttons::OkCancel, Icon::Question); },
        [&owner](QMessageBox* box) {
            EXPECT_EQ(box->parentWidget(), &owner);
            EXPECT_EQ(box->windowModality(), Qt::WindowModal);
            EXPECT_EQ(box->icon(), QMessageBox::Question);
            // The "\r\n" in the given text reaches the box as "\n".
            EXPECT_EQ(box->text(), "第一行\n第二行");
            // Esc is sent straight to the box as a key press, and it turns into Answer::Cancel.
            QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(box, &esc);
        });
    EXPECT_EQ(answer, Answer::Cancel);
}

// A box's title bar offers only a close button (no minimise, no maximise),
// and a box with a short text is still wide enough for its whole title
// beside the buttons, wherever the title bar is drawn (on Wayland by the
// toolkit, which draws three buttons whatever the flags).
TEST(RealMessageBoxTest, ABoxHasOnlyACloseButtonAndRoomForItsTitle) {
    withRealBox(
        [] { return ShowMessageBox("好", "确认添加数据"); },
        [](QMessageBox* box) {
            const Qt::WindowFlags flags = box->windowFlags();
            // Masking with WindowType_Mask isolates the window type, which must be exactly Dialog
            // whatever hints are set.
            EXPECT_EQ(flags & Qt::WindowType_Mask, Qt::Dialog);
            for (const Qt::WindowType hint : {Qt::CustomizeWindowHint, Qt::WindowTitleHint, Qt::WindowCloseButtonHint})
                EXPECT_TRUE(flags.testFlag(hint)) << hint;
            for (const Qt::WindowType hint :
                 {Qt::WindowMinimizeButtonHint, Qt::WindowMaximizeButtonHint, Qt::WindowContextHelpButtonHint})
                EXPECT_FALSE(flags.testFlag(hint)) << hint;
            // The title in the 14-pixel font of a title bar that the toolkit
            // draws, centred, clear of three 22-pixel buttons and their
            // spacing on its right.
            QFont title = QApplication::font();
            title.setPixelSize(14);
            // A centred title needs the same room on both sides, hence 2 * 84: three 22-pixel
            // buttons (66) plus 18 of spacing on each side of the title's advance.
            EXPECT_GE(box->width(), QFontMetrics(title).horizontalAdvance(box->windowTitle()) + 2 * 84);
            box->reject();
        });
}

TEST(RealMessageBoxTest, CtrlCCopiesTheTitleAndTheText) {
    // The clipboard is cleared first, so text left from earlier cannot satisfy the check.
    QApplication::clipboard()->clear();
    withRealBox([] { return ShowMessageBox("打开数据库失败，原因为\r\n-22", "错误"); },
                [](QMessageBox* box) {
                    // The box is made the active window before Ctrl+C is sent to it.
                    QApplication::setActiveWindow(box);
                    QTest::keyClick(box, Qt::Key_C, Qt::ControlModifier);
                    box->reject();
                });
    // Ctrl+C copies the title, a newline, then the text with its "\r\n" turned into "\n".
    EXPECT_EQ(QApplication::clipboard()->text(), "错误\n打开数据库失败，原因为\n-22");
}

TEST(ProgramEndTest, FatalStopShowsItsExactBoxThenEndsWithMinusOne) {
    ScriptedMessageBoxes boxes;
    ProgramEndRecorder ends;
    // The callback checks that the box is shown before the program end is recorded.
    boxes.answerNext(Answer::Ok, [&](const MessageBoxRequest&) { EXPECT_FALSE(ends.ended()); });

    FatalStop();

    const MessageBoxRequest& box = boxes.last();
    EXPECT_EQ(box.text.toStdString(), "运行时出错!\r\n\r\n错误代码：5\r\n\r\n错误信息：数据或数组类型不匹配\r\n");
    EXPECT_EQ(box.title, "错误");
    EXPECT_EQ(box.icon, Icon::Error);
    EXPECT_EQ(box.buttons, Buttons::Ok);
    EXPECT_FALSE(box.owned);
    // The recorder takes the code -1 in place of ending the process.
    EXPECT_EQ(ends.codes(), std::vector<int>{-1});
}

TEST(ProgramEndTest, RecorderTakesTheCodeAndLeavesTheCleanUpsAlone) {
    int runs = 0;
    // The clean-up is registered process-wide and captures the local `runs` by reference.
    AddExitCleanUp([&] { ++runs; });
    {
        ProgramEndRecorder ends;
        EndProgram(0);
        EndProgram(3);
        // The recorder keeps every code in call order and runs no clean-up.
        EXPECT_EQ(ends.codes(), (std::vector<int>{0, 3}));
    }
    EXPECT_EQ(runs, 0);
    RunExitCleanUp();
    RunExitCleanUp();
    // The second RunExitCleanUp finds nothing left to run.
    EXPECT_EQ(runs, 1); // each clean-up runs once
}

TEST(ProgramEndTest, CleanUpsRunInTheOrderAdded) {
    std::string order;
    AddExitCleanUp([&] { order += "a"; });
    AddExitCleanUp([&] { order += "b"; });
    RunExitCleanUp();
    // "a" was added before "b", so it runs first.
    EXPECT_EQ(order, "ab");
}

// The real end, from inside a nested event loop as effects and handlers do.
void endFromNestedLoop(int code) {
    // Runs in the death-test child. The clean-up writes to stderr, which is the text EXPECT_EXIT
    // matches.
    AddExitCleanUp([] { std::fputs("clean-up ran\n", stderr); });
    QWidget window;
    window.show();
    // A scale of 1 makes Delay really wait, so EndProgram is called from inside the nested loop
    // that Delay runs.
    SetDelayScale(1.0);
    QTimer::singleShot(0, [code] { EndProgram(code); });
    Delay(5000);
    // Reached only if EndProgram returns, which the expected exit code rules out.
    std::fputs("still running\n", stderr);
}

TEST(ProgramEndDeathTest, EndProgramRunsCleanUpsThenEndsTheProcessFromANestedLoop) {
    // The "threadsafe" style runs the child by executing the test program again.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(endFromNestedLoop(7), ::testing::ExitedWithCode(7), "clean-up ran");
}

TEST(ProgramEndDeathTest, FatalStopEndsWithMinusOne) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    auto fatal = [] {
        // The handler answers every box Ok, so no real box blocks the child.
        SetMessageBoxHandler([](const MessageBoxRequest&) { return Answer::Ok; });
        FatalStop();
    };
    // -1 comes back as 255 because only the low 8 bits of the exit status remain.
    EXPECT_EXIT(fatal(), ::testing::ExitedWithCode(255), "");
}

class DelayTest : public ::testing::Test {
protected:
    // Scale 0 makes a Delay process pending events once and return, so later tests do not sleep.
    void TearDown() override { SetDelayScale(0.0); }
};

TEST_F(DelayTest, RunsEventsUntilItsDeadline) {
    SetDelayScale(1.0);
    bool timerRan = false;
    QTimer::singleShot(5, [&] { timerRan = true; });
    QElapsedTimer clock;
    clock.start();
    Delay(40);
    EXPECT_TRUE(timerRan);
    // The tick count may be up to a tick old when the delay begins.
    EXPECT_GE(clock.elapsed(), 40 - 16);
}

// A delay lasts until the tick count (64 ticks a second, counted in whole
// milliseconds: 0, 15, 31, 46, 62, ...) is more than the delay past its
// value at the start.
TEST(TickTest, ADelayEndsOnTheFirstTickFarEnoughOn) {
    // The tick count is whole ticks times 15.625, floored to milliseconds. For example 15.7 is 1
    // tick, giving 15, and 46.9 is 3 ticks, 46.875, giving 46.
    EXPECT_EQ(TickCount(0), 0);
    EXPECT_EQ(TickCount(15.6), 0);
    EXPECT_EQ(TickCount(15.7), 15);
    EXPECT_EQ(TickCount(31.25), 31);
    EXPECT_EQ(TickCount(46.9), 46);
    struct Case {
        double now;
        int ms;
        double endsAt;
    } cases[] = {
        {0, 1, 15.625},                    // 1 ms: the next tick
        {15.0, 1, 15.625},                 // late in a tick: still only the next one
        {0, 15, 31.25},                    // 15 is not more than 15
        {0, 16, 31.25},    {0, 20, 31.25}, // 31 > 20
        {5, 20, 31.25},    {0, 31, 46.875}, {1000, 100, 1109.375},
    };
    // Worked case {5, 20}: the start count is 0, so the delay needs a count above 20. 15 is not,
    // 31 is, so the wait is 26.25 ms. For {1000, 100} the start is 1000; tick 70 counts 1093 and
    // tick 71 counts 1109, which is above 1100, so the delay ends at 1109.375.
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(c.now + TickWait(c.now, c.ms), c.endsAt) << c.now << " " << c.ms;
    // Zero and negative delays wait nothing.
    EXPECT_EQ(TickWait(3, 0), 0);
    EXPECT_EQ(TickWait(3, -5), 0);
}

TEST_F(DelayTest, OneMillisecondLastsUntilTheNextTick) {
    SetDelayScale(1.0);
    QElapsedTimer clock;
    clock.start();
    // The first Delay(1) may end at once at the next tick; the other seven each last a whole tick,
    // so the total is at least 7 * 15.625 = 109.375 ms.
    for (int i = 0; i < 8; ++i) Delay(1);
    // Eight ticks: between 7 and 8 ticks of 15.625 ms, whatever the phase.
    EXPECT_GE(clock.elapsed(), 109);
}

TEST_F(DelayTest, SleepsInTheEventLoopInsteadOfPolling) {
    SetDelayScale(1.0);
    int blocks = 0;
    auto* dispatcher = QAbstractEventDispatcher::instance();
    // aboutToBlock is emitted when the dispatcher is about to sleep, so at least one emission
    // shows that Delay waits rather than spins.
    auto connection = QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, [&] { ++blocks; });
    Delay(30);
    QObject::disconnect(connection);
    EXPECT_GE(blocks, 1);
}

TEST_F(DelayTest, ScaleZeroProcessesPendingEventsOnceAndReturns) {
    SetDelayScale(0.0);
    int calls = 0;
    QTimer::singleShot(0, [&] { ++calls; });
    QElapsedTimer clock;
    clock.start();
    // At scale 0 even a 60-second delay runs the queued timer exactly once and returns long before
    // 30 seconds.
    Delay(60000);
    EXPECT_EQ(calls, 1);
    EXPECT_LT(clock.elapsed(), 30000);
}

TEST_F(DelayTest, ZeroAndNegativeDelaysReturnAtOnce) {
    SetDelayScale(1.0);
    int calls = 0;
    QTimer::singleShot(0, [&] { ++calls; });
    // At scale 1, zero and negative delays return without processing events; the timer waits for
    // the explicit ProcessEvents.
    Delay(0);
    Delay(-5);
    EXPECT_EQ(calls, 0);
    ProcessEvents();
    EXPECT_EQ(calls, 1);
}

} // namespace
} // namespace qs::ui
