/*
 * Decouples URL arrival from URL handling. deliver() accepts a whole batch or nothing, keeps
 * bytes_ as the sum of the queued URLs' sizes, and starts a zero-delay slice on the scheduler when
 * none is pending. runSlice() hands URLs to the handler in order until the slice is used up, and
 * reschedules itself while anything is left. slice_ is the one pending slice, and peakBytes_ is
 * the largest backlog since the queue last ran empty. clear() resets the pending slice and empties
 * everything.
 */
#include "app/URLDeliveryQueue.hpp"

#include <malloc.h>

#include <fmt/format.h>

#include "core/support/MosaroLog.hpp"

namespace mosaro::app {

namespace {
// A drained queue that held at least this much hands the freed heap back to the system.
constexpr std::size_t trimAfterBytes = std::size_t{1} << 20;
}  // namespace

URLDeliveryQueue::URLDeliveryQueue(platform::Clock& clock, platform::Scheduler& scheduler,
                                   std::function<void(const std::string&)> handler, std::size_t capacity,
                                   std::size_t byteCapacity)
    : clock_(clock), scheduler_(scheduler), handler_(std::move(handler)), capacity_(capacity), byteCapacity_(byteCapacity) {}

bool URLDeliveryQueue::deliver(std::vector<std::string> urls) {
    if (urls.empty()) return true;
    std::size_t bytes = 0;
    for (const auto& url : urls) bytes += url.size();
    if (!hasRoom(urls.size(), bytes)) {
        MosaroLog::dispatch.error(fmt::format("URL queue full ({} waiting, {} bytes) \u2014 {} URLs of {} bytes refused.",
                                              queue_.size(), bytes_, urls.size(), bytes));
        return false;
    }
    for (auto& url : urls) queue_.push_back(std::move(url));
    bytes_ += bytes;
    // The peak is taken here because bytes_ is back at zero by the time the drain is noticed.
    peakBytes_ = std::max(peakBytes_, bytes_);
    scheduleSlice();
    return true;
}

bool URLDeliveryQueue::hasRoom(std::size_t urls, std::size_t bytes) const {
    // Compares against the room left rather than adding to the totals. With capacity 100 and 90
    // queued, 10 URLs fit and 11 are refused.
    return urls <= capacity_ - queue_.size() && bytes <= byteCapacity_ - bytes_;
}

void URLDeliveryQueue::scheduleSlice() {
    if (slice_ || queue_.empty()) return;
    slice_ = scheduler_.schedule(platform::Duration(0), [this] {
        // Cleared before the handler runs, so the scheduleSlice() at the end of runSlice, or a
        // deliver() made from inside the handler, can schedule the next slice.
        slice_ = {};
        runSlice();
    });
}

void URLDeliveryQueue::runSlice() {
    const auto start = clock_.now();
    for (std::size_t n = 0; n < sliceSize && !queue_.empty(); ++n) {
        std::string url = std::move(queue_.front());
        queue_.pop_front();
        bytes_ -= url.size();
        handler_(url);
        // The time is checked after each URL, so a slice always handles at least one URL. It ends
        // after 64 URLs or 8 ms, whichever comes first.
        if ((clock_.now() - start).count() >= sliceSeconds) break;
    }
    if (queue_.empty()) {
        // Swapping with an empty deque releases the deque's storage blocks, which popping alone
        // can leave allocated.
        std::deque<std::string>().swap(queue_);
        // The URLs of a flood were freed one by one into the heap, which keeps such memory
        // for itself unless asked.
        if (peakBytes_ >= trimAfterBytes) ::malloc_trim(0);
        peakBytes_ = 0;
    }
    scheduleSlice();
}

void URLDeliveryQueue::clear() {
    // Resets the pending slice's subscription before the queue is emptied, and zeroes both byte
    // counters so a later deliver() starts afresh.
    slice_.reset();
    std::deque<std::string>().swap(queue_);
    bytes_ = 0;
    peakBytes_ = 0;
}

}  // namespace mosaro::app
