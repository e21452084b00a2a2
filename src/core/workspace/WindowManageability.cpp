#include "core/workspace/WindowManageability.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "core/support/HashCombine.hpp"

namespace mosaro {

std::string WindowManageability::explanation(Rejection rejection) {
    switch (rejection) {
        case Rejection::notAWindow: return "keine Fensterrolle (AXWindow)";
        case Rejection::unsupportedSubrole: return "Unterrolle wird nicht gekachelt";
        case Rejection::modal: return "modaler Dialog";
        case Rejection::notResizable: return "Größe nicht änderbar";
        case Rejection::notMovable: return "Position nicht änderbar";
        case Rejection::nativeFullscreen: return "im Vollbild";
        case Rejection::tooSmall:
            // Built from the limits so the text can never disagree with the check.
            return fmt::format("kleiner als {:.0f}\u00D7{:.0f}", minimumWidth, minimumHeight);
    }
    return {};
}

bool WindowManageability::isTileableSubrole(std::string_view subrole) {
    return std::ranges::find(tileableSubroles, subrole) != tileableSubroles.end();
}

std::optional<WindowManageability::Rejection> WindowManageability::rejection(const WindowTraits& traits) {
    // Full screen is checked before modal: a modal sheet over a full-screen window should be
    // explained by the full screen, which is what the user can change.
    if (traits.role != windowRole) return Rejection::notAWindow;
    if (!isTileableSubrole(traits.subrole)) return Rejection::unsupportedSubrole;
    if (traits.isNativeFullscreen) return Rejection::nativeFullscreen;
    if (traits.isModal) return Rejection::modal;
    if (!traits.isSizeSettable) return Rejection::notResizable;
    if (!traits.isPositionSettable) return Rejection::notMovable;
    // A NaN size is no size we can trust either, so it is "too small" as well.
    if (!(traits.width >= minimumWidth) || !(traits.height >= minimumHeight)) return Rejection::tooSmall;
    return std::nullopt;
}

std::ostream& operator<<(std::ostream& os, const WindowTraits& t) {
    return os << "WindowTraits(" << t.role << ", " << t.subrole << ", size " << t.isSizeSettable << ", position "
              << t.isPositionSettable << ", modal " << t.isModal << ", fullscreen " << t.isNativeFullscreen << ", "
              << t.width << "×" << t.height << ")";
}

}  // namespace mosaro

std::size_t std::hash<mosaro::WindowTraits>::operator()(const mosaro::WindowTraits& t) const noexcept {
    // 0 and −0 are equal, so they must hash alike whatever std::hash<double> does.
    auto number = [](double v) { return v == 0 ? 0.0 : v; };
    return mosaro::hashing::hashOf(t.role, t.subrole, t.isSizeSettable, t.isPositionSettable, t.isModal,
                                   t.isNativeFullscreen, number(t.width), number(t.height));
}
