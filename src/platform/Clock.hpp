#pragma once
// Time and the main thread's task queue. Every periodic job of the engine (supervision,
// display debounce, configuration watcher, pointer polling, ...) is a task on this
// scheduler, so a test drives hours of behaviour with a virtual clock and no sleeps.

#include <chrono>
#include <functional>

#include "platform/Subscription.hpp"

namespace mosaro::platform {

using Duration = std::chrono::duration<double>;  // seconds
using MonotonicTime = std::chrono::duration<double>;  // seconds since an arbitrary start
using WallTime = std::chrono::system_clock::time_point;

class Clock {
public:
    virtual ~Clock() = default;
    // Monotonic ("continuous") time: never jumps, unaffected by the wall clock.
    virtual MonotonicTime now() const = 0;
    // Calendar time for time stamps (status file, history).
    virtual WallTime wallNow() const = 0;
};

class Scheduler {
public:
    virtual ~Scheduler() = default;
    // Runs `task` once on the main thread `delay` from now (0: on the next turn of the loop).
    // Dropping or resetting the returned subscription cancels the task if it has not run.
    [[nodiscard]] virtual Subscription schedule(Duration delay, std::function<void()> task) = 0;
    // Hands `task` to the main thread from any thread; it runs on a later turn of the loop.
    // The only member that may be called off the main thread.
    virtual void postToMain(std::function<void()> task) = 0;
};

}  // namespace mosaro::platform
