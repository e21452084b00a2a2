/*
 * Parameterised and single tests drive new and existing windows through a scripted desktop and
 * check how the engine adopts them: which workspace, list position and floating state each ends
 * in, what adoption records and log lines it leaves, and what frames it writes. Each test opens
 * windows, starts the engine, sets rules or layout through the fixture, then ticks so the engine
 * sees the change. RuleResolutionTest covers window rules, one case per row of ruleCases. The
 * AdoptionTest cases cover activation, re-adoption on reload, focus after adoption, and where the
 * next window enters the list.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "LayoutTestAccess.hpp"

using namespace mosaro;
using namespace mosaro::platform;
using mosaro::testing::WindowFlowFixture;
using Action = MosaroConfig::WindowRule::Action;
using Rule = MosaroConfig::WindowRule;

namespace {

// The outcome expected for the new window: centred counts as floating in the model and also
// expects a position write.
enum class Fate { tiled, floating, centred, ignored };

// One row of the rule table; the test reads each field, so a new row needs every field set, most
// conveniently through ruleCase.
struct RuleCase {
    const char* name;
    std::vector<Rule> rules;
    std::string app;         // the application of the new window
    bool sameApp;      // the new window's application has a managed window already
    bool otherFloats;  // the window managed before floats
    Fate fate;
    std::int64_t workspace;
    bool front;        // enters at the front of its workspace's list
    // The detail expected on the new window's adoption record; nullopt where no rule applied or
    // the rule that matched leaves no detail.
    std::optional<std::string> detail;
    // Whether the free-master-slot log line must appear exactly once; otherwise it must not appear
    // at all.
    bool masterLog;
};

// Builds a rule from action, match pattern and optional argument, the argument being used only by
// the workspace rule here.
Rule rule(Action action, std::string pattern, std::optional<std::string> argument = std::nullopt) {
    return Rule{action, std::move(pattern), std::move(argument)};
}

// Lets gtest print a failing case by its name instead of its bytes.
std::ostream& operator<<(std::ostream& os, const RuleCase& c) { return os << c.name; }

// Flags of a case beyond the plain one.
enum : unsigned { none = 0, sameApp = 1, otherFloats = 2, front = 4, masterLog = 8 };

// Turns the flag bits into the four booleans, so a row such as otherFloats | front | masterLog
// sets exactly those three and leaves sameApp false.
RuleCase ruleCase(const char* name, std::vector<Rule> rules, std::string app, Fate fate, std::int64_t workspace,
                  std::optional<std::string> detail, unsigned flags = none) {
    return RuleCase{name,      std::move(rules),    std::move(app),          (flags & sameApp) != 0,
                    (flags & otherFloats) != 0, fate, workspace, (flags & front) != 0, std::move(detail),
                    (flags & masterLog) != 0};
}

// Rows read with a workspace count of 10: any argument outside 1..10, a word, or no argument sends
// the window to workspace 1, while " 3 " and "+2" are read as 3 and 2.
const RuleCase ruleCases[] = {
    ruleCase("NoRule", {}, "Notes", Fate::tiled, 1, std::nullopt),
    ruleCase("Tile", {rule(Action::tile, "notes")}, "Notes", Fate::tiled, 1, "windowrule = tile, notes"),
    ruleCase("FloatIgnoresCase", {rule(Action::float_, "NOTES")}, "Notes", Fate::floating, 1,
             "windowrule = float, NOTES"),
    ruleCase("FloatIgnoresDiacritics", {rule(Action::float_, "cafe")}, "Caf\u00e9 Bar", Fate::floating, 1,
             "windowrule = float, cafe"),
    ruleCase("BlankPatternMatchesNothing", {rule(Action::float_, "  ")}, "Notes", Fate::tiled, 1, std::nullopt),
    ruleCase("IgnoreByContainment", {rule(Action::ignore, "Not")}, "Notes", Fate::ignored, 1, std::nullopt),
    ruleCase("IgnoreBeatsCentring", {rule(Action::center, "Notes"), rule(Action::ignore, "Notes")}, "Notes",
             Fate::ignored, 1, std::nullopt, sameApp),
    ruleCase("WorkspaceNumberInBlanks", {rule(Action::workspace, "Notes", " 3 ")}, "Notes", Fate::tiled, 3,
             "windowrule = workspace, Notes"),
    ruleCase("WorkspaceWithPlus", {rule(Action::workspace, "Notes", "+2")}, "Notes", Fate::tiled, 2,
             "windowrule = workspace, Notes"),
    ruleCase("WorkspaceWord", {rule(Action::workspace, "Notes", "drei")}, "Notes", Fate::tiled, 1,
             "windowrule = workspace, Notes"),
    ruleCase("WorkspaceWithoutArgument", {rule(Action::workspace, "Notes")}, "Notes", Fate::tiled, 1,
             "windowrule = workspace, Notes"),
    // The last workspace is a workspace like any other; one past it is none.
    ruleCase("WorkspaceAtCount", {rule(Action::workspace, "Notes", "10")}, "Notes", Fate::tiled, 10,
             "windowrule = workspace, Notes"),
    // A number beyond the workspaces must not leave the window in none (parked for good).
    ruleCase("WorkspaceOnePastCount", {rule(Action::workspace, "Notes", "11")}, "Notes", Fate::tiled, 1,
             "windowrule = workspace, Notes"),
    ruleCase("WorkspaceAboveCount", {rule(Action::workspace, "Notes", "42")}, "Notes", Fate::tiled, 1,
             "windowrule = workspace, Notes"),
    ruleCase("WorkspaceZero", {rule(Action::workspace, "Notes", "0")}, "Notes", Fate::tiled, 1,
             "windowrule = workspace, Notes"),
    ruleCase("WorkspaceNegative", {rule(Action::workspace, "Notes", "-1")}, "Notes", Fate::tiled, 1,
             "windowrule = workspace, Notes"),
    ruleCase("MasterTakesFreeSlot", {rule(Action::master, "Notes")}, "Notes", Fate::tiled, 1,
             "windowrule = master, Notes", otherFloats | front | masterLog),
    ruleCase("MasterBehindTiledWindow", {rule(Action::master, "Notes")}, "Notes", Fate::tiled, 1,
             "windowrule = master, Notes"),
    ruleCase("CenterForFurtherWindow", {rule(Action::center, "Notes")}, "Notes", Fate::centred, 1,
             "windowrule = center, Notes", sameApp),
    ruleCase("CenterNeedsManagedWindow", {rule(Action::center, "Notes")}, "Notes", Fate::tiled, 1, std::nullopt),
    ruleCase("CenterBeforeFloatForFurtherWindow", {rule(Action::center, "Notes"), rule(Action::float_, "Notes")},
             "Notes", Fate::centred, 1, "windowrule = center, Notes", sameApp),
    ruleCase("FloatGovernsFirstWindow", {rule(Action::center, "Notes"), rule(Action::float_, "Notes")}, "Notes",
             Fate::floating, 1, "windowrule = float, Notes"),
};

// Each row of ruleCases runs as its own test under the row's name.
class RuleResolutionTest : public WindowFlowFixture, public ::testing::WithParamInterface<RuleCase> {};

// Opens one window first so centring and master rules have something already managed to compare
// against, then opens the window under test with the rules in force.
TEST_P(RuleResolutionTest, NewWindowEntersTheModelAsItsRuleSays) {
    const RuleCase& c = GetParam();
    // With sameApp the earlier window belongs to the very process the new one opens in, since the
    // centre rule only counts a window of the same process.
    const pid_t existingApp = desktop.addApplication(c.sameApp ? c.app : "Other");
    const auto existing = open(existingApp, {0, 25, 700, 500});
    auto& e = startEngine();
    const WindowID existingId = idOf(existing);
    // Floating the earlier window empties the master slot, which is what lets a master rule put
    // the new window at the front.
    if (c.otherFloats) changeState([&](WorkspaceState& s) { s.toggleFloating(existingId); });
    // Rules are set only after the first window is managed, so only the new window is resolved
    // under them.
    configure([&](MosaroConfig& config) { config.rules = c.rules; });

    const pid_t app = c.sameApp ? existingApp : desktop.addApplication(c.app);
    const auto element = open(app, {200, 150, 600, 400});
    // Clearing writes here leaves only what this tick does to the new window to be checked.
    desktop.clearWrites();
    tick();

    // Two records are expected for a managed window: the earlier window's and the new one's.
    const auto adopted = recordsOf(WindowOperation::Kind::adopted);
    if (c.fate == Fate::ignored) {
        EXPECT_EQ(windowOf(element), nullptr);
        EXPECT_EQ(model().allManagedWindows(), std::set<WindowID>{existingId});
        EXPECT_EQ(adopted.size(), 1u);  // the window managed before
        EXPECT_TRUE(desktop.writes(element).empty());
        // The ignored window is never found again: no identifier burnt, no reconcile.
        const auto next = e.registry().nextIdentifier();
        // The count of layout log lines stands for the number of layout passes; further ticks must
        // add none for an ignored window.
        const auto passes = linesOf("layout").size();
        tick();
        tick();
        EXPECT_EQ(e.registry().nextIdentifier(), next);
        EXPECT_EQ(linesOf("layout").size(), passes);
        EXPECT_EQ(windowOf(element), nullptr);
        return;
    }

    // An unignored window must have an identifier; idOf fails the test otherwise.
    const WindowID id = idOf(element);
    EXPECT_EQ(model().workspace(id), std::optional<std::int64_t>(c.workspace));
    EXPECT_EQ(model().activeWorkspace, 1);
    // The window must sit in the list of its rule's workspace, while the active workspace stays 1
    // even when it went elsewhere.
    const auto& list = model().windowsByWorkspace.at(c.workspace);
    ASSERT_FALSE(list.empty());
    // Front only for the free-master-slot case; every other row appends at the back.
    EXPECT_EQ(c.front ? list.front() : list.back(), id);
    // Floating and centred are the two fates that put the window in the floating set.
    EXPECT_EQ(model().floating.contains(id), c.fate == Fate::floating || c.fate == Fate::centred);

    // ASSERT here because the checks below index the last record.
    ASSERT_EQ(adopted.size(), 2u);
    EXPECT_EQ(idsOf(adopted.back()), std::vector<WindowID>{id});
    EXPECT_EQ(adopted.back().detail, c.detail);
    EXPECT_EQ(adopted.back().source, OperationSource::windowAppeared);
    // The master log line names the application, so its text changes with c.app.
    EXPECT_EQ(count("windowrule master: " + c.app + " takes the free master slot"), c.masterLog ? 1u : 0u);

    if (c.fate == Fate::centred) {
        // Same size: only the position is written; centred in the usable area, origin rounded.
        EXPECT_EQ(desktop.writeKinds(element), "position");
        // The size stays 600 by 400; x is (1440 - 600) / 2 = 420 for a usable width of 1440, and
        // the y origin is rounded to a whole number.
        EXPECT_EQ(desktop.frameOf(element), (Rect{420, 263, 600, 400}));
        EXPECT_EQ(count("windowrule center: Notes " + id.rawValue + " floats centred on display 0"), 1u);
    }
    // The frame to come back to is the one after any centring.
    ASSERT_TRUE(windowOf(element)->restoreFrame.has_value());
    // Tiled windows only need a restore frame; for floating and centred ones it must equal the
    // frame on the desktop after the tick.
    if (c.fate != Fate::tiled) {
        EXPECT_EQ(*windowOf(element)->restoreFrame, desktop.frameOf(element));
    }
}

// Names each instance after its row, so filters and failures show e.g.
// Rules/RuleResolutionTest.WorkspaceZero.
INSTANTIATE_TEST_SUITE_P(Rules, RuleResolutionTest, ::testing::ValuesIn(ruleCases),
                         [](const auto& info) { return std::string(info.param.name); });

class AdoptionTest : public WindowFlowFixture {};

// Both windows exist before permission is granted, so adoption on activation treats neither as
// newly appeared even though the second shares the first's process.
TEST_F(AdoptionTest, ActivationNeverCentresAndCarriesThePermissionSource) {
    // Without the permission the engine starts but stays inactive; the first tick after trust is
    // granted activates it.
    desktop.setTrusted(false);
    const pid_t app = desktop.addApplication("Editor");
    const auto first = open(app, {0, 25, 700, 500});
    const auto second = open(app, {50, 50, 500, 400});
    auto& e = startEngine();
    configure([](MosaroConfig& c) { c.rules = {rule(Action::center, "Editor")}; });
    tick();
    EXPECT_FALSE(e.isActivated());

    desktop.setTrusted(true);
    tick();
    ASSERT_TRUE(e.isActivated());
    EXPECT_EQ(count("Accessibility permission granted \u2014 activating without a restart."), 1u);
    // Both are tiled in opening order, and no centre log line is written for the second.
    EXPECT_EQ(model().activeWindows(), (std::vector<WindowID>{idOf(first), idOf(second)}));
    EXPECT_TRUE(model().floating.empty());
    EXPECT_EQ(count("windowrule center: Editor w2 floats centred on display 0"), 0u);
    const auto adopted = recordsOf(WindowOperation::Kind::adopted);
    ASSERT_EQ(adopted.size(), 2u);
    for (const auto& r : adopted) {
        EXPECT_EQ(r.source, OperationSource::permissionGranted);
        EXPECT_EQ(r.detail, std::nullopt);
    }
    // Nothing was focused: adoption focuses the last window of the active workspace.
    EXPECT_EQ(model().focused, std::optional<WindowID>(idOf(second)));
}

// A new number of workspaces takes every window in again under the rules, but none of them
// has just appeared: a centre rule leaves an application's further windows tiled.
TEST_F(AdoptionTest, ANewWorkspaceCountReadoptsWithoutCentring) {
    // The rule comes from the file so that reload reads it again along with the new count.
    std::ofstream(configDirectory / "mosaro.conf") << "windowrule = center, Editor\n";
    const pid_t app = desktop.addApplication("Editor");
    const auto first = open(app, {0, 25, 700, 500});
    const auto second = open(app, {50, 50, 500, 400});
    auto& e = startEngine();
    ASSERT_EQ(e.config->rules.size(), 1u);
    ASSERT_TRUE(model().floating.empty());

    // Writing the setting and reloading rebuilds the workspaces, taking both windows in again with
    // settings as their source.
    e.rewriteSetting("5", "workspace_count", "general");
    e.reload(OperationSource::settings);
    ASSERT_EQ(model().workspaceCount(), 5);
    EXPECT_EQ(model().activeWindows(), (std::vector<WindowID>{idOf(first), idOf(second)}));
    EXPECT_TRUE(model().floating.empty());
    EXPECT_EQ(count("windowrule center: Editor " + idOf(second).rawValue + " floats centred on display 0"), 0u);
}

// Both windows appear within the same tick; the second still counts as a further window of an
// application already managed, so it floats centred.
TEST_F(AdoptionTest, SecondWindowOfOneRefreshFloatsCentred) {
    startEngine();
    configure([](MosaroConfig& c) { c.rules = {rule(Action::center, "Editor")}; });
    const pid_t app = desktop.addApplication("Editor");
    const auto first = open(app, {0, 25, 700, 500});
    const auto second = open(app, {0, 0, 2000, 300});  // wider than the screen
    tick();
    const WindowID a = idOf(first), b = idOf(second);
    EXPECT_EQ(model().activeWindows(), (std::vector<WindowID>{a, b}));
    EXPECT_EQ(model().floating, std::set<WindowID>{b});
    // Clamped to the area's width, so the size is written too.
    EXPECT_EQ(desktop.frameOf(second), (Rect{0, 313, 1440, 300}));
    // Position, then size after the width is clamped, then position again to centre the new size.
    EXPECT_EQ(desktop.writeKinds(second), "position,size,position");
    // The last added window takes the focus and the newest mark.
    EXPECT_EQ(model().focused, std::optional<WindowID>(b));
    EXPECT_EQ(model().newestWindow, std::optional<WindowID>(b));
}

// Two processes carry the same application name; the second one's window is its process's first,
// so the centre rule does not apply.
TEST_F(AdoptionTest, ApplicationIsRecognisedByProcessNotByName) {
    startEngine();
    configure([](MosaroConfig& c) { c.rules = {rule(Action::center, "Editor")}; });
    const pid_t one = desktop.addApplication("Editor");
    open(one, {0, 25, 700, 500});
    tick();
    // A new pid with the same name.
    const pid_t another = desktop.addApplication("Editor");  // a second instance
    const auto element = open(another, {0, 25, 700, 500});
    tick();
    EXPECT_FALSE(model().floating.contains(idOf(element)));
}

// The ignored window opens last, yet focus and the newest mark stay on the kept window.
TEST_F(AdoptionTest, IgnoredLastWindowTakesNeitherFocusNorNewestMark) {
    startEngine();
    configure([](MosaroConfig& c) { c.rules = {rule(Action::ignore, "Palette")}; });
    const auto kept = open(desktop.addApplication("Editor"));
    open(desktop.addApplication("Palette"));
    tick();
    EXPECT_EQ(model().focused, std::optional<WindowID>(idOf(kept)));
    EXPECT_EQ(model().newestWindow, std::optional<WindowID>(idOf(kept)));
}

// One expectation for the position a new window would enter at, given layout, master new status,
// pin and which window has the focus.
struct PositionCase {
    const char* name;
    LayoutKind layout;
    MasterNewStatus status;
    bool pinned;
    bool focusOnMaster;
    WorkspaceState::InsertPosition expected;
};

class NewWindowPositionTest : public WindowFlowFixture, public ::testing::WithParamInterface<PositionCase> {};

// Two windows of one application give a master and one other window, and focus picks one of them
// before the position is queried.
TEST_P(NewWindowPositionTest, FollowsTheLayoutOfTheFocusedDisplay) {
    const auto& c = GetParam();
    const pid_t app = desktop.addApplication("Editor");
    open(app);
    open(app);
    auto& e = startEngine();
    configure([&](MosaroConfig& config) {
        config.general.layout = c.layout;
        config.master.newStatus = c.status;
        config.master.pinned = c.pinned;
    });
    // Focus on the first active window counts as focus on the master; on the last as off it.
    changeState([&](WorkspaceState& s) { s.focus(c.focusOnMaster ? s.activeWindows().front() : s.activeWindows().back()); });
    EXPECT_EQ(LayoutTestAccess::newWindowPosition(e), c.expected);
}

using P = WorkspaceState::InsertPosition;
// Only master-style layouts can yield the front; a pinned master keeps it, and inherit follows
// whether the master is focused.
const PositionCase positionCases[] = {
    {"DwindleHasNoMasterSlot", LayoutKind::dwindle, MasterNewStatus::master, false, true, P::back},
    {"GridHasNoMasterSlot", LayoutKind::grid, MasterNewStatus::master, false, true, P::back},
    {"MasterNewStatusMaster", LayoutKind::master, MasterNewStatus::master, false, false, P::front},
    {"MasterNewStatusSlave", LayoutKind::master, MasterNewStatus::slave, false, true, P::back},
    {"PinnedMasterStaysFirst", LayoutKind::masterLeft, MasterNewStatus::master, true, true, P::back},
    {"InheritOnMaster", LayoutKind::centered, MasterNewStatus::inherit, false, true, P::front},
    {"InheritOffMaster", LayoutKind::masterRight, MasterNewStatus::inherit, false, false, P::back},
};

INSTANTIATE_TEST_SUITE_P(Positions, NewWindowPositionTest, ::testing::ValuesIn(positionCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The general layout alone would give the front; the display's own dwindle layout overrides it and
// gives the back.
TEST_F(AdoptionTest, DisplayOwnLayoutDecidesThePosition) {
    open(desktop.addApplication("Editor"));
    auto& e = startEngine();
    ASSERT_FALSE(e.displays->empty());
    configure([&](MosaroConfig& c) {
        c.general.layout = LayoutKind::master;
        c.master.newStatus = MasterNewStatus::master;
        // Keyed by the first display, which must exist per the ASSERT above.
        c.displayLayouts[e.displays->front().key] = LayoutKind::dwindle;
    });
    EXPECT_EQ(LayoutTestAccess::newWindowPosition(e), P::back);
}

}  // namespace
