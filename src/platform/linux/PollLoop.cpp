#include "platform/linux/PollLoop.hpp"

#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <vector>


namespace mosaro::platform {

namespace {
double steadySeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}
}  // namespace

PollLoop::PollLoop() { wakeFd_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK); }

PollLoop::~PollLoop() {
    *alive_ = false;
    if (wakeFd_ >= 0) close(wakeFd_);
}

MonotonicTime PollLoop::now() const { return MonotonicTime(steadySeconds()); }

WallTime PollLoop::wallNow() const { return std::chrono::system_clock::now(); }

Subscription PollLoop::schedule(Duration delay, std::function<void()> task) {
    double d = delay.count();
    if (!std::isfinite(d) || d < 0) d = 0;
    TimerKey key{steadySeconds() + d, sequence_++};
    timers_.emplace(key, std::move(task));
    std::weak_ptr<bool> alive = alive_;
    return Subscription([this, alive, key] {
        if (auto a = alive.lock(); a && *a) timers_.erase(key);
    });
}

void PollLoop::postToMain(std::function<void()> task) {
    {
        std::lock_guard lock(postedMutex_);
        posted_.push_back(std::move(task));
    }
    wake();
}

Subscription PollLoop::watch(int fd, short events, std::function<void(short)> onReady) {
    auto id = nextId_++;
    watches_.emplace(id, Watch{fd, events, std::move(onReady)});
    std::weak_ptr<bool> alive = alive_;
    return Subscription([this, alive, id] {
        if (auto a = alive.lock(); a && *a) watches_.erase(id);
    });
}

Subscription PollLoop::beforeWait(std::function<bool()> hook) {
    auto id = nextId_++;
    hooks_.emplace(id, std::move(hook));
    std::weak_ptr<bool> alive = alive_;
    return Subscription([this, alive, id] {
        if (auto a = alive.lock(); a && *a) hooks_.erase(id);
    });
}

void PollLoop::quit() {
    quit_.store(true);
    wake();
}

void PollLoop::wake() {
    if (wakeFd_ < 0) return;
    std::uint64_t one = 1;
    // A full counter already means "wake up"; nothing else can go wrong that we could handle.
    [[maybe_unused]] auto written = ::write(wakeFd_, &one, sizeof one);
}

void PollLoop::drainWakeDescriptor() {
    if (wakeFd_ < 0) return;
    std::uint64_t value = 0;
    [[maybe_unused]] auto read = ::read(wakeFd_, &value, sizeof value);
}

void PollLoop::run() {
    // A quit asked for before the loop ran (a signal during start-up) ends it at once; the
    // request is used up, so the loop can run again later.
    while (!quit_.exchange(false)) runOnce(Duration(3600));
}

bool PollLoop::runUntil(const std::function<bool()>& done, Duration timeout) {
    const double end = steadySeconds() + std::max(0.0, timeout.count());
    for (;;) {
        if (done()) return true;
        const double left = end - steadySeconds();
        if (left <= 0 || quit_.exchange(false)) return done();
        runOnce(Duration(left));
    }
}

void PollLoop::runOnce(Duration maxWait) {
    bool handled = false;
    {
        // A hook may cancel itself or another one.
        std::vector<std::uint64_t> ids;
        for (const auto& [id, hook] : hooks_) ids.push_back(id);
        for (auto id : ids)
            if (auto it = hooks_.find(id); it != hooks_.end()) {
                auto hook = it->second;
                handled = hook() || handled;
            }
    }

    double wait = std::isfinite(maxWait.count()) ? std::max(0.0, maxWait.count()) : 3600.0;
    if (handled) wait = 0;
    if (!timers_.empty()) wait = std::min(wait, std::max(0.0, timers_.begin()->first.due - steadySeconds()));
    {
        std::lock_guard lock(postedMutex_);
        if (!posted_.empty()) wait = 0;
    }
    if (quit_.load()) wait = 0;

    std::vector<pollfd> fds;
    std::vector<std::uint64_t> ids;
    if (wakeFd_ >= 0) fds.push_back(pollfd{wakeFd_, POLLIN, 0});
    for (const auto& [id, w] : watches_) {
        fds.push_back(pollfd{w.fd, w.events, 0});
        ids.push_back(id);
    }
    // Round up so that a timer due in 0.3 ms does not make a busy loop of zero-length waits.
    const int timeoutMs = static_cast<int>(std::ceil(std::min(wait, 3600.0) * 1000.0));
    int ready = ::poll(fds.data(), fds.size(), timeoutMs);
    if (ready < 0 && errno != EINTR) ready = 0;

    if (ready > 0) {
        std::size_t offset = 0;
        if (wakeFd_ >= 0) {
            if (fds[0].revents) drainWakeDescriptor();
            offset = 1;
        }
        for (std::size_t i = 0; i < ids.size(); ++i) {
            short revents = fds[i + offset].revents;
            if (!revents) continue;
            auto it = watches_.find(ids[i]);
            if (it == watches_.end()) continue;  // cancelled by an earlier callback of this turn
            auto callback = it->second.onReady;
            callback(revents);
        }
    }
    runPosted();
    runDueTimers();
}

void PollLoop::runPosted() {
    for (;;) {
        std::function<void()> task;
        {
            std::lock_guard lock(postedMutex_);
            if (posted_.empty()) return;
            task = std::move(posted_.front());
            posted_.pop_front();
        }
        if (task) task();
    }
}

void PollLoop::runDueTimers() {
    // Only the timers due at the start of this run: a task that schedules another one with
    // no delay does not keep the loop from polling.
    const double now = steadySeconds();
    std::vector<TimerKey> due;
    for (auto it = timers_.begin(); it != timers_.end() && it->first.due <= now; ++it) due.push_back(it->first);
    for (const auto& key : due) {
        auto node = timers_.extract(key);  // empty when an earlier task cancelled it
        if (!node.empty() && node.mapped()) node.mapped()();
    }
}

}  // namespace mosaro::platform
