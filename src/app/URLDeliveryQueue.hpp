#pragma once
// Delivered URLs wait here in arrival order and go to the gate a slice at a time, one slice
// per turn of the event loop, so that a flood of thousands of URLs never holds the loop for
// long and never overtakes itself. The queue is bounded in URLs and in bytes: a delivery
// that does not fit is refused whole, so what was accepted keeps its order and nothing is
// half taken. Once a flood has drained, its memory goes back to the system.

#include <cstddef>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "app/URLIntake.hpp"
#include "platform/Clock.hpp"

namespace mosaro::app {

class URLDeliveryQueue {
public:
    // An empty queue holds any one message of the intake (one whole call of `mosaro`).
    static constexpr std::size_t defaultCapacity = URLIntake::maxMessageURLs;
    static constexpr std::size_t defaultByteCapacity = URLIntake::maxMessageBytes;
    static constexpr std::size_t sliceSize = 64;          // URLs per turn at most
    static constexpr double sliceSeconds = 0.008;         // a slice also ends after this long

    URLDeliveryQueue(platform::Clock& clock, platform::Scheduler& scheduler, std::function<void(const std::string&)> handler,
                     std::size_t capacity = defaultCapacity, std::size_t byteCapacity = defaultByteCapacity);

    // Appends the URLs in their order; false (and nothing appended) when they do not fit.
    bool deliver(std::vector<std::string> urls);
    // Whether `urls` more URLs of `bytes` bytes would fit now.
    bool hasRoom(std::size_t urls, std::size_t bytes) const;
    std::size_t pending() const { return queue_.size(); }
    // Drops every URL still waiting (the application is quitting).
    void clear();
    // The bytes of the URLs waiting.
    std::size_t pendingBytes() const { return bytes_; }

private:
    void scheduleSlice();
    void runSlice();

    platform::Clock& clock_;
    platform::Scheduler& scheduler_;
    std::function<void(const std::string&)> handler_;
    std::size_t capacity_;
    std::size_t byteCapacity_;
    std::deque<std::string> queue_;
    std::size_t bytes_ = 0;
    std::size_t peakBytes_ = 0;
    platform::Subscription slice_;
};

}  // namespace mosaro::app
