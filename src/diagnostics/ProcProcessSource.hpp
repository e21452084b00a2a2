#pragma once
// The processes of one user, read from the kernel's process file system:
//   <root>/<pid>/status   owner (first "Uid:" value) and memory ("VmRSS:", "RssAnon:",
//                         "RssShmem:", in kB)
//   <root>/<pid>/comm     the short name
//   <root>/<pid>/exe      symbolic link to the executable
//   <root>/<pid>/stat     processor time (fields 14 and 15) and start (field 22), in clock ticks
//   <root>/<pid>/environ  the environment, NUL-separated: DISPLAY, the X display
//   <root>/stat           "btime": the boot time in seconds since the epoch
// A process whose status cannot be read (it ended while the list was read, or is not
// ours to see) is left out; a missing stat leaves its processor time 0 and its start
// absent. Nothing here fails.

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "diagnostics/ProcessSnapshot.hpp"

namespace mosaro {

class ProcProcessSource final : public ProcessSource {
public:
    struct Options {
        std::filesystem::path root = "/proc";
        std::optional<uid_t> user{};             // default: the real user of this process
        std::optional<pid_t> ownProcess{};       // default: this process
        std::optional<long> clockTicksPerSecond{};  // default: the system's
        std::optional<std::string> display{};       // default: this process's DISPLAY
    };

    ProcProcessSource();
    explicit ProcProcessSource(Options options);

    pid_t ownProcessIdentifier() override { return ownProcess_; }
    std::optional<std::string> ownExecutablePath() override;
    std::vector<ProcessInfo> userProcesses() override;
    std::optional<std::string> display(pid_t pid) override;
    bool isRunning(pid_t pid) override;
    std::string ownDisplay() override { return display_; }

    // One process; absent when its status cannot be read or it belongs to someone else.
    std::optional<ProcessInfo> process(pid_t pid) const;

private:
    std::optional<std::int64_t> bootTime() const;
    std::optional<ProcessInfo> process(pid_t pid, std::optional<std::int64_t> bootTime) const;

    std::filesystem::path root_;
    uid_t user_;
    pid_t ownProcess_;
    long ticksPerSecond_;
    std::string display_;
};

}  // namespace mosaro
