#pragma once
// The clock and the main thread's task queue on Qt's event loop: a scheduled task is a timer
// of one context object (no object per task), a posted one a queued call on that object,
// which lives on the main thread. Tasks still pending when the scheduler is destroyed never
// run.

#include <QObject>

#include <cstdint>
#include <map>
#include <memory>

#include "platform/Clock.hpp"

namespace mosaro::app {

class QtScheduler final : public QObject, public platform::Clock, public platform::Scheduler {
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

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    struct Task {
        std::uint64_t sequence;  // timer ids are reused; a late cancel must not hit a newer task
        std::function<void()> run;
    };
    std::map<int, Task> tasks_;
    std::uint64_t sequence_ = 0;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace mosaro::app
