#include "ui/FitToWorkArea.h"

#include <QGuiApplication>
#include <QEvent>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QWidget>

#include <algorithm>
#include <vector>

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

// The controls of a designed window, in a scroll area: placed as designed
// at the designed size, with `stretching` taking a smaller height up and
// the controls below it moving up with its bottom.
class DesignedContent : public QWidget {
public:
    // Takes the window's controls (its children but windows) from it.
    DesignedContent(QWidget* window, QWidget* parent, QWidget* stretching, int leastHeight)
        : QWidget(parent), designed_(window->size()), stretching_(stretching) {
        setObjectName(QStringLiteral("qsDesignedContent"));
        const int below = stretching->geometry().bottom();
        for (QObject* child : window->children()) {
            auto* control = qobject_cast<QWidget*>(child);
            if (control == nullptr || control->isWindow() || control->isAncestorOf(this)) continue;
            placed_.push_back({control, control->geometry(), control->y() > below});
        }
        // In their order, so that the tab order stays as it was.
        for (const Placed& placed : placed_) {
            const bool shown = !placed.control->isHidden();
            placed.control->setParent(this);
            placed.control->setVisible(shown);
        }
        setMinimumSize(designed_.width(), designed_.height() - std::max(0, stretching->height() - leastHeight));
        setMaximumSize(designed_);
        resize(designed_);
    }

protected:
    void resizeEvent(QResizeEvent*) override {
        const int loss = designed_.height() - height();
        for (const Placed& placed : placed_) {
            QRect at = placed.designed;
            if (placed.control == stretching_)
                at.setHeight(at.height() - loss);
            else if (placed.below)
                at.translate(0, -loss);
            placed.control->setGeometry(at);
        }
    }

private:
    struct Placed {
        QWidget* control;
        QRect designed;
        bool below; // under `stretching`: moves with its bottom
    };
    QSize designed_;
    QWidget* stretching_;
    std::vector<Placed> placed_;
};

// Sizes a designed window to the room of its work area each time it is
// shown, before it is moved inside.
class DesignedFitter : public QObject {
public:
    DesignedFitter(QWidget* window, QSize designed) : QObject(window), window_(window), designed_(designed) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != window_ || event->type() != QEvent::Show) return false;
        // Never so small that nothing can be seen or scrolled.
        const QSize least(160, 120);
        const QSize size = designed_.boundedTo(RoomFor(window_)).expandedTo(least);
        if (size != window_->size()) window_->setFixedSize(size);
        Fit(window_);
        return false;
    }

private:
    QWidget* window_;
    QSize designed_;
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

void FitDesignedToWorkArea(QWidget* window, QWidget* stretching, int leastHeight) {
    // Invisible where everything fits: no frame, no background of its own
    // (the window's shows through), no place in the tab order.
    auto* scroll = new QScrollArea(window);
    auto* content = new DesignedContent(window, scroll->viewport(), stretching, leastHeight);
    scroll->setObjectName(QStringLiteral("qsDesignedScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setAutoFillBackground(false);
    scroll->viewport()->setAutoFillBackground(false);
    scroll->setWidgetResizable(true);
    scroll->setWidget(content);
    content->setAutoFillBackground(false);
    scroll->setGeometry(window->rect());
    // The scroll area fills the window at every size.
    class Filler : public QObject {
    public:
        Filler(QWidget* window, QScrollArea* scroll) : QObject(window), window_(window), scroll_(scroll) {}
        bool eventFilter(QObject* watched, QEvent* event) override {
            if (watched == window_ && event->type() == QEvent::Resize) scroll_->setGeometry(window_->rect());
            return false;
        }

    private:
        QWidget* window_;
        QScrollArea* scroll_;
    };
    window->installEventFilter(new Filler(window, scroll));
    window->installEventFilter(new DesignedFitter(window, window->size()));
}

} // namespace qs::ui
