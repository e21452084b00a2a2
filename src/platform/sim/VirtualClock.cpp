/*
 * Keeps virtual time and a map of tasks ordered by due time, then by scheduling sequence; advance
 * takes tasks from the front, steps time to each one's due time before running it, and drains
 * tasks posted from other threads before and after each one.
 */
#include "platform/sim/VirtualClock.hpp"

#include <cmath>

namespace mosaro::platform::sim {

VirtualClock::VirtualClock() : wallEpoch_(std::chrono::sys_days{std::chrono::year{2026} / 1 / 1}) {}

VirtualClock::~VirtualClock() { *alive_ = false; }

WallTime VirtualClock::wallNow() const {
    return wallEpoch_ + std::chrono::duration_cast<WallTime::duration>(now_);
}

Subscription VirtualClock::schedule(Duration delay, std::function<void()> task) {
    double d = delay.count();
    if (!std::isfinite(d) || d < 0) d = 0;
    Key key{now_.count() + d, sequence_++};
    tasks_.emplace(key, std::move(task));
    std::weak_ptr<bool> alive = alive_;
    // Cancelling erases by key only while the clock lives: the destructor clears the flag that
    // this weak pointer shares.
    return Subscription([this, alive, key] {
        if (auto a = alive.lock(); a && *a) tasks_.erase(key);
    });
}

void VirtualClock::postToMain(std::function<void()> task) {
    std::lock_guard lock(postedMutex_);
    posted_.push_back(std::move(task));
}

void VirtualClock::drainPosted() {
    for (;;) {
        std::function<void()> task;
        {
            std::lock_guard lock(postedMutex_);
            if (posted_.empty()) return;
            task = std::move(posted_.front());
            posted_.pop_front();
        }
        task();
    }
}

void VirtualClock::advance(Duration by) {
    double end = now_.count() + (std::isfinite(by.count()) && by.count() > 0 ? by.count() : 0);
    drainPosted();
    while (!tasks_.empty() && tasks_.begin()->first.due <= end) {
        auto node = tasks_.extract(tasks_.begin());
        if (node.key().due > now_.count()) now_ = MonotonicTime(node.key().due);
        node.mapped()();
        drainPosted();
    }
    // Time ends at the window's end even when no task falls due there, e.g. advance(5) at time 10
    // with one task due at 12 runs it at 12 and ends at 15.
    now_ = MonotonicTime(end);
}

}  // namespace mosaro::platform::sim
