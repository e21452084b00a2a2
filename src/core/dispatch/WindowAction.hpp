#pragma once
// The ten entries of the window-action menu the application shows for one window: German
// title, system symbol name, the command each performs, and which entries are greyed out.
// The token of an action is its case name.

#include <set>
#include <string_view>
#include <vector>

#include "core/dispatch/Command.hpp"
#include "core/layout/LayoutKind.hpp"
#include "core/support/EnumTokens.hpp"

namespace mosaro {

enum class WindowAction {
    swapWithMaster,
    swapWithAbove,
    moveToLeftSide,
    moveToRightSide,
    toggleFloating,
    fullscreen,
    arrange,
    nextWorkspace,
    previousWorkspace,
    closeWindow,
};

template <>
struct EnumTokens<WindowAction> {
    static constexpr std::array<std::pair<WindowAction, std::string_view>, 10> table{{
        {WindowAction::swapWithMaster, "swapWithMaster"},
        {WindowAction::swapWithAbove, "swapWithAbove"},
        {WindowAction::moveToLeftSide, "moveToLeftSide"},
        {WindowAction::moveToRightSide, "moveToRightSide"},
        {WindowAction::toggleFloating, "toggleFloating"},
        {WindowAction::fullscreen, "fullscreen"},
        {WindowAction::arrange, "arrange"},
        {WindowAction::nextWorkspace, "nextWorkspace"},
        {WindowAction::previousWorkspace, "previousWorkspace"},
        {WindowAction::closeWindow, "closeWindow"},
    }};
};

std::string_view title(WindowAction action);
std::string_view systemImage(WindowAction action);
// What choosing the entry does. `arrange` opens the arrange page; its own command centres
// the window (so a shortcut for centring is shown beside it).
Command command(WindowAction action);
// True for `arrange` only.
bool isSubmenu(WindowAction action);
// True for `closeWindow` only.
bool isDestructive(WindowAction action);

// Only `swapWithMaster` can be disabled: it needs a layout with a master slot and a window
// that is not already the master.
bool isEnabled(WindowAction action, LayoutKind layout, bool isMaster);
// Always all ten actions in menu order; greying out is the caller's task.
std::vector<WindowAction> windowActionEntries(LayoutKind layout, bool isMaster);
std::set<WindowAction> disabledWindowActions(LayoutKind layout, bool isMaster);

}  // namespace mosaro
