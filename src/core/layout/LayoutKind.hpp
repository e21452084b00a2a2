#pragma once
// The seven layouts and where a new window enters a workspace.

#include <optional>
#include <string_view>

#include "core/support/EnumTokens.hpp"

namespace mosaro {

enum class LayoutKind { dwindle, master, masterLeft, masterRight, centered, scrolling, grid };

template <>
struct EnumTokens<LayoutKind> {
    static constexpr std::array<std::pair<LayoutKind, std::string_view>, 7> table{{
        {LayoutKind::dwindle, "dwindle"},
        {LayoutKind::master, "master"},
        {LayoutKind::masterLeft, "master-left"},
        {LayoutKind::masterRight, "master-right"},
        {LayoutKind::centered, "centered"},
        {LayoutKind::scrolling, "scrolling"},
        {LayoutKind::grid, "grid"},
    }};
};

// Label in menus and settings.
std::string_view displayName(LayoutKind kind);
// One-line German description.
std::string_view summary(LayoutKind kind);
// The configuration key most typical of the layout ("—" for the grid).
std::string_view signatureOption(LayoutKind kind);
// Layouts whose first window holds a distinguished master slot.
bool hasMasterSlot(LayoutKind kind);
// 1-based position in allCases(); numbers the layout menu and the layout key bindings.
int menuNumber(LayoutKind kind);
std::optional<LayoutKind> layoutKindFromMenuNumber(long long number);

enum class MasterNewStatus { master, slave, inherit };

template <>
struct EnumTokens<MasterNewStatus> {
    static constexpr std::array<std::pair<MasterNewStatus, std::string_view>, 3> table{{
        {MasterNewStatus::master, "master"},
        {MasterNewStatus::slave, "slave"},
        {MasterNewStatus::inherit, "inherit"},
    }};
};

std::string_view displayName(MasterNewStatus status);

}  // namespace mosaro
