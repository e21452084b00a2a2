#pragma once
// The arrange page of the window-action menu: nineteen items in six groups (halves,
// quarters, thirds, two-thirds, displays, maximize/centre/restore), with German titles,
// system symbol names and the command of each item.

#include <cstdint>
#include <functional>
#include <ostream>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/dispatch/Command.hpp"
#include "core/layout/SnapPosition.hpp"

namespace mosaro {

struct ArrangeMenu {
    struct Item {
        enum class Kind { snap, nextDisplay, previousDisplay, center, restore };

        Kind kind = Kind::center;
        SnapPosition position = SnapPosition::left;  // used by `snap` only

        static Item snap(SnapPosition p) { return {Kind::snap, p}; }
        static Item nextDisplay() { return {Kind::nextDisplay, SnapPosition::left}; }
        static Item previousDisplay() { return {Kind::previousDisplay, SnapPosition::left}; }
        static Item center() { return {Kind::center, SnapPosition::left}; }
        static Item restore() { return {Kind::restore, SnapPosition::left}; }

        // "snap." and the position's token for snap items; "display.next",
        // "display.previous", "center", "restore" for the others.
        std::string id() const;
        std::string_view title() const;
        std::string_view systemImage() const;
        Command command() const;

        // Same kind and, for snap, the same position.
        bool operator==(const Item& other) const;
        // Menu order, so that sets of items iterate as the menu reads.
        bool operator<(const Item& other) const;
    };

    // The six groups in menu order.
    static const std::vector<std::vector<Item>>& groups();
    // The groups joined in order (19 items).
    static const std::vector<Item>& items();
    // The first item of every group but the first; the menu draws a separator before each.
    static std::set<Item> groupStarts();
    // Display moves need a second screen; restore needs a stored frame. Snap items and
    // centring are never disabled.
    static std::set<Item> disabledItems(std::int64_t displayCount, bool canRestore);
};

std::ostream& operator<<(std::ostream& os, const ArrangeMenu::Item& item);

}  // namespace mosaro

template <>
struct std::hash<mosaro::ArrangeMenu::Item> {
    std::size_t operator()(const mosaro::ArrangeMenu::Item& item) const noexcept;
};
