#include "app/URLDeliveryQueue.hpp"

#include <fmt/format.h>

#include "core/support/MosaroLog.hpp"

namespace mosaro::app {

URLDeliveryQueue::URLDeliveryQueue(platform::Clock& clock, platform::Scheduler& scheduler,
                                   std::function<void(const std::string&)> handler, std::size_t capacity)
    : clock_(clock), scheduler_(scheduler), handler_(std::move(handler)), capacity_(capacity) {}

bool URLDeliveryQueue::deliver(std::vector<std::string> urls) {
    if (urls.empty()) return true;
    if (urls.size() > capacity_ - queue_.size()) {
        MosaroLog::dispatch.error(fmt::format("URL queue full ({} waiting) \u2014 {} URLs refused.", queue_.size(), urls.size()));
        return false;
    }
    for (auto& url : urls) queue_.push_back(std::move(url));
    scheduleSlice();
    return true;
}

void URLDeliveryQueue::scheduleSlice() {
    if (slice_ || queue_.empty()) return;
    slice_ = scheduler_.schedule(platform::Duration(0), [this] {
        slice_ = {};
        runSlice();
    });
}

void URLDeliveryQueue::runSlice() {
    const auto start = clock_.now();
    for (std::size_t n = 0; n < sliceSize && !queue_.empty(); ++n) {
        std::string url = std::move(queue_.front());
        queue_.pop_front();
        handler_(url);
        if ((clock_.now() - start).count() >= sliceSeconds) break;
    }
    scheduleSlice();
}

}  // namespace mosaro::app
