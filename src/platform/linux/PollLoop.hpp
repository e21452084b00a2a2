#pragma once
// The main loop of the Linux programs without Qt: one thread polls file descriptors (the X
// connection, signal and child descriptors) and runs timers and tasks handed over from
// other threads. It is the clock and the scheduler the engine runs on.
//
// Everything except `postToMain` and `quit` belongs to the thread that runs the loop.

#include <poll.h>

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>

#include "platform/Clock.hpp"

namespace mosaro::platform {

class PollLoop final : public Clock, public Scheduler {
public:
    // Fails (throws nothing, aborts nothing) only when the kernel refuses an eventfd; the
    // loop then still runs, but `postToMain` from other threads waits for the next wake-up.
    PollLoop();
    ~PollLoop() override;
    PollLoop(const PollLoop&) = delete;
    PollLoop& operator=(const PollLoop&) = delete;

    // Clock
    MonotonicTime now() const override;
    WallTime wallNow() const override;
    // Scheduler
    [[nodiscard]] Subscription schedule(Duration delay, std::function<void()> task) override;
    void postToMain(std::function<void()> task) override;

    // Calls `onReady` with the returned poll events whenever `fd` reports any of `events`
    // (POLLIN, POLLOUT); errors and hang-ups are always reported. The descriptor stays owned
    // by the caller.
    [[nodiscard]] Subscription watch(int fd, short events, std::function<void(short revents)> onReady);
    // Runs `hook` before every wait, for sources that buffer input of their own (a library
    // that may already have read the data the descriptor would announce). A hook returns
    // true when it handled something: the turn then does not block, so that whoever waits
    // for what the hook did looks again first.
    [[nodiscard]] Subscription beforeWait(std::function<bool()> hook);

    // Runs until `quit` is called (returns at once when it was called before).
    void run();
    // Ends `run` (or `runUntil`) after the current turn, or the next one to start; callable
    // from any thread.
    void quit();
    bool quitRequested() const { return quit_.load(); }
    // Runs turns until `done` returns true or `timeout` has passed; true when `done` held.
    // For tests and short waits; `done` is checked before every turn.
    bool runUntil(const std::function<bool()>& done, Duration timeout);
    // One turn: the hooks, one wait of at most `maxWait` (0: do not block), then what is ready.
    void runOnce(Duration maxWait);

private:
    struct TimerKey {
        double due;
        std::uint64_t sequence;
        bool operator<(const TimerKey& o) const { return due < o.due || (due == o.due && sequence < o.sequence); }
    };
    struct Watch {
        int fd;
        short events;
        std::function<void(short)> onReady;
    };

    void runPosted();
    void runDueTimers();
    void wake();
    void drainWakeDescriptor();

    int wakeFd_ = -1;
    std::atomic<bool> quit_{false};
    std::map<TimerKey, std::function<void()>> timers_;
    std::uint64_t sequence_ = 0;
    std::map<std::uint64_t, Watch> watches_;
    std::map<std::uint64_t, std::function<bool()>> hooks_;
    std::uint64_t nextId_ = 1;
    std::mutex postedMutex_;
    std::deque<std::function<void()>> posted_;
    // Subscriptions may outlive the loop; their cancel functions check this first.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace mosaro::platform
