// The effects on real widgets: each call wraps the widget for the loops.
#include "ui/effects/WidgetEffectWindow.h"
#include "ui/effects/WindowEffects.h"

namespace qs::ui {

void FadeWindow(QWidget* window, int delay, bool fadeOut)
{
    WidgetEffectWindow target(window);
    FadeWindow(target, delay, fadeOut);
}

void SlideWindow(QWidget* window, int step, int direction, bool slideIn)
{
    WidgetEffectWindow target(window);
    SlideWindow(target, step, direction, slideIn);
}

void RevealWindow(QWidget* window, int step, int style)
{
    WidgetEffectWindow target(window);
    RevealWindow(target, step, style);
}

bool EnsureWindowAlive(const QPointer<QWidget>& window)
{
    return EnsureWindowAlive(WidgetEffectWindow(window.data()));
}

} // namespace qs::ui
