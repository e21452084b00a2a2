#pragma once
// The facts of the setup checks, gathered from the engine and from this system, and the
// remedies the checks offer. The macOS features some checks were written for (Stage
// Manager, the system's own tiling, the arrangement of Spaces) do not exist on Linux: those
// facts are off and their checks say the feature does not exist here. What lets Mosaro move
// windows here is the EWMH window manager that runs, not a permission. Other (tiling) window
// managers are found by the names of the user's processes (there are no bundle identifiers here);
// Mosaro's instances are those on this process's X display. Qt-free: the application
// carries the remedies out through `Actions`.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/setup/MacSetupCheck.hpp"
#include "core/setup/MacSetupFacts.hpp"
#include "diagnostics/ProcessSnapshot.hpp"

namespace mosaro {

class WindowManager;

struct MacSetupInspector {
    // Every fact, read afresh: the running window manager and its name from the engine's
    // platform, the keyboard tap from the engine, the instances and process names from `processes`, the login item, the
    // configuration warnings and the tiling switch from the engine.
    static MacSetupFacts facts(WindowManager& manager, ProcessSource& processes);
    // The names of the user's processes, in the order the system lists them, duplicates kept.
    static std::vector<std::string> processNames(ProcessSource& processes);
};

struct MacSetupRemedyAction {
    // What the application does for a remedy.
    struct Actions {
        std::function<void()> openSettings;           // Mosaro's settings window
        std::function<void()> openConfigurationFile;  // mosaro.conf in the user's editor
        std::function<void()> relaunch;               // quit and start again
    };

    // A remedy that names a page of the other platform's system settings: its button is
    // shown but there is nothing to open here.
    static bool opensNothingHere(MacSetupRemedy remedy);
    // The German note a row shows beside such a button; absent for the others.
    static std::optional<std::string_view> note(MacSetupRemedy remedy);
    // Carries the remedy out; a remedy that opens nothing here does nothing.
    static void perform(MacSetupRemedy remedy, const Actions& actions);
};

}  // namespace mosaro
