#include "ui/Waiting.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cmath>

namespace qs::ui {
namespace {

double delayScale = 1.0;

double SteadyNowMs() {
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

} // namespace

long TickCount(double nowMs) { return static_cast<long>(std::floor(std::floor(nowMs / kTickMs) * kTickMs)); }

double TickWait(double nowMs, int ms) {
    if (ms <= 0) return 0;
    const long start = TickCount(nowMs);
    // The first tick whose count is far enough on; a tick's count is its
    // start time cut to whole milliseconds.
    double tick = std::floor(nowMs / kTickMs) + 1;
    while (static_cast<long>(std::floor(tick * kTickMs)) - start <= ms) tick += 1;
    return tick * kTickMs - nowMs;
}

void ProcessEvents() {
    if (QCoreApplication::instance() != nullptr) QCoreApplication::processEvents();
}

void Delay(int ms) {
    if (ms <= 0) return;
    const double now = SteadyNowMs();
    const long scaled = std::lround(std::ceil(TickWait(now, ms) * delayScale));
    if (delayScale <= 0 || QCoreApplication::instance() == nullptr) {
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
    deadline.start(static_cast<int>(std::max(scaled, 1L)));
    loop.exec();
}

void SetDelayScale(double scale) { delayScale = scale < 0 ? 0 : scale; }

double DelayScale() { return delayScale; }

} // namespace qs::ui
