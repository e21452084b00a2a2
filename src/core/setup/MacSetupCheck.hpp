#pragma once
// One evaluated row of the Mac setup checklist and its vocabulary: the status of a check,
// the button a check may offer, and the eleven kinds of check in their fixed order.

#include <cstddef>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "core/support/EnumTokens.hpp"
#include "core/support/HashCombine.hpp"

namespace mosaro {

// Ordered by severity: notApplicable < ok < hint < problem. A check about a feature this
// system does not have is notApplicable: it neither passes nor fails and never raises the
// overall status.
enum class MacSetupStatus { notApplicable, ok, hint, problem };

template <>
struct EnumTokens<MacSetupStatus> {
    static constexpr std::array<std::pair<MacSetupStatus, std::string_view>, 4> table{{
        {MacSetupStatus::notApplicable, "notApplicable"},
        {MacSetupStatus::ok, "ok"},
        {MacSetupStatus::hint, "hint"},
        {MacSetupStatus::problem, "problem"},
    }};
};

// Ok and hints pass; problems fail; a check that does not apply does neither.
bool isPassed(MacSetupStatus status);
bool isFailed(MacSetupStatus status);
// "✅" for passed checks, "❌" for problems, "–" for a check that does not apply.
std::string_view mark(MacSetupStatus status);

enum class MacSetupRemedy {
    desktopAndDockSettings,
    mosaroSettings,
    configurationFile,
    restartMosaro,
};

template <>
struct EnumTokens<MacSetupRemedy> {
    static constexpr std::array<std::pair<MacSetupRemedy, std::string_view>, 4> table{{
        {MacSetupRemedy::desktopAndDockSettings, "desktopAndDockSettings"},
        {MacSetupRemedy::mosaroSettings, "mosaroSettings"},
        {MacSetupRemedy::configurationFile, "configurationFile"},
        {MacSetupRemedy::restartMosaro, "restartMosaro"},
    }};
};

// The German text of the remedy's button.
std::string_view buttonTitle(MacSetupRemedy remedy);

enum class MacSetupCheckKind {
    windowManager,
    eventTap,
    tilingActive,
    stageManager,
    systemTiling,
    separateSpaces,
    spacesOrder,
    otherWindowManagers,
    singleInstance,
    configuration,
    loginItem,
};

template <>
struct EnumTokens<MacSetupCheckKind> {
    static constexpr std::array<std::pair<MacSetupCheckKind, std::string_view>, 11> table{{
        {MacSetupCheckKind::windowManager, "windowManager"},
        {MacSetupCheckKind::eventTap, "eventTap"},
        {MacSetupCheckKind::tilingActive, "tilingActive"},
        {MacSetupCheckKind::stageManager, "stageManager"},
        {MacSetupCheckKind::systemTiling, "systemTiling"},
        {MacSetupCheckKind::separateSpaces, "separateSpaces"},
        {MacSetupCheckKind::spacesOrder, "spacesOrder"},
        {MacSetupCheckKind::otherWindowManagers, "otherWindowManagers"},
        {MacSetupCheckKind::singleInstance, "singleInstance"},
        {MacSetupCheckKind::configuration, "configuration"},
        {MacSetupCheckKind::loginItem, "loginItem"},
    }};
};

// The German row title shown before the check has been evaluated.
std::string_view label(MacSetupCheckKind kind);

struct MacSetupCheck {
    using Kind = MacSetupCheckKind;

    Kind kind = Kind::windowManager;
    MacSetupStatus status = MacSetupStatus::ok;
    std::string title;
    std::string detail;
    std::optional<MacSetupRemedy> remedy;

    bool operator==(const MacSetupCheck&) const = default;
};

std::ostream& operator<<(std::ostream& os, const MacSetupCheck& check);

}  // namespace mosaro

template <>
struct std::hash<mosaro::MacSetupCheck> {
    std::size_t operator()(const mosaro::MacSetupCheck& c) const noexcept {
        return mosaro::hashing::hashOf(c.kind, c.status, c.title, c.detail, c.remedy);
    }
};
