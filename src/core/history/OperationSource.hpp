#pragma once
// Who or what caused a window operation, and whether that was the user or the system.
// Every entry point of the engine marks the running operation with one of these; history
// records carry it.

#include <string_view>

#include "core/support/EnumTokens.hpp"

namespace mosaro {

enum class OperationSource {
    keyboard,
    statusMenu,
    masterBadge,
    masterMenu,
    windowActions,
    dashboard,
    remoteControl,
    mcp,
    settings,
    startup,
    windowAppeared,
    windowDisappeared,
    dockChanged,
    applicationActivated,
    configurationFile,
    permissionGranted,
    displaysChanged,
};

enum class OperationInitiator { user, system };

template <>
struct EnumTokens<OperationSource> {
    using S = OperationSource;
    static constexpr std::array<std::pair<S, std::string_view>, 17> table{{
        {S::keyboard, "keyboard"},
        {S::statusMenu, "statusMenu"},
        {S::masterBadge, "masterBadge"},
        {S::masterMenu, "masterMenu"},
        {S::windowActions, "windowActions"},
        {S::dashboard, "dashboard"},
        {S::remoteControl, "remoteControl"},
        {S::mcp, "mcp"},
        {S::settings, "settings"},
        {S::startup, "startup"},
        {S::windowAppeared, "windowAppeared"},
        {S::windowDisappeared, "windowDisappeared"},
        {S::dockChanged, "dockChanged"},
        {S::applicationActivated, "applicationActivated"},
        {S::configurationFile, "configurationFile"},
        {S::permissionGranted, "permissionGranted"},
        {S::displaysChanged, "displaysChanged"},
    }};
};

template <>
struct EnumTokens<OperationInitiator> {
    static constexpr std::array<std::pair<OperationInitiator, std::string_view>, 2> table{{
        {OperationInitiator::user, "user"},
        {OperationInitiator::system, "system"},
    }};
};

OperationInitiator initiator(OperationSource source);
// German names shown in the history.
std::string_view displayName(OperationSource source);
std::string_view displayName(OperationInitiator initiator);

}  // namespace mosaro
