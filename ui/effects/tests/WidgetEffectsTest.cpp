// The effects on real widgets, offscreen: sizes and places end where they
// should, destruction is deferred to the event loop, and a window destroyed
// by its own handlers in the middle of an effect is never touched again.
#include "RecordingWindow.h"
#include "ui/effects/ClockSeededRandom.h"
#include "ui/effects/RevealedSize.h"
#include "ui/effects/WindowEffects.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <set>

using namespace qs::ui;
using namespace qs::ui::testing;

namespace {

QWidget* borderlessWindow(int width, int height) {
    auto* window = new QWidget(nullptr, Qt::FramelessWindowHint);
    window->resize(width, height);
    return window;
}

// A close request as the window's own Esc or close button would make it, to
// be handled while the next effect lets events run.
void requestCloseSoon(QWidget* window) {
    window->setAttribute(Qt::WA_DeleteOnClose);
    QMetaObject::invokeMethod(window, &QWidget::close, Qt::QueuedConnection);
}

void runDeferredDeletions() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

} // namespace

TEST(WidgetEffects, RevealFromTheCentreEndsFullSizeRightOfAndBelowTheCentre) {
    ProgramEndRecorder end;
    QWidget* window = borderlessWindow(599, 380);
    RevealWindow(window, 25, 6);

    // The last step was 575 x 356; it was centred, then the full size kept
    // its top-left corner.
    const QSize screen = QGuiApplication::primaryScreen()->geometry().size();
    EXPECT_EQ(window->size(), QSize(599, 380));
    EXPECT_EQ(window->pos(), QPoint((screen.width() - 575) / 2, (screen.height() - 356) / 2));
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(end.codes().empty());
    delete window;
}

// Under X11 a late notice of a step's size can follow the reveal; the window
// goes back to its full size instead of staying cut off.
TEST(WidgetEffects, ALateNoticeOfAStepSizeAfterTheRevealIsPutRight) {
    ProgramEndRecorder end;
    QWidget* window = borderlessWindow(300, 152);
    RevealWindow(window, 15, 6);
    window->resize(285, 137);
    QCoreApplication::processEvents();
    EXPECT_EQ(window->size(), QSize(300, 152));
    delete window;
}

// On a loaded machine the notice can come much later: the window is put
// right whenever it comes, until it has kept its full size for a while.
TEST(WidgetEffects, ANoticeLateByAnyTimeIsPutRightUntilTheFullSizeHasHeld) {
    QWidget window(nullptr, Qt::FramelessWindowHint);
    window.resize(300, 152);
    window.show();
    KeepRevealedSize(&window, window.size(), {.intervalMs = 10, .steadyChecks = 5, .maximumChecks = 1000});
    // Notices keep coming, each before the size has held for five checks.
    for (int late = 0; late < 4; ++late) {
        QTest::qWait(30);
        window.resize(285, 137);
        QTest::qWait(0);
        EXPECT_EQ(window.size(), QSize(300, 152)) << late;
    }
    // Once the full size has held, the guard is gone and sizes are free.
    QTest::qWait(200);
    window.resize(100, 50);
    QTest::qWait(50);
    EXPECT_EQ(window.size(), QSize(100, 50));
}

// A window manager that insists on another size is not fought for ever.
TEST(WidgetEffects, TheGuardGivesUpAfterItsLastCheck) {
    QWidget window(nullptr, Qt::FramelessWindowHint);
    window.resize(300, 152);
    window.show();
    KeepRevealedSize(&window, QSize(400, 200), {.intervalMs = 5, .steadyChecks = 5, .maximumChecks = 4});
    QTest::qWait(100);
    window.resize(100, 50);
    QTest::qWait(30);
    EXPECT_EQ(window.size(), QSize(100, 50));
}

TEST(WidgetEffects, WindowClosedDuringItsRevealEndsTheProgram) {
    ProgramEndRecorder end;
    QWidget* window = borderlessWindow(300, 152);
    const QPointer<QWidget> watch(window);
    requestCloseSoon(window);
    RevealWindow(window, 15, 6);

    EXPECT_TRUE(watch.isNull());
    EXPECT_EQ(end.codes(), std::vector<int>{0});
}

TEST(WidgetEffects, FadeOutAndSlideOutLeaveTheDestructionToTheEventLoop) {
    QWidget* faded = borderlessWindow(612, 488);
    const QPointer<QWidget> fadedWatch(faded);
    FadeWindow(faded, 20, true);
    ASSERT_FALSE(fadedWatch.isNull());
    EXPECT_NEAR(faded->windowOpacity(), 5 / 255.0, 0.002);

    QWidget* slid = borderlessWindow(599, 380);
    const QPointer<QWidget> slidWatch(slid);
    slid->move(100, 200);
    slid->show();
    SlideWindow(slid, 25, 2, false);
    ASSERT_FALSE(slidWatch.isNull());
    EXPECT_EQ(slid->pos(), QPoint(100, -375));

    runDeferredDeletions();
    EXPECT_TRUE(fadedWatch.isNull());
    EXPECT_TRUE(slidWatch.isNull());
}

TEST(WidgetEffects, WindowClosedDuringAnEffectThatHidesItIsLeftAlone) {
    ProgramEndRecorder end;
    QWidget* faded = borderlessWindow(612, 488);
    const QPointer<QWidget> fadedWatch(faded);
    requestCloseSoon(faded);
    FadeWindow(faded, 20, true);

    QWidget* slid = borderlessWindow(300, 152);
    const QPointer<QWidget> slidWatch(slid);
    slid->show();
    requestCloseSoon(slid);
    SlideWindow(slid, 20, 1, false);

    runDeferredDeletions();
    EXPECT_TRUE(fadedWatch.isNull());
    EXPECT_TRUE(slidWatch.isNull());
    EXPECT_TRUE(end.codes().empty());
}

TEST(WidgetEffects, EnsureWindowAliveEndsTheProgramOnlyForAGoneWindow) {
    ProgramEndRecorder end;
    QPointer<QWidget> window(new QWidget);
    EXPECT_TRUE(EnsureWindowAlive(window));
    EXPECT_TRUE(end.codes().empty());

    delete window.data();
    EXPECT_FALSE(EnsureWindowAlive(window));
    EXPECT_EQ(end.codes(), std::vector<int>{0});
}

TEST(ClockSeededRandom, StaysWithin1ToNAndReachesEveryValue) {
    for (int n : {4, 6}) {
        std::set<int> seen;
        for (int i = 0; i < 400; ++i) {
            const int value = ClockSeededRandom(n);
            ASSERT_GE(value, 1);
            ASSERT_LE(value, n);
            seen.insert(value);
        }
        EXPECT_EQ(static_cast<int>(seen.size()), n) << "n = " << n;
    }
}
