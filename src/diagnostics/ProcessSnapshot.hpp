#pragma once
// The running instances of Mosaro: where each was started from, when, how much memory it
// holds and how much processor time it has used. The diagnostics report carries the list
// and warns when more than one instance runs (they would fight over the same windows).
//
// The facts come from a `ProcessSource`: the Linux one reads /proc (ProcProcessSource),
// the tests give a fake.

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Clock.hpp"

namespace mosaro {

// Memory and processor time of one process.
struct ProcessUsage {
    std::uint64_t residentBytes = 0;   // resident set
    std::uint64_t footprintBytes = 0;  // private resident memory (anonymous and shared-memory pages)
    double cpuSeconds = 0;             // user plus system time
    bool operator==(const ProcessUsage&) const = default;
};

// One process of the user as the system lists it.
struct ProcessInfo {
    pid_t id = 0;
    std::string name;                          // the kernel's short name of the process
    std::optional<std::string> executablePath{};  // absent when it cannot be read
    std::optional<platform::WallTime> launchDate{};
    std::optional<ProcessUsage> usage{};          // absent when it cannot be read
    bool operator==(const ProcessInfo&) const = default;
};

class ProcessSource {
public:
    virtual ~ProcessSource() = default;
    virtual pid_t ownProcessIdentifier() = 0;
    // The executable file of this process; absent when it cannot be read.
    virtual std::optional<std::string> ownExecutablePath() = 0;
    // Every process that belongs to the user running this program.
    virtual std::vector<ProcessInfo> userProcesses() = 0;
    // The X display a process talks to: the DISPLAY of its environment, "" when it has none;
    // absent when its environment cannot be read.
    virtual std::optional<std::string> display(pid_t) { return std::nullopt; }
    // Whether the process still exists (it may end between the listing and a later read).
    virtual bool isRunning(pid_t) { return true; }
    // The X display of this process ("" when it has none).
    virtual std::string ownDisplay() { return {}; }
};

struct ProcessSnapshot {
    pid_t id = 0;
    // The executable's path; "unbekannt" when it cannot be read.
    std::string path;
    std::optional<platform::WallTime> launchDate;
    std::uint64_t residentBytes = 0;
    std::uint64_t footprintBytes = 0;
    double cpuSeconds = 0;
    // The process that took the snapshot.
    bool isSelf = false;

    bool operator==(const ProcessSnapshot&) const = default;

    // The program's file name; a process of that name (case-sensitive) is an instance.
    static constexpr std::string_view programName = "mosaro";

    // Every instance on this process's X display, ascending by process identifier: this
    // process, every process running the same executable file, and every process whose name
    // or executable's file name is `programName`. Copies on other displays (other sessions
    // of the same user) manage other windows and are left out; one whose environment
    // cannot be read is counted. Each process once; an empty list when none is found.
    static std::vector<ProcessSnapshot> mosaroProcesses(ProcessSource& source);
    // Two DISPLAY values name the same display: the screen number after the display number
    // does not matter, and "unix:N" is the local ":N".
    static bool sameDisplay(std::string_view a, std::string_view b);
    // The snapshot of one process; unreadable usage gives zero memory and time.
    static ProcessSnapshot of(const ProcessInfo& process, pid_t ownProcessIdentifier);
};

}  // namespace mosaro
