#include "RecordingWindow.h"
#include "ui/effects/WindowEffects.h"

#include <gtest/gtest.h>

using namespace qs::ui;
using namespace qs::ui::testing;
using Log = std::vector<std::string>;

TEST(SlideWindow, ListWindowLeavesThroughTheTopIn24StepsThenIsDestroyed) {
    RecordingWindow window(599, 380, 212, 200);
    SlideWindow(window, 25, 2, false);

    EXPECT_EQ(window.valuesOf("top"), steps(200, -375, -25));
    EXPECT_EQ(window.valuesOf("top").size(), 24u);
    Log firstStep(window.log.begin(), window.log.begin() + 2);
    EXPECT_EQ(firstStep, (Log{"top 200", "delay 1"}));
    EXPECT_EQ(window.log.back(), "destroy");
    EXPECT_TRUE(window.valuesOf("left").empty()) << "only one coordinate moves";
}

// A framed window (20-pixel title bar) at (100, 50) of 1024 x 768; its client
// area starts at (100, 70) and is 300 x 180.
struct SlideOutCase {
    int direction;
    const char* coordinate;
    std::vector<int> positions;
};

TEST(SlideWindow, SlideOutMovesOneCoordinateFromTheStartPastTheEdge) {
    const SlideOutCase cases[] = {
        {1, "left", steps(100, 1024, 50)},  // v = x0 .. W, left = v
        {2, "top", steps(50, -220, -50)},   // v = -y0 .. h, top = -v - f
        {3, "left", steps(100, -300, -50)}, // v = -x0 .. w, left = -v
        {4, "top", steps(50, 748, 50)},     // v = y0 .. H, top = v - f
    };
    for (const auto& c : cases) {
        RecordingWindow window(300, 200, 100, 50);
        window.frameHeight = 20;
        SlideWindow(window, 50, c.direction, false);
        EXPECT_EQ(window.valuesOf(c.coordinate), c.positions) << "direction " << c.direction;
        EXPECT_EQ(window.log.back(), "destroy") << "direction " << c.direction;
    }
}

struct SlideInCase {
    int direction;
    Log firstStep;
    int finalLeft, finalTop;
};

TEST(SlideWindow, SlideInKeepsEachDirectionsOrderAndEndsNearItsPlace) {
    // Same framed window; step 50. The last step lands at most one step short
    // of where the window was.
    const SlideInCase cases[] = {
        {1, {"left 1024", "show", "delay 1"}, 124, 50},
        {2, {"alive", "top -200", "delay 1", "show"}, 100, 50},
        {3, {"alive", "left -300", "show", "delay 1"}, 100, 50},
        {4, {"alive", "top 748", "show", "delay 1"}, 100, 98},
    };
    for (const auto& c : cases) {
        RecordingWindow window(300, 200, 100, 50);
        window.frameHeight = 20;
        SlideWindow(window, 50, c.direction, true);
        const Log firstStep(window.log.begin(), window.log.begin() + c.firstStep.size());
        EXPECT_EQ(firstStep, c.firstStep) << "direction " << c.direction;
        EXPECT_EQ(window.left(), c.finalLeft) << "direction " << c.direction;
        EXPECT_EQ(window.top(), c.finalTop) << "direction " << c.direction;
        EXPECT_EQ(std::count(window.log.begin(), window.log.end(), "destroy"), 0);
    }
}

TEST(SlideWindow, StepOfZeroOrAbove99MovesThreePixels) {
    for (int step : {0, 100, 250}) {
        RecordingWindow window(300, 152, 900, 300);
        SlideWindow(window, step, 1, false);
        EXPECT_EQ(window.valuesOf("left"), steps(900, 1024, 3)) << "step " << step;
    }
}

TEST(SlideWindow, NegativeStepRunsNoStepForAWindowOnTheScreen) {
    RecordingWindow out(300, 152, 362, 308);
    SlideWindow(out, -20, 2, false);
    EXPECT_EQ(out.log, Log{"destroy"});

    RecordingWindow in(300, 152, 362, 308);
    SlideWindow(in, -20, 3, true);
    EXPECT_TRUE(in.log.empty());
}

TEST(SlideWindow, DirectionOutside1To4IsChosenAtRandom) {
    for (int direction : {0, 7, -1}) {
        RecordingWindow window(300, 152, 362, 308);
        window.randomAnswer = 3; // towards the left edge
        SlideWindow(window, 20, direction, false);
        ASSERT_FALSE(window.log.empty());
        EXPECT_EQ(window.log.front(), "random 4") << "direction " << direction;
        EXPECT_EQ(window.valuesOf("left"), steps(362, -300, -20)) << "direction " << direction;
    }
    RecordingWindow given(300, 152, 362, 308);
    SlideWindow(given, 20, 4, false);
    EXPECT_EQ(std::count(given.log.begin(), given.log.end(), "random 4"), 0);
}

TEST(SlideWindow, WindowThatVanishesDuringSlideInEndsTheProgramAndIsLeftAlone) {
    // From the top the window is shown after each wait, so that one call
    // still reaches it (a real window ignores it); nothing moves it again.
    const std::pair<int, Log> cases[] = {{2, {"show"}}, {3, {}}, {4, {}}};
    for (const auto& [direction, touched] : cases) {
        ProgramEndRecorder end;
        RecordingWindow window(300, 152, 362, 308);
        window.vanishAtWait = 4;
        SlideWindow(window, 20, direction, true);
        EXPECT_EQ(end.codes(), std::vector<int>{0}) << "direction " << direction;
        EXPECT_EQ(window.log.back(), "alive") << "direction " << direction;
        EXPECT_EQ(window.touchedAfterVanishing, touched) << "direction " << direction;
    }
}
