#pragma once
// One pass of the setup checklist: checks evaluated up front and revealed one at a time.

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/setup/MacSetupCheck.hpp"

namespace mosaro {

class MacSetupRun {
public:
    // The idle run: nothing to reveal, already finished.
    MacSetupRun() = default;
    explicit MacSetupRun(std::span<const MacSetupCheck> checks);
    static MacSetupRun idle() { return {}; }

    const std::vector<MacSetupCheckKind>& kinds() const { return kinds_; }
    const std::vector<MacSetupCheck>& completed() const { return completed_; }
    const std::vector<MacSetupCheck>& pending() const { return pending_; }

    // Reveals the next check; false (and no change) once the run is finished.
    bool advance();
    bool isFinished() const { return completed_.size() == pending_.size(); }
    // The kind of the next check to reveal; absent when finished.
    std::optional<MacSetupCheckKind> current() const;
    // The first revealed check of that kind; absent while it is not revealed.
    std::optional<MacSetupCheck> result(MacSetupCheckKind kind) const;
    // "3 / 11".
    std::string progressText() const;
    // Absent until finished; then the overall status of the revealed checks.
    std::optional<MacSetupStatus> overallStatus() const;

    bool operator==(const MacSetupRun&) const = default;

private:
    std::vector<MacSetupCheckKind> kinds_;
    std::vector<MacSetupCheck> completed_;
    std::vector<MacSetupCheck> pending_;
};

}  // namespace mosaro
