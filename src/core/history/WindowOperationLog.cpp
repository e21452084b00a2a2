/*
 * Keeps the bounded history: append hands out the next identity, stores the record and trims the
 * oldest ones, while newestFirst and filtered copy records out newest first.
 */
#include "core/history/WindowOperationLog.hpp"

#include <limits>

namespace mosaro {

// A capacity of 0 or -5 both become 1.
WindowOperationLog::WindowOperationLog(std::int64_t capacity) : capacity_(capacity < 1 ? 1 : capacity) {}

std::optional<WindowOperationRecord> WindowOperationLog::append(
    WindowOperation operation, OperationSource source, std::vector<WindowOperationRecord::WindowReference> windows,
    std::optional<std::string> detail, WindowOperationRecord::Date date) {
    if (!nextIdentifier_) return std::nullopt;
    const std::int64_t id = *nextIdentifier_;
    // Stops before incrementing past the largest value, which would be signed overflow; the last
    // identity is still handed out.
    if (id == std::numeric_limits<std::int64_t>::max()) {
        nextIdentifier_.reset();
    } else {
        nextIdentifier_ = id + 1;
    }
    records_.push_back({id, date, std::move(operation), source, std::move(windows), std::move(detail)});
    while (std::ssize(records_) > capacity_) records_.pop_front();
    return records_.back();
}

std::vector<WindowOperationRecord> WindowOperationLog::newestFirst() const {
    return {records_.rbegin(), records_.rend()};
}

std::vector<WindowOperationRecord> WindowOperationLog::filtered(std::optional<OperationInitiator> initiator,
                                                                std::string_view query) const {
    std::vector<WindowOperationRecord> result;
    for (auto it = records_.rbegin(); it != records_.rend(); ++it) {
        if (initiator && it->initiator() != *initiator) continue;
        if (!it->matches(query)) continue;
        result.push_back(*it);
    }
    return result;
}

}  // namespace mosaro
