/*
 * Builds the list of running instances from a ProcessSource. The source's process list is filtered
 * by isInstance, and every process other than this one is kept only when it shares this process's
 * display. Each kept process becomes a ProcessSnapshot through of. Display matching goes through
 * sameDisplay, which compares only the host and the display number. Results are gathered in a map
 * keyed by identifier, so the output comes out sorted.
 */
#include "diagnostics/ProcessSnapshot.hpp"

#include <algorithm>
#include <filesystem>
#include <map>

namespace mosaro {

namespace {

// A process counts when any one test holds; a process whose executable path is absent can still
// match by its kernel name.
bool isInstance(const ProcessInfo& process, pid_t own, const std::optional<std::string>& ownExecutable) {
    if (process.id == own) return true;
    if (ownExecutable && process.executablePath == ownExecutable) return true;
    if (process.name == ProcessSnapshot::programName) return true;
    return process.executablePath &&
           std::filesystem::path(*process.executablePath).filename() == ProcessSnapshot::programName;
}

}  // namespace

// Example: "unix:0.1" splits to ("", "0") and ":0" to ("", "0"), so they match; "localhost:0"
// keeps its host and does not match ":0". A value without a colon is compared whole.
bool ProcessSnapshot::sameDisplay(std::string_view a, std::string_view b) {
    const auto split = [](std::string_view display) {
        const auto colon = display.rfind(':');
        if (colon == std::string_view::npos) return std::pair{display, std::string_view{}};
        std::string_view host = display.substr(0, colon);
        std::string_view number = display.substr(colon + 1);
        number = number.substr(0, number.find('.'));
        if (host == "unix") host = {};
        return std::pair{host, number};
    };
    return split(a) == split(b);
}

ProcessSnapshot ProcessSnapshot::of(const ProcessInfo& process, pid_t own) {
    ProcessSnapshot snapshot;
    snapshot.id = process.id;
    snapshot.path = process.executablePath.value_or("unbekannt");
    snapshot.launchDate = process.launchDate;
    if (process.usage) {
        snapshot.residentBytes = process.usage->residentBytes;
        snapshot.footprintBytes = process.usage->footprintBytes;
        snapshot.cpuSeconds = process.usage->cpuSeconds;
    }
    snapshot.isSelf = process.id == own;
    return snapshot;
}

std::vector<ProcessSnapshot> ProcessSnapshot::mosaroProcesses(ProcessSource& source) {
    const pid_t own = source.ownProcessIdentifier();
    const std::optional<std::string> ownExecutable = source.ownExecutablePath();
    const std::string ownDisplay = source.ownDisplay();
    // Keyed by identifier: a process listed twice by the system still gives one snapshot,
    // and the map's order is the ascending order of the result.
    std::map<pid_t, ProcessSnapshot> instances;
    for (const ProcessInfo& process : source.userProcesses()) {
        if (!isInstance(process, own, ownExecutable)) continue;
        // This process is always kept once listed, with no display check.
        if (process.id != own) {
            // An environment that cannot be read may belong to this display: counted, unless
            // the process has ended since it was listed.
            const std::optional<std::string> display = source.display(process.id);
            if (display ? !sameDisplay(*display, ownDisplay) : !source.isRunning(process.id)) continue;
        }
        // When an identifier is listed again, the later listing overwrites the earlier one.
        instances.insert_or_assign(process.id, of(process, own));
    }
    std::vector<ProcessSnapshot> result;
    result.reserve(instances.size());
    for (auto& [id, snapshot] : instances) result.push_back(std::move(snapshot));
    return result;
}

}  // namespace mosaro
