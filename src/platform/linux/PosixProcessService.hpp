#pragma once
// Child processes on Linux. Each child is started with posix_spawn (never fork without exec:
// the application is multithreaded) from a watcher thread of its own, which collects the
// tail of its standard error and its exit status and hands the result to the main thread.
//
// A watcher waits for two things at once: the end of the error pipe and the exit of the
// child (through a process file descriptor). A program the child left running in the
// background may hold the pipe open for hours; `stopWatching` (and the destructor) wakes
// every watcher through its own wake-up descriptor, so no thread outlives the engine's stop
// whatever the children do. The children are never killed.

#include <atomic>
#include <cstddef>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "platform/Clock.hpp"
#include "platform/SystemServices.hpp"

namespace mosaro::platform {

class PosixProcessService final : public ProcessService {
public:
    // At most this many bytes of a child's error output are kept: the last ones.
    static constexpr std::size_t errorOutputLimit = 64 * 1024;

    // `mainThread` receives the results.
    explicit PosixProcessService(Scheduler& mainThread);
    ~PosixProcessService() override;
    PosixProcessService(const PosixProcessService&) = delete;
    PosixProcessService& operator=(const PosixProcessService&) = delete;

    void run(const ChildSpec& spec, std::function<void(ChildResult)> done) override;
    void stopWatching() override;
    bool isExecutable(const std::string& path) override;
    std::optional<std::string> environment(const std::string& name) override;

    // Watcher threads that have not ended yet.
    std::size_t activeWatchers() const;

    // The last `limit` bytes of `text`, starting at a character boundary when the cut falls
    // inside a UTF-8 sequence (so valid text stays valid).
    static std::string tail(std::string text, std::size_t limit);

private:
    struct Watcher;
    void reapFinished();

    Scheduler* mainThread_;
    mutable std::mutex mutex_;
    std::list<std::shared_ptr<Watcher>> watchers_;
};

}  // namespace mosaro::platform
