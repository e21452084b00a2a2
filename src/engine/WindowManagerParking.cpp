// Hiding the windows of other workspaces and bringing them back.
//
// Workspaces exist only in the model; on screen a hidden window is either moved to the
// parking spot (all of it but a one-point corner beyond the right-most screen) or minimized.
// Whatever this file hides it also returns: when the window's workspace is shown again, and
// at the latest when tiling is switched off or the application quits.
#include <fmt/format.h>

#include <algorithm>

#include "core/display/ParkingSpot.hpp"
#include "core/history/FrameChangeDetector.hpp"
#include "core/layout/DisplayAssignment.hpp"
#include "core/layout/FrameFitting.hpp"
#include "core/layout/OverlayGeometry.hpp"
#include "core/support/MosaroLog.hpp"
#include "core/workspace/WindowManageability.hpp"
#include "engine/WindowManager.hpp"

namespace mosaro {

namespace {

using HideStrategy = MosaroConfig::HideStrategy;

// How long a window the engine showed again may still read as minimized before that counts
// as the user's doing: window managers map a window within a frame or two, even with
// hundreds of windows coming back at once. A window that still carries the desktop's hidden
// mark is on its way back for as long as it does (the desktop keeps asking to show it).
constexpr platform::Duration returnPatience{2.0};
// How long quitting waits at most for the window manager to catch up before its last look.
constexpr platform::Duration caughtUpPatience{1.5};

// On a screen: overlapping one of them, and not at the parking spot.
bool isOnScreen(const Rect& frame, std::span<const Rect> screens) {
    if (ParkingSpot::isParked(frame, screens)) return false;
    for (const auto& screen : screens)
        if (!frame.intersection(screen).isEmpty()) return true;
    return false;
}

}  // namespace

void WindowManager::noteReturning(const WindowID& id, std::optional<Rect> frame) {
    // Shown at once (a desktop that answers with the new state): nothing to wait for.
    auto window = registry_[id];
    if (window && window->isMinimized()) {
        returning_[id] = Returning{platform_.clock.now() + returnPatience, frame};
    } else {
        returning_.erase(id);
    }
}

void WindowManager::settleReturning() {
    if (returning_.empty()) return;
    const auto now = platform_.clock.now();
    std::erase_if(returning_, [&](const auto& entry) {
        auto window = registry_[entry.first];
        if (!window) return true;
        if (window->isMinimized()) return now >= entry.second.until && !window->hiddenMark();
        // Shown. Where it is not at the place it was sent to (more than a point or two off),
        // the move was lost on the way: once more, now that it is shown.
        const auto& sent = entry.second.frame;
        const auto at = window->position();
        if (sent && at && (FrameChangeDetector::differs(at->x, sent->x) || FrameChangeDetector::differs(at->y, sent->y))) {
            MosaroLog::windows.info(fmt::format("{} {} shown at {},{} instead of {},{} \u2014 moved again",
                                                window->applicationName(), window->id().rawValue, at->x, at->y, sent->x, sent->y));
            window->setFrame(*sent);
        }
        return true;
    });
}

bool WindowManager::countsAsMinimized(const AXWindow& window) const {
    // A window hidden with its workspace is this engine's to show: on the active workspace it
    // is shown by the very pass that lays it out, and is tiled by that pass, not by the next
    // tick as if it had come back from the taskbar.
    if (window.wasMinimizedByMosaro) return false;
    return !returning_.contains(window.id()) && window.isMinimized();
}

bool WindowManager::isAtParkingSpot(const AXWindow& window, const Rect& frame, std::span<const Rect> screens) const {
    if (ParkingSpot::isParked(frame, screens) || window.isParkedByPlatform()) return true;
    // The screens changed since the window was parked: the old spot may now lie inside a
    // screen, but the window has not moved since, so it is still ours to bring back.
    auto it = parkedAt_.find(window.id());
    return it != parkedAt_.end() && it->second == frame.origin();
}

std::optional<Rect> WindowManager::bringBack(const AXWindow& window, std::span<const Rect> screens) {
    parkedAt_.erase(window.id());
    if (!window.restoreFrame) return std::nullopt;
    // A remembered frame on a screen that is gone (or itself at the parking spot), or one read
    // from a mark another program wrote, would leave the window where nobody can reach it.
    const Rect target = shownAgainFrame(window, *window.restoreFrame, screens);
    // Hidden by the desktop itself, it is shown again a moment after the move; a window that
    // was merely moved away keeps whatever minimized state it has.
    const bool hiddenByPlatform = window.isParkedByPlatform();
    window.setFrame(target);
    if (hiddenByPlatform) noteReturning(window.id(), target);
    return target;
}

Rect WindowManager::shownAgainFrame(const AXWindow& window, const Rect& hiddenFrom, std::span<const Rect> screens) const {
    Size smallest{WindowManageability::minimumWidth, WindowManageability::minimumHeight};
    if (auto minimum = window.minimumSize()) {
        smallest.width = std::max(smallest.width, minimum->width);
        smallest.height = std::max(smallest.height, minimum->height);
    }
    return FrameFitting::shownAgain(hiddenFrom, smallest, screens, displayLayout_.usableAreas());
}

void WindowManager::park(std::vector<WindowID> visible) {
    const HideStrategy strategy = config->general.hideStrategy;
    const auto screens = displayLayout_.fullAreas();
    const Point spot = ParkingSpot::origin(screens);
    std::vector<WindowID> parked;
    std::vector<WindowID> unparked;

    // Both lists in identifier order: one walk tells which registered windows are visible.
    std::sort(visible.begin(), visible.end());
    const auto windows = registry_.all();
    std::vector<bool> isVisible(windows.size(), false);
    for (std::size_t i = 0, v = 0; i < windows.size() && v < visible.size();) {
        const WindowID& id = windows[i]->id();
        if (visible[v] < id) {
            ++v;
        } else if (id < visible[v]) {
            ++i;
        } else {
            isVisible[i++] = true;
        }
    }

    // Hide.
    for (std::size_t i = 0; i < windows.size(); ++i) {
        if (isVisible[i]) continue;
        AXWindow& window = *windows[i];
        const WindowID& id = window.id();
        if (window.wasMinimizedByMosaro) continue;  // hidden already, perhaps not minimized yet
        // Whoever minimized it, unless it is on its way back from being hidden: the window
        // manager has not shown it yet, and it is hidden again before it ever was.
        if (countsAsMinimized(window)) continue;
        returning_.erase(id);
        if (strategy == HideStrategy::minimize) {
            window.setMinimized(true);
            window.wasMinimizedByMosaro = true;
            parked.push_back(id);
            continue;
        }
        const Rect frame = window.frameOrZero();
        if (isAtParkingSpot(window, frame, screens)) {
            // Parked before the screens changed: follow the spot, keep the remembered frame.
            if (!ParkingSpot::isParked(frame, screens)) {
                window.setPosition(spot);
                parkedAt_[id] = window.position().value_or(spot);
            }
            continue;
        }
        window.restoreFrame = frame;
        window.setPosition(spot);
        parkedAt_[id] = window.position().value_or(spot);
        parked.push_back(id);
    }

    // Bring back.
    for (std::size_t i = 0; i < windows.size(); ++i) {
        if (!isVisible[i]) continue;
        AXWindow& window = *windows[i];
        const WindowID& id = window.id();
        bool returned = false;
        if (window.wasMinimizedByMosaro) {
            // Also when it does not read minimized yet: the window manager may still have our
            // request to minimize it before it, and this one must come after.
            window.setMinimized(false);
            window.wasMinimizedByMosaro = false;
            const auto tile = currentFrames_.find(id);
            noteReturning(id, tile != currentFrames_.end() ? std::optional(tile->second) : std::nullopt);
            returned = true;
        }
        if (currentFrames_.contains(id)) {
            // Laid out by this pass: its new frame is written already.
            parkedAt_.erase(id);
        } else if (isAtParkingSpot(window, window.frameOrZero(), screens)) {
            // Floating windows and the shown special workspace's windows have no layout
            // frame to return to: they go back to where they were before parking.
            bringBack(window, screens);
            returned = true;
        }
        if (returned) unparked.push_back(id);
    }

    // Record what was done, whatever the strategy asked for: a desktop that keeps every
    // window on screen (X11's window managers) minimizes a window sent beyond the screens.
    if (!parked.empty()) {
        const auto minimized = static_cast<std::size_t>(std::count_if(parked.begin(), parked.end(), [&](const WindowID& id) {
            const auto window = registry_[id];
            return window && (window->wasMinimizedByMosaro || window->isParkedByPlatform());
        }));
        std::string detail = minimized == parked.size() ? "minimiert"
                             : minimized == 0           ? "hinter den Bildschirmrand geschoben"
                                                        : "minimiert oder hinter den Bildschirmrand geschoben";
        record(WindowOperation::parked(), parked, std::move(detail));
    }
    if (!unparked.empty()) record(WindowOperation::unparked(), unparked);
}

void WindowManager::restoreAllWindows() {
    const auto screens = displayLayout_.fullAreas();
    std::vector<WindowID> restored;
    shownAgain_.clear();
    for (const auto& window : registry_.all()) {
        bool returned = false;
        std::optional<Rect> target;
        if (window->wasMinimizedByMosaro) {
            window->setMinimized(false);
            window->wasMinimizedByMosaro = false;
            returned = true;
        }
        if (window->restoreFrame && isAtParkingSpot(*window, window->frameOrZero(), screens)) {
            target = bringBack(*window, screens);
            returned = true;
        }
        if (returned) {
            restored.push_back(window->id());
            shownAgain_[window->id()] = target;
        }
    }
    parkedAt_.clear();
    returning_.clear();
    if (!restored.empty()) record(WindowOperation::unparked(), restored, "alle Fenster zur\u00fcck");
}

void WindowManager::settleRestoredWindows() {
    // Each shown window and the frame it should have: the one it was sent back to, or its
    // tile on the active workspace.
    // A tile is written again only to a window that did not arrive on any screen (a move
    // lost to an animation): one the user has moved since stays where the user put it.
    struct Expected {
        AXWindowRef window;
        std::optional<Rect> frame;
        bool onlyOffScreen = false;
        bool rewritten = false;
    };
    const auto screens = displayLayout_.fullAreas();
    std::vector<Expected> expected;
    for (const auto& window : registry_.all()) {
        const WindowID& id = window->id();
        if (auto shown = shownAgain_.find(id); shown != shownAgain_.end()) {
            expected.push_back({window, shown->second});
        } else if (auto tile = currentFrames_.find(id); tile != currentFrames_.end() && state->isVisible(id) &&
                                                          !state->floating.contains(id)) {
            expected.push_back({window, tile->second, true});
        }
    }
    // A window manager that animates hiding and showing (openbox) may still be busy with
    // the last pass and lose what arrives meanwhile: wait until every window shown again
    // reads shown, then write once more each frame that did not arrive.
    constexpr int rounds = 20;
    constexpr platform::Duration step{0.1};
    for (int round = 0; round < rounds && !expected.empty(); ++round) {
        platform_.windows.awaitWindowManager(step);
        bool settled = true;
        for (auto& e : expected) {
            if (!registry_.contains(e.window->id()) || !e.window->position()) continue;
            if (e.window->isMinimized()) {
                // Still on its way back; a window the engine did not show stays as it is.
                if (shownAgain_.contains(e.window->id())) settled = false;
                continue;
            }
            const Rect now = e.window->frameOrZero();
            if (!e.frame || now == *e.frame || e.rewritten || (e.onlyOffScreen && isOnScreen(now, screens))) continue;
            e.window->setFrame(*e.frame);
            e.rewritten = true;
            settled = false;
        }
        if (settled) break;
    }
    // A window manager working off a backlog (a loaded machine, thousands of switches asked
    // for) may carry out moves long after the wait: the last check looks once it has caught
    // up with everything asked of it.
    platform_.windows.awaitWindowManagerCaughtUp(caughtUpPatience);
    // Whatever happened, no shown window is left off every screen.
    const auto areas = displayLayout_.usableAreas();
    if (areas.empty()) return;
    for (const auto& window : registry_.all()) {
        if (window->isMinimized() || !window->position()) continue;
        const Rect frame = window->frameOrZero();
        if (isOnScreen(frame, screens)) continue;
        const Rect target = OverlayGeometry::clamped(frame, areas[DisplayAssignment::displayIndex(frame, areas)], 0);
        MosaroLog::windows.notice(fmt::format("{} {} left off screen at {},{} \u2014 moved to {},{}", window->applicationName(),
                                              window->id().rawValue, frame.x, frame.y, target.x, target.y));
        window->setFrame(target);
    }
    shownAgain_.clear();
}

}  // namespace mosaro
