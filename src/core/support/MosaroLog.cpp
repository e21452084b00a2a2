/*
 * Sends records from named channels to one process-wide sink, a replaceable callback, or to
 * standard error when no sink is set; the sink and its mutex are function-local statics.
 * ScopedLogCapture installs a sink that collects into its own list and clears the sink on
 * destruction. So a later capture replaces an earlier one, and either destructor removes whichever
 * is active.
 */
#include "core/support/MosaroLog.hpp"

#include <cstdio>

namespace mosaro {

const LogChannel MosaroLog::config{"config"};
const LogChannel MosaroLog::layout{"layout"};
const LogChannel MosaroLog::hotkeys{"hotkeys"};
const LogChannel MosaroLog::windows{"windows"};
const LogChannel MosaroLog::dispatch{"dispatch"};

namespace {
// Logging may happen from the few background jobs too (status writes, exec), so the
// sink is guarded.
std::mutex& sinkMutex() {
    static std::mutex m;
    return m;
}

LogSink& currentSink() {
    static LogSink sink;
    return sink;
}

void writeToStderr(const LogRecord& record) {
    std::string line = "mosaro[" + record.category + "] " + record.message + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
}
}  // namespace

void LogChannel::log(LogLevel level, std::string_view message) const {
    const LogRecord record{std::string(category_), level, std::string(message)};
    // The sink runs under the lock, so setSink cannot swap or destroy it mid-call, and records
    // from several threads arrive one at a time.
    std::lock_guard lock(sinkMutex());
    if (currentSink()) {
        currentSink()(record);
    } else {
        writeToStderr(record);
    }
}

void MosaroLog::setSink(LogSink sink) {
    std::lock_guard lock(sinkMutex());
    currentSink() = std::move(sink);
}

ScopedLogCapture::ScopedLogCapture() {
    MosaroLog::setSink([this](const LogRecord& record) {
        std::lock_guard lock(mutex_);
        records_.push_back(record);
    });
}

ScopedLogCapture::~ScopedLogCapture() { MosaroLog::setSink({}); }

std::vector<LogRecord> ScopedLogCapture::records() const {
    std::lock_guard lock(mutex_);
    return records_;
}

std::vector<std::string> ScopedLogCapture::lines() const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> out;
    out.reserve(records_.size());
    for (const auto& r : records_) out.push_back(r.category + ": " + r.message);
    return out;
}

void ScopedLogCapture::clear() {
    std::lock_guard lock(mutex_);
    records_.clear();
}

}  // namespace mosaro
