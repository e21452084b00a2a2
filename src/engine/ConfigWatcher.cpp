/*
 * Polls through a chain of one-shot timers: each run reads the file's modification time and
 * schedules the next. The watcher owns the task through a shared pointer while the timers hold
 * only weak pointers, so a timer that fires after the watcher is gone finds nothing. The first run
 * only records the baseline; later runs call back when the date differs, a change to or from "no
 * date" included.
 */
#include "engine/ConfigWatcher.hpp"

#include <sys/stat.h>

#include <cstdint>
#include <optional>
#include <utility>

#include "platform/Subscription.hpp"

namespace mosaro {

namespace {

struct ModificationDate {
    std::int64_t seconds = 0;
    std::int64_t nanoseconds = 0;
    bool operator==(const ModificationDate&) const = default;
};

// A failing stat (missing file, no access) gives nullopt, which compares like any other reading.
std::optional<ModificationDate> modificationDate(const std::filesystem::path& file) {
    struct stat info {};
    if (::stat(file.c_str(), &info) != 0) return std::nullopt;
    return ModificationDate{static_cast<std::int64_t>(info.st_mtim.tv_sec),
                            static_cast<std::int64_t>(info.st_mtim.tv_nsec)};
}

}  // namespace

struct ConfigWatcher::Task : std::enable_shared_from_this<ConfigWatcher::Task> {
    platform::Scheduler* scheduler = nullptr;
    std::filesystem::path file;
    platform::Duration interval;
    std::function<void()> onChange;
    std::optional<ModificationDate> lastSeen;
    bool cancelled = false;
    platform::Subscription next;

    void scheduleAfter(platform::Duration delay, bool first) {
        std::weak_ptr<Task> weak = weak_from_this();
        // Storing the subscription in `next` lets the destructor drop the pending timer.
        next = scheduler->schedule(delay, [weak, first] {
            if (auto task = weak.lock()) task->run(first);
        });
    }

    void run(bool first) {
        // The task can outlive the destructor while `keep` holds it during a callback; `cancelled`
        // stops it there.
        if (cancelled) return;
        auto date = modificationDate(file);
        if (first) {
            lastSeen = date;
        } else if (date != lastSeen) {
            lastSeen = date;
            // The callback may release the watcher; keep this task alive until it returns.
            auto keep = shared_from_this();
            onChange();
            // A callback that destroyed the watcher must not start another timer.
            if (cancelled) return;
        }
        scheduleAfter(interval, false);
    }
};

ConfigWatcher::ConfigWatcher(platform::Scheduler& scheduler, std::filesystem::path file, platform::Duration interval,
                             std::function<void()> onChange)
    : task_(std::make_shared<Task>()) {
    task_->scheduler = &scheduler;
    task_->file = std::move(file);
    task_->interval = interval;
    task_->onChange = std::move(onChange);
    // Delay zero takes the baseline on the next turn of the loop, not inside the constructor.
    task_->scheduleAfter(platform::Duration(0), true);
}

ConfigWatcher::~ConfigWatcher() {
    // Set before the timer is dropped, so a run already in progress schedules nothing more.
    task_->cancelled = true;
    task_->next.reset();
}

}  // namespace mosaro
