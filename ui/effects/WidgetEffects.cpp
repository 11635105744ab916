// The effects on real widgets: each call wraps the widget for the loops.
//
// A Wayland compositor places every window itself and ignores positions and
// opacities a window asks for: a window that grows, slides or fades there
// would be placed by its first tiny size and would stand still. There the
// window is shown at its full size, or goes, at once.
#include "ui/WindowTemplate.h"
#include "ui/effects/RevealedSize.h"
#include "ui/effects/WidgetEffectWindow.h"
#include "ui/effects/WindowEffects.h"

#include <QPointer>

namespace qs::ui {
namespace {

// Shows the window (in) or requests its destruction (out), without steps.
void appearOrGo(QWidget* window, bool appear) {
    if (window == nullptr) return;
    if (appear)
        window->show();
    else
        window->deleteLater();
}

} // namespace

void FadeWindow(QWidget* window, int delay, bool fadeOut) {
    if (!WindowsPlaceThemselves()) return appearOrGo(window, !fadeOut);
    WidgetEffectWindow target(window);
    FadeWindow(target, delay, fadeOut);
}

void SlideWindow(QWidget* window, int step, int direction, bool slideIn) {
    if (!WindowsPlaceThemselves()) return appearOrGo(window, slideIn);
    WidgetEffectWindow target(window);
    SlideWindow(target, step, direction, slideIn);
}

void RevealWindow(QWidget* window, int step, int style) {
    if (!WindowsPlaceThemselves()) return appearOrGo(window, true);
    const QPointer<QWidget> watch(window);
    WidgetEffectWindow target(window);
    RevealWindow(target, step, style);
    if (watch) KeepRevealedSize(window);
}

bool EnsureWindowAlive(const QPointer<QWidget>& window) { return EnsureWindowAlive(WidgetEffectWindow(window.data())); }

} // namespace qs::ui
