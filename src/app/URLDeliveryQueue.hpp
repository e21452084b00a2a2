#pragma once
// Delivered URLs wait here in arrival order and go to the gate a slice at a time, one slice
// per turn of the event loop, so that a flood of thousands of URLs never holds the loop for
// long and never overtakes itself. The queue is bounded: a delivery that does not fit is
// refused whole, so what was accepted keeps its order and nothing is half taken.

#include <cstddef>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "platform/Clock.hpp"

namespace mosaro::app {

class URLDeliveryQueue {
public:
    static constexpr std::size_t defaultCapacity = 20000;
    static constexpr std::size_t sliceSize = 64;          // URLs per turn at most
    static constexpr double sliceSeconds = 0.008;         // a slice also ends after this long

    URLDeliveryQueue(platform::Clock& clock, platform::Scheduler& scheduler, std::function<void(const std::string&)> handler,
                     std::size_t capacity = defaultCapacity);

    // Appends the URLs in their order; false (and nothing appended) when they do not fit.
    bool deliver(std::vector<std::string> urls);
    std::size_t pending() const { return queue_.size(); }

private:
    void scheduleSlice();
    void runSlice();

    platform::Clock& clock_;
    platform::Scheduler& scheduler_;
    std::function<void(const std::string&)> handler_;
    std::size_t capacity_;
    std::deque<std::string> queue_;
    platform::Subscription slice_;
};

}  // namespace mosaro::app
