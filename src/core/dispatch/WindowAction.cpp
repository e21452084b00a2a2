/*
 * Describes each entry of the per-window action menu: its German title, its system symbol name,
 * the Command it runs, and whether it opens a submenu, is destructive or is enabled. The menu
 * always lists every action. disabledWindowActions derives the greyed-out subset from isEnabled,
 * so the enablement rules live in one place.
 */
#include "core/dispatch/WindowAction.hpp"

namespace mosaro {

std::string_view title(WindowAction action) {
    switch (action) {
        case WindowAction::swapWithMaster: return "Zum Hauptfenster machen";
        case WindowAction::swapWithAbove: return "Mit Fenster darüber tauschen";
        case WindowAction::moveToLeftSide: return "Ganz nach links";
        case WindowAction::moveToRightSide: return "Ganz nach rechts";
        case WindowAction::toggleFloating: return "Schwebend / gekachelt";
        case WindowAction::fullscreen: return "Vollbild";
        case WindowAction::arrange: return "Anordnen";
        case WindowAction::nextWorkspace: return "Auf nächste Arbeitsfläche";
        case WindowAction::previousWorkspace: return "Auf vorige Arbeitsfläche";
        case WindowAction::closeWindow: return "Fenster schließen";
    }
    return {};
}

std::string_view systemImage(WindowAction action) {
    switch (action) {
        case WindowAction::swapWithMaster: return "rectangle.lefthalf.inset.filled";
        case WindowAction::swapWithAbove: return "arrow.up.arrow.down";
        case WindowAction::moveToLeftSide: return "arrow.left.to.line";
        case WindowAction::moveToRightSide: return "arrow.right.to.line";
        case WindowAction::toggleFloating: return "macwindow.on.rectangle";
        case WindowAction::fullscreen: return "arrow.up.left.and.arrow.down.right";
        case WindowAction::arrange: return "rectangle.split.2x2";
        case WindowAction::nextWorkspace: return "arrow.right.square";
        case WindowAction::previousWorkspace: return "arrow.left.square";
        case WindowAction::closeWindow: return "xmark.circle";
    }
    return {};
}

// Arrange runs centerWindow. The two workspace actions move the window one workspace forward or
// back through relative targets of +1 and -1.
Command command(WindowAction action) {
    switch (action) {
        case WindowAction::swapWithMaster: return Command::swapWithMaster();
        case WindowAction::swapWithAbove: return Command::swapWindow(Direction::up);
        case WindowAction::moveToLeftSide: return Command::moveToEdge(Direction::left);
        case WindowAction::moveToRightSide: return Command::moveToEdge(Direction::right);
        case WindowAction::toggleFloating: return Command::toggleFloating();
        case WindowAction::fullscreen: return Command::fullscreen(FullscreenMode::full);
        case WindowAction::arrange: return Command::centerWindow();
        case WindowAction::nextWorkspace: return Command::moveToWorkspace(WorkspaceTarget::relative(1));
        case WindowAction::previousWorkspace: return Command::moveToWorkspace(WorkspaceTarget::relative(-1));
        case WindowAction::closeWindow: return Command::killActive();
    }
    // Fallback for a value outside the enumerators; every named action returns above.
    return Command::pseudo();
}

bool isSubmenu(WindowAction action) { return action == WindowAction::arrange; }

bool isDestructive(WindowAction action) { return action == WindowAction::closeWindow; }

bool isEnabled(WindowAction action, LayoutKind layout, bool isMaster) {
    // Only swapWithMaster can be disabled. It needs a layout with a master slot and a window that
    // is not already master, so the entry is greyed out on the master itself.
    if (action != WindowAction::swapWithMaster) return true;
    return hasMasterSlot(layout) && !isMaster;
}

std::vector<WindowAction> windowActionEntries(LayoutKind /*layout*/, bool /*isMaster*/) {
    // Both parameters are ignored. Every action is listed in allCases order, and disabled ones
    // stay visible.
    const auto all = allCases<WindowAction>();
    return {all.begin(), all.end()};
}

std::set<WindowAction> disabledWindowActions(LayoutKind layout, bool isMaster) {
    // Ordered by enum value. Since isEnabled rejects only swapWithMaster, the set holds at most
    // that one action.
    std::set<WindowAction> disabled;
    for (WindowAction action : allCases<WindowAction>()) {
        if (!isEnabled(action, layout, isMaster)) disabled.insert(action);
    }
    return disabled;
}

}  // namespace mosaro
