#pragma once
// Where a layout switch is stored: as the focused display's own entry of the `displays`
// section, or as the general layout. A display changes its own entry only when the user
// has already given it one; a display without an entry follows, and changes, the general
// layout.

#include <optional>
#include <ostream>
#include <string>

namespace mosaro {

struct LayoutChangeTarget {
    enum class Kind { display, defaultLayout };

    Kind kind = Kind::defaultLayout;
    // The display key for `display`; empty for `defaultLayout`.
    std::string key;

    static LayoutChangeTarget display(std::string displayKey) { return {Kind::display, std::move(displayKey)}; }
    static LayoutChangeTarget defaultLayout() { return {Kind::defaultLayout, {}}; }

    bool operator==(const LayoutChangeTarget&) const = default;

    // `displayLayouts` is the configuration's map from display key to layout (any map
    // with `find`); keys are compared exactly, letter case included.
    template <class DisplayLayouts>
    static LayoutChangeTarget resolve(const std::optional<std::string>& focusedDisplayKey,
                                      const DisplayLayouts& displayLayouts) {
        if (!focusedDisplayKey) return defaultLayout();
        if (displayLayouts.find(*focusedDisplayKey) == displayLayouts.end()) return defaultLayout();
        return display(*focusedDisplayKey);
    }
};

inline std::ostream& operator<<(std::ostream& os, const LayoutChangeTarget& t) {
    if (t.kind == LayoutChangeTarget::Kind::defaultLayout) return os << "defaultLayout";
    return os << "display(" << t.key << ")";
}

}  // namespace mosaro
