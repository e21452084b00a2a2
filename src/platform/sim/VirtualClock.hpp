#pragma once
// A clock and main-thread scheduler for tests: time stands still until `advance` moves it,
// running every task that falls due in time order (ties in the order they were scheduled).

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>

#include "platform/Clock.hpp"

namespace mosaro::platform::sim {

class VirtualClock final : public Clock, public Scheduler {
public:
    VirtualClock();
    ~VirtualClock() override;

    MonotonicTime now() const override { return now_; }
    WallTime wallNow() const override;
    Subscription schedule(Duration delay, std::function<void()> task) override;
    void postToMain(std::function<void()> task) override;

    // Moves time forward by `by`, running every task due until then (tasks scheduled by a
    // running task run too when they fall due within the window).
    void advance(Duration by);
    // Runs the tasks that are due now and the posted ones, without moving time.
    void runDue() { advance(Duration(0)); }
    // Runs posted tasks (from other threads) only.
    void drainPosted();
    std::size_t pendingCount() const { return tasks_.size(); }
    // The wall time at monotonic zero (defaults to 2026-01-01T00:00:00Z).
    void setWallEpoch(WallTime epoch) { wallEpoch_ = epoch; }

private:
    struct Key {
        double due;
        std::uint64_t sequence;
        bool operator<(const Key& o) const { return due < o.due || (due == o.due && sequence < o.sequence); }
    };
    MonotonicTime now_{0};
    WallTime wallEpoch_;
    std::uint64_t sequence_ = 0;
    std::map<Key, std::function<void()>> tasks_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    mutable std::mutex postedMutex_;
    std::deque<std::function<void()>> posted_;
};

}  // namespace mosaro::platform::sim
