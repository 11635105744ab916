#pragma once
// Finding the program's windows from a test, and acting in a modal window
// while its own event loop runs.
#include <QApplication>
#include <QTimer>
#include <functional>

namespace qs::testing {

// The first top-level window of type T that has not been destroyed.
template <typename T>
T* FindWindow() {
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (T* window = qobject_cast<T*>(widget)) return window;
    return nullptr;
}

// Runs `act` once, as soon as a visible window of type T exists (checked on
// every pass of the event loop, so also inside a modal window's loop) and
// `ready`, when given, says it is ready for it. The watch ends with `context`.
template <typename T>
void WhenShown(QObject* context, std::function<void(T*)> act, std::function<bool(T*)> ready = {}) {
    auto* timer = new QTimer(context);
    timer->setInterval(0);
    QObject::connect(timer, &QTimer::timeout, [timer, act, ready] {
        T* window = FindWindow<T>();
        if (!window || !window->isVisible() || (ready && !ready(window))) return;
        timer->stop();
        timer->deleteLater();
        act(window);
    });
    timer->start();
}

inline void RunDeferredDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

} // namespace qs::testing
