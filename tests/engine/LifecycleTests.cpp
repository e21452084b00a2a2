/*
 * Tests the engine's lifecycle on the simulated desktop through EngineFixture. Making an engine
 * has no side effects, and start and stop toggle activation and the event tap and can be repeated.
 * A missing accessibility permission leaves start waiting, a default command is only logged, and
 * nested runUnder calls record the outermost source. It also checks which observables notify on
 * unchanged values and the text of the status summary.
 */
#include <gtest/gtest.h>

#include "EngineFixture.hpp"
#include "core/dispatch/CommandParser.hpp"

using namespace mosaro;
using namespace mosaro::platform;
using namespace mosaro::platform::sim;
using mosaro::testing::EngineFixture;

class LifecycleTest : public EngineFixture {};

// With a window already present, construction must schedule no timer, install no tap, write
// nothing, log nothing and leave the config directory empty, so all of that work waits for
// start().
TEST_F(LifecycleTest, ConstructionTouchesNothing) {
    desktop.addWindow(desktop.addApplication("Editor"));
    makeEngine();
    EXPECT_EQ(clock.pendingCount(), 0u);
    EXPECT_FALSE(desktop.hasTap());
    EXPECT_TRUE(desktop.writes().empty());
    EXPECT_TRUE(log.records().empty());
    EXPECT_TRUE(std::filesystem::is_empty(configDirectory));
}

TEST_F(LifecycleTest, StartActivatesOnceAndStopIsIdempotent) {
    desktop.addWindow(desktop.addApplication("Editor"));
    auto& e = makeEngine();
    e.start();
    EXPECT_TRUE(e.hasStarted());
    EXPECT_TRUE(e.isActivated());
    EXPECT_TRUE(*e.accessibilityGranted);
    // The second start must not activate again, so the activation line is still counted once.
    e.start();
    EXPECT_EQ(count("Activated \u2014 managing 1 windows."), 1u);
    e.stop();
    e.stop();
    EXPECT_FALSE(e.hasStarted());
    EXPECT_FALSE(e.isActivated());
    EXPECT_FALSE(desktop.hasTap());
    // Start-up runs again after a stop.
    e.start();
    // A count of 2 shows that stop reset the started state rather than only hiding the tap.
    EXPECT_EQ(count("Activated \u2014 managing 1 windows."), 2u);
}

TEST_F(LifecycleTest, StopIsHarmlessBeforeStart) {
    auto& e = makeEngine();
    e.stop();
    EXPECT_FALSE(e.hasStarted());
    EXPECT_TRUE(desktop.writes().empty());
}

TEST_F(LifecycleTest, WithoutPermissionStartWaits) {
    // Without trust, start still marks the engine started but leaves it unactivated, logging the
    // wait exactly once.
    desktop.setTrusted(false);
    auto& e = makeEngine();
    e.start();
    EXPECT_TRUE(e.hasStarted());
    EXPECT_FALSE(e.isActivated());
    EXPECT_EQ(count("Accessibility permission missing \u2014 waiting for it."), 1u);
}

TEST_F(LifecycleTest, PerformPseudoLogsTwoLinesAndExecutesNothing) {
    auto& e = makeEngine();
    Command pseudo;  // the default command does nothing
    e.perform(pseudo, OperationSource::keyboard);
    // The default command is still recorded as "pseudo" in lastCommand, yet nothing runs and no
    // status is published.
    EXPECT_EQ(*e.lastCommand, std::optional<std::string>("pseudo"));
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"dispatch: dispatch pseudo", "dispatch: pseudo is not supported by Mosaro \u2014 ignored."}));
    EXPECT_FALSE(e.lastPublishedStatus().has_value());
}

TEST_F(LifecycleTest, OutermostSourceWinsAndIsClearedAfterwards) {
    auto& e = makeEngine();
    // The inner keyboard source does not replace the outer one, so the record from the inner
    // applyEnabled carries masterBadge; newestFirst puts it at index 1.
    e.runUnder(OperationSource::masterBadge, [&] {
        e.runUnder(OperationSource::keyboard, [&] { e.applyEnabled(true); });
        EXPECT_EQ(e.activeSource(), std::optional<OperationSource>(OperationSource::masterBadge));
    });
    EXPECT_FALSE(e.activeSource().has_value());
    e.runUnder(OperationSource::statusMenu, [&] { e.applyEnabled(false); });
    auto records = e.history->newestFirst();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[1].source, OperationSource::masterBadge);
    EXPECT_EQ(records[0].source, OperationSource::statusMenu);
    EXPECT_EQ(records[0].operation, WindowOperation::tilingEnabled(false));
}

TEST_F(LifecycleTest, ObservablesNotifyOnlyOnChangeExceptHistory) {
    auto& e = makeEngine();
    int enabled = 0, history = 0;
    auto a = e.isEnabled.observe([&](bool) { ++enabled; });
    auto b = e.history.observe([&](const auto&) { ++history; });
    // isEnabled starts true, so only the first set(false) notifies, while each clearHistory
    // notifies even when the history is already empty.
    e.isEnabled.set(true);
    e.isEnabled.set(false);
    e.isEnabled.set(false);
    e.clearHistory();
    e.clearHistory();
    EXPECT_EQ(enabled, 1);
    EXPECT_EQ(history, 2);
}

TEST_F(LifecycleTest, StatusSummaryCountsTheActiveWorkspaceAndNamesTheGeneralLayout) {
    auto& e = makeEngine();
    EXPECT_EQ(e.statusSummary(), "0 windows \u00b7 workspace 1 \u00b7 Dwindle");
    auto one = *e.state;
    one.insert("w1", std::nullopt, false, WorkspaceState::InsertPosition::back);
    e.state.set(one);
    EXPECT_EQ(e.statusSummary(), "1 window \u00b7 workspace 1 \u00b7 Dwindle");
    auto config = *e.config;
    config.general.layout = LayoutKind::masterLeft;
    e.config.set(config);
    auto three = *e.state;
    // w1 stays on workspace 1, so the summary counts only the three windows of workspace 2, and
    // masterLeft is shown as "Master Links".
    three.switchTo(WorkspaceTarget::index(2));
    for (auto id : {"w2", "w3", "w4"}) three.insert(id, std::nullopt, false, WorkspaceState::InsertPosition::back);
    e.state.set(three);
    EXPECT_EQ(e.statusSummary(), "3 windows \u00b7 workspace 2 \u00b7 Master Links");
}
