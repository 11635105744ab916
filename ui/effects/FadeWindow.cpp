#include "ui/effects/EffectSteps.h"
#include "ui/effects/EffectWindow.h"
#include "ui/effects/WindowEffects.h"

namespace qs::ui {
namespace {

constexpr int fadeStep = 10;
constexpr int defaultFadeDelay = 100;

// Alphas 255, 245, ..., 5, then the destruction. The window is not checked:
// a window that vanished meanwhile simply ignores the calls.
void fadeOut(EffectWindow& window, int delay) {
    forEachStep(-255, 1, fadeStep, [&](int v) {
        window.show();
        window.setAlpha(-v);
        window.delay(delay);
        return true;
    });
    window.destroy();
}

// Alphas 1, 11, ..., 251, then fully opaque. A hidden window becomes visible,
// nearly transparent, at the first step.
void fadeIn(EffectWindow& window, int delay) {
    bool alive = true;
    forEachStep(1, 255, fadeStep, [&](int v) {
        alive = EnsureWindowAlive(window);
        if (!alive) return false;
        window.setAlpha(v);
        window.show();
        window.delay(delay);
        return true;
    });
    if (alive) window.setAlpha(255);
}

} // namespace

void FadeWindow(EffectWindow& window, int delay, bool fadeOutWindow) {
    if (delay <= 0) delay = defaultFadeDelay;
    if (fadeOutWindow)
        fadeOut(window, delay);
    else
        fadeIn(window, delay);
}

} // namespace qs::ui
