/*
 * Runs each command the window manager performs against a fixed two-display scene and checks what
 * it leaves on the simulated desktop, in the workspace model and in the operation history. Each
 * test builds a fresh CommandScene and may change its focus or model state first. It then calls
 * run, which performs the command with keyboard as its source, and inspects frames, write kinds,
 * log lines and records. History is read oldest first, so record 0 is the command's own record and
 * later records are expected to come from the layout pass. Commands that edit settings are checked
 * by reading mosaro.conf back from the scene's temporary root.
 */
#include <gtest/gtest.h>

#include <functional>
#include <limits>

#include "CommandScene.hpp"
#include "core/support/FileIO.hpp"
#include "core/support/Numbers.hpp"

using namespace mosaro;
using namespace mosaro::platform;
using namespace mosaro::platform::sim;
using mosaro::testing::CommandScene;

namespace {

using Kind = SimWrite::Kind;

// Records a command may leave besides its own: those of the layout pass it starts.
bool isLayoutRecord(const WindowOperation& operation) {
    using K = WindowOperation::Kind;
    // These four kinds are the only ones the two table tests accept after the command record; any
    // other kind fails them and is printed.
    return operation.kind == K::framesChanged || operation.kind == K::masterChanged || operation.kind == K::parked ||
           operation.kind == K::unparked;
}

// Used where only the tail of the write sequence is fixed, because a layout pass may write to the
// same element before it.
bool endsWith(const std::string& text, const std::string& tail) { return text.ends_with(tail); }

// Turns string literals into WindowIDs so expected window orders compare directly with
// activeWindows().
std::vector<WindowID> ids(std::initializer_list<const char*> list) {
    std::vector<WindowID> out;
    for (auto* id : list) out.emplace_back(id);
    return out;
}

// A table row: the command to run, an optional focus override applied before it, and the row's own
// checks.
struct Row {
    Command command;
    const char* focus;  // the focused window when it is not w1
    // Runs after the command and before the history checks that every row shares.
    std::function<void(CommandScene&)> check;
};

}  // namespace

// One row per branch: what the command does on the scene, and whether the history kept it
// (before it ran, with the focused window).
TEST(CommandExecution, EveryBranchOnTheScene) {
    // Captured by reference both by the presentWindow hook and by the checks of the
    // showKeybindings and openSettings rows; it is reset before each row so an earlier
    // presentation cannot satisfy a later row.
    std::optional<WindowScene> presented;
    const std::vector<Row> rows = {
        {Command::exec("echo hi"), nullptr,
         [](CommandScene& s) {
             // exec goes through the login shell: program /bin/zsh with "-l", "-c" and the whole
             // command string as one argument.
             ASSERT_EQ(s.desktop.childrenRun().size(), 1u);
             EXPECT_EQ(s.desktop.childrenRun()[0].program, "/bin/zsh");
             EXPECT_EQ(s.desktop.childrenRun()[0].arguments, (std::vector<std::string>{"-l", "-c", "echo hi"}));
         }},
        {Command::fullscreen(FullscreenMode::maximize), nullptr,
         [](CommandScene& s) {
             // Maximize writes position, size, position and leaves w1 inset by 12 on every side of
             // display A: 1000 − 2·12 = 976 wide and 800 − 2·12 = 776 high.
             EXPECT_EQ(s.e().state->fullscreen, std::optional<WindowID>("w1"));
             EXPECT_EQ(s.desktop.writeKinds(s.e1), "position,size,position");
             EXPECT_EQ(s.desktop.frameOf(s.e1), (Rect{12, 12, 976, 776}));
         }},
        {Command::fullscreen(FullscreenMode::full), nullptr,
         [](CommandScene& s) {
             EXPECT_EQ(s.e().state->fullscreen, std::optional<WindowID>("w1"));
             // Full mode covers display A's whole frame with no inset.
             EXPECT_EQ(s.desktop.frameOf(s.e1), (Rect{0, 0, 1000, 800}));
         }},
        {Command::snap(SnapPosition::left), nullptr,
         [](CommandScene& s) {
             // The desktop frame and the engine's currentFrames agree, the snapped window joins
             // the floating set, and the log prints coordinates with one decimal.
             EXPECT_EQ(s.desktop.frameOf(s.e1), (Rect{12, 12, 485, 776}));
             EXPECT_EQ(s.e().currentFrames().at("w1"), (Rect{12, 12, 485, 776}));
             EXPECT_TRUE(s.e().state->floating.contains("w1"));
             EXPECT_TRUE(s.logged("snap left: Editor \u2192 (12.0, 12.0, 485.0, 776.0) on display 0"));
         }},
        {Command::moveToDisplay(false), nullptr,
         [](CommandScene& s) {
             // w1's frame (0, 0, 500, 800) reappears at display B's origin (1000, 0) with the same
             // size, and the moved window becomes floating.
             EXPECT_EQ(s.desktop.frameOf(s.e1), (Rect{1000, 0, 500, 800}));
             EXPECT_TRUE(s.e().state->floating.contains("w1"));
         }},
        {Command::moveFocus(Direction::right), nullptr,
         [](CommandScene& s) {
             // w2 at x = 500 is w1's right neighbour; focusing it writes raise then main, and the
             // log counts three frames, so the floating w3 is among them.
             EXPECT_EQ(s.e().state->focused, std::optional<WindowID>("w2"));
             EXPECT_EQ(s.desktop.writeKinds(s.e2), "raise,main");
             EXPECT_TRUE(s.logged("movefocus from w1 among 3 frames"));
         }},
        {Command::swapWindow(Direction::right), nullptr,
         [](CommandScene& s) {
             // No layout pass has put any window into `currentFrames`: no neighbour.
             EXPECT_EQ(s.e().state->activeWindows(), ids({"w1", "w2", "w3"}));
             EXPECT_TRUE(s.desktop.writes().empty());
         }},
        {Command::moveWindow(Direction::right), nullptr,
         [](CommandScene& s) { EXPECT_EQ(s.e().state->activeWindows(), ids({"w1", "w2", "w3"})); }},
        {Command::moveToEdge(Direction::right), nullptr,
         [](CommandScene& s) {
             // w1 passes the tiled w2 but not the floating w3, and its writes end by raising it
             // and making it main again.
             EXPECT_EQ(s.e().state->activeWindows(), ids({"w2", "w1", "w3"}));
             EXPECT_TRUE(s.logged("movetoedge r: Editor"));
             EXPECT_TRUE(endsWith(s.desktop.writeKinds(s.e1), "raise,main"));
         }},
        {Command::moveToEdge(Direction::up), nullptr,
         [](CommandScene& s) {
             // Only left and right have an outer edge, so up only logs and leaves the order as it
             // was.
             EXPECT_TRUE(s.logged("movetoedge: only left and right have an outer edge"));
             EXPECT_EQ(s.e().state->activeWindows(), ids({"w1", "w2", "w3"}));
         }},
        {Command::cycleNext(false), nullptr,
         [](CommandScene& s) {
             // Cycling forward from w1 lands on w2, with the same raise-and-main writes as
             // moveFocus.
             EXPECT_EQ(s.e().state->focused, std::optional<WindowID>("w2"));
             EXPECT_EQ(s.desktop.writeKinds(s.e2), "raise,main");
         }},
        {Command::cycleNext(true), nullptr,
         [](CommandScene& s) { EXPECT_EQ(s.e().state->focused, std::optional<WindowID>("w3")); }},
        {Command::rotateMaster(false), nullptr,
         [](CommandScene& s) {
             // The floating w3 keeps its place.
             EXPECT_EQ(s.e().state->activeWindows(), ids({"w2", "w1", "w3"}));
             // Only w1 and w2 are tiled, so they swap; the absence of the "fewer than two" log
             // shows the rotation really ran.
             EXPECT_FALSE(s.logged("rotatemaster: fewer than two tiled windows"));
         }},
        {Command::resizeActive(-10000, -10000), nullptr,
         [](CommandScene& s) {
             // Deltas far below zero are clamped to 160 × 120 with a single size write, and the
             // origin stays at 0, 0.
             EXPECT_EQ(s.desktop.writeKinds(s.e1), "size");
             // The scene's engine has no layout pass yet, so w1 keeps its desktop origin (0, 0);
             // 500 + 30 = 530 and 800 − 20 = 780.
             EXPECT_EQ(s.desktop.frameOf(s.e1), (Rect{0, 0, 160, 120}));
         }},
        {Command::resizeActive(30, -20), nullptr,
         [](CommandScene& s) { EXPECT_EQ(s.desktop.frameOf(s.e1), (Rect{0, 0, 530, 780})); }},
        {Command::workspace(WorkspaceTarget::index(2)), nullptr,
         [](CommandScene& s) {
             // Workspace 2 holds no windows, so after the switch nothing is focused.
             EXPECT_EQ(s.e().state->activeWorkspace, 2);
             EXPECT_EQ(s.e().state->focused, std::nullopt);
         }},
        {Command::workspace(WorkspaceTarget::index(1)), nullptr,
         [](CommandScene& s) {
             // Already active: nothing changes, nothing is raised.
             EXPECT_EQ(s.e().state->activeWorkspace, 1);
             EXPECT_TRUE(s.desktop.writes().empty());
         }},
        {Command::moveToWorkspace(WorkspaceTarget::index(2)), nullptr,
         [](CommandScene& s) {
             // Moving follows the window: workspace 2 becomes active and w1 stays focused there.
             EXPECT_EQ(s.e().state->activeWorkspace, 2);
             EXPECT_EQ(s.e().state->workspace("w1"), std::optional<std::int64_t>(2));
             EXPECT_EQ(s.e().state->focused, std::optional<WindowID>("w1"));
         }},
        {Command::moveToWorkspaceSilent(WorkspaceTarget::index(2)), nullptr,
         [](CommandScene& s) {
             // The silent variant moves w1 to workspace 2 but keeps workspace 1 active.
             EXPECT_EQ(s.e().state->activeWorkspace, 1);
             EXPECT_EQ(s.e().state->workspace("w1"), std::optional<std::int64_t>(2));
         }},
        {Command::toggleSpecialWorkspace("scratch"), nullptr,
         [](CommandScene& s) { EXPECT_EQ(s.e().state->visibleSpecial, std::optional<std::string>("scratch")); }},
        {Command::moveToSpecialWorkspace("scratch"), nullptr,
         [](CommandScene& s) { EXPECT_EQ(s.e().state->specialWorkspaces.at("scratch"), ids({"w1"})); }},
        {Command::exit(), nullptr,
         [](CommandScene& s) {
             // exit asks the desktop to terminate once, stops watching once and leaves the engine
             // not started.
             EXPECT_EQ(s.desktop.terminationRequests(), 1);
             EXPECT_EQ(s.desktop.stopWatchingCalls(), 1);
             EXPECT_FALSE(s.e().hasStarted());
         }},
        {Command::killActive(), nullptr,
         [](CommandScene& s) {
             // killActive closes w1 on the desktop and drops it from the model and the registry;
             // records[1] is its removal record, the one non-layout record that the loop below
             // lets through.
             EXPECT_FALSE(s.desktop.exists(s.e1));
             EXPECT_FALSE(s.e().state->allManagedWindows().contains("w1"));
             EXPECT_FALSE(s.e().registry().contains("w1"));
             auto records = s.records();
             ASSERT_GE(records.size(), 2u);
             EXPECT_EQ(records[1].operation, WindowOperation::removed());
             EXPECT_EQ(records[1].detail, std::optional<std::string>("vom Befehl geschlossen"));
             ASSERT_EQ(records[1].windows.size(), 1u);
             EXPECT_EQ(records[1].windows[0].id, WindowID("w1"));
         }},
        {Command::toggleFloating(), nullptr,
         [](CommandScene& s) { EXPECT_TRUE(s.e().state->floating.contains("w1")); }},
        {Command::centerWindow(), nullptr,
         [](CommandScene& s) {
             // Centering writes only the position: x = (1000 − 500) / 2 = 250; y stays 0 because
             // the 800-high window fills the display.
             EXPECT_EQ(s.desktop.writeKinds(s.e1), "position");
             EXPECT_EQ(s.desktop.frameOf(s.e1), (Rect{250, 0, 500, 800}));
         }},
        {Command::restoreFrame(), nullptr,
         [](CommandScene& s) {
             // Never snapped or moved: nothing to go back to.
             EXPECT_TRUE(s.desktop.writes().empty());
         }},
        {Command::swapWithMaster(), "w2",
         [](CommandScene& s) { EXPECT_EQ(s.e().state->activeWindows(), ids({"w2", "w1", "w3"})); }},
        {Command::toggleSplit(), nullptr,
         [](CommandScene& s) { EXPECT_EQ(s.e().forcedSplitOverride(), std::optional<Axis>(Axis::horizontal)); }},
        {Command::showKeybindings(), nullptr,
         [&](CommandScene&) { EXPECT_EQ(presented, std::optional<WindowScene>(WindowScene::cheatSheet)); }},
        {Command::openSettings(), nullptr,
         [&](CommandScene&) { EXPECT_EQ(presented, std::optional<WindowScene>(WindowScene::settings)); }},
        {Command::reload(), nullptr, [](CommandScene&) {}},
        {Command::showWindowActions(), nullptr, [](CommandScene&) {}},
        {Command::showDashboard(), nullptr, [](CommandScene&) {}},
        {Command::markNewestWindow(), nullptr, [](CommandScene&) {}},
    };
    // Each row gets a fresh scene, so no row sees another row's focus, writes, log or history.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.command.description());
        CommandScene s;
        presented.reset();
        // The hook is installed before run so that presenting commands reach `presented` and not
        // the engine's own presenter.
        s.e().presentWindow = [&](WindowScene scene) { presented = scene; };
        if (row.focus) s.focus(row.focus);
        s.run(row.command);
        row.check(s);
        auto records = s.records();
        // A recorded command leaves record 0 naming itself, with keyboard as source and the
        // focused window (w1 unless the row overrides it); an unrecorded one must leave an empty
        // history, layout records included.
        if (WindowOperation::isRecorded(row.command)) {
            ASSERT_FALSE(records.empty());
            EXPECT_EQ(records[0].operation, WindowOperation::command(row.command));
            EXPECT_EQ(records[0].source, OperationSource::keyboard);
            ASSERT_EQ(records[0].windows.size(), 1u);
            EXPECT_EQ(records[0].windows[0].id, WindowID(row.focus ? row.focus : "w1"));
        } else {
            EXPECT_TRUE(records.empty());
        }
        // Record 0 was checked above, so every later record must be a layout record, apart from
        // killActive's removal at index 1.
        for (std::size_t i = 1; i < records.size(); ++i) {
            if (row.command.kind == Command::Kind::killActive && i == 1) continue;
            EXPECT_TRUE(isLayoutRecord(records[i].operation)) << "unexpected record " << records[i].operation;
        }
    }
}

// A focus that names a window the desktop no longer has, and no focus at all: every command
// takes its "nothing to do" path. Nothing crashes and the history holds the command records
// alone.
TEST(CommandExecution, MissingWindowsTakeTheNothingToDoPaths) {
    // All commands run in this order on one scene, so they affect one another: rotateMaster(true)
    // reorders the tiled windows before moveFocus runs.
    const std::vector<Command> commands = {
        Command::fullscreen(FullscreenMode::full), Command::snap(SnapPosition::topLeft), Command::moveToDisplay(true),
        Command::swapWindow(Direction::left),       Command::moveToEdge(Direction::left), Command::rotateMaster(true),
        Command::resizeActive(10, 10),              Command::killActive(),                Command::toggleFloating(),
        Command::centerWindow(),                    Command::restoreFrame(),              Command::swapWithMaster(),
        Command::moveToWorkspace(WorkspaceTarget::index(3)),
        // Last: without a model focus it starts from a window and focuses on.
        Command::moveFocus(Direction::left),
    };
    // Two cases: w1 is closed on the desktop while the model still focuses it, or the model has no
    // focus at all.
    for (bool closed : {true, false}) {
        SCOPED_TRACE(closed ? "focused window closed" : "nothing focused");
        CommandScene s;
        if (closed) {
            // Only the simulated desktop loses the window; model and registry are left as built.
            s.desktop.closeWindow(s.e1);
        } else {
            // The state is copied, changed and set back as a whole, the pattern this file uses for
            // every model change.
            auto state = *s.e().state;
            state.focus(std::nullopt);
            s.e().state.set(state);
        }
        for (const auto& command : commands) s.run(command);
        std::size_t commandRecords = 0;
        for (const auto& record : s.records()) {
            if (record.operation.kind == WindowOperation::Kind::command) ++commandRecords;
            else EXPECT_TRUE(isLayoutRecord(record.operation)) << "unexpected record " << record.operation;
        }
        // Every command in the list leaves exactly one command record, even when it finds nothing
        // to act on.
        EXPECT_EQ(commandRecords, commands.size());
        if (!closed) {
            // From the first tiled window (rotated to w2 by then).
            EXPECT_TRUE(s.logged("movefocus from w2 among 3 frames"));
        }
    }
}

TEST(CommandExecution, FullscreenTwiceClearsTheMark) {
    CommandScene s;
    s.run(Command::fullscreen(FullscreenMode::maximize));
    EXPECT_EQ(s.e().state->fullscreen, std::optional<WindowID>("w1"));
    EXPECT_EQ(s.desktop.frameOf(s.e1), (Rect{12, 12, 976, 776}));
    // A second maximize on the same window toggles the mark off.
    s.run(Command::fullscreen(FullscreenMode::maximize));
    // The window goes back to its tile through the layout pass.
    EXPECT_EQ(s.e().state->fullscreen, std::nullopt);
}

TEST(CommandExecution, ToggleSplitAlternatesFromNoOverride) {
    CommandScene s;
    std::vector<std::optional<Axis>> seen;
    for (int i = 0; i < 3; ++i) {
        s.run(Command::toggleSplit());
        seen.push_back(s.e().forcedSplitOverride());
    }
    // With no override at the start, the first toggle gives horizontal and each later toggle
    // alternates.
    EXPECT_EQ(seen, (std::vector<std::optional<Axis>>{Axis::horizontal, Axis::vertical, Axis::horizontal}));
}

TEST(CommandExecution, RotateMasterWithOneTiledWindowLogs) {
    CommandScene s;
    auto state = *s.e().state;
    // w3 is already floating, so making w2 floating leaves w1 as the only tiled window.
    state.floating.insert("w2");
    s.e().state.set(state);
    s.run(Command::rotateMaster(false));
    EXPECT_TRUE(s.logged("rotatemaster: fewer than two tiled windows"));
    EXPECT_EQ(s.e().state->activeWindows(), ids({"w1", "w2", "w3"}));
}

TEST(CommandExecution, CycleNextWithoutFocusGoesToTheFirstWindow) {
    CommandScene s;
    auto state = *s.e().state;
    state.focus(std::nullopt);
    s.e().state.set(state);
    // Without a focus, cycling starts at the first window, w1, and not at the one after it.
    s.run(Command::cycleNext(false));
    EXPECT_EQ(s.e().state->focused, std::optional<WindowID>("w1"));
}

TEST(CommandExecution, KillActiveWhoseCloseButtonFailsKeepsTheWindow) {
    CommandScene s;
    auto pid = s.desktop.addApplication("Stubborn");
    SimWindowSpec spec = SimWindowSpec::at(Rect{0, 0, 400, 400});
    // With no close button the desktop cannot close the window, so killActive has nothing it can
    // press.
    spec.hasCloseButton = false;
    auto element = s.desktop.addWindow(pid, spec);
    // The registry is refreshed so the new element gets an id before it is put into the model.
    s.e().registry().refresh();
    auto id = s.e().registry().window(element)->id();
    auto state = *s.e().state;
    state.insert(id, std::nullopt, true, WorkspaceState::InsertPosition::back);
    s.e().state.set(state);
    s.run(Command::killActive());
    EXPECT_TRUE(s.e().state->allManagedWindows().contains(id));
    EXPECT_TRUE(s.e().registry().contains(id));
    // Only the command record remains; no removal record follows a close that failed.
    ASSERT_EQ(s.records().size(), 1u);
    EXPECT_EQ(s.records()[0].operation, WindowOperation::command(Command::killActive()));
}

TEST(CommandExecution, ExitStopsOnceAndAStopAfterwardsIsHarmless) {
    CommandScene s;
    // Starting enables the event tap, which the asserts after exit expect to be off again.
    s.e().start();
    ASSERT_TRUE(s.desktop.tapEnabled());
    s.run(Command::exit());
    EXPECT_FALSE(s.e().hasStarted());
    EXPECT_FALSE(s.e().isActivated());
    EXPECT_FALSE(s.desktop.tapEnabled());
    EXPECT_EQ(s.desktop.terminationRequests(), 1);
    // A second stop after exit must not ask the desktop to terminate again.
    s.e().stop();  // the application's own termination path
    EXPECT_EQ(s.desktop.terminationRequests(), 1);
}

// The ratio is written into the file, clamped to 0.1…0.9, and the reload takes it in.
TEST(CommandExecution, SetMasterRatioWritesAClampedRatio) {
    // Below 0.1, above 0.9, NaN and −1e300 all give 0.1 or 0.9, and 0.62 is kept; each token is
    // looked for in the file and also parsed to compare with the reloaded ratio.
    const std::pair<double, const char*> cases[] = {
        {0.05, "0.1"}, {1.5, "0.9"}, {0.62, "0.62"}, {std::numeric_limits<double>::quiet_NaN(), "0.1"}, {-1e300, "0.1"}};
    for (const auto& [ratio, token] : cases) {
        SCOPED_TRACE(token);
        CommandScene s;
        s.run(Command::setMasterRatio(ratio));
        auto text = fileio::readFile(s.root / "mosaro.conf");
        ASSERT_TRUE(text.has_value());
        EXPECT_NE(text->find(std::string("    mfact = ") + token + "\n"), std::string::npos);
        EXPECT_EQ(s.e().config->master.ratio, *numbers::parseDouble(token));
    }
}

TEST(CommandExecution, SetLayoutRewritesTheGeneralLayout) {
    CommandScene s;
    // LayoutKind::masterRight is written as the token master-right and reloaded into
    // general.layout.
    s.run(Command::setLayout(LayoutKind::masterRight));
    EXPECT_EQ(s.e().config->general.layout, LayoutKind::masterRight);
    auto text = fileio::readFile(s.root / "mosaro.conf");
    ASSERT_TRUE(text.has_value());
    EXPECT_NE(text->find("    layout = master-right\n"), std::string::npos);
}
