// The effects on real widgets: each call wraps the widget for the loops.
#include "ui/effects/RevealedSize.h"
#include "ui/effects/WidgetEffectWindow.h"
#include "ui/effects/WindowEffects.h"

#include <QPointer>

namespace qs::ui {

void FadeWindow(QWidget* window, int delay, bool fadeOut) {
    WidgetEffectWindow target(window);
    FadeWindow(target, delay, fadeOut);
}

void SlideWindow(QWidget* window, int step, int direction, bool slideIn) {
    WidgetEffectWindow target(window);
    SlideWindow(target, step, direction, slideIn);
}

void RevealWindow(QWidget* window, int step, int style) {
    const QPointer<QWidget> watch(window);
    WidgetEffectWindow target(window);
    RevealWindow(target, step, style);
    if (watch) KeepRevealedSize(window);
}

bool EnsureWindowAlive(const QPointer<QWidget>& window) { return EnsureWindowAlive(WidgetEffectWindow(window.data())); }

} // namespace qs::ui
