/*
 * Guards a revealed window's size with an object parented to the window, so it dies with it. An
 * event filter catches each resize to another size and puts the full size back once the event loop
 * is free. A timer checks the size at fixed intervals as well. The guard deletes itself after
 * enough consecutive checks at the full size, or after the maximum number of checks.
 */
#include "ui/effects/RevealedSize.h"

#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace qs::ui {
namespace {

class RevealedSizeGuard : public QObject {
public:
    RevealedSizeGuard(QWidget* window, QSize full, RevealedSizeChecks checks)
        : QObject(window), window_(window), full_(full), checks_(checks) {
        window->installEventFilter(this);
        timer_.setInterval(checks.intervalMs);
        connect(&timer_, &QTimer::timeout, this, &RevealedSizeGuard::check);
        timer_.start();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == window_ && event->type() == QEvent::Resize && window_->size() != full_) {
            // Put it back once the notification has been dealt with; the
            // window system has not caught up yet.
            steady_ = 0;
            // The guard is the context object, so the put-back is dropped if the guard is deleted
            // first.
            QTimer::singleShot(0, this, [this] { putBack(); });
        }
        // The window still gets its resize event.
        return false;
    }

private:
    void putBack() {
        if (window_ && window_->size() != full_) window_->resize(full_);
    }

    void check() {
        ++checksDone_;
        if (window_ && window_->size() != full_) {
            steady_ = 0;
            putBack();
        } else {
            ++steady_;
        }
        // With the defaults this ends after at least 20 checks 50 ms apart (about a second at the
        // full size), or after 600 checks (about 30 s). Any resize seen in between restarts the
        // count.
        if (steady_ >= checks_.steadyChecks || checksDone_ >= checks_.maximumChecks) {
            timer_.stop();
            deleteLater();
        }
    }

    QPointer<QWidget> window_;
    QSize full_;
    RevealedSizeChecks checks_;
    QTimer timer_;
    int steady_ = 0;
    int checksDone_ = 0;
};

} // namespace

void KeepRevealedSize(QWidget* window, QSize full, RevealedSizeChecks checks) {
    if (window != nullptr) new RevealedSizeGuard(window, full, checks);
}

void KeepRevealedSize(QWidget* window) {
    // The full size is the window's client size at the moment of the call.
    if (window != nullptr) KeepRevealedSize(window, window->size(), RevealedSizeChecks{});
}

} // namespace qs::ui
