#include "ui/effects/EffectSteps.h"
#include "ui/effects/EffectWindow.h"
#include "ui/effects/WindowEffects.h"

namespace qs::ui {
namespace {

constexpr int defaultRevealStep = 3;
constexpr int styleCount = 6;

// Styles 1 and 6: the height stays 0 until the width passes W - H, then both
// grow together, so the window reaches its full width and height at once.
void growDiagonally(EffectWindow& window, int v, int widthOverHeight) {
    window.setWidth(v);
    if (v - widthOverHeight > 0.0000001) {
        window.setHeight(v - widthOverHeight);
        window.delay(1);
    } else {
        window.setHeight(0);
    }
}

// Runs the loop of one style; answers false when the window vanished. Every
// step checks that the window still exists before it touches it; style 6
// first lets pending events run.
bool grow(EffectWindow& window, int step, int style, int fullWidth, int fullHeight) {
    const int widthOverHeight = fullWidth - fullHeight;
    bool alive = true;
    const auto run = [&](int to, auto beforeCheck, auto body) {
        forEachStep(0, to, step, [&](int v) {
            beforeCheck();
            alive = EnsureWindowAlive(window);
            if (alive) body(v);
            return alive;
        });
    };
    const auto nothing = [] {};

    switch (style) {
        case 1:
            run(fullWidth, nothing, [&](int v) { growDiagonally(window, v, widthOverHeight); });
            break;
        case 2:
            window.setWidth(fullWidth);
            run(fullHeight, nothing, [&](int v) {
                window.setHeight(v + step);
                window.centre();
                window.processEvents();
            });
            break;
        case 3:
            window.setHeight(fullHeight);
            run(fullWidth, nothing, [&](int v) {
                window.setWidth(v);
                window.centre();
                window.processEvents();
            });
            break;
        case 4:
            window.setWidth(fullWidth);
            run(fullHeight, nothing, [&](int v) {
                window.setHeight(v);
                window.delay(1);
            });
            break;
        case 5:
            window.setHeight(fullHeight);
            run(fullWidth, nothing, [&](int v) {
                window.setWidth(v);
                window.processEvents();
            });
            break;
        default: // 6: from the centre of the screen
            run(
                fullWidth, [&] { window.processEvents(); },
                [&](int v) {
                    growDiagonally(window, v, widthOverHeight);
                    window.centre();
                });
            break;
    }
    return alive;
}

} // namespace

void RevealWindow(EffectWindow& window, int step, int style) {
    if (step < 1 || step > 99) step = defaultRevealStep;
    if (style < 1 || style > styleCount) style = window.randomFrom1To(styleCount);
    const int fullWidth = window.width();
    const int fullHeight = window.height();

    window.setHeight(0);
    window.setWidth(0);
    window.show();
    if (!grow(window, step, style, fullWidth, fullHeight)) return;
    // The full size keeps the top-left corner of the last step, so the window
    // ends a little right of and below the exact centre.
    window.setHeight(fullHeight);
    window.setWidth(fullWidth);
}

} // namespace qs::ui
