#pragma once
// The clock and the main thread's task queue on Qt's event loop: a scheduled task is a
// single-shot timer, a posted one a queued call on a context object that lives on the main
// thread. Tasks still pending when the scheduler is destroyed never run.

#include <QObject>

#include "platform/Clock.hpp"

namespace mosaro::app {

class QtScheduler final : public platform::Clock, public platform::Scheduler {
public:
    QtScheduler();
    ~QtScheduler() override;
    QtScheduler(const QtScheduler&) = delete;
    QtScheduler& operator=(const QtScheduler&) = delete;

    platform::MonotonicTime now() const override;
    platform::WallTime wallNow() const override;
    [[nodiscard]] platform::Subscription schedule(platform::Duration delay, std::function<void()> task) override;
    void postToMain(std::function<void()> task) override;

    // The delay in whole milliseconds a timer is given: rounded up so that a task never runs
    // early, a negative or non-finite delay as 0, a huge one capped at the timer's range.
    static int timerMilliseconds(platform::Duration delay);

private:
    QObject context_;
};

}  // namespace mosaro::app
