#include "ui/effects/EffectSteps.h"
#include "ui/effects/EffectWindow.h"
#include "ui/effects/WindowEffects.h"

namespace qs::ui {
namespace {

constexpr int defaultSlideStep = 3;

// What the slide reads once at its start; it keeps using these values even
// if handlers change the window while it runs.
struct SlideFrame {
    int clientWidth, clientHeight;
    int screenWidth, screenHeight;
    int originX, originY;
    int frameHeight; // outer height above the client height (0 without a frame)
};

SlideFrame readFrame(const EffectWindow& window) {
    return {window.clientWidth(),
            window.clientHeight(),
            window.screenWidth(),
            window.screenHeight(),
            window.clientOriginX(),
            window.clientOriginY(),
            window.height() - window.clientHeight()};
}

void slideOut(EffectWindow& window, const SlideFrame& f, int step, int direction) {
    const auto moveAndWait = [&](auto move) {
        return [&window, move](int v) {
            move(v);
            window.delay(1);
            return true;
        };
    };
    switch (direction) {
        case 1: // towards the right edge
            forEachStep(f.originX, f.screenWidth, step, moveAndWait([&](int v) { window.setLeft(v); }));
            break;
        case 2: // towards the top edge
            forEachStep(-f.originY, f.clientHeight, step,
                        moveAndWait([&](int v) { window.setTop(-v - f.frameHeight); }));
            break;
        case 3: // towards the left edge
            forEachStep(-f.originX, f.clientWidth, step, moveAndWait([&](int v) { window.setLeft(-v); }));
            break;
        default: // towards the bottom edge
            forEachStep(f.originY, f.screenHeight, step, moveAndWait([&](int v) { window.setTop(v - f.frameHeight); }));
            break;
    }
    window.destroy();
}

// The order of moving, showing, waiting and checking differs by direction;
// each step keeps that order. Only the slide from the right does not check.
void slideIn(EffectWindow& window, const SlideFrame& f, int step, int direction) {
    const auto checked = [&window](auto body) {
        return [&window, body](int v) {
            if (!EnsureWindowAlive(window)) return false;
            body(v);
            return true;
        };
    };
    switch (direction) {
        case 1: // from the right edge
            forEachStep(-f.screenWidth, -f.originX, step, [&](int v) {
                window.setLeft(-v);
                window.show();
                window.delay(1);
                return true;
            });
            break;
        case 2: // from the top edge
            forEachStep(-f.clientHeight, f.originY, step, checked([&](int v) {
                window.setTop(v - f.frameHeight);
                window.delay(1);
                window.show();
            }));
            break;
        case 3: // from the left edge
            forEachStep(-f.clientWidth, f.originX, step, checked([&](int v) {
                window.setLeft(v);
                window.show();
                window.delay(1);
            }));
            break;
        default: // from the bottom edge
            forEachStep(-f.screenHeight, -f.originY, step, checked([&](int v) {
                window.setTop(-v - f.frameHeight);
                window.show();
                window.delay(1);
            }));
            break;
    }
}

} // namespace

void SlideWindow(EffectWindow& window, int step, int direction, bool slideInWindow) {
    const SlideFrame frame = readFrame(window);
    if (step == 0 || step > 99) step = defaultSlideStep;
    if (direction < 1 || direction > 4) direction = window.randomFrom1To(4);
    if (slideInWindow)
        slideIn(window, frame, step, direction);
    else
        slideOut(window, frame, step, direction);
}

} // namespace qs::ui
