/*
 * Holds a fixed table that pairs each Command, built through its factory functions, with the
 * dispatcher and optional argument of its config form and with the description and summary texts
 * it must produce. CommandParserTests uses only the command field: it takes each command's own
 * configFields() and checks that parsing them returns the same command.
 */
#pragma once
// One sample of every command case with its expected text forms; shared by the tests of the
// command value and of the parser (which must read every canonical form back).

#include <optional>
#include <string>
#include <vector>

#include "core/dispatch/Command.hpp"

namespace mosaro::testing {

// description is the dispatcher and argument joined by one space, or the dispatcher alone when the
// argument is absent; summary is the text meant for people, in English or German as written.
struct CommandSample {
    Command command;
    std::string dispatcher;
    // std::nullopt marks commands whose config form has no argument, such as exit or the forward
    // cyclenext; it is distinct from an empty string.
    std::optional<std::string> argument;
    std::string description;
    std::string summary;
};

// Builds a fresh vector on each call, so a caller may change its copy; inline lets every test file
// include this header without clashing definitions.
inline std::vector<CommandSample> commandSamples() {
    using C = Command;
    // Several commands are written as layoutmsg with an argument (swapwithmaster, rollnext,
    // rollprev, mfact, a layout name) rather than under their alias dispatchers, and directions as
    // single letters. Fullscreen full carries the explicit argument 0, and the bottomRight summary
    // is built from title() rather than spelled out.
    return {
        {C::exec("open -a Terminal"), "exec", "open -a Terminal", "exec open -a Terminal", "Run: open -a Terminal"},
        {C::exit(), "exit", std::nullopt, "exit", "Quit Mosaro"},
        {C::reload(), "reload", std::nullopt, "reload", "Reload configuration"},
        {C::killActive(), "killactive", std::nullopt, "killactive", "Close focused window"},
        {C::toggleFloating(), "togglefloating", std::nullopt, "togglefloating", "Toggle floating"},
        {C::centerWindow(), "centerwindow", std::nullopt, "centerwindow", "Center floating window"},
        {C::fullscreen(FullscreenMode::full), "fullscreen", "0", "fullscreen 0", "Toggle fullscreen"},
        {C::fullscreen(FullscreenMode::maximize), "fullscreen", "1", "fullscreen 1", "Maximize inside gaps"},
        {C::snap(SnapPosition::left), "snap", "left", "snap left", "Fenster anordnen: Linke Hälfte"},
        {C::snap(SnapPosition::bottomRight), "snap", "bottomright", "snap bottomright",
         "Fenster anordnen: " + std::string(title(SnapPosition::bottomRight))},
        {C::moveToDisplay(false), "movetodisplay", "next", "movetodisplay next", "Fenster auf nächsten Bildschirm"},
        {C::moveToDisplay(true), "movetodisplay", "prev", "movetodisplay prev", "Fenster auf vorigen Bildschirm"},
        {C::restoreFrame(), "restoreframe", std::nullopt, "restoreframe", "Angeordnetes Fenster wiederherstellen"},
        {C::moveFocus(Direction::left), "movefocus", "l", "movefocus l", "Focus left"},
        {C::swapWindow(Direction::up), "swapwindow", "u", "swapwindow u", "Swap with up window"},
        {C::moveToEdge(Direction::right), "movetoedge", "r", "movetoedge r", "Move window to the right edge"},
        {C::moveWindow(Direction::down), "movewindow", "d", "movewindow d", "Move window down"},
        {C::cycleNext(false), "cyclenext", std::nullopt, "cyclenext", "Focus next window"},
        {C::cycleNext(true), "cyclenext", "prev", "cyclenext prev", "Focus previous window"},
        {C::swapWithMaster(), "layoutmsg", "swapwithmaster", "layoutmsg swapwithmaster",
         "Dieses Fenster zum Hauptfenster machen"},
        {C::rotateMaster(false), "layoutmsg", "rollnext", "layoutmsg rollnext", "Nächstes Fenster zum Hauptfenster machen"},
        {C::rotateMaster(true), "layoutmsg", "rollprev", "layoutmsg rollprev", "Hauptfenster rückwärts durchreichen"},
        {C::setMasterRatio(0.55), "layoutmsg", "mfact 0.55", "layoutmsg mfact 0.55", "Master-Anteil auf 0.55 setzen"},
        {C::resizeActive(20, -10), "resizeactive", "20 -10", "resizeactive 20 -10", "Resize by 20×-10 pt"},
        {C::resizeActive(-20, 0), "resizeactive", "-20 0", "resizeactive -20 0", "Resize by -20×0 pt"},
        {C::toggleSplit(), "togglesplit", std::nullopt, "togglesplit", "Toggle split orientation"},
        {C::setLayout(LayoutKind::masterLeft), "layoutmsg", "master-left", "layoutmsg master-left",
         "Switch to master-left layout"},
        {C::pseudo(), "pseudo", std::nullopt, "pseudo", "Pseudo-tile (not supported by Mosaro)"},
        {C::workspace(WorkspaceTarget::index(3)), "workspace", "3", "workspace 3", "Go to workspace 3"},
        {C::moveToWorkspace(WorkspaceTarget::relative(1)), "movetoworkspace", "e+1", "movetoworkspace e+1",
         "Move window to workspace e+1"},
        {C::moveToWorkspaceSilent(WorkspaceTarget::index(2)), "movetoworkspacesilent", "2", "movetoworkspacesilent 2",
         "Move window to workspace 2, stay here"},
        {C::workspace(WorkspaceTarget::special("magic")), "workspace", "special:magic", "workspace special:magic",
         "Go to workspace special:magic"},
        {C::toggleSpecialWorkspace("magic"), "togglespecialworkspace", "magic", "togglespecialworkspace magic",
         "Toggle scratchpad 'magic'"},
        {C::moveToSpecialWorkspace("Notes"), "movetospecialworkspace", "Notes", "movetospecialworkspace Notes",
         "Move window to scratchpad 'Notes'"},
        {C::showKeybindings(), "showkeybindings", std::nullopt, "showkeybindings", "Show keybinding cheat sheet"},
        {C::openSettings(), "opensettings", std::nullopt, "opensettings", "Open Mosaro settings"},
        {C::showWindowActions(), "windowactions", std::nullopt, "windowactions", "Fensteraktionen einblenden"},
        {C::showDashboard(), "dashboard", std::nullopt, "dashboard", "Dashboard öffnen"},
        {C::markNewestWindow(), "marknewest", std::nullopt, "marknewest", "Zuletzt geöffnetes Fenster markieren"},
    };
}

}  // namespace mosaro::testing
