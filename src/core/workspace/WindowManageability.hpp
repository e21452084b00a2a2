#pragma once
// Whether a window can be tiled, decided from its accessibility facts, and the first reason
// when it cannot. The engine's registry only takes windows that pass; the diagnostics show
// the reason to the user.

#include <array>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "core/support/EnumTokens.hpp"

namespace mosaro {

// The accessibility facts of one window, as the engine reads them.
struct WindowTraits {
    std::string role;
    std::string subrole;
    bool isSizeSettable = false;
    bool isPositionSettable = false;
    bool isModal = false;
    bool isNativeFullscreen = false;
    double width = 0;   // points
    double height = 0;  // points

    bool operator==(const WindowTraits&) const = default;
};

std::ostream& operator<<(std::ostream& os, const WindowTraits& traits);

struct WindowManageability {
    // Only standard windows are tiled: dialogs, sheets, panels and the like keep their place.
    static constexpr std::string_view windowRole = "AXWindow";
    static constexpr std::array<std::string_view, 1> tileableSubroles{"AXStandardWindow"};
    static bool isTileableSubrole(std::string_view subrole);

    static constexpr double minimumWidth = 120;
    static constexpr double minimumHeight = 90;

    enum class Rejection {
        notAWindow,
        unsupportedSubrole,
        modal,
        notResizable,
        notMovable,
        nativeFullscreen,
        tooSmall,
    };

    // The German text shown to the user for a reason.
    static std::string explanation(Rejection rejection);

    // The first reason that applies, or nullopt when the window can be tiled.
    static std::optional<Rejection> rejection(const WindowTraits& traits);
    static bool isManageable(const WindowTraits& traits) { return !rejection(traits).has_value(); }
};

template <>
struct EnumTokens<WindowManageability::Rejection> {
    using R = WindowManageability::Rejection;
    static constexpr std::array<std::pair<R, std::string_view>, 7> table{{
        {R::notAWindow, "notAWindow"},
        {R::unsupportedSubrole, "unsupportedSubrole"},
        {R::modal, "modal"},
        {R::notResizable, "notResizable"},
        {R::notMovable, "notMovable"},
        {R::nativeFullscreen, "nativeFullscreen"},
        {R::tooSmall, "tooSmall"},
    }};
};

}  // namespace mosaro

template <>
struct std::hash<mosaro::WindowTraits> {
    std::size_t operator()(const mosaro::WindowTraits& traits) const noexcept;
};
