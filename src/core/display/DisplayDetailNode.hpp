#pragma once
// One row of the display detail tree: a display, a titled group, or a label with a value.

#include <cstddef>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "core/support/HashCombine.hpp"

namespace mosaro {

struct DisplayDetailNode {
    enum class Kind { display, group, detail };

    // Stable across captures: built from the display ID, the group word and the row label.
    std::string id;
    Kind kind = Kind::detail;
    std::string label;
    // Empty for most groups.
    std::string value;
    // Name of a system symbol image shown before the label; absent for detail rows.
    std::optional<std::string> symbol;
    bool startsExpanded = false;
    std::vector<DisplayDetailNode> children;

    bool operator==(const DisplayDetailNode&) const = default;
};

std::ostream& operator<<(std::ostream& os, const DisplayDetailNode& node);

}  // namespace mosaro

template <>
struct std::hash<mosaro::DisplayDetailNode> {
    std::size_t operator()(const mosaro::DisplayDetailNode& n) const noexcept {
        std::size_t children = n.children.size();
        for (const auto& child : n.children) mosaro::hashing::mix(children, (*this)(child));
        return mosaro::hashing::hashOf(n.id, n.kind, n.label, n.value, n.symbol, n.startsExpanded, children);
    }
};
