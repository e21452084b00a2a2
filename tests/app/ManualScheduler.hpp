#pragma once
// A clock and scheduler whose event loop turns one at a time: `runTurn` runs the tasks that
// were waiting when it began (tasks they schedule wait for the next turn), like one pass of
// a real event loop. Its time moves only when a test moves it.

#include <functional>
#include <map>
#include <memory>

#include "platform/Clock.hpp"

namespace mosaro::testing {

class ManualScheduler final : public platform::Clock, public platform::Scheduler {
public:
    platform::MonotonicTime now() const override { return now_; }
    platform::WallTime wallNow() const override { return {}; }
    platform::Subscription schedule(platform::Duration, std::function<void()> task) override {
        const auto id = next_++;
        tasks_->emplace(id, std::move(task));
        std::weak_ptr<std::map<int, std::function<void()>>> weak = tasks_;
        return platform::Subscription([weak, id] {
            if (auto t = weak.lock()) t->erase(id);
        });
    }
    void postToMain(std::function<void()> task) override { (void)schedule(platform::Duration(0), std::move(task)); }

    // Runs one turn; the number of tasks it ran.
    int runTurn() {
        auto due = std::move(*tasks_);
        tasks_->clear();
        for (auto& [id, task] : due) task();
        return static_cast<int>(due.size());
    }
    std::size_t waiting() const { return tasks_->size(); }
    void advance(double seconds) { now_ += platform::MonotonicTime(seconds); }

private:
    platform::MonotonicTime now_{0};
    int next_ = 1;
    std::shared_ptr<std::map<int, std::function<void()>>> tasks_ = std::make_shared<std::map<int, std::function<void()>>>();
};

}  // namespace mosaro::testing
