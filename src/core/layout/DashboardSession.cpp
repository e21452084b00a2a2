/*
 * Runs one dashboard visit as a small state machine. The arrangement holds the order being edited,
 * selection is the keyboard cursor, and grabbed is a tile picked up by confirm. handle sends each
 * key to arrow, cycle, confirm, finish or cancel, and each returns an Effect telling the overlay
 * to redraw, ignore the key, apply a new order or close. select, move and rotate are called
 * directly, and retain drops windows that disappeared. Arrow navigation uses the layout's real
 * frames on the screen, while the overlay draws the same layout scaled through DashboardGeometry.
 */
#include "core/layout/DashboardSession.hpp"

#include <algorithm>
#include <ostream>

#include "core/layout/FocusNavigator.hpp"
#include "core/layout/LayoutEngine.hpp"
#include "core/support/HashCombine.hpp"

namespace mosaro {

bool DashboardSession::Key::operator==(const Key& other) const {
    if (kind != other.kind) return false;
    // Payload fields of other cases are ignored, so two confirm keys with different leftover
    // directions compare equal.
    if (kind == Kind::arrow) return direction == other.direction;
    if (kind == Kind::cycle) return reverse == other.reverse;
    return true;
}

bool DashboardSession::Effect::operator==(const Effect& other) const {
    if (kind != other.kind) return false;
    // Only apply carries an order, so only apply compares one.
    return kind != Kind::apply || order == other.order;
}

DashboardSession::DashboardSession(std::vector<WindowID> windows, const std::optional<WindowID>& focused,
                                   const Rect& screen, LayoutKind layout, const LayoutOptions& options)
    : arrangement(std::move(windows)), screen(screen), layout(layout), options(options) {
    // Without focus, or with a focused window outside the arrangement, the first window is
    // selected; with no windows the selection stays empty.
    if (focused && arrangement.index(*focused)) {
        selection = focused;
    } else if (!arrangement.order.empty()) {
        selection = arrangement.order.front();
    }
}

DashboardGeometry::Preview DashboardSession::preview(const Rect& canvas) const {
    return DashboardGeometry::preview(arrangement, screen, canvas, layout, options);
}

DashboardSession::Effect DashboardSession::handle(const Key& key) {
    switch (key.kind) {
        case Key::Kind::arrow: return arrow(key.direction);
        case Key::Kind::cycle: return cycle(key.reverse);
        case Key::Kind::confirm: return confirm();
        case Key::Kind::apply: return finish();
        case Key::Kind::cancel: return cancel();
    }
    // Reached only for a kind outside the enumerators.
    return Effect::ignored();
}

DashboardSession::Effect DashboardSession::arrow(Direction direction) {
    if (!selection) return Effect::ignored();
    // The screen as its own canvas: scale 1, so the tiles are the layout's frames on the display.
    const DashboardGeometry::Preview frames = preview(screen);
    FrameMap map;
    for (const auto& tile : frames.tiles) map.emplace(tile.window, tile.frame);
    const auto neighbour = FocusNavigator::neighbour(*selection, direction, map);
    // When FocusNavigator finds no tile in that direction, the selection stays where it is and the
    // key is ignored.
    if (!neighbour) return Effect::ignored();
    selection = neighbour;
    return Effect::redraw();
}

DashboardSession::Effect DashboardSession::cycle(bool reverse) {
    // With fewer than two windows there is nothing to move to.
    if (!selection || arrangement.count() < 2) return Effect::ignored();
    const auto position = arrangement.index(*selection);
    if (!position) return Effect::ignored();
    const std::size_t n = arrangement.count();
    // Adding n − 1 instead of subtracting 1 keeps the unsigned index from wrapping: with n = 3,
    // reverse from 0 gives (0 + 2) % 3 = 2, and forward from 2 gives 0.
    const std::size_t next = reverse ? (*position + n - 1) % n : (*position + 1) % n;
    selection = arrangement.order[next];
    return Effect::redraw();
}

DashboardSession::Effect DashboardSession::confirm() {
    if (!selection) return Effect::ignored();
    // A second confirm drops the grabbed tile onto the selected one and swaps them; dropping a
    // tile onto itself just releases the grab.
    if (grabbed) {
        const WindowID dropped = *grabbed;
        // The grab is released before move, so it is gone even when the swap is refused.
        grabbed.reset();
        if (dropped == *selection) return Effect::redraw();
        return move(dropped, *selection);
    }
    // Picking up a tile needs a second window to drop it onto.
    if (arrangement.count() < 2) return Effect::ignored();
    grabbed = selection;
    return Effect::redraw();
}

DashboardSession::Effect DashboardSession::cancel() {
    // Cancel first releases a grab and closes the dashboard only when nothing is held.
    if (grabbed) {
        grabbed.reset();
        return Effect::redraw();
    }
    return Effect::cancel();
}

DashboardSession::Effect DashboardSession::finish() {
    grabbed.reset();
    // An unchanged order closes the dashboard like cancel instead of applying.
    if (!arrangement.isChanged()) return Effect::cancel();
    return Effect::apply(arrangement.order);
}

DashboardSession::Effect DashboardSession::select(const WindowID& window) {
    // Unknown windows and the window already selected are ignored, so clicking the selected tile
    // causes no redraw.
    if (!arrangement.index(window) || selection == window) return Effect::ignored();
    selection = window;
    return Effect::redraw();
}

DashboardSession::Effect DashboardSession::move(const WindowID& window, const WindowID& onto) {
    // The selection follows the moved window to its new position.
    if (!arrangement.swap(window, onto)) return Effect::ignored();
    selection = window;
    return Effect::redraw();
}

DashboardSession::Effect DashboardSession::rotate(bool reverse) {
    return arrangement.rotate(reverse) ? Effect::redraw() : Effect::ignored();
}

void DashboardSession::retain(const std::unordered_set<WindowID>& present) {
    std::vector<WindowID> kept;
    kept.reserve(arrangement.order.size());
    std::copy_if(arrangement.order.begin(), arrangement.order.end(), std::back_inserter(kept),
                 [&](const WindowID& window) { return present.contains(window); });
    // Nothing disappeared, so the arrangement is kept together with any earlier edits.
    if (kept.size() == arrangement.order.size()) return;

    // A new arrangement is built from the surviving windows in their current positions.
    arrangement = TileArrangement(kept);
    if (grabbed && !present.contains(*grabbed)) grabbed.reset();
    if (selection && !present.contains(*selection)) {
        selection.reset();
        // A vanished selection moves to the first remaining window, or stays empty when none
        // remain.
        if (!kept.empty()) selection = kept.front();
    }
}

std::ostream& operator<<(std::ostream& os, const DashboardSession::Key& key) {
    using Kind = DashboardSession::Key::Kind;
    switch (key.kind) {
        case Kind::arrow: return os << "arrow(" << key.direction << ")";
        case Kind::cycle: return os << "cycle(" << (key.reverse ? "reverse" : "forward") << ")";
        case Kind::confirm: return os << "confirm";
        case Kind::apply: return os << "apply";
        case Kind::cancel: return os << "cancel";
    }
    return os;
}

std::ostream& operator<<(std::ostream& os, const DashboardSession::Effect& effect) {
    using Kind = DashboardSession::Effect::Kind;
    switch (effect.kind) {
        case Kind::apply: {
            os << "apply(";
            // Prints the order separated by commas, e.g. apply(a, b).
            for (std::size_t i = 0; i < effect.order.size(); ++i) os << (i ? ", " : "") << effect.order[i];
            return os << ")";
        }
        case Kind::redraw: return os << "redraw";
        case Kind::ignored: return os << "ignored";
        case Kind::cancel: return os << "cancel";
    }
    return os;
}

}  // namespace mosaro

std::size_t std::hash<mosaro::DashboardSession::Key>::operator()(
    const mosaro::DashboardSession::Key& key) const noexcept {
    using Kind = mosaro::DashboardSession::Key::Kind;
    // Only the payload of the key's own case counts, as in operator==.
    if (key.kind == Kind::arrow) return mosaro::hashing::hashOf(key.kind, key.direction);
    if (key.kind == Kind::cycle) return mosaro::hashing::hashOf(key.kind, key.reverse);
    return mosaro::hashing::hashOf(key.kind);
}

std::size_t std::hash<mosaro::DashboardSession::Effect>::operator()(
    const mosaro::DashboardSession::Effect& effect) const noexcept {
    // Must stay in step with Effect::operator==: the order counts only for apply.
    if (effect.kind == mosaro::DashboardSession::Effect::Kind::apply) {
        return mosaro::hashing::hashOf(effect.kind, effect.order);
    }
    return mosaro::hashing::hashOf(effect.kind);
}
