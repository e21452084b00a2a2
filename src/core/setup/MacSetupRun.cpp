/*
 * Reveals a list of already evaluated checks one at a time. pending_ holds every check, and
 * completed_ grows as a copy of its first entries, so the size of completed_ is the index of the
 * next check to reveal. kinds_ is taken once in the constructor, so current and progressText read
 * it without touching the checks.
 */
#include "core/setup/MacSetupRun.hpp"

#include <algorithm>

#include "core/setup/MacSetupEvaluator.hpp"

namespace mosaro {

MacSetupRun::MacSetupRun(std::span<const MacSetupCheck> checks) : pending_(checks.begin(), checks.end()) {
    kinds_.reserve(pending_.size());
    for (const MacSetupCheck& c : pending_) kinds_.push_back(c.kind);
}

bool MacSetupRun::advance() {
    if (isFinished()) return false;
    // Copies the next check by index, which is the number revealed so far.
    completed_.push_back(pending_[completed_.size()]);
    return true;
}

std::optional<MacSetupCheckKind> MacSetupRun::current() const {
    if (isFinished()) return std::nullopt;
    return kinds_[completed_.size()];
}

std::optional<MacSetupCheck> MacSetupRun::result(MacSetupCheckKind kind) const {
    const auto it = std::find_if(completed_.begin(), completed_.end(),
                                 [kind](const MacSetupCheck& c) { return c.kind == kind; });
    // Absent while that kind is not revealed; with duplicate kinds the first one wins.
    if (it == completed_.end()) return std::nullopt;
    return *it;
}

std::string MacSetupRun::progressText() const {
    // E.g. 3 of 11 revealed gives "3 / 11"; the idle run gives "0 / 0".
    return std::to_string(completed_.size()) + " / " + std::to_string(kinds_.size());
}

std::optional<MacSetupStatus> MacSetupRun::overallStatus() const {
    if (!isFinished()) return std::nullopt;
    // Once the run is finished, completed_ holds every check, so this is the status of the whole
    // list.
    return MacSetupEvaluator::overallStatus(completed_);
}

}  // namespace mosaro
