/*
 * Runs the engine's lifecycle and its entry points. start loads the configuration, reads the
 * displays, starts supervision and publishes a status. It activates at once only when the
 * accessibility permission is granted. activate takes in the existing windows, starts the keyboard
 * tap, watchers and workspace notifications, then lays out. stop tears all of this down and gives
 * every window back. perform runs a command under its source and then publishes the status.
 */
#include "engine/WindowManager.hpp"

#include <fmt/format.h>

#include "core/support/MosaroLog.hpp"
#include "engine/CommandExecutor.hpp"
#include "engine/ConfigWatcher.hpp"
#include "engine/StatusWriter.hpp"

namespace mosaro {

// Only the platform and directory are stored; the display layout, registry and tap are built over
// the platform's services, nothing more.
WindowManager::WindowManager(platform::Platform platform, std::filesystem::path configDirectory)
    : platform_(platform),
      configDirectory_(std::move(configDirectory)),
      displayLayout_(platform.displays),
      registry_(platform.windows),
      eventTap_(platform.keyboard, platform.windows) {}

WindowManager::~WindowManager() {
    *self_ = nullptr;
    // Nothing may call back into a half-destroyed engine.
    refreshTask_.reset();
    // These go before the tap, watcher, writer and executor, so no scheduled task or observer
    // fires into the members torn down after them.
    displayChangeTask_.reset();
    screenObserver_.reset();
    observers_.clear();
    eventTap_.stop();
    configWatcher_.reset();
    statusWriter_.reset();
    commandExecutor_.reset();
}

void WindowManager::start() {
    // A second start is a no-op until stop clears hasStarted_.
    if (hasStarted_) return;
    hasStarted_ = true;
    // The permission is read once here; without it activation is left for later.
    accessibilityGranted.set(platform_.windows.isProcessTrusted());
    loadConfiguration(true);
    refreshDisplays();
    observeScreenChanges();
    startSupervision();
    publishStatus();
    if (*accessibilityGranted) {
        // Records made while activating are attributed to startup unless an outer source is
        // already active.
        runUnder(OperationSource::startup, [&] { activate(); });
    } else {
        MosaroLog::windows.error("Accessibility permission missing \u2014 waiting for it.");
    }
}

void WindowManager::activate() {
    // Runs once per run; stop clears isActivated_ so a later start activates again.
    if (isActivated_) return;
    isActivated_ = true;
    windowManager_ = platform_.windows.windowManager();
    auto delta = registry_.refresh();
    // The windows found now already existed, so they are adopted with justAppeared false.
    adopt(delta.added, false);
    startEventTap();
    startMinimizeButtonWatcher();
    startMasterBadgeInteraction();
    observeWorkspaceNotifications();
    applyLayout(forcedSplitOverride_, false);
    MosaroLog::windows.info(fmt::format("Activated \u2014 managing {} windows.", state->allManagedWindows().size()));
}

void WindowManager::stop() {
    // Cleared first so start can run again after this stop.
    hasStarted_ = false;
    refreshTask_.reset();
    eventTap_.stop();
    configWatcher_.reset();
    isActivated_ = false;
    observers_.clear();
    screenObserver_.reset();
    displayChangeTask_.reset();
    masterBadges_.hideAll();
    hideFocusRing();
    newestRing_.orderOut();
    isNewestMarkerVisible_ = false;
    frameWatcher_.stop();
    badgedWindows_.clear();
    minimizeButtonWatcher_.stop();
    actionOverlay_.hide();
    masterMenu_.hide();
    restoreAllWindows();
    // What the registry does not know (any more) but carries the hidden mark is shown too,
    // and no window keeps a memo that would have a later run take it back.
    if (auto shown = platform_.windows.releaseWindows(); shown > 0)
        MosaroLog::windows.info(fmt::format("{} hidden window(s) the registry no longer knew shown again", shown));
    for (const auto& window : registry_.all()) window->memo.reset();
    // Must follow restoreAllWindows, which fills shownAgain_ with the windows this waits for.
    settleRestoredWindows();
    // The last published status reaches the disk and no writer thread outlives the stop;
    // a later publish starts a new one.
    statusWriter_.reset();
    // No thread keeps waiting for an `exec` child (or a background program it left holding
    // its error pipe) once the engine has stopped.
    platform_.processes.stopWatching();
}

void WindowManager::applyEnabled(bool on) {
    isEnabled.set(on);
    record(WindowOperation::tilingEnabled(on), {});
    // Disabled: no layout pass follows, so decorations go, windows are restored and the status is
    // published here.
    if (!on) {
        masterBadges_.hideAll();
        hideFocusRing();
        newestRing_.orderOut();
        isNewestMarkerVisible_ = false;
        restoreAllWindows();
        publishStatus();
        return;
    }
    auto delta = registry_.refresh();
    // Reconcile only when the refresh found windows added or removed.
    if (!delta.added.empty() || !delta.removed.empty()) reconcile(delta.added, delta.removed);
    applyLayout(forcedSplitOverride_, false);
}

void WindowManager::perform(const Command& command, OperationSource source) {
    auto text = command.description();
    lastCommand.set(text);
    MosaroLog::dispatch.info("dispatch " + text);
    // A pseudo command still becomes lastCommand and is logged, but nothing runs and no status is
    // published.
    if (command.kind == Command::Kind::pseudo) {
        MosaroLog::dispatch.error(text + " is not supported by Mosaro \u2014 ignored.");
        return;
    }
    runUnder(source, [&] { execute(command); });
    // Published after the runUnder scope ends, whatever the command changed.
    publishStatus();
}

std::string WindowManager::statusSummary() const {
    auto n = state->activeWindows().size();
    // For example, one active window gives "1 window", two give "2 windows", followed by the
    // active workspace and the layout's display name.
    return fmt::format("{} window{} \u00b7 workspace {} \u00b7 {}", n, n == 1 ? "" : "s", state->activeWorkspace,
                       displayName(config->general.layout));
}

std::string WindowManager::displayLayoutSummary() const {
    const auto& list = *displays;
    // With fewer than two displays, only the bare layout token of display 0 is returned, falling
    // back to the configuration's general layout when it has no key. Otherwise each display gives
    // "index=token", separated by single spaces.
    if (list.size() < 2) {
        auto key = displayKey(0);
        return std::string(configToken(config->layout(key ? std::optional<std::string_view>(*key) : std::nullopt)));
    }
    std::string text;
    for (const auto& d : list) {
        if (!text.empty()) text += ' ';
        text += fmt::format("{}={}", d.index, configToken(config->layout(std::string_view(d.key))));
    }
    return text;
}

}  // namespace mosaro
