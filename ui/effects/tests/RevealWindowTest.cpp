/*
 * Drives RevealWindow on RecordingWindow fakes and checks what it does through their call logs.
 * The first test pins down the whole log of each of the six styles. The next ones trace the centre
 * style (6) on worked window sizes, then the fallbacks for a step or style out of range. The last
 * one covers a window that vanishes while the effect waits. Every reveal shares the frame built by
 * revealLog, so only the loops differ between cases.
 */
#include "RecordingWindow.h"
#include "ui/effects/WindowEffects.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace qs::ui;
using namespace qs::ui::testing;
using Log = std::vector<std::string>;

namespace {

// The whole call log of a 60 x 40 window revealed with step 20: shrink to
// nothing and show, the style's loop, then the full size again.
Log revealLog(const Log& loop) {
    // RevealWindow first collapses the window, height before width, and shows it. After the loop
    // it restores height then width, so the window ends at its full 60 x 40.
    Log log{"height 0", "width 0", "show"};
    log.insert(log.end(), loop.begin(), loop.end());
    log.insert(log.end(), {"height 40", "width 60"});
    return log;
}

} // namespace

TEST(RevealWindow, EachStyleGrowsInItsOwnOrder) {
    // Styles 2 to 5 first set one side to full and step only the other. Styles 1 and 6 grow both
    // sides, with the height trailing the width by 60 - 40 = 20 and never below 0. They wait with
    // "delay 1" only on steps where the height is above 0. In every style a step sets sizes only
    // after an "alive" check.
    const std::pair<int, Log> cases[] = {
        {1,
         {"alive", "width 0", "height 0", "alive", "width 20", "height 0", "alive", "width 40", "height 20", "delay 1",
          "alive", "width 60", "height 40", "delay 1"}},
        {2,
         {"width 60", "alive", "height 20", "centre", "events", "alive", "height 40", "centre", "events", "alive",
          "height 60", "centre", "events"}},
        {3,
         {"height 40", "alive", "width 0", "centre", "events", "alive", "width 20", "centre", "events", "alive",
          "width 40", "centre", "events", "alive", "width 60", "centre", "events"}},
        {4,
         {"width 60", "alive", "height 0", "delay 1", "alive", "height 20", "delay 1", "alive", "height 40",
          "delay 1"}},
        {5,
         {"height 40", "alive", "width 0", "events", "alive", "width 20", "events", "alive", "width 40", "events",
          "alive", "width 60", "events"}},
        {6, {"events",   "alive",  "width 0",  "height 0",  "centre",   "events",    "alive",   "width 20",
             "height 0", "centre", "events",   "alive",     "width 40", "height 20", "delay 1", "centre",
             "events",   "alive",  "width 60", "height 40", "delay 1",  "centre"}},
    };
    for (const auto& [style, loop] : cases) {
        RecordingWindow window(60, 40);
        RevealWindow(window, 20, style);
        EXPECT_EQ(window.log, revealLog(loop)) << "style " << style;
    }
}

// The expected numbers for one window: its size and step, the last width the loop reaches and how
// many widths it sets, and the width at which the height first exceeds 0, with that height.
struct WorkedReveal {
    const char* window;
    int width, height, step;
    int lastWidthStep, stepCount;
    int firstHeightAt, firstHeight;
};

TEST(RevealWindow, FromTheCentreMatchesTheWorkedWindows) {
    // The height is the width minus the window's width - height. For list that difference is 599 -
    // 380 = 219, so width 225 gives height 6. Its widths run 0, 25, ..., 575, which is 24 values,
    // because 600 would pass 599.
    const WorkedReveal cases[] = {
        {"list", 599, 380, 25, 575, 24, 225, 6},
        {"detail", 612, 488, 25, 600, 25, 125, 1},
        {"login", 300, 152, 15, 300, 21, 150, 2},
    };
    for (const auto& c : cases) {
        RecordingWindow window(c.width, c.height);
        RevealWindow(window, c.step, 6);

        std::vector<int> widths = window.valuesOf("width");
        ASSERT_GE(widths.size(), 2u) << c.window;
        EXPECT_EQ(widths.back(), c.width) << c.window;
        // The first width is the collapse to 0 before the loop and the last is the restore, so
        // both are dropped.
        widths = std::vector<int>(widths.begin() + 1, widths.end() - 1); // the loop's own
        EXPECT_EQ(widths, steps(0, c.lastWidthStep, c.step)) << c.window;
        EXPECT_EQ(widths.size(), static_cast<size_t>(c.stepCount)) << c.window;

        // Where the height first goes above 0, and how that step goes on.
        const auto at = std::find(window.log.begin(), window.log.end(), "width " + std::to_string(c.firstHeightAt));
        ASSERT_NE(at, window.log.end()) << c.window;
        // Around that width lies one whole step of style 6: the previous step's centre and events,
        // then the alive check, the two sizes, the delay that only a non-zero height brings, and
        // the centre.
        EXPECT_EQ(Log(at - 3, at + 4), (Log{"centre", "events", "alive", "width " + std::to_string(c.firstHeightAt),
                                            "height " + std::to_string(c.firstHeight), "delay 1", "centre"}))
            << c.window;
        // The step before still had height 0, so it had no delay.
        EXPECT_EQ(*(at - 4), "height 0") << c.window;
        EXPECT_EQ(window.outerWidth, c.width) << c.window;
        EXPECT_EQ(window.outerHeight, c.height) << c.window;
    }
}

TEST(RevealWindow, WindowHigherThanWideGetsAHeightFromTheFirstStep) {
    RecordingWindow window(100, 200);
    RevealWindow(window, 25, 6);
    // For 100 x 200 the height is the width + 100, so already at width 0 the height is 100 and the
    // first step waits. The three skipped entries are the collapse and the show.
    const Log firstStep(window.log.begin() + 3, window.log.begin() + 9);
    EXPECT_EQ(firstStep, (Log{"events", "alive", "width 0", "height 100", "delay 1", "centre"}));
}

// For a 30 x 20 window, a step of 0, -1 or 100 gives widths 0, 3, ..., 30.
TEST(RevealWindow, StepOutside1To99GrowsThreePixelsPerStep) {
    for (int step : {0, -1, 100}) {
        RecordingWindow window(30, 20);
        RevealWindow(window, step, 5);
        std::vector<int> widths = window.valuesOf("width");
        EXPECT_EQ(std::vector<int>(widths.begin() + 1, widths.end() - 1), steps(0, 30, 3)) << "step " << step;
    }
}

TEST(RevealWindow, StyleOutside1To6IsChosenAtRandom) {
    for (int style : {0, 7}) {
        RecordingWindow window(60, 40);
        window.randomAnswer = 4;
        RevealWindow(window, 20, style);
        ASSERT_FALSE(window.log.empty());
        // The random call comes before anything else, with 6 choices. Answer 4 picks style 4,
        // whose heights are 0 from the collapse, 0, 20, 40 from the loop and 40 from the restore.
        EXPECT_EQ(window.log.front(), "random 6") << "style " << style;
        EXPECT_EQ(window.valuesOf("height"), (std::vector<int>{0, 0, 20, 40, 40})) << "style " << style;
    }
}

TEST(RevealWindow, WindowThatVanishesEndsTheProgramAndIsLeftAlone) {
    for (int style = 1; style <= 6; ++style) {
        ProgramEndRecorder end;
        RecordingWindow window(60, 40);
        // The window is gone at its second wait. Each style must then end the program once with
        // code 0, log the failed alive check as its last call, and set nothing on the window
        // afterwards.
        window.vanishAtWait = 2;
        RevealWindow(window, 10, style);
        EXPECT_EQ(end.codes(), std::vector<int>{0}) << "style " << style;
        EXPECT_EQ(window.log.back(), "alive") << "style " << style;
        EXPECT_TRUE(window.touchedAfterVanishing.empty()) << "style " << style;
    }
}
