#pragma once
// The window engine: one object on the main thread that owns all mutable state of the
// application: the configuration, the binding table, the workspace model, the history, the
// displays, the registry of other applications' windows, the keyboard tap, the watchers,
// the periodic tasks and the overlays. It reaches the operating system only through the
// platform bundle it is given.
//
// Construction starts nothing: it reads no file, installs no observer, schedules no task and
// touches no window. Tests make fresh engines over the in-memory desktop; the application
// keeps one for its whole run.
//
// The operations are implemented in several files, one per area:
//   WindowManager.cpp            lifecycle, perform, summaries, operation sources
//   WindowManagerDisplays.cpp    displays, display relayout, per-display layouts
//   WindowManagerAdoption.cpp    adoption and window rules
//   WindowManagerSupervision.cpp supervision loop, reconcile, workspace events, focus
//   WindowManagerLayout.cpp      the layout pass
//   WindowManagerParking.cpp     parking and restoring
//   WindowManagerCommands.cpp    command execution, snapping, moving to displays and edges,
//                                focus navigation
//   WindowManagerKeys.cpp        the keyboard tap's callbacks, key-binding edits, shortcut capture
//   WindowManagerConfig.cpp      configuration loading, watching and writing
//   WindowManagerStatus.cpp      status publishing and the history
//   WindowManagerDecorations.cpp rings, badges, frame watching
//   WindowManagerMenus.cpp       the master menu, the window-action menu and their keys
//   WindowManagerDashboard.cpp   the dashboard driver

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "core/config/MosaroConfig.hpp"
#include "core/display/ConnectedDisplay.hpp"
#include "core/dispatch/Command.hpp"
#include "core/history/OperationSource.hpp"
#include "core/history/WindowOperation.hpp"
#include "core/history/WindowOperationLog.hpp"
#include "core/history/WindowOperationRecord.hpp"
#include "core/keys/KeybindingTable.hpp"
#include "core/keys/UnavailableChord.hpp"
#include "core/layout/LayoutKind.hpp"
#include "core/remote/StatusSnapshot.hpp"
#include "core/support/Direction.hpp"
#include "core/support/Geometry.hpp"
#include "core/support/WindowID.hpp"
#include "core/workspace/WorkspaceState.hpp"
#include "engine/AXWindow.hpp"
#include "engine/DisplayLayout.hpp"
#include "engine/EventTapMonitor.hpp"
#include "engine/Observable.hpp"
#include "engine/WindowRegistry.hpp"
#include "engine/overlays/FocusRingOverlay.hpp"
#include "engine/overlays/MasterBadgeController.hpp"
#include "engine/overlays/DashboardOverlay.hpp"
#include "engine/overlays/MenuOverlays.hpp"
#include "engine/overlays/Watchers.hpp"
#include "platform/Platform.hpp"

namespace mosaro {

class ConfigWatcher;
class StatusWriter;
class CommandExecutor;

// The application's own windows that commands open.
enum class WindowScene { onboarding, settings, cheatSheet, userGuide, diagnostics, macSetup, about };

class WindowManager {
public:
    // `configDirectory` holds mosaro.conf and status.json.
    explicit WindowManager(platform::Platform platform, std::filesystem::path configDirectory);
    ~WindowManager();
    WindowManager(const WindowManager&) = delete;
    WindowManager& operator=(const WindowManager&) = delete;

    // ------------------------------------------------------------ observable state
    Observable<MosaroConfig> config{MosaroConfig::defaults()};
    Observable<KeybindingTable, NotifyPolicy::onEveryWrite> bindings;
    // Bound chords that never reach Mosaro (another program holds them, or no key makes
    // them), as the keyboard last reported them.
    Observable<std::vector<UnavailableChord>> unavailableChords;
    Observable<WorkspaceState> state{WorkspaceState(10)};
    Observable<bool> isEnabled{true};
    Observable<bool> accessibilityGranted{false};
    Observable<std::optional<std::string>> lastCommand;
    Observable<std::vector<ConfigWarning>> configWarnings;
    Observable<WindowOperationLog, NotifyPolicy::onEveryWrite> history{WindowOperationLog(2000)};
    Observable<std::vector<ConnectedDisplay>> displays;
    Observable<bool> isCapturingShortcut{false};
    Observable<bool> isModifierHeld{false};

    // ------------------------------------------------------------ lifecycle
    void start();
    void stop();
    void applyEnabled(bool on);
    void perform(const Command& command, OperationSource source);
    std::string statusSummary() const;
    std::string displayLayoutSummary() const;
    bool hasStarted() const { return hasStarted_; }
    bool isActivated() const { return isActivated_; }
    // The source history records are attributed to while an operation runs.
    std::optional<OperationSource> activeSource() const { return activeSource_; }
    // Runs `operation` under `source` unless an outer operation has set one already (the
    // outermost entry point wins).
    template <typename F>
    void runUnder(OperationSource source, F&& operation) {
        SourceScope scope(*this, source);
        operation();
    }

    // ------------------------------------------------------------ displays
    void refreshDisplays();
    void observeScreenChanges();
    std::optional<std::int64_t> displayIndex(const std::optional<WindowID>& window) const;
    std::optional<std::string> displayKey(std::int64_t index) const;
    LayoutKind layoutKind(const std::optional<WindowID>& window) const;
    void switchLayout(LayoutKind kind, const std::optional<WindowID>& around, OperationSource source);
    const DisplayLayout& displayLayout() const { return displayLayout_; }

    // ------------------------------------------------------------ windows
    const WindowRegistry& registry() const { return registry_; }
    WindowRegistry& registry() { return registry_; }
    std::vector<WindowID> tileableActiveWindows() const;
    bool focus(const std::optional<WindowID>& window);
    const std::map<WindowID, Rect>& currentFrames() const { return currentFrames_; }
    std::optional<Axis> forcedSplitOverride() const { return forcedSplitOverride_; }

    // ------------------------------------------------------------ configuration
    void reload(OperationSource source);
    // Writes one setting and reloads with the source `settings`.
    void setSetting(const std::string& value, const std::string& key, const std::string& section);
    // Writes one setting without reloading (the caller reloads with its own source).
    void rewriteSetting(const std::string& value, const std::string& key, const std::string& section);
    void setDisplayLayout(std::optional<LayoutKind> kind, const std::string& displayKey, OperationSource source);
    // mosaro.conf of the configuration directory; for the user's own directory, the one in
    // the older directory while it could not be moved from there (ConfigLocation::fileInUse).
    std::filesystem::path configFile() const;
    const std::filesystem::path& configDirectory() const { return configDirectory_; }
    // The `config_editor` setting of the last load: the command that opens the file.
    const std::string& configEditorCommand() const { return configEditorCommand_; }

    // ------------------------------------------------------------ key bindings
    void saveBinding(const ResolvedBinding& binding, KeyModifiers modifiers, std::uint16_t keyCode);
    void resetBinding(const ResolvedBinding& binding);
    void setCapturingShortcut(bool capturing);
    const EventTapMonitor& eventTap() const { return eventTap_; }

    // ------------------------------------------------------------ status and history
    void clearHistory();
    void record(const WindowOperation& operation, const std::vector<WindowID>& windows,
                std::optional<std::string> detail = std::nullopt, std::optional<OperationSource> source = std::nullopt);
    const std::optional<StatusSnapshot>& lastPublishedStatus() const { return lastPublishedStatus_; }
    // Waits until every status snapshot handed to the writer is on disk (tests, quitting).
    void flushStatus();

    // ------------------------------------------------------------ overlays and decorations
    void showFocusRing(const WindowID& around);
    void hideFocusRing();
    // How often a shown focus ring asks whether the modifier that holds it up is still held.
    static constexpr double focusRingCheckInterval = 0.4;
    void toggleNewestMarker();
    void refreshNewestMarker();
    using BadgeTarget = MasterBadgeTarget;
    void updateMasterBadges(const std::vector<BadgeTarget>& targets);
    void watchDecoratedWindows();
    void repositionDecorations();
    void runBadgeGesture(const MasterBadgeGesture& gesture, const WindowID& window);
    void promotePreviouslyFocusedWindow();
    bool isFocusRingVisible() const { return isFocusRingVisible_; }
    bool isNewestMarkerVisible() const { return isNewestMarkerVisible_; }
    const std::vector<WindowID>& badgedWindows() const { return badgedWindows_; }
    const WindowFrameWatcher& frameWatcher() const { return frameWatcher_; }
    MinimizeButtonWatcher& minimizeButtonWatcher() { return minimizeButtonWatcher_; }
    bool handleOverlayKey(KeyModifiers modifiers, std::uint16_t keyCode);
    MasterMenu::Context masterMenuContext(const WindowID& window);
    void performMasterMenuEffect(const MasterMenu::Effect& effect, const WindowID& window);
    // Opens one of the application's windows (`showkeybindings`, `opensettings`); set by the
    // application to its window presenter. Unset: those commands do nothing.
    std::function<void(WindowScene)> presentWindow;
    void presentMasterMenu(const WindowID& window);
    // The usable area a menu opened from `anchor` is kept in: that of the display the anchor
    // overlaps most (else the nearest one).
    Rect menuArea(const Rect& anchor) const;
    void presentActionOverlay(const Rect& buttonFrame, platform::ElementRef window);
    void presentActionOverlayForFocusedWindow();
    void presentDashboard();
    void applyDashboardOrder(const std::vector<WindowID>& order);
    FocusRingOverlay& focusRing() { return focusRing_; }
    FocusRingOverlay& newestRing() { return newestRing_; }
    MasterBadgeController& masterBadges() { return masterBadges_; }
    MasterMenuOverlay& masterMenu() { return masterMenu_; }
    WindowActionOverlay& actionOverlay() { return actionOverlay_; }
    DashboardOverlay& dashboard() { return dashboard_; }

    platform::Platform& platform() { return platform_; }

private:
    class SourceScope {
    public:
        SourceScope(WindowManager& engine, OperationSource source) : engine_(engine), owns_(!engine.activeSource_) {
            if (owns_) engine_.activeSource_ = source;
        }
        ~SourceScope() {
            if (owns_) engine_.activeSource_.reset();
        }
        SourceScope(const SourceScope&) = delete;
        SourceScope& operator=(const SourceScope&) = delete;

    private:
        WindowManager& engine_;
        bool owns_;
    };

    // lifecycle
    void activate();
    // displays
    void scheduleDisplayRelayout();
    // After the screens changed: the floating windows that lie partly or wholly outside every
    // screen are moved onto one, and the overlays drawn for the old screens go.
    std::map<WindowID, Rect> bringFloatingWindowsOnScreen();
    void hideTransientOverlays();
    // adoption
    // `byMemo`: a window that carries a memo takes back the membership it names.
    void adopt(const std::vector<AXWindowRef>& windows, bool justAppeared, bool byMemo = true);
    // Takes a window back into the workspace, floating state and place its memo names (it
    // was managed before the window manager or this engine let go of it), as far as `rule`
    // leaves them open: a `workspace` rule names the workspace, a `float` or `tile` rule the
    // floating state. False without a memo.
    bool adoptFromMemo(AXWindow& window, const std::optional<MosaroConfig::WindowRule>& rule);
    // A window under an `ignore` rule that the engine (this run or an earlier one) managed:
    // its memo goes, and hidden by the engine, it is shown again at the frame of its mark.
    void letGo(AXWindow& window, const std::optional<Rect>& hiddenFrom);
    // Brings every managed window's memo up to date (written only where it changed).
    void writeMemos();
    WorkspaceState::InsertPosition newWindowPosition() const;
    bool applicationHasManagedWindow(const AXWindow& besides) const;
    void recordAdoption(const AXWindow& window, const std::optional<MosaroConfig::WindowRule>& rule);
    void center(const AXWindow& window);
    // supervision
    // Bumped by every start of the loop: a tick of an older loop ends it.
    std::uint64_t supervisionGeneration_ = 0;
    void startSupervision();
    // The window manager last seen running (see WindowService::windowManager); absent while
    // none runs, and then the windows keep their membership until one runs again.
    std::optional<std::uint64_t> windowManager_ = 0;
    // False while no window manager runs; on its return the desktop is taken in anew.
    bool followWindowManager();
    void scheduleSupervisionTick();
    void supervisionTick();
    void reconcile(const std::vector<AXWindowRef>& added, const std::vector<WindowID>& removed);
    void observeWorkspaceNotifications();
    // layout
    void applyLayout(std::optional<Axis> forcedSplit, bool stabilising);
    std::optional<std::int64_t> focusedIndex(const std::vector<WindowID>& within) const;
    // parking
    // `visible`: the windows to show, in any order.
    void park(std::vector<WindowID> visible);
    void restoreAllWindows();
    // After restoreAllWindows on quitting: lets the window manager settle what is in flight
    // (bounded), then writes again every frame that did not arrive and moves every window
    // left outside the screens back onto one.
    void settleRestoredWindows();
    // Whether the window sits where parking put it: at the parking spot of the current
    // screens, or still at the place it was parked at before the screens changed.
    bool isAtParkingSpot(const AXWindow& window, const Rect& frame, std::span<const Rect> screens) const;
    // Moves a parked window back to its remembered frame (brought onto a screen at a size the
    // window can use where it does not lie wholly on today's screens, see shownAgainFrame).
    // Answers the frame written (none when it has no remembered frame).
    std::optional<Rect> bringBack(const AXWindow& window, std::span<const Rect> screens);
    // The frame to show a hidden window at, from the frame it was hidden from (FrameFitting::
    // shownAgain over today's `screens`, their full frames; at least the size a new window is
    // taken in at and the window's own minimum size).
    Rect shownAgainFrame(const AXWindow& window, const Rect& hiddenFrom, std::span<const Rect> screens) const;
    // The windows restoreAllWindows showed again, with the frame each was sent to (none for
    // one only un-minimized): what settleRestoredWindows waits for.
    std::map<WindowID, std::optional<Rect>> shownAgain_;
    // Where each window parked off-screen was left (its position as read after the move).
    std::map<WindowID, Point> parkedAt_;
    // Windows the engine has just shown again (moved back from the parking spot or
    // un-minimized) and the time until which they may still read as minimized: the window
    // manager maps them a moment later, and until then a minimized read is that delay, not
    // the user minimizing the window.
    // With each, the frame it was sent to: a window manager busy animating may lose that
    // move, and the window is sent there once more when it reads shown somewhere else.
    struct Returning {
        platform::MonotonicTime until;
        std::optional<Rect> frame;
    };
    std::map<WindowID, Returning> returning_;
    void noteReturning(const WindowID& id, std::optional<Rect> frame);
    // Forgets the returning windows that are shown now (sending again a move they lost),
    // gone, or past their patience.
    void settleReturning();
    // Minimized by the user (or anyone but this engine): neither hidden with its workspace by
    // this engine nor on its way back from that.
    bool countsAsMinimized(const AXWindow& window) const;
    // Tests and benchmarks reach the engine-internal operations through this.
    friend struct LayoutTestAccess;
    // commands and movement
    void execute(const Command& command);
    void place(const WindowID& id, const AXWindow& window, const Rect& target, const Rect& previous);
    void moveFocusedWindowToEdge(Direction direction);
    std::optional<WindowID> focusOrigin();
    std::map<WindowID, Rect> navigationFrames(const std::optional<WindowID>& including) const;
    void snap(SnapPosition position);
    void moveToDisplay(bool reverse);
    void restoreFrame();
    void moveFocus(Direction direction);
    void relayout();
    // The focused window when the registry knows it.
    AXWindowRef focusedWindow() const;
    // Its `currentFrames` entry, else its frame read now (unreadable values 0).
    Rect currentFrame(const WindowID& id, const AXWindow& window) const;
    // keys
    void startEventTap();
    bool handleKey(KeyModifiers modifiers, std::uint16_t keyCode);
    void handleModifiers(KeyModifiers modifiers);
    void updateKeyInterest();
    // configuration
    void loadConfiguration(bool createIfMissing);
    // status
    void publishStatus();
    friend struct WindowManagerStatusAccess;  // tests publish and record directly
    // decorations
    void startMinimizeButtonWatcher();
    void startMasterBadgeInteraction();
    platform::Colour activeDecorationColour() const;
    platform::Colour newestDecorationColour() const;

    platform::Platform platform_;
    std::filesystem::path configDirectory_;
    DisplayLayout displayLayout_;
    WindowRegistry registry_;
    EventTapMonitor eventTap_;

    std::unique_ptr<ConfigWatcher> configWatcher_;
    std::string configEditorCommand_;
    platform::Subscription refreshTask_;
    std::vector<platform::Subscription> observers_;
    std::map<WindowID, Rect> currentFrames_;
    std::optional<Axis> forcedSplitOverride_;
    bool isActivated_ = false;
    bool hasStarted_ = false;
    platform::Subscription screenObserver_;
    platform::Subscription displayChangeTask_;
    std::optional<StatusSnapshot> lastPublishedStatus_;
    // What the last snapshot was built from, when it was built without the MCP details:
    // the versions of the values it reads and the registry's size and next identifier (a
    // window's application never changes). Equal inputs give an equal snapshot.
    std::optional<std::array<std::uint64_t, 8>> lastStatusInputs_;
    std::uint64_t writtenFramesVersion_ = 0;  // counts changes of currentFrames_
    std::optional<platform::MonotonicTime> statusDetailsReadAt_;  // titles and frames read from the windows
    std::set<WindowID> lastTiledSignature_;
    std::map<std::int64_t, std::int64_t> centeredRightCounts_;
    std::optional<WindowID> lastMaster_;
    MasterBadgeController masterBadges_{platform_.panels};
    WindowFrameWatcher frameWatcher_{platform_.windows};
    std::vector<WindowID> badgedWindows_;
    FocusRingOverlay focusRing_{"focus ring", platform_.panels, displayLayout_};
    bool isFocusRingVisible_ = false;
    platform::Subscription focusRingCheck_;
    void scheduleFocusRingCheck();
    FocusRingOverlay newestRing_{"newest ring", platform_.panels, displayLayout_};
    bool isNewestMarkerVisible_ = false;
    MinimizeButtonWatcher minimizeButtonWatcher_{platform_.windows, platform_.pointer, platform_.clock, platform_.scheduler};
    WindowActionOverlay actionOverlay_{platform_.panels, platform_.windows, platform_.pointer};
    struct SnapMemory {
        Rect frame;
        bool wasTiled = false;
    };
    std::map<WindowID, SnapMemory> framesBeforeSnap_;
    MasterMenuOverlay masterMenu_{platform_.panels, platform_.pointer};
    DashboardOverlay dashboard_{platform_.panels, platform_.capture, platform_.pointer, platform_.scheduler};
    std::optional<WindowID> previouslyFocused_;
    std::optional<OperationSource> activeSource_;
    std::map<WindowID, WindowOperationRecord::WindowReference> windowReferences_;
    std::unique_ptr<StatusWriter> statusWriter_;
    std::unique_ptr<CommandExecutor> commandExecutor_;
    // Keep the tap's key interest in step with the bindings, tiling and shortcut capture.
    std::vector<platform::Subscription> keyInterestObservers_;
    // Tasks and callbacks hold this weakly: a call that arrives after the engine is gone
    // does nothing.
    std::shared_ptr<WindowManager*> self_ = std::make_shared<WindowManager*>(this);
};

}  // namespace mosaro
