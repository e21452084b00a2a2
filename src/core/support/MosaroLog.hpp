#pragma once
// The five log channels of the whole system. Messages are English. They go to one
// replaceable sink: by default standard error, one line per message
// ("mosaro[category] message"); tests install a capturing sink.

#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace mosaro {

enum class LogLevel { debug, info, notice, error, fault };

struct LogRecord {
    std::string category;
    LogLevel level = LogLevel::info;
    std::string message;
    bool operator==(const LogRecord&) const = default;
};

using LogSink = std::function<void(const LogRecord&)>;

class LogChannel {
public:
    constexpr explicit LogChannel(std::string_view category) : category_(category) {}
    std::string_view category() const { return category_; }

    void log(LogLevel level, std::string_view message) const;
    void debug(std::string_view message) const { log(LogLevel::debug, message); }
    void info(std::string_view message) const { log(LogLevel::info, message); }
    void notice(std::string_view message) const { log(LogLevel::notice, message); }
    void error(std::string_view message) const { log(LogLevel::error, message); }
    void fault(std::string_view message) const { log(LogLevel::fault, message); }

private:
    std::string_view category_;
};

struct MosaroLog {
    // The application's identifier, the same in both programs.
    static constexpr std::string_view subsystem = "app.mosaro.Mosaro";
    static const LogChannel config;
    static const LogChannel layout;
    static const LogChannel hotkeys;
    static const LogChannel windows;
    static const LogChannel dispatch;

    // Replaces the sink; an empty function restores the standard-error sink.
    static void setSink(LogSink sink);
};

// Installs a capturing sink for its lifetime and restores the standard-error sink after.
class ScopedLogCapture {
public:
    ScopedLogCapture();
    ~ScopedLogCapture();
    ScopedLogCapture(const ScopedLogCapture&) = delete;
    ScopedLogCapture& operator=(const ScopedLogCapture&) = delete;

    std::vector<LogRecord> records() const;
    // "category: message" per record, in order.
    std::vector<std::string> lines() const;
    void clear();

private:
    mutable std::mutex mutex_;
    std::vector<LogRecord> records_;
};

}  // namespace mosaro
