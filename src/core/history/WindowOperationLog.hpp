#pragma once
// The bounded in-memory history of window operations, oldest first. When full, the oldest
// records are dropped. Record identities count up from 1 for the life of the log and are
// never reused, not even after removeAll().

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/history/WindowOperationRecord.hpp"

namespace mosaro {

class WindowOperationLog {
  public:
    static constexpr std::int64_t defaultCapacity = 2000;

    // A capacity below 1 is taken as 1.
    explicit WindowOperationLog(std::int64_t capacity = defaultCapacity);

    std::int64_t capacity() const { return capacity_; }
    const std::deque<WindowOperationRecord>& records() const { return records_; }

    // Records an operation with the next identity and returns the new record. Returns
    // nullopt, recording nothing, only once every positive 64-bit identity has been used
    // (identities are never reused and the counter never wraps).
    std::optional<WindowOperationRecord> append(WindowOperation operation, OperationSource source,
                                                std::vector<WindowOperationRecord::WindowReference> windows,
                                                std::optional<std::string> detail, WindowOperationRecord::Date date);

    // Drops every record; identities go on where they were.
    void removeAll() { records_.clear(); }

    std::vector<WindowOperationRecord> newestFirst() const;
    // Newest first; only records of the given initiator (all when nullopt) that match the query.
    std::vector<WindowOperationRecord> filtered(std::optional<OperationInitiator> initiator,
                                                std::string_view query) const;

    bool operator==(const WindowOperationLog&) const = default;

  private:
    friend struct WindowOperationLogTesting;

    std::int64_t capacity_;
    std::deque<WindowOperationRecord> records_;
    // The id of the next record; empty once the last positive 64-bit identity was handed out.
    std::optional<std::int64_t> nextIdentifier_ = 1;
};

}  // namespace mosaro
