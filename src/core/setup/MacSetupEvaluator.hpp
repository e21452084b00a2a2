#pragma once
// Turns gathered facts into the checks of the setup assistant, their overall
// status and the headline. Pure functions: gathering the facts is the application's job.

#include <span>
#include <string>
#include <vector>

#include "core/setup/MacSetupCheck.hpp"
#include "core/setup/MacSetupFacts.hpp"

namespace mosaro::MacSetupEvaluator {

// What an unreadable system setting is taken to be.
struct Defaults {
    static constexpr bool stageManagerEnabled = false;
    static constexpr bool systemEdgeTilingEnabled = true;
    static constexpr bool systemTopTilingEnabled = true;
    static constexpr bool spacesSpanDisplays = false;
    static constexpr bool spacesReorderByUse = true;
};

// The checks, one per kind, in kind order; the checks of desktop features the system does
// not have (`macOSSettingsExist` false: Linux) are left out.
std::vector<MacSetupCheck> checks(const MacSetupFacts& facts);
MacSetupCheck check(MacSetupCheckKind kind, const MacSetupFacts& facts);

// The most severe status of the list; ok for an empty list.
MacSetupStatus overallStatus(std::span<const MacSetupCheck> checks);
// The German headline, counting the problems (hints do not count).
std::string headline(std::span<const MacSetupCheck> checks);

}  // namespace mosaro::MacSetupEvaluator
