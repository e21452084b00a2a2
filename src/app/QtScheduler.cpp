#include "app/QtScheduler.hpp"

#include <QMetaObject>
#include <QTimerEvent>

#include <climits>
#include <cmath>

namespace mosaro::app {

QtScheduler::QtScheduler() = default;

QtScheduler::~QtScheduler() {
    *alive_ = false;
    for (const auto& [id, task] : tasks_) killTimer(id);
}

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
    const int ms = timerMilliseconds(delay);
    // Every task is due at its time: the supervision tick, the configuration watcher and
    // the pointer and setup polls are all meant to run without slack, and a coarse timer
    // may fire up to 5 % early or late.
    const int id = startTimer(ms, Qt::PreciseTimer);
    if (id == 0) return {};  // no event loop to run it
    const std::uint64_t sequence = ++sequence_;
    tasks_.insert_or_assign(id, Task{sequence, std::move(task)});
    std::weak_ptr<bool> alive = alive_;
    return platform::Subscription([this, alive, id, sequence] {
        if (auto a = alive.lock(); !a || !*a) return;
        auto it = tasks_.find(id);
        if (it == tasks_.end() || it->second.sequence != sequence) return;  // ran already
        killTimer(id);
        tasks_.erase(it);
    });
}

void QtScheduler::timerEvent(QTimerEvent* event) {
    const int id = event->timerId();
    killTimer(id);  // every task runs once
    auto it = tasks_.find(id);
    if (it == tasks_.end()) return;
    auto run = std::move(it->second.run);
    tasks_.erase(it);
    run();
}

void QtScheduler::postToMain(std::function<void()> task) {
    QMetaObject::invokeMethod(this, [task = std::move(task)] { task(); }, Qt::QueuedConnection);
}

}  // namespace mosaro::app
