/*
 * Builds the built-in binding lists for each profile kind. Each list is assembled from fixed rows
 * plus the shared workspace and layout digit rows, and the program commands come from the keybinds
 * section passed in, so the lists reflect the current settings. Modifiers and keys stay unresolved
 * text here; parsing them, and reporting any that fail, happens when the table is built. Row order
 * matters, because a later spec for the same chord replaces an earlier one in the table.
 */
#include "core/keys/KeybindingProfile.hpp"

#include <string>
#include <utility>

#include "core/layout/LayoutKind.hpp"

namespace mosaro {

namespace {

// Every profile row is marked with the profile origin and always has a note, so lists show the
// note instead of the command's summary.
KeybindingSpec spec(std::string modifiers, std::string key, Command command, std::string note) {
    return KeybindingSpec{std::move(modifiers), std::move(key), std::move(command), KeybindingSpec::Origin::profile,
                          std::move(note)};
}

// Moves the rows to the end of the list, keeping their order.
void append(std::vector<KeybindingSpec>& to, std::vector<KeybindingSpec> rows) {
    for (auto& row : rows) to.push_back(std::move(row));
}

}  // namespace

std::vector<KeybindingSpec> KeybindingProfile::specs(KeybindingProfileKind kind, const MosaroConfig::Keybinds& apps) {
    switch (kind) {
        case KeybindingProfileKind::hyprland: return hyprlandDefaults(apps);
        case KeybindingProfileKind::omarchy: return omarchyDefaults(apps);
        // Custom has no built-in rows, so only the user's own lines apply.
        case KeybindingProfileKind::custom: return {};
    }
    // Reached only for a kind value outside the enumerators; it yields an empty list, like custom.
    return {};
}

std::vector<KeybindingSpec> KeybindingProfile::workspaceDigits() {
    std::vector<KeybindingSpec> out;
    // Ten digits with two rows each give 20 specs.
    out.reserve(20);
    for (int digit = 0; digit <= 9; ++digit) {
        // The digit 0 sits after 9 on the keyboard, so it selects workspace 10; the key text stays
        // "0".
        const std::int64_t n = digit == 0 ? 10 : digit;
        const std::string key = std::to_string(digit);
        // Each digit's plain row comes just before its SHIFT row.
        out.push_back(spec("SUPER", key, Command::workspace(WorkspaceTarget::index(n)), "Workspace " + std::to_string(n)));
        out.push_back(spec("SUPER SHIFT", key, Command::moveToWorkspace(WorkspaceTarget::index(n)),
                           "Move window to workspace " + std::to_string(n)));
    }
    return out;
}

// The key is the layout's menu number written in decimal, so a layout whose number has more than
// one digit gets a key text that KeyCodeTable must know, or the table records it as a failure.
std::vector<KeybindingSpec> KeybindingProfile::layoutDigits() {
    std::vector<KeybindingSpec> out;
    // allCases supplies the order of the rows.
    for (LayoutKind layout : allCases<LayoutKind>()) {
        // For a layout with menu number 3, the row is "SUPER CTRL" + "3", with the note "Layout 3:
        // " followed by the layout's display name.
        const std::string position = std::to_string(menuNumber(layout));
        out.push_back(spec("SUPER CTRL", position, Command::setLayout(layout),
                           "Layout " + position + ": " + std::string(displayName(layout))));
    }
    return out;
}

// The modifier texts use SUPER, which stands for the configured modifier key once the table parses
// them, so the same rows follow whichever key the user selects.
std::vector<KeybindingSpec> KeybindingProfile::hyprlandDefaults(const MosaroConfig::Keybinds& apps) {
    std::vector<KeybindingSpec> out{
        spec("SUPER", "Q", Command::exec(apps.terminal), "Terminal"),
        spec("SUPER", "C", Command::killActive(), "Close active window"),
        spec("SUPER", "M", Command::exit(), "Quit Mosaro"),
        spec("SUPER", "E", Command::exec(apps.fileManager), "File manager"),
        spec("SUPER", "V", Command::toggleFloating(), "Toggle floating"),
        spec("SUPER", "R", Command::exec(apps.launcher), "App launcher"),
        spec("SUPER", "P", Command::pseudo(), "Pseudo-tile (not supported by Mosaro)"),
        spec("SUPER", "J", Command::toggleSplit(), "Toggle split orientation"),
        spec("SUPER", "left", Command::moveFocus(Direction::left), "Focus left"),
        spec("SUPER", "right", Command::moveFocus(Direction::right), "Focus right"),
        spec("SUPER", "up", Command::moveFocus(Direction::up), "Focus up"),
        spec("SUPER", "down", Command::moveFocus(Direction::down), "Focus down"),
        spec("SUPER", "S", Command::toggleSpecialWorkspace("magic"), "Scratchpad"),
        spec("SUPER SHIFT", "S", Command::moveToSpecialWorkspace("magic"), "Move window to scratchpad"),
        spec("SUPER SHIFT", "C", Command::reload(), "Reload configuration"),
        spec("SUPER SHIFT", "K", Command::showKeybindings(), "Keybinding cheat sheet"),
        spec("SUPER", "comma", Command::openSettings(), "Mosaro settings"),
        spec("SUPER", "A", Command::showWindowActions(), "Fensteraktionen"),
        spec("SUPER", "O", Command::showDashboard(), "Dashboard"),
        spec("SUPER SHIFT", "Return", Command::swapWithMaster(), "Dieses Fenster zum Hauptfenster machen"),
        spec("SUPER SHIFT", "N", Command::markNewestWindow(), "Zuletzt geöffnetes Fenster markieren"),
    };
    // The digit rows come after the fixed rows so that the documented order holds; a user line
    // with the same id removes the matching profile row during resolution.
    append(out, workspaceDigits());
    append(out, layoutDigits());
    // The resize rows change the active window by 60 along one axis only, with negative values
    // shrinking it, for example (-60, 0) narrows the width.
    append(out, {
        spec("SUPER SHIFT", "left", Command::swapWindow(Direction::left), "Swap left"),
        spec("SUPER SHIFT", "right", Command::swapWindow(Direction::right), "Swap right"),
        spec("SUPER SHIFT", "up", Command::swapWindow(Direction::up), "Swap up"),
        spec("SUPER SHIFT", "down", Command::swapWindow(Direction::down), "Swap down"),
        spec("SUPER CTRL", "left", Command::resizeActive(-60, 0), "Shrink width"),
        spec("SUPER CTRL", "right", Command::resizeActive(60, 0), "Grow width"),
        spec("SUPER CTRL", "up", Command::resizeActive(0, -60), "Shrink height"),
        spec("SUPER CTRL", "down", Command::resizeActive(0, 60), "Grow height"),
    });
    // There are 21 fixed rows, 20 workspace rows, one row per layout and 8 swap and resize rows.
    return out;
}

// Unlike the Hyprland rows, the activity monitor and lock screen run fixed command lines that the
// keybinds section cannot change.
std::vector<KeybindingSpec> KeybindingProfile::omarchyDefaults(const MosaroConfig::Keybinds& apps) {
    // Key texts such as "SPACE", "TAB" and "ESCAPE" are upper-case while others are not; ids
    // upper-case the key, so both forms match user lines.
    std::vector<KeybindingSpec> out{
        spec("SUPER", "Return", Command::exec(apps.terminal), "Terminal"),
        spec("SUPER", "B", Command::exec(apps.browser), "Browser"),
        spec("SUPER", "F", Command::exec(apps.fileManager), "File manager"),
        spec("SUPER", "N", Command::exec(apps.editor), "Editor"),
        spec("SUPER", "M", Command::exec(apps.music), "Music"),
        spec("SUPER", "T", Command::exec("x-terminal-emulator -e top"), "Activity monitor"),
        spec("SUPER", "SPACE", Command::exec(apps.launcher), "App launcher"),
        spec("SUPER", "W", Command::killActive(), "Close active window"),
        spec("SUPER", "V", Command::toggleFloating(), "Toggle floating"),
        spec("SUPER", "J", Command::toggleSplit(), "Toggle split orientation"),
        spec("SUPER", "P", Command::pseudo(), "Pseudo-tile (not supported by Mosaro)"),
        spec("SUPER SHIFT", "F", Command::fullscreen(FullscreenMode::full), "Fullscreen"),
        spec("SUPER", "C", Command::centerWindow(), "Center floating window"),
        spec("SUPER", "left", Command::moveFocus(Direction::left), "Focus left"),
        spec("SUPER", "right", Command::moveFocus(Direction::right), "Focus right"),
        spec("SUPER", "up", Command::moveFocus(Direction::up), "Focus up"),
        spec("SUPER", "down", Command::moveFocus(Direction::down), "Focus down"),
        spec("SUPER SHIFT", "left", Command::swapWindow(Direction::left), "Swap left"),
        spec("SUPER SHIFT", "right", Command::swapWindow(Direction::right), "Swap right"),
        spec("SUPER SHIFT", "up", Command::swapWindow(Direction::up), "Swap up"),
        spec("SUPER SHIFT", "down", Command::swapWindow(Direction::down), "Swap down"),
        spec("SUPER CTRL", "left", Command::resizeActive(-60, 0), "Shrink width"),
        spec("SUPER CTRL", "right", Command::resizeActive(60, 0), "Grow width"),
        spec("SUPER CTRL", "up", Command::resizeActive(0, -60), "Shrink height"),
        spec("SUPER CTRL", "down", Command::resizeActive(0, 60), "Grow height"),
        spec("SUPER", "TAB", Command::workspace(WorkspaceTarget::relative(1)), "Next workspace"),
        spec("SUPER SHIFT", "TAB", Command::workspace(WorkspaceTarget::relative(-1)), "Previous workspace"),
        spec("SUPER", "S", Command::toggleSpecialWorkspace("magic"), "Scratchpad"),
        spec("SUPER SHIFT", "S", Command::moveToSpecialWorkspace("magic"), "Move window to scratchpad"),
        spec("SUPER", "K", Command::showKeybindings(), "Keybinding cheat sheet"),
        spec("SUPER", "comma", Command::openSettings(), "Mosaro settings"),
        spec("SUPER", "ESCAPE", Command::exec("xdg-screensaver lock"), "Lock screen"),
        spec("SUPER SHIFT", "C", Command::reload(), "Reload configuration"),
        spec("SUPER SHIFT", "Q", Command::exit(), "Quit Mosaro"),
        spec("SUPER SHIFT", "Return", Command::swapWithMaster(), "Dieses Fenster zum Hauptfenster machen"),
        spec("SUPER SHIFT", "N", Command::markNewestWindow(), "Zuletzt geöffnetes Fenster markieren"),
        spec("SUPER", "A", Command::showWindowActions(), "Fensteraktionen"),
        spec("SUPER", "O", Command::showDashboard(), "Dashboard"),
    };
    // The digit rows come last here, with no swap or resize rows after them, because those are
    // already among the fixed rows.
    append(out, workspaceDigits());
    append(out, layoutDigits());
    return out;
}

}  // namespace mosaro
