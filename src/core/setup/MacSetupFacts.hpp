#pragma once
// What the application found out about this system for the setup checks. An optional system
// setting is absent when it could not be read; the evaluator then assumes macOS's default.
// Where the system has none of macOS's desktop features (`macOSSettingsExist` false: Linux)
// those facts are off and their checks say the feature does not exist here.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace mosaro {

struct MacSetupFacts {
    // The window manager that carries out Mosaro's moves and resizes (on X11 the EWMH window
    // manager whose check window is alive): the name it gives itself, empty when it gives
    // none; absent while none runs.
    std::optional<std::string> windowManager;
    // The keyboard event tap exists and is enabled.
    bool eventTapRunning = false;
    std::optional<bool> stageManagerEnabled;
    // Dragging a window to the left or right screen edge tiles it.
    std::optional<bool> systemEdgeTilingEnabled;
    // Dragging a window to the menu bar tiles it.
    std::optional<bool> systemTopTilingEnabled;
    // All displays share one Space (separate Spaces per display are off).
    std::optional<bool> spacesSpanDisplays;
    // Spaces are rearranged by most recent use.
    std::optional<bool> spacesReorderByUse;
    // Names of other window managers found running (KnownWindowManagers::detect).
    std::vector<std::string> otherWindowManagers;
    std::int64_t mosaroInstances = 0;
    bool startsAtLogin = false;
    std::int64_t configurationWarnings = 0;
    bool tilingEnabled = false;
    // Stage Manager, the system's own edge tiling and Spaces exist on this system.
    bool macOSSettingsExist = true;

    bool operator==(const MacSetupFacts&) const = default;
};

}  // namespace mosaro
