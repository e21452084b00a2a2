#pragma once
// What a click on the master badge means. Only layouts with a master slot carry a badge
// that reacts; a secondary click opens the master menu, a primary click needs at least two
// tiled windows and is read by its exact modifier set.

#include <cstdint>
#include <functional>
#include <ostream>

#include "core/dispatch/Command.hpp"
#include "core/keys/KeyModifiers.hpp"
#include "core/layout/LayoutKind.hpp"

namespace mosaro {

struct MasterBadgeGesture {
    enum class Kind { primaryClick, secondaryClick };

    Kind kind = Kind::primaryClick;
    KeyModifiers modifiers;  // held during a primary click; ignored for a secondary click

    static MasterBadgeGesture primaryClick(KeyModifiers held) { return {Kind::primaryClick, held}; }
    static MasterBadgeGesture secondaryClick() { return {Kind::secondaryClick, KeyModifiers::none}; }

    bool operator==(const MasterBadgeGesture& other) const;
};

struct MasterBadgeOutcome {
    enum class Kind { command, promoteLastFocused, openMenu, openDashboard, none };

    Kind kind = Kind::none;
    Command command;  // used by `command` only

    static MasterBadgeOutcome withCommand(Command c) { return {Kind::command, std::move(c)}; }
    static MasterBadgeOutcome promoteLastFocused() { return {Kind::promoteLastFocused, {}}; }
    static MasterBadgeOutcome openMenu() { return {Kind::openMenu, {}}; }
    static MasterBadgeOutcome openDashboard() { return {Kind::openDashboard, {}}; }
    static MasterBadgeOutcome none() { return {Kind::none, {}}; }

    bool operator==(const MasterBadgeOutcome& other) const;
};

struct MasterBadgeInteraction {
    static MasterBadgeOutcome outcome(const MasterBadgeGesture& gesture, LayoutKind layout, std::int64_t tiledCount);
};

std::ostream& operator<<(std::ostream& os, const MasterBadgeGesture& gesture);
std::ostream& operator<<(std::ostream& os, const MasterBadgeOutcome& outcome);

}  // namespace mosaro

template <>
struct std::hash<mosaro::MasterBadgeGesture> {
    std::size_t operator()(const mosaro::MasterBadgeGesture& g) const noexcept;
};

template <>
struct std::hash<mosaro::MasterBadgeOutcome> {
    std::size_t operator()(const mosaro::MasterBadgeOutcome& o) const noexcept;
};
