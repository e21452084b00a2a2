/*
 * Gathers the facts for the setup checks on this system and maps each remedy to something the
 * application can do. `facts` reads the window manager, the keyboard tap, the login item, the
 * configuration warnings and the tiling switch from the engine. It takes the process names and the
 * Mosaro instances from the ProcessSource. The settings that exist only on the other platform are
 * fixed off. `opensNothingHere`, `note` and `perform` agree: the desktop-and-dock remedy gets a
 * note and does nothing, and each other remedy calls its matching action if that action is set.
 */
#include "diagnostics/MacSetupInspector.hpp"

#include <algorithm>

#include "core/setup/KnownWindowManagers.hpp"
#include "engine/WindowManager.hpp"

namespace mosaro {

std::vector<std::string> MacSetupInspector::processNames(ProcessSource& processes) {
    std::vector<std::string> names;
    for (const ProcessInfo& process : processes.userProcesses()) {
        // Entries without a positive id or without a name are dropped, so detection never compares
        // against an empty name.
        if (process.id > 0 && !process.name.empty()) names.push_back(process.name);
    }
    return names;
}

MacSetupFacts MacSetupInspector::facts(WindowManager& manager, ProcessSource& processes) {
    platform::Platform& platform = manager.platform();
    MacSetupFacts facts;
    // What lets Mosaro move windows here is a running window manager, not a permission.
    if (platform.windows.windowManager()) facts.windowManager = platform.windows.windowManagerName().value_or("");
    facts.eventTapRunning = manager.eventTap().isEnabled();
    // Stage Manager, the system's own edge tiling and Spaces do not exist here: they are
    // off, and their checks say so.
    facts.macOSSettingsExist = false;
    facts.stageManagerEnabled = false;
    facts.systemEdgeTilingEnabled = false;
    facts.systemTopTilingEnabled = false;
    facts.spacesSpanDisplays = false;
    facts.spacesReorderByUse = false;
    const std::vector<std::string> names = processNames(processes);
    // Detection uses the process names alone; no bundle identifiers are passed.
    facts.otherWindowManagers = KnownWindowManagers::detect({}, names);
    const auto instances = static_cast<std::int64_t>(ProcessSnapshot::mosaroProcesses(processes).size());
    // At least 1, since this process is itself an instance even when the source did not list it.
    facts.mosaroInstances = std::max<std::int64_t>(instances, 1);
    facts.startsAtLogin = platform.loginItem.status() == platform::LoginItemStatus::enabled;
    facts.configurationWarnings = static_cast<std::int64_t>(manager.configWarnings.get().size());
    facts.tilingEnabled = manager.isEnabled.get();
    return facts;
}

bool MacSetupRemedyAction::opensNothingHere(MacSetupRemedy remedy) {
    switch (remedy) {
        case MacSetupRemedy::desktopAndDockSettings: return true;
        case MacSetupRemedy::mosaroSettings:
        case MacSetupRemedy::configurationFile:
        case MacSetupRemedy::restartMosaro: return false;
    }
    // Reached only for a value outside the listed enumerators, which is treated as opening
    // nothing.
    return true;
}

std::optional<std::string_view> MacSetupRemedyAction::note(MacSetupRemedy remedy) {
    if (!opensNothingHere(remedy)) return std::nullopt;
    return "Diese Einstellung gibt es auf diesem System nicht – der Knopf öffnet nichts.";
}

void MacSetupRemedyAction::perform(MacSetupRemedy remedy, const Actions& actions) {
    // An action the application left unset is skipped instead of called.
    const auto call = [](const std::function<void()>& f) {
        if (f) f();
    };
    switch (remedy) {
        case MacSetupRemedy::mosaroSettings: call(actions.openSettings); break;
        case MacSetupRemedy::configurationFile: call(actions.openConfigurationFile); break;
        case MacSetupRemedy::restartMosaro: call(actions.relaunch); break;
        case MacSetupRemedy::desktopAndDockSettings: break;
    }
}

}  // namespace mosaro
