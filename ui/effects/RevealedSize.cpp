#include "ui/effects/RevealedSize.h"

#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace qs::ui {
namespace {

// Late notifications come within a few event-loop turns; half a second is
// ample, and the guard goes away with the window.
constexpr int kWatchMs = 500;

class RevealedSizeGuard : public QObject {
public:
    RevealedSizeGuard(QWidget* window, QSize full) : QObject(window), window_(window), full_(full) {
        window->installEventFilter(this);
        QTimer::singleShot(kWatchMs, this, [this] { deleteLater(); });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == window_ && event->type() == QEvent::Resize && window_->size() != full_) {
            // Put it back once the notification has been dealt with.
            QTimer::singleShot(0, this, [this] {
                if (window_ && window_->size() != full_) window_->resize(full_);
            });
        }
        return false;
    }

private:
    QPointer<QWidget> window_;
    QSize full_;
};

} // namespace

void KeepRevealedSize(QWidget* window) {
    if (window != nullptr) new RevealedSizeGuard(window, window->size());
}

} // namespace qs::ui
