#pragma once
// The whole state of one dashboard visit, free of any drawing: the window order being
// edited, the keyboard selection and a tile picked up to be dropped elsewhere. Keys and
// pointer actions return what the overlay has to do next.

#include <iosfwd>
#include <optional>
#include <unordered_set>
#include <vector>

#include "core/layout/DashboardGeometry.hpp"
#include "core/layout/LayoutKind.hpp"
#include "core/layout/LayoutOptions.hpp"
#include "core/layout/TileArrangement.hpp"
#include "core/support/Direction.hpp"
#include "core/support/Geometry.hpp"
#include "core/support/WindowID.hpp"

namespace mosaro {

struct DashboardSession {
    struct Key {
        enum class Kind { arrow, cycle, confirm, apply, cancel };
        Kind kind = Kind::confirm;
        Direction direction = Direction::left;  // payload of arrow
        bool reverse = false;                   // payload of cycle

        static Key arrow(Direction d) { return {Kind::arrow, d, false}; }
        static Key cycle(bool reverse) { return {Kind::cycle, Direction::left, reverse}; }
        static Key confirm() { return {Kind::confirm}; }
        static Key apply() { return {Kind::apply}; }
        static Key cancel() { return {Kind::cancel}; }

        // Case and that case's payload only.
        bool operator==(const Key& other) const;
    };

    struct Effect {
        enum class Kind { apply, redraw, ignored, cancel };
        Kind kind = Kind::ignored;
        std::vector<WindowID> order;  // payload of apply: the new order

        static Effect apply(std::vector<WindowID> order) { return {Kind::apply, std::move(order)}; }
        static Effect redraw() { return {Kind::redraw, {}}; }
        static Effect ignored() { return {Kind::ignored, {}}; }
        static Effect cancel() { return {Kind::cancel, {}}; }

        bool operator==(const Effect& other) const;
    };

    TileArrangement arrangement;
    std::optional<WindowID> selection;
    std::optional<WindowID> grabbed;
    Rect screen;
    LayoutKind layout = LayoutKind::dwindle;
    LayoutOptions options;

    bool operator==(const DashboardSession&) const = default;

    // The tiled windows of one display in order; the focused window is selected when it is
    // among them, else the first window.
    DashboardSession(std::vector<WindowID> windows, const std::optional<WindowID>& focused, const Rect& screen,
                     LayoutKind layout, const LayoutOptions& options);

    const std::vector<WindowID>& order() const { return arrangement.order; }
    bool isChanged() const { return arrangement.isChanged(); }

    DashboardGeometry::Preview preview(const Rect& canvas) const;

    Effect handle(const Key& key);
    Effect select(const WindowID& window);
    // Swaps the two windows and selects the moved one; the grab is left as it is.
    Effect move(const WindowID& window, const WindowID& onto);
    Effect rotate(bool reverse);
    // Releases any grab; apply when the order changed, else cancel.
    Effect finish();
    // Drops windows that went away while the dashboard is open; any earlier rearrangement is
    // given up when something was dropped.
    void retain(const std::unordered_set<WindowID>& present);

private:
    Effect arrow(Direction direction);
    Effect cycle(bool reverse);
    Effect confirm();
    Effect cancel();
};

std::ostream& operator<<(std::ostream& os, const DashboardSession::Key& key);
std::ostream& operator<<(std::ostream& os, const DashboardSession::Effect& effect);

}  // namespace mosaro

template <>
struct std::hash<mosaro::DashboardSession::Key> {
    std::size_t operator()(const mosaro::DashboardSession::Key& key) const noexcept;
};

template <>
struct std::hash<mosaro::DashboardSession::Effect> {
    std::size_t operator()(const mosaro::DashboardSession::Effect& effect) const noexcept;
};
