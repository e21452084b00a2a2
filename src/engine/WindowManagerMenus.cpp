// The master menu, the window-action menu and the keys that drive them while they are open.
#include <fmt/format.h>
#include <fmt/ostream.h>

#include <algorithm>

#include "core/dispatch/WindowActionShortcuts.hpp"
#include "core/keys/KeyCodeTable.hpp"
#include "core/layout/DisplayAssignment.hpp"
#include "core/layout/LayoutEngine.hpp"
#include "core/support/MosaroLog.hpp"
#include "engine/WindowManager.hpp"

namespace mosaro {

namespace {
using namespace keycodes;

// −1 for left and up, +1 for right and down, 0 for every other key.
int arrowStep(std::uint16_t keyCode) {
    if (keyCode == leftArrow || keyCode == upArrow) return -1;
    if (keyCode == rightArrow || keyCode == downArrow) return 1;
    return 0;
}

// Where the window-action menu opens for a window without a hovered button: about where
// the minimize button sits in a title bar.
constexpr double standInButtonX = 54;
constexpr double standInButtonY = 8;
constexpr double standInButtonSize = 14;
}  // namespace

// Returns true when an open overlay used the key. The dashboard gets first pick, then the master
// menu, then the window-action overlay, so only the first visible one reacts. A plain key that an
// open menu has no use for returns false and goes on to the bindings.
bool WindowManager::handleOverlayKey(KeyModifiers modifiers, std::uint16_t keyCode) {
    if (dashboard_.isVisible() && dashboard_.handleKey(modifiers, keyCode)) return true;
    // The menus take only plain keys; a chord goes on to the bindings.
    if (!modifiers.isEmpty()) return false;
    // Return and keypad Enter both confirm; every other key except Escape and the arrows is left
    // to the bindings.
    const bool confirm = keyCode == returnKey || keyCode == keypadEnter;
    const int step = arrowStep(keyCode);

    if (masterMenu_.isVisible()) {
        if (confirm) {
            masterMenu_.activateSelection();
        } else if (keyCode == escape) {
            // Escape first steps back from a subpage to the root page; only on the root page does
            // it close the menu.
            if (masterMenu_.page() != MasterMenu::Page::root) masterMenu_.open(MasterMenu::Page::root);
            else masterMenu_.hide();
        } else if (step != 0) {
            masterMenu_.moveSelection(step);
        } else {
            return false;
        }
        return true;
    }

    if (actionOverlay_.isVisible()) {
        if (confirm) {
            const auto& rows = actionOverlay_.rows();
            auto selection = actionOverlay_.selection();
            // The selection is signed and is checked against the row count, so an empty list or a
            // selection outside the rows activates nothing, yet the key still counts as used.
            if (selection >= 0 && selection < static_cast<std::int64_t>(rows.size()))
                actionOverlay_.activate(WindowMenuRow(rows[static_cast<std::size_t>(selection)]));
        } else if (keyCode == escape) {
            if (actionOverlay_.page() == WindowActionOverlay::Page::arrange) {
                // Escape on the arrange subpage goes back to the root page instead of closing, and
                // hands the arrange action's config token along with the switch.
                actionOverlay_.switchPage(WindowActionOverlay::Page::root, std::string(configToken(WindowAction::arrange)));
            } else {
                actionOverlay_.hide();
                // The minimize-button watcher was given the overlay's frame when it opened;
                // closing clears it so the two stay in step.
                minimizeButtonWatcher_.overlayFrameInAX.reset();
            }
        } else if (step != 0) {
            actionOverlay_.moveSelection(step);
        } else {
            return false;
        }
        return true;
    }
    return false;
}

// ------------------------------------------------------------------------------ master menu
void WindowManager::presentMasterMenu(const WindowID& window) {
    // The menu opens only for a window that has a master badge and is anchored to that badge's
    // frame; without a badge nothing is shown.
    const MasterBadgeOverlay* badge = nullptr;
    for (const auto& overlay : masterBadges_.overlays()) {
        if (overlay->windowID() == window) {
            badge = overlay.get();
            break;
        }
    }
    if (!badge) return;
    const Rect anchor = badge->frameInAX();
    auto context = masterMenuContext(window);

    // The callback holds only a weak reference, so the open menu does not keep the engine alive;
    // once the engine or its stored pointer is gone, effects are dropped.
    std::weak_ptr<WindowManager*> weak = self_;
    masterMenu_.show(anchor, std::move(context), menuArea(anchor), [weak, window](const MasterMenu::Effect& effect) {
        auto self = weak.lock();
        if (!self || !*self) return;
        auto& engine = **self;
        engine.runUnder(OperationSource::masterMenu, [&] { engine.performMasterMenuEffect(effect, window); });
    });
    // The watcher is told where the menu sits, as it is for the action overlay.
    minimizeButtonWatcher_.overlayFrameInAX = masterMenu_.frameInAX();
}

// Builds the rows with the given window first, followed by the rest of its display group. If the
// window is in no group, the rest are all tileable active windows. Ratio, side and pinning come
// from the global master settings, not from the window.
MasterMenu::Context WindowManager::masterMenuContext(const WindowID& window) {
    const auto tiled = tileableActiveWindows();
    FrameMap frames;
    for (const auto& id : tiled) {
        // A frame from the current layout wins; otherwise the registry frame is used, which is
        // zero when unknown.
        if (auto it = currentFrames_.find(id); it != currentFrames_.end()) frames[id] = it->second;
        else if (auto w = registry_[id]) frames[id] = w->frameOrZero();
    }
    const auto areas = displayLayout_.usableAreas();
    auto groups = DisplayAssignment::group(tiled, frames, areas);

    std::vector<WindowID> group = tiled;
    for (const auto& [index, members] : groups) {
        if (std::find(members.begin(), members.end(), window) != members.end()) {
            group = members;
            break;
        }
    }
    // For example, window B in group [A, B, C] gives the order [B, A, C].
    std::vector<WindowID> order{window};
    for (const auto& id : group)
        if (id != window) order.push_back(id);

    MasterMenu::Context context;
    for (const auto& id : order) {
        auto w = registry_[id];
        // Identifiers that are no longer registered are left out of the rows.
        if (!w) continue;
        context.windows.push_back({id, w->title(), w->applicationName()});
    }
    context.layout = layoutKind(window);
    context.ratio = config->master.ratio;
    context.onLeft = config->master.onLeft;
    context.isPinned = config->master.pinned;
    return context;
}

void WindowManager::performMasterMenuEffect(const MasterMenu::Effect& effect, const WindowID& window) {
    MosaroLog::dispatch.info(fmt::format("master menu: {}", fmt::streamed(effect)));
    using K = MasterMenu::Effect::Kind;
    switch (effect.kind) {
    case K::open:
    // Opening and going back are page changes inside the menu, so the engine has nothing to do for
    // them.
    case K::back: break;
    case K::rotate: perform(Command::rotateMaster(effect.flag), OperationSource::masterMenu); break;
    case K::promote: {
        const auto& other = effect.window;
        if (other == window) break;
        // The swap is tried on a copy, so the state is replaced only when swapWithMaster succeeds.
        auto changed = *state;
        if (!changed.swapWithMaster(other)) break;
        state.set(std::move(changed));
        // The window the menu was opened for is written into the record as the one that held the
        // place before.
        record(WindowOperation::promoted(), {other}, "vorher " + window.rawValue);
        focus(other);
        if (auto w = registry_[other]) w->raiseAndActivate();
        // The new master is focused and raised first, then the layout is applied.
        applyLayout(forcedSplitOverride_, false);
        break;
    }
    case K::setRatio: perform(Command::setMasterRatio(effect.ratio), OperationSource::masterMenu); break;
    case K::setPinned:
        // Pinning, orientation and the badge are persisted by rewriting the setting, and the
        // reload puts them into effect.
        rewriteSetting(effect.flag ? "true" : "false", "pinned", "master");
        reload(OperationSource::masterMenu);
        break;
    case K::setOnLeft:
        rewriteSetting(effect.flag ? "left" : "top", "orientation", "master");
        reload(OperationSource::masterMenu);
        break;
    case K::setLayout: switchLayout(effect.layout, window, OperationSource::masterMenu); break;
    case K::openSettings:
        // Settings open only when a presenter is installed.
        if (presentWindow) presentWindow(WindowScene::settings);
        break;
    case K::hideBadge:
        rewriteSetting("false", "master_badge", "decoration");
        reload(OperationSource::masterMenu);
        break;
    }
}

Rect WindowManager::menuArea(const Rect& anchor) const {
    const auto areas = displayLayout_.usableAreas();
    // With no usable areas, the main screen's usable area is the fallback.
    if (areas.empty()) return DisplayLayout::usableArea(displayLayout_.mainScreen());
    return areas[DisplayAssignment::displayIndex(anchor, areas)];
}

// ------------------------------------------------------------------------------ window actions
void WindowManager::presentActionOverlay(const Rect& buttonFrame, platform::ElementRef element) {
    // A hover on a window the registry does not manage shows no overlay.
    auto window = registry_.window(element);
    if (!window) {
        MosaroLog::windows.info("yellow button hover on an unmanaged window \u2014 no overlay");
        return;
    }
    MosaroLog::windows.info(fmt::format("yellow button hover: {} \u2014 showing overlay", window->applicationName()));
    const auto tiled = state->tiledActiveWindows();
    // The first tiled active window is the master; with none tiled, no window is.
    const bool isMaster = !tiled.empty() && tiled.front() == window->id();
    const auto layout = layoutKind(window->id());

    constexpr auto allActions = allCases<WindowAction>();
    std::vector<WindowAction> actions(allActions.begin(), allActions.end());
    std::vector<Command> arrangeCommands;
    for (const auto& item : ArrangeMenu::items()) arrangeCommands.push_back(item.command());
    const auto screenCount = static_cast<std::int64_t>(displayLayout_.screens().size());

    std::weak_ptr<WindowManager*> weak = self_;
    // Whenever the overlay moves or closes, the watcher's frame follows it, again through a weak
    // reference.
    actionOverlay_.onFrameChange = [weak](const std::optional<Rect>& frame) {
        if (auto self = weak.lock(); self && *self) (*self)->minimizeButtonWatcher_.overlayFrameInAX = frame;
    };
    const auto& title = window->title();
    // An untitled window is shown by its application's name.
    actionOverlay_.windowTitle = title.empty() ? window->applicationName() : title;
    // Before each command, the hovered window is focused and raised, and the command is then run
    // with the window-actions source.
    actionOverlay_.onPerform = [weak, window](const Command& command) {
        auto self = weak.lock();
        if (!self || !*self) return;
        auto& engine = **self;
        engine.focus(window->id());
        window->raiseAndActivate();
        engine.perform(command, OperationSource::windowActions);
    };
    actionOverlay_.shortcuts = WindowActionShortcuts::labels(actions, *bindings);
    actionOverlay_.disabled = disabledWindowActions(layout, isMaster);
    actionOverlay_.arrangeShortcuts = WindowActionShortcuts::labels(arrangeCommands, *bindings);
    actionOverlay_.unavailableShortcuts = WindowActionShortcuts::unavailable(actions, *bindings, *unavailableChords);
    actionOverlay_.arrangeUnavailableShortcuts = WindowActionShortcuts::unavailable(arrangeCommands, *bindings, *unavailableChords);
    // Which arrange items are disabled depends on the number of screens and on whether a frame
    // from before a snap is remembered for this window.
    actionOverlay_.arrangeDisabled = ArrangeMenu::disabledItems(screenCount, framesBeforeSnap_.contains(window->id()));
    actionOverlay_.actions = std::move(actions);
    actionOverlay_.buttonFrame = buttonFrame;
    actionOverlay_.usableArea = menuArea(buttonFrame);
    // The page is switched only after every field above is set, with no token to carry over.
    actionOverlay_.switchPage(WindowActionOverlay::Page::root, std::nullopt);
    minimizeButtonWatcher_.overlayFrameInAX = actionOverlay_.frameInAX();
}

void WindowManager::presentActionOverlayForFocusedWindow() {
    auto origin = focusOrigin();
    // Without a focused window, or one the registry no longer knows, nothing opens.
    if (!origin) return;
    auto window = registry_[*origin];
    if (!window) return;
    const Rect frame = currentFrame(*origin, *window);
    // The button rectangle is placed relative to the window's top-left corner: a frame at 100,200
    // gives a 14 by 14 square at 154,208.
    presentActionOverlay(Rect{frame.minX() + standInButtonX, frame.minY() + standInButtonY, standInButtonSize, standInButtonSize},
                         window->element());
    minimizeButtonWatcher_.overlayFrameInAX = actionOverlay_.frameInAX();
}

}  // namespace mosaro
