/*
 * Reads the current user's processes from a proc file system under a configurable root. For each
 * numeric directory, `status` gives the owner, the name and the memory, `comm` the preferred name,
 * the `exe` link the path, and `stat` the CPU time and the start time. Small helpers parse each
 * value and give absent or 0 instead of failing. Options can replace the root, the user, the own
 * pid, the clock rate and the display, so the source can be pointed at a fake tree. A listing
 * reads the boot time from the root's `stat` once and shares it with every process.
 */
#include "diagnostics/ProcProcessSource.hpp"

#include <unistd.h>

#include <cstdlib>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <limits>
#include <string_view>
#include <system_error>

#include "core/support/FileIO.hpp"

namespace mosaro {

namespace {

// from_chars accepts no sign or leading blank and reports overflow as an error, so "-1" and a
// value too large for 64 bits both give absent; digits followed by other text give the digits.
std::optional<std::uint64_t> parseUnsigned(std::string_view text) {
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end == text.data()) return std::nullopt;
    return value;
}

std::optional<std::int64_t> parseSigned(std::string_view text) {
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end == text.data()) return std::nullopt;
    return value;
}

// Leading blanks and tabs are cut, and trailing ones also lose carriage returns and line feeds: "
// 42\r" gives "42"; an all-blank input gives empty.
std::string_view trimmed(std::string_view s) {
    const auto first = s.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    const auto last = s.find_last_not_of(" \t\r\n");
    return s.substr(first, last - first + 1);
}

// The text after "key:" on the line that starts with it, or nothing.
std::optional<std::string_view> field(std::string_view text, std::string_view key) {
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view line = text.substr(start, end - start);
        // The key must be followed directly by ':', so "Uid" does not match a line "Uidx:"; the
        // first matching line wins.
        if (line.size() > key.size() && line.starts_with(key) && line[key.size()] == ':') {
            return trimmed(line.substr(key.size() + 1));
        }
        start = end + 1;
    }
    return std::nullopt;
}

// "1234 kB" in bytes; 0 when the line is missing or not a number. Saturates instead of
// wrapping around for an absurd value.
std::uint64_t kilobytes(std::string_view status, std::string_view key) {
    const auto value = field(status, key);
    if (!value) return 0;
    // The number ends at the first blank: "1234 kB" gives 1234, so 1 263 616 bytes.
    const auto number = parseUnsigned(value->substr(0, value->find(' ')));
    if (!number) return 0;
    // Comparing before multiplying keeps the product from wrapping around.
    constexpr std::uint64_t limit = std::numeric_limits<std::uint64_t>::max() / 1024;
    return *number > limit ? std::numeric_limits<std::uint64_t>::max() : *number * 1024;
}

std::uint64_t saturatingAdd(std::uint64_t a, std::uint64_t b) {
    // a + b would exceed the maximum exactly when a > max − b.
    return a > std::numeric_limits<std::uint64_t>::max() - b ? std::numeric_limits<std::uint64_t>::max() : a + b;
}

std::optional<std::string> symbolicLinkTarget(const std::filesystem::path& link) {
    std::error_code ec;
    // A missing link, or one this user may not read, gives absent instead of an exception.
    auto target = std::filesystem::read_symlink(link, ec);
    if (ec) return std::nullopt;
    return target.string();
}

// The fields of a stat line after the command name, which sits in parentheses and may hold
// blanks and parentheses itself: the fields start after the last ")".
std::vector<std::string_view> statFields(std::string_view stat) {
    std::vector<std::string_view> fields;
    // rfind, because the command name may itself hold ")": in "42 (a) b) S 1 …" the fields start
    // at "S".
    const auto close = stat.rfind(')');
    if (close == std::string_view::npos) return fields;
    std::string_view rest = stat.substr(close + 1);
    while (!rest.empty()) {
        // Fields are split on blanks, and the trailing line feed is dropped.
        const auto first = rest.find_first_not_of(" \n");
        if (first == std::string_view::npos) break;
        rest.remove_prefix(first);
        const auto end = rest.find_first_of(" \n");
        fields.push_back(rest.substr(0, end));
        if (end == std::string_view::npos) break;
        rest.remove_prefix(end);
    }
    return fields;
}

// Seconds since the epoch plus a number of clock ticks, as a wall time; absent when the sum
// leaves the range the system clock can represent.
std::optional<platform::WallTime> timeAfter(std::int64_t epochSeconds, std::uint64_t ticks, long ticksPerSecond) {
    using namespace std::chrono;
    // The divisor is positive because the constructor replaces a rate of 0 or less with 100.
    const auto hz = static_cast<std::uint64_t>(ticksPerSecond);
    const std::uint64_t wholeSeconds = ticks / hz;
    // For example, 250 ticks at 100 Hz give 2 whole seconds and 500 ms.
    const std::uint64_t milliseconds = (ticks % hz) * 1000 / hz;
    // The system clock counts nanoseconds in 64 bits: about ±292 years around the epoch.
    constexpr std::int64_t limit = 9'000'000'000;
    if (epochSeconds < -limit || epochSeconds > limit || wholeSeconds > static_cast<std::uint64_t>(limit)) return std::nullopt;
    const std::int64_t total = epochSeconds + static_cast<std::int64_t>(wholeSeconds);
    // The sum can only exceed the limit upward, since wholeSeconds is never negative and
    // epochSeconds is at least −limit.
    if (total > limit) return std::nullopt;
    return platform::WallTime(duration_cast<system_clock::duration>(seconds(total) +
                                                                     std::chrono::milliseconds(milliseconds)));
}

}  // namespace

ProcProcessSource::ProcProcessSource() : ProcProcessSource(Options{}) {}

ProcProcessSource::ProcProcessSource(Options options)
    : root_(std::move(options.root)),
      user_(options.user.value_or(::getuid())),
      ownProcess_(options.ownProcess.value_or(::getpid())),
      ticksPerSecond_(options.clockTicksPerSecond.value_or(::sysconf(_SC_CLK_TCK))) {
    // sysconf gives -1 on failure; falling back to 100 keeps the CPU time and start time from
    // dividing by zero or by a negative rate.
    if (ticksPerSecond_ <= 0) ticksPerSecond_ = 100;
    // An explicit display wins; otherwise this process's own DISPLAY is used, if it is set.
    if (options.display) {
        display_ = std::move(*options.display);
    } else if (const char* own = std::getenv("DISPLAY")) {
        display_ = own;
    }
}

std::optional<std::string> ProcProcessSource::display(pid_t pid) {
    // `environ` holds entries separated by NUL bytes.
    const auto environment = fileio::readFile(root_ / std::to_string(pid) / "environ");
    if (!environment) return std::nullopt;
    constexpr std::string_view key = "DISPLAY=";
    std::string_view rest = *environment;
    while (!rest.empty()) {
        const auto end = rest.find('\0');
        const std::string_view entry = rest.substr(0, end);
        if (entry.starts_with(key)) return std::string(entry.substr(key.size()));
        if (end == std::string_view::npos) break;
        rest.remove_prefix(end + 1);
    }
    // A readable environment without DISPLAY gives empty text, unlike an unreadable one, which
    // gives absent.
    return std::string();
}

bool ProcProcessSource::isRunning(pid_t pid) {
    std::error_code ec;
    // The error_code form turns a permission error into "not running" instead of an exception.
    return std::filesystem::exists(root_ / std::to_string(pid), ec);
}

std::optional<std::string> ProcProcessSource::ownExecutablePath() {
    return symbolicLinkTarget(root_ / std::to_string(ownProcess_) / "exe");
}

std::optional<std::int64_t> ProcProcessSource::bootTime() const {
    const auto stat = fileio::readFile(root_ / "stat");
    if (!stat) return std::nullopt;
    std::string_view text = *stat;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view line = text.substr(start, end - start);
        // The btime line holds the boot time in seconds since the epoch.
        if (line.starts_with("btime ")) return parseSigned(trimmed(line.substr(6)));
        start = end + 1;
    }
    return std::nullopt;
}

// A single lookup reads the boot time every time; userProcesses reads it once for all processes.
std::optional<ProcessInfo> ProcProcessSource::process(pid_t pid) const { return process(pid, bootTime()); }

std::optional<ProcessInfo> ProcProcessSource::process(pid_t pid, std::optional<std::int64_t> boot) const {
    const std::filesystem::path directory = root_ / std::to_string(pid);
    const auto status = fileio::readFile(directory / "status");
    if (!status) return std::nullopt;
    const auto uidField = field(*status, "Uid");
    if (!uidField) return std::nullopt;
    // The Uid line lists the real, effective, saved and file-system ids; the first is the real
    // one.
    const auto realUid = parseUnsigned(uidField->substr(0, uidField->find_first_of(" \t")));
    // Processes of other users, and any whose status cannot be read, are never returned.
    if (!realUid || *realUid != user_) return std::nullopt;

    ProcessInfo info;
    info.id = pid;
    // `comm` is preferred, without its final line feed; the Name field of `status` is the
    // fallback.
    if (const auto comm = fileio::readFile(directory / "comm")) {
        info.name = *comm;
        if (!info.name.empty() && info.name.back() == '\n') info.name.pop_back();
    } else if (const auto name = field(*status, "Name")) {
        info.name = std::string(*name);
    }
    info.executablePath = symbolicLinkTarget(directory / "exe");

    ProcessUsage usage;
    usage.residentBytes = kilobytes(*status, "VmRSS");
    // The resident size includes file-backed pages; the footprint counts only anonymous and shared
    // memory, saturating instead of wrapping.
    usage.footprintBytes = saturatingAdd(kilobytes(*status, "RssAnon"), kilobytes(*status, "RssShmem"));
    if (const auto stat = fileio::readFile(directory / "stat")) {
        const auto fields = statFields(*stat);
        // Field n of the line is fields[n - 3]: utime 14, stime 15, starttime 22.
        if (fields.size() > 19) {
            const auto user = parseUnsigned(fields[11]);
            const auto system = parseUnsigned(fields[12]);
            if (user && system) {
                // utime plus stime in ticks, divided by the rate: 150 + 50 ticks at 100 Hz give
                // 2.0 s.
                usage.cpuSeconds = (static_cast<double>(*user) + static_cast<double>(*system)) /
                                   static_cast<double>(ticksPerSecond_);
            }
            const auto start = parseUnsigned(fields[19]);
            // starttime counts ticks after boot; without a boot time, the launch date stays
            // absent.
            if (start && boot) info.launchDate = timeAfter(*boot, *start, ticksPerSecond_);
        }
    }
    info.usage = usage;
    return info;
}

std::vector<ProcessInfo> ProcProcessSource::userProcesses() {
    std::vector<ProcessInfo> result;
    const auto boot = bootTime();
    std::error_code ec;
    std::filesystem::directory_iterator it(root_, ec);
    // An unreadable root gives an empty list.
    if (ec) return result;
    std::vector<pid_t> pids;
    for (const std::filesystem::directory_iterator end; it != end; it.increment(ec)) {
        // An error during iteration ends the scan, keeping the pids found so far.
        if (ec) break;
        const std::string name = it->path().filename().string();
        // Only names made entirely of digits are processes; entries such as "self" are skipped.
        if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
        const auto number = parseSigned(name);
        // The range check comes before the narrowing cast to pid_t.
        if (!number || *number <= 0 || *number > std::numeric_limits<pid_t>::max()) continue;
        pids.push_back(static_cast<pid_t>(*number));
    }
    // Sorted by ascending pid, so the order does not depend on the directory's order.
    std::sort(pids.begin(), pids.end());
    for (pid_t pid : pids) {
        // A process that ended in between, or belongs to another user, is dropped.
        if (auto info = process(pid, boot)) result.push_back(std::move(*info));
    }
    return result;
}

}  // namespace mosaro
