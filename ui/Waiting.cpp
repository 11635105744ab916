#include "ui/Waiting.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <cmath>

namespace qs::ui {
namespace {

double delayScale = 1.0;

} // namespace

void ProcessEvents() {
    if (QCoreApplication::instance() != nullptr) QCoreApplication::processEvents();
}

void Delay(int ms) {
    if (ms <= 0) return;
    const long scaled = std::lround(ms * delayScale);
    if (scaled <= 0 || QCoreApplication::instance() == nullptr) {
        ProcessEvents();
        return;
    }
    // The loop sleeps in the event dispatcher until an event or the deadline
    // wakes it, so a long delay costs no processor time.
    QEventLoop loop;
    QTimer deadline;
    deadline.setSingleShot(true);
    deadline.setTimerType(Qt::PreciseTimer);
    QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
    deadline.start(static_cast<int>(scaled));
    loop.exec();
}

void SetDelayScale(double scale) { delayScale = scale < 0 ? 0 : scale; }

double DelayScale() { return delayScale; }

} // namespace qs::ui
