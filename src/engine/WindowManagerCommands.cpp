// Command execution, window movement and focus navigation.
#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "core/display/ParkingSpot.hpp"
#include "core/layout/DisplayAssignment.hpp"
#include "core/layout/DisplayHop.hpp"
#include "core/layout/EdgeSlot.hpp"
#include "core/layout/FocusNavigator.hpp"
#include "core/support/MosaroLog.hpp"
#include "engine/CommandExecutor.hpp"
#include "engine/WindowManager.hpp"

namespace mosaro {

namespace {

// Applies one operation of the workspace model to a copy and stores it; observers hear of
// it only when something changed. Returns the operation's own result.
template <typename F>
auto mutate(Observable<WorkspaceState>& state, F&& operation) {
    // The operation edits a copy of the model, and the copy is stored through a single set call
    // whatever the operation returns; callers branch on the returned value, never on whether the
    // model changed.
    auto copy = *state;
    auto result = operation(copy);
    state.set(std::move(copy));
    return result;
}

// A rectangle as the log shows it: "(x, y, width, height)" with one decimal each.
std::string rectText(const Rect& r) { return fmt::format("({:.1f}, {:.1f}, {:.1f}, {:.1f})", r.x, r.y, r.width, r.height); }

}  // namespace

// Every command that changes the model lays out through here, so the axis that toggleSplit last
// chose applies to each pass.
void WindowManager::relayout() { applyLayout(forcedSplitOverride_, false); }

AXWindowRef WindowManager::focusedWindow() const {
    // Null both with no focus and when the focused identifier is no longer in the registry;
    // callers check the pointer before use.
    if (!state->focused) return nullptr;
    return registry_[*state->focused];
}

Rect WindowManager::currentFrame(const WindowID& id, const AXWindow& window) const {
    // The frame the last layout pass or placement wrote is preferred, because the window may not
    // yet have carried it out; windows the layout does not track fall back to their own frame.
    if (auto it = currentFrames_.find(id); it != currentFrames_.end()) return it->second;
    return window.frameOrZero();
}

void WindowManager::execute(const Command& command) {
    // Recorded before the switch runs, so the record names the window that was focused when the
    // command came in, even if the command moves focus or closes that window.
    if (WindowOperation::isRecorded(command)) {
        std::vector<WindowID> windows;
        if (state->focused) windows.push_back(*state->focused);
        record(WindowOperation::command(command), windows);
    }

    using Kind = Command::Kind;
    switch (command.kind) {
    case Kind::exec:
        // The executor is created on the first exec and kept for later ones.
        if (!commandExecutor_) commandExecutor_ = std::make_unique<CommandExecutor>(platform_.processes);
        commandExecutor_->run(command.text);
        break;

    case Kind::fullscreen: {
        if (!state->focused) break;
        const WindowID id = *state->focused;
        // The identifier is taken before the toggle; afterwards an empty fullscreen slot means the
        // window just left fullscreen, and a relayout puts it back in its tile.
        mutate(state, [](WorkspaceState& s) { return s.toggleFullscreen(std::nullopt); });
        if (!state->fullscreen) {
            relayout();
            break;
        }
        if (auto window = registry_[id]) {
            auto screen = displayLayout_.mainScreen();
            // The frame always comes from the main screen, not from the display the window is on;
            // maximize mode uses the usable area inset by the outer gap instead of the whole
            // screen.
            Rect frame = DisplayLayout::fullArea(screen);
            if (command.fullscreenMode == FullscreenMode::maximize) {
                const double gap = config->general.gapsOut;
                frame = DisplayLayout::usableArea(screen).insetBy(gap, gap);
            }
            window->setFrame(frame);
        }
        break;
    }

    case Kind::snap: snap(command.snapPosition); break;
    case Kind::moveToDisplay: moveToDisplay(command.reverse); break;
    case Kind::moveFocus: moveFocus(command.direction); break;

    case Kind::swapWindow:
    case Kind::moveWindow: {
        if (!state->focused) break;
        const WindowID id = *state->focused;
        // Both kinds swap with the neighbour in the model; only windows with a laid-out frame are
        // candidates, so floating windows are never swapped this way.
        FrameMap frames(currentFrames_.begin(), currentFrames_.end());
        auto neighbour = FocusNavigator::neighbour(id, command.direction, frames);
        if (!neighbour) break;
        mutate(state, [&](WorkspaceState& s) { return s.swap(id, *neighbour); });
        relayout();
        if (auto window = registry_[id]) window->raiseAndActivate();
        break;
    }

    case Kind::moveToEdge: moveFocusedWindowToEdge(command.direction); break;

    case Kind::cycleNext: {
        // cycleFocus gives the window to focus next, or nothing, in which case neither activation
        // nor focus ring happens.
        auto next = mutate(state, [&](WorkspaceState& s) { return s.cycleFocus(command.reverse); });
        if (!next) break;
        if (auto window = registry_[*next]) window->raiseAndActivate();
        showFocusRing(*next);
        break;
    }

    case Kind::rotateMaster:
        // A false result means there was nothing to rotate; no relayout is run then.
        if (mutate(state, [&](WorkspaceState& s) { return s.rotateMaster(command.reverse); })) {
            relayout();
        } else {
            MosaroLog::dispatch.info("rotatemaster: fewer than two tiled windows");
        }
        break;

    case Kind::setMasterRatio: {
        // Written so that NaN ends at the lower bound too.
        double ratio = command.ratio >= 0.1 ? command.ratio : 0.1;
        // Clamps to 0.1…0.9: 0.95 becomes 0.9, 0.05 becomes 0.1. The ratio is not applied directly
        // but written to master.mfact in the file and takes effect through the reload.
        ratio = std::min(ratio, 0.9);
        rewriteSetting(Command::ratioToken(ratio), "mfact", "master");
        reload(OperationSource::settings);
        break;
    }

    case Kind::resizeActive: {
        auto window = focusedWindow();
        if (!window) break;
        // An unknown size counts as 0×0 and is then raised to the 160×120 floor: 800×600 with dx
        // −700 gives 160×600.
        const Size size = window->size().value_or(Size{0, 0});
        const Size resized{std::max(160.0, size.width + static_cast<double>(command.dx)),
                           std::max(120.0, size.height + static_cast<double>(command.dy))};
        // Only the size: the position stays, and a tiled window returns to its tile at the
        // next layout pass.
        if (std::isfinite(resized.width) && std::isfinite(resized.height)) platform_.windows.setSize(window->element(), resized);
        break;
    }

    case Kind::setLayout:
        // focusOrigin may itself move focus to the platform's focused window before the layout
        // switches.
        switchLayout(command.layout, focusOrigin(), activeSource_.value_or(OperationSource::settings));
        break;

    case Kind::workspace:
        // Relayout and activation happen only when switchTo reports a switch.
        if (mutate(state, [&](WorkspaceState& s) { return s.switchTo(command.target); })) {
            relayout();
            // Activating a minimized window shows it: one the user minimized stays so, even
            // when it is the workspace's focused window.
            if (auto window = focusedWindow(); window && !countsAsMinimized(*window)) window->raiseAndActivate();
        }
        break;

    case Kind::moveToWorkspace:
    case Kind::moveToWorkspaceSilent: {
        // moveToWorkspace lets focus follow the window; the silent form keeps the current
        // workspace.
        const bool follow = command.kind == Kind::moveToWorkspace;
        if (mutate(state, [&](WorkspaceState& s) { return s.moveFocusedWindow(command.target, follow); })) relayout();
        break;
    }

    case Kind::toggleSpecialWorkspace:
        // Special workspaces relayout whatever the toggle returns.
        mutate(state, [&](WorkspaceState& s) { return s.toggleSpecial(command.text); });
        relayout();
        break;

    case Kind::moveToSpecialWorkspace:
        mutate(state, [&](WorkspaceState& s) { return s.moveFocusedWindowToSpecial(command.text); });
        relayout();
        break;

    case Kind::exit:
        // The engine stops before the application is asked to terminate.
        stop();
        platform_.application.requestTermination();
        break;

    case Kind::reload: reload(OperationSource::settings); break;

    case Kind::killActive: {
        auto window = focusedWindow();
        // If close() fails, the window stays in the model and registry; on success it is removed
        // from both, then the rest relayout.
        if (!window || !window->close()) break;
        const WindowID id = window->id();
        record(WindowOperation::removed(), {id}, std::string("vom Befehl geschlossen"));
        mutate(state, [&](WorkspaceState& s) {
            s.remove(id);
            return true;
        });
        registry_.forget(id);
        relayout();
        break;
    }

    case Kind::toggleFloating:
        if (mutate(state, [](WorkspaceState& s) { return s.toggleFloating(std::nullopt); })) relayout();
        break;

    case Kind::centerWindow: {
        auto window = focusedWindow();
        if (!window) break;
        const Size size = window->size().value_or(Size{0, 0});
        const Rect area = DisplayLayout::usableArea(displayLayout_.mainScreen());
        // Centres on the main screen's usable area, not the window's own display; size is kept.
        // With area midX 720 and width 800, x becomes 320.
        window->setPosition(Point{area.midX() - size.width / 2, area.midY() - size.height / 2});
        break;
    }

    case Kind::restoreFrame: restoreFrame(); break;

    case Kind::swapWithMaster:
        if (mutate(state, [](WorkspaceState& s) { return s.swapWithMaster(std::nullopt); })) relayout();
        break;

    case Kind::toggleSplit:
        // Any value other than horizontal, including the first toggle when no axis is forced yet,
        // gives horizontal.
        forcedSplitOverride_ = forcedSplitOverride_ == Axis::horizontal ? Axis::vertical : Axis::horizontal;
        relayout();
        break;

    // Accepted and ignored.
    case Kind::pseudo: break;

    case Kind::showKeybindings:
        // Without a presentWindow callback these commands do nothing.
        if (presentWindow) presentWindow(WindowScene::cheatSheet);
        break;
    case Kind::openSettings:
        if (presentWindow) presentWindow(WindowScene::settings);
        break;
    case Kind::showWindowActions: presentActionOverlayForFocusedWindow(); break;
    case Kind::showDashboard: presentDashboard(); break;
    case Kind::markNewestWindow: toggleNewestMarker(); break;
    }
}

// ------------------------------------------------------------------------------ movement

void WindowManager::place(const WindowID& id, const AXWindow& window, const Rect& target, const Rect& previous) {
    const bool wasFloating = state->floating.contains(id);
    // try_emplace keeps the first memory: after several snaps, restoreFrame returns to the frame
    // before the first one, and wasTiled tells whether the window came from a tile.
    framesBeforeSnap_.try_emplace(id, SnapMemory{previous, !wasFloating});
    // Placing a fullscreen window ends its fullscreen first, so the placed frame is not overridden
    // by fullscreen.
    if (state->fullscreen == id) mutate(state, [&](WorkspaceState& s) { return s.toggleFullscreen(id); });
    // A tiled window is made floating so the layout leaves it where it is placed.
    if (!wasFloating) mutate(state, [&](WorkspaceState& s) { return s.toggleFloating(id); });
    window.setFrame(target);
    // A window that leaves its tile is laid out no more: the pass below would drop its
    // entry. The entry is set after the pass, so the rings, the next move and the status
    // published with it see the frame just written, not the one the window manager has
    // not yet carried out.
    if (!wasFloating) relayout();
    currentFrames_[id] = target;
    ++writtenFramesVersion_;
    publishStatus();
}

void WindowManager::snap(SnapPosition position) {
    auto window = focusedWindow();
    if (!window) return;
    const auto areas = displayLayout_.usableAreas();
    // With no usable display area there is nothing to snap to.
    if (areas.empty()) return;
    const Rect start = currentFrame(window->id(), *window);
    // The display is the one the current frame is assigned to, so snapping stays on the window's
    // display.
    const std::size_t d = DisplayAssignment::displayIndex(start, areas);
    const Rect target = snapFrame(position, areas[d], config->general.gapsOut, config->general.gapsIn);
    place(window->id(), *window, target, start);
    MosaroLog::windows.info(fmt::format("snap {}: {} \u2192 {} on display {}", configToken(position), window->applicationName(),
                                        rectText(target), d));
}

void WindowManager::moveToDisplay(bool reverse) {
    auto window = focusedWindow();
    if (!window) return;
    const auto areas = displayLayout_.usableAreas();
    const Rect start = currentFrame(window->id(), *window);
    const std::size_t d = DisplayAssignment::displayIndex(start, areas);
    const auto target = DisplayHop::targetIndex(static_cast<std::int64_t>(d), static_cast<std::int64_t>(areas.size()), reverse);
    // No target, or one outside the display list, ends here; DisplayHop's answer is checked before
    // indexing areas.
    if (!target || *target < 0 || static_cast<std::size_t>(*target) >= areas.size()) {
        MosaroLog::dispatch.info("movetodisplay: only one display \u2014 nothing to do");
        return;
    }
    // DisplayHop::frame carries the frame from the current display's area into the target's.
    place(window->id(), *window, DisplayHop::frame(start, areas[d], areas[static_cast<std::size_t>(*target)]), start);
}

void WindowManager::restoreFrame() {
    auto window = focusedWindow();
    if (!window) return;
    const WindowID id = window->id();
    auto it = framesBeforeSnap_.find(id);
    // Only windows placed by snap or moveToDisplay have a memory; it is erased, so a second
    // restore does nothing.
    if (it == framesBeforeSnap_.end()) return;
    const SnapMemory memory = it->second;
    framesBeforeSnap_.erase(it);
    window->setFrame(memory.frame);
    currentFrames_[id] = memory.frame;
    ++writtenFramesVersion_;
    // A window that was tiled before the snap returns to tiling; otherwise it stays floating at
    // the restored frame.
    if (memory.wasTiled && state->floating.contains(id)) {
        mutate(state, [&](WorkspaceState& s) { return s.toggleFloating(id); });
        relayout();
        return;
    }
    publishStatus();
}

void WindowManager::moveFocusedWindowToEdge(Direction direction) {
    // Only left and right are handled; up and down are refused with a log line.
    if (direction == Direction::up || direction == Direction::down) {
        MosaroLog::dispatch.info("movetoedge: only left and right have an outer edge");
        return;
    }
    if (!state->focused) return;
    const WindowID focused = *state->focused;
    const auto tiled = tileableActiveWindows();
    // Only a tiled window of the active workspace can move to an edge.
    if (std::find(tiled.begin(), tiled.end(), focused) == tiled.end()) {
        MosaroLog::dispatch.info("movetoedge: the focused window is not tiled");
        return;
    }
    FrameMap frames;
    // Frames come from the last layout pass, or the window's own frame when it has no entry; a
    // window missing from the registry gets none.
    for (const auto& id : tiled) {
        if (auto it = currentFrames_.find(id); it != currentFrames_.end()) frames[id] = it->second;
        else if (auto window = registry_[id]) frames[id] = window->frameOrZero();
    }
    const auto areas = displayLayout_.usableAreas();
    // The tiled windows are grouped by display, and only the group holding the focused window is
    // reordered.
    const auto groups = DisplayAssignment::group(tiled, frames, areas);
    std::optional<std::size_t> display;
    std::vector<WindowID> windows;
    for (const auto& [index, list] : groups) {
        if (std::find(list.begin(), list.end(), focused) != list.end()) {
            display = index;
            windows = list;
            break;
        }
    }
    if (!display) return;
    std::vector<Rect> slots;
    for (const auto& id : windows)
        if (auto it = frames.find(id); it != frames.end()) slots.push_back(it->second);
    // If any window of that group lacks a frame, slots would not line up with windows, so nothing
    // is moved.
    if (slots.size() != windows.size()) return;

    const auto key = displayKey(static_cast<std::int64_t>(*display));
    // The layout kind of that display decides whether a master slot counts; without a display key
    // the configured default applies.
    const LayoutKind kind = config->layout(key ? std::optional<std::string_view>(*key) : std::nullopt);
    auto order = EdgeSlot::order(focused, direction, windows, slots, hasMasterSlot(kind));
    if (!order) {
        MosaroLog::dispatch.info(fmt::format("movetoedge {}: already at the edge", configToken(direction)));
        return;
    }
    // A reorder that reports no change ends the command without relayout.
    if (!mutate(state, [&](WorkspaceState& s) { return s.reorder(*order); })) return;
    auto window = registry_[focused];
    MosaroLog::dispatch.info(fmt::format("movetoedge {}: {}", configToken(direction),
                                         window ? window->applicationName() : focused.rawValue));
    relayout();
    if (window) window->raiseAndActivate();
}

// ------------------------------------------------------------------------------ focus

std::optional<WindowID> WindowManager::focusOrigin() {
    // Origin in order: the model's focus if still registered; else the platform's focused window,
    // which is made the model's focus; else the first tiled window of the active workspace.
    if (state->focused && registry_.contains(*state->focused)) return state->focused;
    if (auto window = registry_.focusedWindow()) {
        focus(window->id());
        return window->id();
    }
    const auto tiled = state->tiledActiveWindows();
    if (tiled.empty()) return std::nullopt;
    return tiled.front();
}

std::map<WindowID, Rect> WindowManager::navigationFrames(const std::optional<WindowID>& including) const {
    // Starts from laid-out frames and adds other windows that are not minimized, not parked and
    // larger than 1×1.
    auto frames = currentFrames_;
    const auto screens = displayLayout_.fullAreas();
    for (const auto& window : registry_.all()) {
        if (frames.contains(window->id()) || window->isMinimized()) continue;
        const Rect frame = window->frameOrZero();
        if (ParkingSpot::isParked(frame, screens)) continue;
        if (frame.width > 1 && frame.height > 1) frames.emplace(window->id(), frame);
    }
    // The origin is added even if minimized or parked, so the navigator always has a frame to
    // start from.
    if (including && !frames.contains(*including)) {
        if (auto window = registry_[*including]) frames.emplace(*including, window->frameOrZero());
    }
    return frames;
}

void WindowManager::moveFocus(Direction direction) {
    auto origin = focusOrigin();
    if (!origin) {
        MosaroLog::dispatch.info("movefocus: no focused window to start from");
        return;
    }
    const auto frames = navigationFrames(origin);
    MosaroLog::dispatch.info(fmt::format("movefocus from {} among {} frames", origin->rawValue, frames.size()));
    const auto neighbour = FocusNavigator::neighbour(*origin, direction, FrameMap(frames.begin(), frames.end()));
    if (!neighbour) {
        MosaroLog::dispatch.info(fmt::format("movefocus {}: no neighbour", configToken(direction)));
        // With no neighbour the ring is shown on the origin, so the user still sees where focus
        // is.
        showFocusRing(*origin);
        return;
    }
    // Focus moves in the model first, then the window is raised and activated.
    focus(*neighbour);
    if (auto window = registry_[*neighbour]) window->raiseAndActivate();
    showFocusRing(*neighbour);
}

}  // namespace mosaro
