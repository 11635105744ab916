/*
 * Adapts a top-level QWidget to the effects' interface. Outer sizes and positions come from the
 * frame geometry, client sizes from the widget itself, and outer sizes are turned into client
 * sizes by subtracting what the frame adds. Every public call first checks the QPointer, except
 * the screen, waiting and random calls, which hand over to the primary screen, Delay,
 * ProcessEvents and ClockSeededRandom.
 */
#include "ui/effects/WidgetEffectWindow.h"

#include "ui/Waiting.h"
#include "ui/effects/ClockSeededRandom.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>

namespace qs::ui {
namespace {

QSize screenSize() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Without a primary screen this is QSize(), whose width and height are -1.
    return screen != nullptr ? screen->geometry().size() : QSize();
}

} // namespace

WidgetEffectWindow::WidgetEffectWindow(QWidget* widget) : widget_(widget) {}

bool WidgetEffectWindow::exists() const { return !widget_.isNull(); }

// Dereferences the widget unchecked; each caller checks it first.
QSize WidgetEffectWindow::frameExtra() const { return widget_->frameGeometry().size() - widget_->size(); }

// With a frame that adds 6 x 29, an outer 612 x 488 asks for a client area of 606 x 459. An outer
// width of 3 gives 0, not -3, so the first tiny reveal steps stay valid.
void WidgetEffectWindow::resizeOuter(int width, int height) {
    const QSize extra = frameExtra();
    widget_->resize(std::max(0, width - extra.width()), std::max(0, height - extra.height()));
}

int WidgetEffectWindow::width() const { return widget_ ? widget_->frameGeometry().width() : 0; }
int WidgetEffectWindow::height() const { return widget_ ? widget_->frameGeometry().height() : 0; }

void WidgetEffectWindow::setWidth(int width) {
    // The outer height is read before the resize, so only the width changes.
    if (widget_) resizeOuter(width, height());
}

void WidgetEffectWindow::setHeight(int height) {
    if (widget_) resizeOuter(width(), height);
}

// QWidget::move places the outer frame of a top-level window.
int WidgetEffectWindow::left() const { return widget_ ? widget_->frameGeometry().x() : 0; }
int WidgetEffectWindow::top() const { return widget_ ? widget_->frameGeometry().y() : 0; }

void WidgetEffectWindow::setLeft(int left) {
    // The top is read from the frame geometry, matching the coordinates move takes.
    if (widget_) widget_->move(left, top());
}

void WidgetEffectWindow::setTop(int top) {
    if (widget_) widget_->move(left(), top);
}

int WidgetEffectWindow::clientWidth() const { return widget_ ? widget_->width() : 0; }
int WidgetEffectWindow::clientHeight() const { return widget_ ? widget_->height() : 0; }
// The screen position of the client area's top-left corner.
int WidgetEffectWindow::clientOriginX() const { return widget_ ? widget_->mapToGlobal(QPoint(0, 0)).x() : 0; }
int WidgetEffectWindow::clientOriginY() const { return widget_ ? widget_->mapToGlobal(QPoint(0, 0)).y() : 0; }

void WidgetEffectWindow::show() {
    if (widget_) widget_->show();
}

void WidgetEffectWindow::setAlpha(int alpha) {
    if (!widget_) return;
    // 300 or -1 both give full opacity 1.0; 128 gives about 0.502.
    if (alpha < 0 || alpha > 255) alpha = 255;
    widget_->setWindowOpacity(alpha / 255.0);
}

void WidgetEffectWindow::centre() {
    if (!widget_ || !widget_->isVisible()) return;
    // The restore comes first so the centring measures the normal size.
    if (widget_->isMinimized() || widget_->isMaximized()) widget_->showNormal();
    const QSize screen = screenSize();
    // On a 1920 x 1080 screen a 612 x 488 window goes to (654, 296).
    const QPoint centred((screen.width() - width()) / 2, (screen.height() - height()) / 2);
    // A window already in place is not moved again.
    if (centred != widget_->frameGeometry().topLeft()) widget_->move(centred);
}

void WidgetEffectWindow::destroy() {
    // The QPointer stays valid until the event loop carries out the deletion, so exists() is true
    // until then.
    if (widget_) widget_->deleteLater();
}

int WidgetEffectWindow::screenWidth() const { return screenSize().width(); }
int WidgetEffectWindow::screenHeight() const { return screenSize().height(); }

void WidgetEffectWindow::delay(int ms) { Delay(ms); }
void WidgetEffectWindow::processEvents() { ProcessEvents(); }
int WidgetEffectWindow::randomFrom1To(int n) { return ClockSeededRandom(n); }

} // namespace qs::ui
