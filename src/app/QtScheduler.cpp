#include "app/QtScheduler.hpp"

#include <QMetaObject>
#include <QPointer>
#include <QTimer>

#include <climits>
#include <cmath>

namespace mosaro::app {

QtScheduler::QtScheduler() = default;
QtScheduler::~QtScheduler() = default;  // the context deletes its pending timers with it

platform::MonotonicTime QtScheduler::now() const {
    return std::chrono::duration_cast<platform::MonotonicTime>(std::chrono::steady_clock::now().time_since_epoch());
}

platform::WallTime QtScheduler::wallNow() const { return std::chrono::system_clock::now(); }

int QtScheduler::timerMilliseconds(platform::Duration delay) {
    const double ms = std::ceil(delay.count() * 1000.0);
    if (!std::isfinite(ms) || ms <= 0) return ms > 0 ? INT_MAX : 0;
    if (ms >= static_cast<double>(INT_MAX)) return INT_MAX;
    return static_cast<int>(ms);
}

platform::Subscription QtScheduler::schedule(platform::Duration delay, std::function<void()> task) {
    auto* timer = new QTimer(&context_);
    timer->setSingleShot(true);
    const int ms = timerMilliseconds(delay);
    // Short waits (the 25 ms look for a new window) need the precise timer; for everything
    // else the coarse one lets the system batch wake-ups.
    timer->setTimerType(ms < 100 ? Qt::PreciseTimer : Qt::CoarseTimer);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, task = std::move(task)] {
        // Deleted after the task: the task may cancel its own subscription, which is then
        // a no-op because the timer has already fired.
        timer->deleteLater();
        task();
    });
    timer->start(ms);
    QPointer<QTimer> guard(timer);
    return platform::Subscription([guard] {
        if (guard && guard->isActive()) {
            guard->stop();
            guard->deleteLater();
        }
    });
}

void QtScheduler::postToMain(std::function<void()> task) {
    QMetaObject::invokeMethod(&context_, [task = std::move(task)] { task(); }, Qt::QueuedConnection);
}

}  // namespace mosaro::app
