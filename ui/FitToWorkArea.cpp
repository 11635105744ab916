#include "ui/FitToWorkArea.h"

#include <QGuiApplication>
#include <QEvent>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace qs::ui {
namespace {

// A title bar and thin borders, larger than most window managers draw them.
const QMargins kGuessedFrame(8, 36, 8, 8);

QMargins FrameOf(const QWidget* window) {
    const QRect outer = window->frameGeometry(), inner = window->geometry();
    return {inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
            outer.bottom() - inner.bottom()};
}

void Fit(QWidget* window) {
    const QRect area = WorkAreaOf(window);
    if (area.isEmpty()) return;
    const QMargins frame = FrameAllowance(window);
    const QSize size = window->size().boundedTo(RoomFor(window)).expandedTo(window->minimumSize());
    if (size != window->size()) window->resize(size);
    // Where the window is asked to be; one that did not choose its place is
    // centred over its owner, as the toolkit places a dialog.
    const bool chosen = window->testAttribute(Qt::WA_Moved);
    const QMargins known = FrameOf(window);
    QPoint at = window->geometry().topLeft();
    if (!chosen) {
        const QWidget* owner = window->parentWidget() ? window->parentWidget()->window() : nullptr;
        const QPoint centre = owner && owner->isVisible() ? owner->geometry().center() : area.center();
        at = centre - QPoint(size.width() / 2, size.height() / 2);
    }
    // Kept inside, frame and all.
    const int x =
        std::max(area.left() + frame.left(), std::min(at.x(), area.right() - frame.right() - size.width() + 1));
    const int y =
        std::max(area.top() + frame.top(), std::min(at.y(), area.bottom() - frame.bottom() - size.height() + 1));
    // move() places the frame's corner once the window has a frame, else the client's.
    // (A dialog then keeps this place rather than the toolkit's own.)
    if (QPoint(x, y) != window->geometry().topLeft() || !chosen)
        window->move(QPoint(x - known.left(), y - known.top()));
}

class Fitter : public QObject {
public:
    explicit Fitter(QWidget* window) : QObject(window), window_(window) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == window_ && event->type() == QEvent::Show) Fit(window_);
        return false;
    }

private:
    QWidget* window_;
};

} // namespace

QRect WorkAreaOf(const QWidget* window) {
    const QWidget* owner = window->parentWidget() ? window->parentWidget()->window() : window;
    const QScreen* screen = owner->screen();
    if (screen == nullptr) screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

QMargins FrameAllowance(const QWidget* window) {
    if (window->windowFlags().testFlag(Qt::FramelessWindowHint)) return {};
    if (const QMargins own = FrameOf(window); !own.isNull()) return own;
    return kGuessedFrame;
}

QSize RoomFor(const QWidget* window) {
    const QMargins frame = FrameAllowance(window);
    return WorkAreaOf(window).size().shrunkBy(frame);
}

void FitToWorkArea(QWidget* window) { window->installEventFilter(new Fitter(window)); }

} // namespace qs::ui
