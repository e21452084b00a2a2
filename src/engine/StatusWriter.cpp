#include "engine/StatusWriter.hpp"

#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <utility>

#include "core/support/MosaroLog.hpp"

namespace mosaro {

StatusWriter::StatusWriter(WriteFunction write) : write_(std::move(write)), thread_([this] { run(); }) {}

StatusWriter::~StatusWriter() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

void StatusWriter::submit(StatusSnapshot snapshot) {
    {
        std::lock_guard lock(mutex_);
        pending_ = std::move(snapshot);
    }
    changed_.notify_all();
}

void StatusWriter::flush() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return !pending_ && !writing_; });
}

void StatusWriter::run() {
    // A background job that runs only when nothing else wants the processor: a thread that
    // mostly sleeps would otherwise take the processor from the main thread that wakes it,
    // in the middle of a pass, for the whole write. Where the idle policy is refused, a lower
    // priority does less well; a failure of both is harmless.
    sched_param idle{};
    if (::pthread_setschedparam(::pthread_self(), SCHED_IDLE, &idle) != 0)
        (void)::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), 10);
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [&] { return pending_ || stopping_; });
        // What is pending is written before the thread ends.
        if (!pending_) return;
        StatusSnapshot snapshot = std::move(*pending_);
        pending_.reset();
        writing_ = true;
        lock.unlock();
        auto written = write_(snapshot);
        if (!written) MosaroLog::dispatch.error("Statusdatei konnte nicht geschrieben werden: " + written.error());
        lock.lock();
        writing_ = false;
        changed_.notify_all();
    }
}

}  // namespace mosaro
