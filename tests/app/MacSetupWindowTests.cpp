// The setup assistant on Linux: the facts gathered from the engine and the user's processes,
// the remedies (a settings page of the other platform opens nothing), and the window's pass
// revealed one row per tick of the virtual clock (and to its end on Qt's own timers), its
// banner and caption texts (the time in the program's locale), the restart of a pass, the rows about features Linux does not
// have, and the layout at the window's minimum size.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLabel>
#include <QLayout>
#include <QLocale>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <ctime>

#include <string>
#include <vector>

#include "app/QtScheduler.hpp"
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

TEST_F(MacSetupTest, FactsOnLinuxTurnTheMacSettingsOffAndFindOtherWindowManagersByProcessName) {
    desktop.setWindowManagerName("Openbox");
    desktop.setLoginItemStatus(platform::LoginItemStatus::enabled);
    auto& engine = makeEngine();
    FakeProcesses processes;
    processes.processes = {process(100, "mosaro"), process(7, "bash"), process(230, "yabai"), process(231, "yabai"),
                           process(300, "mosaro"), process(0, "AeroSpace")};
    const MacSetupFacts facts = MacSetupInspector::facts(engine, processes);
    EXPECT_EQ(facts.windowManager, "Openbox");
    EXPECT_FALSE(facts.eventTapRunning);  // the engine has not started: no tap
    EXPECT_FALSE(facts.macOSSettingsExist);
    EXPECT_EQ(facts.otherWindowManagers, std::vector<std::string>{"yabai"});  // pid 0 is no process
    EXPECT_EQ(facts.mosaroInstances, 2);
    EXPECT_TRUE(facts.startsAtLogin);
    EXPECT_EQ(facts.configurationWarnings, 0);
    EXPECT_TRUE(facts.tilingEnabled);
    EXPECT_EQ(MacSetupInspector::processNames(processes),
              (std::vector<std::string>{"mosaro", "bash", "yabai", "yabai", "mosaro"}));

    // Nothing readable: still one instance (this one), nothing else running, and no window
    // manager: the first check fails, whatever permission the process has.
    processes.processes.clear();
    desktop.setWindowManager(std::nullopt);
    desktop.setLoginItemStatus(platform::LoginItemStatus::notRegistered);
    const MacSetupFacts empty = MacSetupInspector::facts(engine, processes);
    EXPECT_EQ(empty.mosaroInstances, 1);
    EXPECT_TRUE(empty.otherWindowManagers.empty());
    EXPECT_EQ(empty.windowManager, std::nullopt);
    EXPECT_EQ(MacSetupEvaluator::check(MacSetupCheckKind::windowManager, empty).status, MacSetupStatus::problem);
    EXPECT_FALSE(empty.startsAtLogin);

    // A window manager that gives no name still runs.
    desktop.setWindowManager(7);
    desktop.setWindowManagerName(std::nullopt);
    EXPECT_EQ(MacSetupInspector::facts(engine, processes).windowManager, "");
}

TEST(MacSetupRemedyActionTest, EachRemedyCallsItsActionAndSettingsPagesOfTheOtherPlatformOpenNothing) {
    struct Case {
        MacSetupRemedy remedy;
        std::string called;  // "" for nothing
    };
    for (const Case& c : {Case{MacSetupRemedy::desktopAndDockSettings, ""}, Case{MacSetupRemedy::mosaroSettings, "settings"},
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
    f.windowManager = "Openbox";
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
    for (const Case& c : {Case{allGood(), QStringLiteral("Dein System ist bereit")}, Case{hintsOnly, QStringLiteral("Dein System ist bereit")},
                          Case{oneProblem, QStringLiteral("1 Punkt braucht Aufmerksamkeit")},
                          Case{twoProblems, QStringLiteral("2 Punkte brauchen Aufmerksamkeit")}}) {
        int gathered = 0;
        MacSetupWindow window(
            engine,
            [&] {
                ++gathered;
                return c.facts;
            },
            &clock);
        // Before the first pass: the idle run, finished with nothing to show.
        EXPECT_EQ(window.headlineText(), QStringLiteral("Dein System ist bereit"));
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

// Given no scheduler, the window paces itself on the engine's, which in the application is
// Qt's event loop: a pass reveals every row and ends, and "Erneut prüfen" runs a new one to
// its end.
TEST_F(MacSetupTest, OnTheApplicationsTimersAPassRunsToItsEndAndRefreshingRunsAnother) {
    app::QtScheduler qt;
    const auto sim = desktop.platform();
    WindowManager onQt(platform::Platform{sim.windows, sim.displays, sim.workspace, sim.keyboard, sim.pointer, sim.capture, sim.opener,
                                          sim.processes, sim.loginItem, sim.sound, sim.application, qt, qt, sim.panels},
                       configDirectory);
    int gathered = 0;
    MacSetupWindow window(onQt, [&] {
        ++gathered;
        return allGood();
    });
    const auto finished = [&] { return window.captionText().startsWith(QStringLiteral("Alles geprüft · ")); };
    window.show();
    EXPECT_FALSE(window.refreshButton()->isEnabled());
    ASSERT_TRUE(QTest::qWaitFor(finished, 30000)) << window.headlineText().toStdString();
    EXPECT_TRUE(window.run().isFinished());
    EXPECT_EQ(window.run().completed().size(), window.run().kinds().size());
    ASSERT_TRUE(window.refreshButton()->isEnabled());

    window.refreshButton()->click();
    EXPECT_EQ(gathered, 2);
    EXPECT_FALSE(finished());
    EXPECT_FALSE(window.refreshButton()->isEnabled());
    ASSERT_TRUE(QTest::qWaitFor(finished, 30000)) << window.headlineText().toStdString();
    EXPECT_TRUE(window.refreshButton()->isEnabled());
    EXPECT_EQ(gathered, 2);
}

TEST_F(MacSetupTest, ReturningToTheApplicationOrRefreshingRestartsThePassAndClosingCancelsIt) {
    auto& engine = makeEngine();
    int gathered = 0;
    auto* window = new MacSetupWindow(
        engine,
        [&] {
            ++gathered;
            return allGood();
        },
        &clock);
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
    facts.stageManagerEnabled = true;  // offers the desktop settings of the other platform
    facts.configurationWarnings = 1;   // offers the configuration file
    MacSetupWindow window(engine, [&] { return facts; }, &clock);
    window.show();
    clock.advance(platform::Duration(0.16 * 11));
    const auto remedyOf = [&](int row) { return window.row(row)->findChild<QPushButton*>(QStringLiteral("remedy")); };
    QPushButton* desktopSettings = remedyOf(3);
    ASSERT_NE(desktopSettings, nullptr);
    EXPECT_EQ(desktopSettings->text(), QStringLiteral("Schreibtisch && Dock öffnen"));  // "&" doubled: no mnemonic
    EXPECT_FALSE(desktopSettings->isEnabled());
    EXPECT_TRUE(textOf(window.row(3), "note").contains(QStringLiteral("auf diesem System nicht")));
    QPushButton* configuration = remedyOf(9);
    ASSERT_NE(configuration, nullptr);
    EXPECT_EQ(configuration->text(), QStringLiteral("Konfiguration öffnen"));
    EXPECT_TRUE(configuration->isEnabled());
    EXPECT_EQ(textOf(window.row(9), "note"), QString());
    EXPECT_FALSE(remedyOf(8)->isVisible());  // a passed check offers nothing
}

// Time enough for a pass to reveal all eleven rows.
constexpr double wholePass = MacSetupWindow::revealInterval * 11 + 0.01;

// Facts that give every kind of row at once on Linux: problems with and without buttons, long
// details and several hints.
MacSetupFacts busyLinux() {
    MacSetupFacts f;
    f.macOSSettingsExist = false;
    f.otherWindowManagers = {"bspwm", "herbstluftwm", "i3", "LeftWM", "Qtile", "spectrwm", "StumpWM", "xmonad"};
    f.mosaroInstances = 3;
    f.configurationWarnings = 12;
    return f;
}

// Lets the layouts of the window and of the scrolled list take their final geometry: the
// posted layout requests, then every layout from the top down.
void settle(QWidget& window) {
    for (int round = 0; round < 2; ++round) {
        QCoreApplication::sendPostedEvents();
        if (window.layout()) window.layout()->activate();
        for (QWidget* w : window.findChildren<QWidget*>())
            if (w->layout()) w->layout()->activate();
    }
}

// The rectangle of a widget in the coordinates of `ancestor`.
QRect within(const QWidget* widget, const QWidget* ancestor) {
    return QRect(widget->mapTo(ancestor, QPoint(0, 0)), widget->size());
}

// At its minimum size the window keeps every block apart, and the list, which scrolls, shows
// every row whole: rows one below the other, each holding its texts, button and mark side by
// side without overlap, each wrapped text as tall as its lines need.
TEST_F(MacSetupTest, AtItsMinimumSizeNoRowsOverlapAndNothingIsCut) {
    auto& engine = makeEngine();
    MacSetupWindow window(engine, busyLinux, &clock);
    window.resize(MacSetupWindow::minimumWidth, MacSetupWindow::minimumHeight);
    window.show();
    clock.advance(platform::Duration(wholePass));
    ASSERT_TRUE(window.run().isFinished());
    settle(window);
    ASSERT_EQ(window.size(), QSize(MacSetupWindow::minimumWidth, MacSetupWindow::minimumHeight));

    // The header, banner, caption, list and footnote, top to bottom, inside the window.
    QLayout* content = window.layout();
    int bottom = -1;
    for (int i = 0; i < content->count(); ++i) {
        const QRect r = content->itemAt(i)->geometry();
        if (r.isEmpty()) continue;
        EXPECT_GT(r.top(), bottom) << "block " << i;
        EXPECT_TRUE(window.rect().contains(r)) << "block " << i;
        bottom = r.bottom();
    }
    EXPECT_GE(window.listArea()->height(), 100);  // the list keeps a usable height

    QWidget* list = window.listArea()->widget();
    ASSERT_EQ(window.rowCount(), 7);
    int rowBottom = -1;
    for (int i = 0; i < window.rowCount(); ++i) {
        QWidget* row = window.row(i);
        const QRect rowRect = within(row, list);
        EXPECT_GT(rowRect.top(), rowBottom) << "row " << i;
        EXPECT_LE(rowRect.right(), window.listArea()->viewport()->width()) << "row " << i;
        rowBottom = rowRect.bottom();
        std::vector<QRect> parts;
        for (QWidget* part : row->findChildren<QWidget*>()) {
            if (!part->isVisible() || part->parentWidget() != row) continue;
            const QRect r = within(part, row);
            EXPECT_TRUE(row->rect().contains(r)) << "row " << i << " part " << part->objectName().toStdString();
            for (const QRect& other : parts) EXPECT_FALSE(r.intersects(other)) << "row " << i;
            parts.push_back(r);
        }
        for (QLabel* label : row->findChildren<QLabel*>()) {
            if (!label->isVisible()) continue;
            EXPECT_GE(label->height(), label->heightForWidth(label->width()))
                << "row " << i << ": " << label->text().toStdString();
        }
    }
    // Scrolled to the end, the last row comes into view.
    EXPECT_GE(list->height(), rowBottom);
    EXPECT_GT(window.listArea()->verticalScrollBar()->maximum(), 0);
}

// The window opens as large as its eleven rows want, but never larger than the screen.
TEST_F(MacSetupTest, OpensNoLargerThanTheScreen) {
    auto& engine = makeEngine();
    MacSetupWindow window(engine, busyLinux, &clock);
    const QSize room = window.screen()->availableGeometry().size();
    EXPECT_LE(window.width(), std::max(room.width(), MacSetupWindow::minimumWidth));
    EXPECT_LE(window.height(), std::max(room.height(), MacSetupWindow::minimumHeight));
    EXPECT_GE(window.width(), MacSetupWindow::minimumWidth);
    EXPECT_GE(window.height(), MacSetupWindow::minimumHeight);
}

// Checks of features Linux does not have are no rows at all: the count and the pass's length
// follow the seven checks that remain.
TEST_F(MacSetupTest, OnLinuxTheChecksOfMacOSFeaturesAreLeftOut) {
    auto& engine = makeEngine();
    MacSetupWindow window(engine, busyLinux, &clock);
    window.show();
    ASSERT_EQ(window.rowCount(), 7);
    EXPECT_EQ(window.headlineText(), QStringLiteral("Prüfe … 0 / 7"));
    for (const MacSetupCheckKind kind : window.run().kinds()) {
        EXPECT_NE(kind, MacSetupCheckKind::stageManager);
        EXPECT_NE(kind, MacSetupCheckKind::systemTiling);
        EXPECT_NE(kind, MacSetupCheckKind::separateSpaces);
        EXPECT_NE(kind, MacSetupCheckKind::spacesOrder);
    }
    clock.advance(platform::Duration(MacSetupWindow::revealInterval * 6 + 0.01));
    EXPECT_EQ(window.headlineText(), QStringLiteral("Prüfe … 6 / 7"));
    clock.advance(platform::Duration(MacSetupWindow::revealInterval));
    EXPECT_TRUE(window.run().isFinished());
    EXPECT_EQ(window.headlineText(), QStringLiteral("4 Punkte brauchen Aufmerksamkeit"));
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Mosaro — Einrichtung"));
}

// The time of the caption in the program's locale: 24 hours in German, 12 with the day
// period in English.
TEST_F(MacSetupTest, TheCaptionsTimeFollowsTheProgramsLocale) {
    auto& engine = makeEngine();
    // A finished pass at 14:03:27.5 local time today.
    std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    local.tm_hour = 14;
    local.tm_min = 3;
    local.tm_sec = 27;
    local.tm_isdst = -1;
    const auto finish = std::chrono::system_clock::from_time_t(std::mktime(&local)) + std::chrono::milliseconds(500);
    clock.setWallEpoch(finish - std::chrono::duration_cast<platform::WallTime::duration>(clock.now() +
                                                                                        platform::Duration(0.16 * 11)));
    const QLocale saved;
    struct Case {
        QLocale locale;
        QString caption;
    };
    for (const Case& c : {Case{QLocale(QLocale::German, QLocale::Germany), QStringLiteral("Alles geprüft · 14:03:27")},
                          Case{QLocale(QLocale::English, QLocale::UnitedStates), QStringLiteral("Alles geprüft · 2:03:27 PM")}}) {
        QLocale::setDefault(c.locale);
        MacSetupWindow window(engine, allGood, &clock);
        window.show();
        clock.advance(platform::Duration(wholePass));
        ASSERT_TRUE(window.run().isFinished());
        // ICU puts a narrow no-break space before the day period.
        EXPECT_EQ(window.captionText().replace(QChar(0x202F), QLatin1Char(' ')), c.caption) << c.locale.name().toStdString();
        clock.setWallEpoch(finish - std::chrono::duration_cast<platform::WallTime::duration>(
                                        clock.now() + platform::Duration(0.16 * 11)));
    }
    QLocale::setDefault(saved);
}

}  // namespace
}  // namespace mosaro::testing
