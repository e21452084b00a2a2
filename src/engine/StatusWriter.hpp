#pragma once
// Writes published status snapshots off the main thread: one background thread, one file
// at a time, and a single pending slot. A snapshot still waiting when a newer one arrives
// is dropped in favour of the newer one, so the file always ends with the newest snapshot
// handed in. Handing a snapshot in never waits for a write. A failed write is logged and
// not retried. Destruction writes what is pending and joins the thread.

#include <condition_variable>
#include <expected>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "core/remote/StatusSnapshot.hpp"

namespace mosaro {

class StatusWriter {
public:
    // Writes one snapshot; the error is the reason for the log line.
    using WriteFunction = std::function<std::expected<void, std::string>(const StatusSnapshot&)>;

    explicit StatusWriter(WriteFunction write);
    ~StatusWriter();
    StatusWriter(const StatusWriter&) = delete;
    StatusWriter& operator=(const StatusWriter&) = delete;

    // Replaces the pending snapshot; returns at once.
    void submit(StatusSnapshot snapshot);
    // Waits until nothing is pending or being written.
    void flush();

private:
    void run();

    WriteFunction write_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::optional<StatusSnapshot> pending_;
    bool writing_ = false;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace mosaro
