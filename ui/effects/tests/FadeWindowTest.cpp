/*
 * Drives FadeWindow against a RecordingWindow that logs every call as a line of text, and compares
 * whole logs. This checks the order of liveness checks, alphas, shows and waits in each step, as
 * well as the default delay and the end of the program when the window vanishes.
 */
#include "RecordingWindow.h"
#include "ui/effects/WindowEffects.h"

#include <gtest/gtest.h>

using namespace qs::ui;
using namespace qs::ui::testing;
using Log = std::vector<std::string>;

TEST(FadeWindow, FadeInChecksSetsShowsAndWaitsEachStepThenEndsOpaque) {
    RecordingWindow window(612, 488);
    FadeWindow(window, 20, false);

    Log expected;
    // Alphas 1 to 251 in steps of 10 make 26 steps, because 261 would pass 255.
    for (int alpha : steps(1, 251, 10))
        expected.insert(expected.end(), {"alive", "alpha " + std::to_string(alpha), "show", "delay 20"});
    expected.push_back("alpha 255");
    EXPECT_EQ(window.log, expected);
    EXPECT_EQ(window.valuesOf("alpha").size(), 27u); // 26 steps and the final 255
}

TEST(FadeWindow, FadeOutGoesFrom255To5ThenDestroysWithoutChecking) {
    RecordingWindow window(612, 488);
    FadeWindow(window, 20, true);

    Log expected;
    // Also 26 steps, because the loop stops when the alpha would go below 5.
    for (int alpha : steps(255, 5, -10))
        expected.insert(expected.end(), {"show", "alpha " + std::to_string(alpha), "delay 20"});
    expected.push_back("destroy");
    EXPECT_EQ(window.log, expected);
}

TEST(FadeWindow, DelayOfZeroOrLessWaits100MillisecondsPerStep) {
    for (bool fadeOut : {false, true}) {
        for (int delay : {0, -5}) {
            RecordingWindow window(300, 152);
            FadeWindow(window, delay, fadeOut);
            EXPECT_EQ(std::count(window.log.begin(), window.log.end(), "delay 100"), 26)
                << "delay " << delay << ", fade out " << fadeOut;
        }
    }
}

TEST(FadeWindow, WindowThatVanishesDuringFadeInEndsTheProgramAndIsLeftAlone) {
    // Records the end of the program instead of ending it, so the fade-in returns and the log can
    // be checked.
    ProgramEndRecorder end;
    RecordingWindow window(612, 488);
    // As the expectations show, three alphas are set and the next liveness check fails.
    window.vanishAtWait = 3;
    FadeWindow(window, 20, false);

    EXPECT_EQ(end.codes(), std::vector<int>{0});
    EXPECT_EQ(window.log.back(), "alive");
    EXPECT_EQ(window.valuesOf("alpha"), (std::vector<int>{1, 11, 21}));
    EXPECT_TRUE(window.touchedAfterVanishing.empty());
}
