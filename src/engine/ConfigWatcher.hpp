#pragma once
// Polls the modification date of mosaro.conf on the main thread's scheduler and calls back
// when it changed. Only the date is compared, never the content, and nothing is debounced:
// one change seen per poll gives one callback, however often the file was written in
// between. A missing or unreadable file counts as "no date", so deleting the file and
// creating it again are changes too. Releasing the watcher ends the polling.

#include <filesystem>
#include <functional>
#include <memory>

#include "platform/Clock.hpp"

namespace mosaro {

class ConfigWatcher {
public:
    // Takes the first reading on the next turn of the loop (the baseline), then polls every
    // `interval`.
    ConfigWatcher(platform::Scheduler& scheduler, std::filesystem::path file, platform::Duration interval,
                  std::function<void()> onChange);
    ~ConfigWatcher();
    ConfigWatcher(const ConfigWatcher&) = delete;
    ConfigWatcher& operator=(const ConfigWatcher&) = delete;

private:
    struct Task;
    std::shared_ptr<Task> task_;
};

}  // namespace mosaro
