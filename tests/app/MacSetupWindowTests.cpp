// The setup assistant on Linux: the facts gathered from the engine and the user's processes,
// the remedies (a settings page of the other platform opens nothing), and the window's pass
// revealed one row per tick of the engine's scheduler, its banner and caption texts, and
// the restart of a pass.

#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>

#include <string>
#include <vector>

#include "app/windows/MacSetupWindow.hpp"
#include "core/setup/MacSetupEvaluator.hpp"
#include "diagnostics/MacSetupInspector.hpp"
#include "engine/EngineFixture.hpp"

namespace mosaro::testing {
namespace {

using app::MacSetupWindow;

class FakeProcesses final : public ProcessSource {
public:
    std::vector<ProcessInfo> processes;
    pid_t ownProcessIdentifier() override { return 100; }
    std::optional<std::string> ownExecutablePath() override { return "/usr/bin/mosaro"; }
    std::vector<ProcessInfo> userProcesses() override { return processes; }
};

ProcessInfo process(pid_t id, std::string name) { return ProcessInfo{.id = id, .name = std::move(name)}; }

class MacSetupTest : public EngineFixture {};

TEST_F(MacSetupTest, FactsOnLinuxLeaveTheMacSettingsAbsentAndFindOtherWindowManagersByProcessName) {
    desktop.setTrusted(true);
    desktop.setLoginItemStatus(platform::LoginItemStatus::enabled);
    auto& engine = makeEngine();
    FakeProcesses processes;
    processes.processes = {process(100, "mosaro"), process(7, "bash"), process(230, "yabai"), process(231, "yabai"),
                           process(300, "mosaro"), process(0, "AeroSpace")};
    const MacSetupFacts facts = MacSetupInspector::facts(engine, processes);
    EXPECT_TRUE(facts.accessibilityGranted);
    EXPECT_FALSE(facts.eventTapRunning);  // the engine has not started: no tap
    EXPECT_EQ(facts.stageManagerEnabled, std::nullopt);
    EXPECT_EQ(facts.systemEdgeTilingEnabled, std::nullopt);
    EXPECT_EQ(facts.systemTopTilingEnabled, std::nullopt);
    EXPECT_EQ(facts.spacesSpanDisplays, std::nullopt);
    EXPECT_EQ(facts.spacesReorderByUse, std::nullopt);
    EXPECT_EQ(facts.otherWindowManagers, std::vector<std::string>{"yabai"});  // pid 0 is no process
    EXPECT_EQ(facts.mosaroInstances, 2);
    EXPECT_TRUE(facts.startsAtLogin);
    EXPECT_EQ(facts.configurationWarnings, 0);
    EXPECT_TRUE(facts.tilingEnabled);
    EXPECT_EQ(MacSetupInspector::processNames(processes),
              (std::vector<std::string>{"mosaro", "bash", "yabai", "yabai", "mosaro"}));

    // Nothing readable: still one instance (this one), nothing else running.
    processes.processes.clear();
    desktop.setTrusted(false);
    desktop.setLoginItemStatus(platform::LoginItemStatus::notRegistered);
    const MacSetupFacts empty = MacSetupInspector::facts(engine, processes);
    EXPECT_EQ(empty.mosaroInstances, 1);
    EXPECT_TRUE(empty.otherWindowManagers.empty());
    EXPECT_FALSE(empty.accessibilityGranted);
    EXPECT_FALSE(empty.startsAtLogin);
}

TEST(MacSetupRemedyActionTest, EachRemedyCallsItsActionAndSettingsPagesOfTheOtherPlatformOpenNothing) {
    struct Case {
        MacSetupRemedy remedy;
        std::string called;  // "" for nothing
    };
    for (const Case& c : {Case{MacSetupRemedy::accessibilitySettings, ""}, Case{MacSetupRemedy::desktopAndDockSettings, ""},
                          Case{MacSetupRemedy::loginItemSettings, ""}, Case{MacSetupRemedy::mosaroSettings, "settings"},
                          Case{MacSetupRemedy::configurationFile, "configuration"}, Case{MacSetupRemedy::restartMosaro, "relaunch"}}) {
        std::vector<std::string> calls;
        MacSetupRemedyAction::perform(c.remedy, {.openSettings = [&] { calls.push_back("settings"); },
                                                 .openConfigurationFile = [&] { calls.push_back("configuration"); },
                                                 .relaunch = [&] { calls.push_back("relaunch"); }});
        EXPECT_EQ(calls, c.called.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.called})
            << buttonTitle(c.remedy);
        EXPECT_EQ(MacSetupRemedyAction::opensNothingHere(c.remedy), c.called.empty());
        EXPECT_EQ(MacSetupRemedyAction::note(c.remedy).has_value(), c.called.empty());
    }
}

MacSetupFacts allGood() {
    MacSetupFacts f;
    f.accessibilityGranted = true;
    f.eventTapRunning = true;
    f.stageManagerEnabled = false;
    f.systemEdgeTilingEnabled = false;
    f.systemTopTilingEnabled = false;
    f.spacesSpanDisplays = false;
    f.spacesReorderByUse = false;
    f.mosaroInstances = 1;
    f.startsAtLogin = true;
    f.tilingEnabled = true;
    return f;
}

QString textOf(QWidget* row, const char* name) {
    auto* label = row->findChild<QLabel*>(QString::fromLatin1(name));
    return label ? label->text() : QString();
}

TEST_F(MacSetupTest, APassRevealsOneRowPerTickAndEndsWithTheHeadline) {
    auto& engine = makeEngine();
    struct Case {
        MacSetupFacts facts;
        QString headline;
    };
    MacSetupFacts oneProblem = allGood();
    oneProblem.mosaroInstances = 3;
    MacSetupFacts twoProblems = oneProblem;
    twoProblems.otherWindowManagers = {"yabai"};
    MacSetupFacts hintsOnly = allGood();
    hintsOnly.tilingEnabled = false;
    hintsOnly.configurationWarnings = 2;
    for (const Case& c : {Case{allGood(), QStringLiteral("Dein Mac ist bereit")}, Case{hintsOnly, QStringLiteral("Dein Mac ist bereit")},
                          Case{oneProblem, QStringLiteral("1 Punkt braucht Aufmerksamkeit")},
                          Case{twoProblems, QStringLiteral("2 Punkte brauchen Aufmerksamkeit")}}) {
        int gathered = 0;
        MacSetupWindow window(engine, [&] {
            ++gathered;
            return c.facts;
        });
        // Before the first pass: the idle run, finished with nothing to show.
        EXPECT_EQ(window.headlineText(), QStringLiteral("Dein Mac ist bereit"));
        EXPECT_EQ(window.captionText(), QStringLiteral("Prüfe …"));
        window.show();
        EXPECT_EQ(gathered, 1);
        for (int revealed = 0; revealed < 11; ++revealed) {
            EXPECT_EQ(window.headlineText(), QStringLiteral("Prüfe … %1 / 11").arg(revealed));
            EXPECT_EQ(window.captionText(), QStringLiteral("Prüfe …"));
            EXPECT_FALSE(window.refreshButton()->isEnabled());
            EXPECT_EQ(textOf(window.row(revealed), "detail"), QStringLiteral("wird geprüft …"));
            if (revealed + 1 < 11) {
                EXPECT_EQ(textOf(window.row(revealed + 1), "detail"), QStringLiteral("wartet"));
            }
            EXPECT_EQ(textOf(window.row(revealed), "title"), [&] { const auto l = label(window.run().kinds()[revealed]); return QString::fromUtf8(l.data(), static_cast<qsizetype>(l.size())); }());
            EXPECT_EQ(window.run().completed().size(), static_cast<std::size_t>(revealed));
            clock.advance(platform::Duration(MacSetupWindow::revealInterval));
            EXPECT_EQ(textOf(window.row(revealed), "title"), QString::fromStdString(window.run().completed().back().title));
        }
        EXPECT_EQ(gathered, 1);  // once per pass, not per row
        EXPECT_TRUE(window.run().isFinished());
        EXPECT_EQ(window.headlineText(), c.headline);
        EXPECT_TRUE(window.captionText().startsWith(QStringLiteral("Alles geprüft · ")));
        EXPECT_TRUE(window.refreshButton()->isEnabled());
    }
}

TEST_F(MacSetupTest, ReturningToTheApplicationOrRefreshingRestartsThePassAndClosingCancelsIt) {
    auto& engine = makeEngine();
    int gathered = 0;
    auto* window = new MacSetupWindow(engine, [&] {
        ++gathered;
        return allGood();
    });
    window->show();
    clock.advance(platform::Duration(0.16 * 4));
    ASSERT_EQ(window->run().completed().size(), 4u);
    window->applicationBecameActive();
    EXPECT_EQ(gathered, 2);
    EXPECT_TRUE(window->run().completed().empty());
    EXPECT_EQ(textOf(window->row(3), "detail"), QStringLiteral("wartet"));
    EXPECT_EQ(window->captionText(), QStringLiteral("Prüfe …"));
    clock.advance(platform::Duration(0.16 * 11));
    EXPECT_TRUE(window->run().isFinished());
    ASSERT_TRUE(window->refreshButton()->isEnabled());
    window->refreshButton()->click();
    EXPECT_EQ(gathered, 3);
    EXPECT_EQ(window->run().completed().size(), 0u);
    clock.advance(platform::Duration(0.16 * 2));
    delete window;  // the pass ends with the window: nothing runs on it afterwards
    clock.advance(platform::Duration(5));
    EXPECT_EQ(gathered, 3);
}

TEST_F(MacSetupTest, ARemedyOfTheOtherPlatformShowsItsButtonDisabledWithANote) {
    auto& engine = makeEngine();
    MacSetupFacts facts = allGood();
    facts.accessibilityGranted = false;  // offers the accessibility settings
    facts.configurationWarnings = 1;     // offers the configuration file
    MacSetupWindow window(engine, [&] { return facts; });
    window.show();
    clock.advance(platform::Duration(0.16 * 11));
    const auto remedyOf = [&](int row) { return window.row(row)->findChild<QPushButton*>(QStringLiteral("remedy")); };
    QPushButton* accessibility = remedyOf(0);
    ASSERT_NE(accessibility, nullptr);
    EXPECT_EQ(accessibility->text(), QStringLiteral("Bedienungshilfen öffnen"));  // no "&" to double
    EXPECT_FALSE(accessibility->isEnabled());
    EXPECT_TRUE(textOf(window.row(0), "note").contains(QStringLiteral("nur unter macOS")));
    QPushButton* configuration = remedyOf(9);
    ASSERT_NE(configuration, nullptr);
    EXPECT_EQ(configuration->text(), QStringLiteral("Konfiguration öffnen"));
    EXPECT_TRUE(configuration->isEnabled());
    EXPECT_EQ(textOf(window.row(9), "note"), QString());
    EXPECT_EQ(remedyOf(8), nullptr);  // a passed check offers nothing
}

}  // namespace
}  // namespace mosaro::testing
