#pragma once
// Which window rule governs a window that has just appeared, and whether it is a further
// window of an application that already has one and should float centred on its display
// instead of being tiled (a `center` rule: preferences panes, downloads lists...).

#include <optional>
#include <ostream>
#include <span>
#include <string_view>

#include "core/config/MosaroConfig.hpp"
#include "core/support/Geometry.hpp"

namespace mosaro {

struct SecondaryWindowPlacement {
    using WindowRule = MosaroConfig::WindowRule;

    struct Resolution {
        enum class Kind {
            centered,  // float the window and centre it; the rule is a `center` rule
            ordinary,  // adopt it normally, under the rule when there is one (never `center`)
        };

        Kind kind = Kind::ordinary;
        std::optional<WindowRule> rule;

        static Resolution centered(WindowRule rule) { return {Kind::centered, std::move(rule)}; }
        static Resolution ordinary(std::optional<WindowRule> rule) { return {Kind::ordinary, std::move(rule)}; }

        bool operator==(const Resolution&) const = default;
    };

    // Whether a rule's pattern applies to an application: the pattern occurs in the name,
    // ignoring case and diacritics. A blank pattern applies to no application, so that a
    // stray half-written rule line cannot take every window out of tiling.
    static bool matches(const WindowRule& rule, std::string_view applicationName);

    // The rules are in file order. An `ignore` rule wins over centring; a `center` rule only
    // centres a window whose application already has a managed one.
    static Resolution resolve(std::string_view applicationName, bool applicationAlreadyHasWindow,
                              std::span<const WindowRule> rules);

    // A frame of the given size (clamped into the area, negative sizes as 0) centred in the
    // area, its origin rounded half away from zero; width and height are not rounded.
    static Rect centeredFrame(Size size, const Rect& area);
};

std::ostream& operator<<(std::ostream& os, const SecondaryWindowPlacement::Resolution& resolution);

}  // namespace mosaro
