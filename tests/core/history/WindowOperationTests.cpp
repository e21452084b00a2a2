/*
 * Tests WindowOperation values: the German display name and symbol name of each kind, and an
 * equality and hash that look only at the payload the kind uses and treat canonically equivalent
 * command texts as one. Also tests isRecorded, which decides which commands enter the history.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/history/WindowOperation.hpp"

namespace mosaro {
namespace {

// A command operation shows Befehl followed by the command's dispatcher text and arguments, and
// cycleNext(false) shows no argument. framesChanged and tilingEnabled change their wording with
// their flag.
TEST(WindowOperation, NamesAndSymbols) {
    struct Row {
        WindowOperation operation;
        std::string displayName;
        std::string symbolName;
    };
    const std::vector<Row> rows = {
        {WindowOperation::command(Command::resizeActive(20, -10)), "Befehl resizeactive 20 -10", "command"},
        {WindowOperation::command(Command::cycleNext(false)), "Befehl cyclenext", "command"},
        {WindowOperation::framesChanged(false), "Neu angeordnet", "rectangle.3.group"},
        {WindowOperation::framesChanged(true), "Neu angeordnet (stabilisiert)", "rectangle.3.group"},
        {WindowOperation::tilingEnabled(true), "Tiling eingeschaltet", "power"},
        {WindowOperation::tilingEnabled(false), "Tiling ausgeschaltet", "power"},
        {WindowOperation::adopted(), "Aufgenommen", "plus.rectangle.on.rectangle"},
        {WindowOperation::removed(), "Entfernt", "xmark.rectangle"},
        {WindowOperation::masterChanged(), "Hauptfenster gewechselt", "crown"},
        {WindowOperation::parked(), "Weggeräumt", "tray.and.arrow.down"},
        {WindowOperation::unparked(), "Zurückgeholt", "tray.and.arrow.up"},
        {WindowOperation::focusFollowed(), "Fokus gefolgt", "scope"},
        {WindowOperation::promoted(), "Auf Hauptplatz geholt", "arrow.up.to.line"},
        {WindowOperation::reordered(), "Anordnung übernommen", "square.grid.3x2"},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(row.operation.displayName(), row.displayName);
        EXPECT_EQ(row.operation.symbolName(), row.symbolName) << row.displayName;
    }
}

TEST(WindowOperation, EqualityComparesOnlyThePayloadOfItsKind) {
    EXPECT_NE(WindowOperation::command(Command::snap(SnapPosition::left)),
              WindowOperation::command(Command::snap(SnapPosition::right)));
    EXPECT_NE(WindowOperation::framesChanged(true), WindowOperation::framesChanged(false));
    // framesChanged(true) and tilingEnabled(true) carry the same flag but differ in kind.
    EXPECT_NE(WindowOperation::framesChanged(true), WindowOperation::tilingEnabled(true));

    // A payload field the kind does not use must not make two equal operations differ.
    WindowOperation a = WindowOperation::parked();
    WindowOperation b = WindowOperation::parked();
    // parked uses no payload, so setting stabilised and executedCommand on one copy must change
    // neither equality nor hash. Hash and equality have to agree for hashed containers of
    // operations.
    b.stabilised = true;
    b.executedCommand = Command::exit();
    EXPECT_EQ(a, b);
    EXPECT_EQ(std::hash<WindowOperation>{}(a), std::hash<WindowOperation>{}(b));
    // Canonically equivalent command texts are equal, and hash alike.
    const auto composed = WindowOperation::command(Command::toggleSpecialWorkspace("caf\u00E9"));
    const auto decomposed = WindowOperation::command(Command::toggleSpecialWorkspace("cafe\u0301"));
    EXPECT_EQ(composed, decomposed);
    EXPECT_EQ(std::hash<WindowOperation>{}(composed), std::hash<WindowOperation>{}(decomposed));
}

// Commands that change windows, focus, layout or workspaces are recorded. exec, exit, reload,
// markNewestWindow and the commands that only open a panel are not.
TEST(WindowOperation, WhichCommandsAreRecorded) {
    const WorkspaceTarget two = WorkspaceTarget::index(2);
    const std::vector<std::pair<Command, bool>> rows = {
        {Command::exec("open -a Safari"), false},
        {Command::exit(), false},
        {Command::reload(), false},
        {Command::killActive(), true},
        {Command::toggleFloating(), true},
        {Command::centerWindow(), true},
        {Command::fullscreen(FullscreenMode::full), true},
        {Command::snap(SnapPosition::maximize), true},
        {Command::moveToDisplay(true), true},
        {Command::restoreFrame(), true},
        {Command::moveFocus(Direction::left), true},
        {Command::swapWindow(Direction::up), true},
        {Command::moveToEdge(Direction::right), true},
        {Command::moveWindow(Direction::down), true},
        {Command::cycleNext(false), true},
        {Command::swapWithMaster(), true},
        {Command::rotateMaster(true), true},
        {Command::setMasterRatio(0.55), true},
        {Command::resizeActive(10, 0), true},
        {Command::toggleSplit(), true},
        {Command::setLayout(LayoutKind::grid), true},
        {Command::pseudo(), true},
        {Command::workspace(two), true},
        {Command::moveToWorkspace(two), true},
        {Command::moveToWorkspaceSilent(two), true},
        {Command::toggleSpecialWorkspace("magic"), true},
        {Command::moveToSpecialWorkspace("magic"), true},
        {Command::showKeybindings(), false},
        {Command::openSettings(), false},
        {Command::showWindowActions(), false},
        {Command::showDashboard(), false},
        {Command::markNewestWindow(), false},
    };
    for (const auto& [command, recorded] : rows) {
        // Streaming the command names the failing row.
        EXPECT_EQ(WindowOperation::isRecorded(command), recorded) << command;
    }
}

}  // namespace
}  // namespace mosaro
