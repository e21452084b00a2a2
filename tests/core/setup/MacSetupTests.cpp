/*
 * Checks the setup diagnosis. MacSetupEvaluator turns a MacSetupFacts record into a list of
 * checks, each with a kind, a status, a German title and detail, and an optional remedy, and folds
 * the list into an overall status and a headline. MacSetupRun reveals a finished list one check at
 * a time, in list order, and reports an overall status only once every check is shown. When
 * macOSSettingsExist is false, the checks about those settings drop out of the list.
 * KnownWindowManagers matches process lists against a catalogue of rival tiling window managers.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/setup/KnownWindowManagers.hpp"
#include "core/setup/MacSetupEvaluator.hpp"
#include "core/setup/MacSetupRun.hpp"

namespace mosaro {
namespace {

using Kind = MacSetupCheckKind;
using Status = MacSetupStatus;
using Remedy = MacSetupRemedy;

// A Mac that is ready; the optional system settings are unreadable.
MacSetupFacts readyFacts() {
    // Each test starts from this record and changes one fact, so a failing case points at a single
    // rule.
    MacSetupFacts f;
    f.windowManager = "Openbox";
    f.eventTapRunning = true;
    f.mosaroInstances = 1;
    f.startsAtLogin = true;
    f.configurationWarnings = 0;
    f.tilingEnabled = true;
    return f;
}

TEST(MacSetupEvaluator, UnreadableSettingsTakeTheirDefaults) {
    const std::vector<MacSetupCheck> checks = MacSetupEvaluator::checks(readyFacts());
    // Eleven checks come back, one for each kind in allCases order, even when some facts are
    // unknown.
    ASSERT_EQ(checks.size(), 11u);
    for (std::size_t i = 0; i < checks.size(); ++i) {
        EXPECT_EQ(checks[i].kind, allCases<Kind>()[i]);
        // Unread system tiling and space ordering give hints; every other check passes.
        const bool isHint = checks[i].kind == Kind::systemTiling || checks[i].kind == Kind::spacesOrder;
        EXPECT_EQ(checks[i].status, isHint ? Status::hint : Status::ok) << checks[i];
    }
    // checks[4] is the system tiling check; with both of its settings unread, it names both the
    // screen edge and the menu bar.
    EXPECT_EQ(checks[4].detail,
              "Ein Fenster, das du an den Rand und an die Menüleiste ziehst, ordnet macOS selbst an und Mosaro setzt "
              "es danach zurück.");
    // The overall status is the most severe one, a hint here, yet the headline reads as ready
    // because it counts problems only.
    EXPECT_EQ(MacSetupEvaluator::overallStatus(checks), Status::hint);
    EXPECT_EQ(MacSetupEvaluator::headline(checks), "Dein System ist bereit");
}

// On Linux the macOS desktop features do not exist, and the checks about them are left out of
// the list: the rest keep their order, and a check asked for alone neither passes nor fails.
TEST(MacSetupEvaluator, WithoutMacOSSettingsTheirChecksAreLeftOut) {
    // Runs once with edge tiling off and once with it on, to show the setting is not consulted
    // when macOSSettingsExist is false.
    for (const bool edgeTiling : {false, true}) {
        MacSetupFacts facts = readyFacts();
        facts.macOSSettingsExist = false;
        facts.stageManagerEnabled = false;
        facts.systemEdgeTilingEnabled = edgeTiling;  // even a stray value changes nothing
        facts.systemTopTilingEnabled = false;
        facts.spacesSpanDisplays = false;
        facts.spacesReorderByUse = std::nullopt;
        const std::vector<MacSetupCheck> checks = MacSetupEvaluator::checks(facts);
        std::vector<Kind> kinds;
        for (const MacSetupCheck& c : checks) {
            kinds.push_back(c.kind);
            EXPECT_EQ(c.status, Status::ok) << c;
            EXPECT_EQ(c.title.find("macOS"), std::string::npos) << c;
            EXPECT_EQ(c.detail.find("macOS"), std::string::npos) << c;
        }
        // Four kinds are gone: stage manager, system tiling, separate spaces and spaces order. The
        // other seven keep their relative order.
        EXPECT_EQ(kinds, (std::vector<Kind>{Kind::windowManager, Kind::eventTap, Kind::tilingActive, Kind::otherWindowManagers,
                                            Kind::singleInstance, Kind::configuration, Kind::loginItem}));
        // Asked for directly, a dropped kind yields notApplicable with a Linux text and no remedy.
        EXPECT_EQ(MacSetupEvaluator::check(Kind::stageManager, facts),
                  (MacSetupCheck{Kind::stageManager, Status::notApplicable, "Stage Manager", "Gibt es unter Linux nicht",
                                 std::nullopt}));
        EXPECT_EQ(MacSetupEvaluator::headline(checks), "Dein System ist bereit");
        // The run is built from the shortened list, so its progress counts 7 rather than 11.
        MacSetupRun run(checks);
        EXPECT_EQ(run.progressText(), "0 / 7");
        // advance returns false once nothing is left, and that ends this empty loop.
        while (run.advance()) {
        }
        EXPECT_EQ(run.progressText(), "7 / 7");
        EXPECT_EQ(run.overallStatus(), Status::ok);
    }
}

// One row of the rule table: a label for the failure message, the kind to evaluate, a change
// applied to readyFacts, and the exact check expected.
struct CheckCase {
    const char* what;
    Kind kind;
    // The capture-less lambdas in the table convert to this plain function pointer.
    void (*change)(MacSetupFacts&);
    MacSetupCheck expected;
};

TEST(MacSetupEvaluator, RulesGiveExactTexts) {
    // An empty window-manager name gives a generic title, while no window manager at all is a
    // problem. The keyboard check ignores the window manager, and zero instances count as one. The
    // warning title switches between singular and plural by count. System tiling names only the
    // setting that is on and is ok only when both are off. Rival names are listed comma-separated
    // in the order given.
    const std::vector<CheckCase> cases = {
        // What lets Mosaro move windows on X11 is a running window manager: the check fails
        // without one, names the one that runs, and gives the remedy.
        {"no window manager", Kind::windowManager, [](MacSetupFacts& f) { f.windowManager.reset(); },
         {Kind::windowManager, Status::problem, "Kein Fenstermanager läuft",
          "Ohne EWMH-Fenstermanager kann Mosaro kein Fenster bewegen. Starte den Fenstermanager deiner Arbeitsumgebung "
          "(oder starte ihn neu); sobald er läuft, ordnet Mosaro die Fenster wieder an.",
          std::nullopt}},
        {"window manager running", Kind::windowManager, [](MacSetupFacts&) {},
         {Kind::windowManager, Status::ok, "Fenstermanager läuft: Openbox", "Mosaro kann deine Fenster bewegen.",
          std::nullopt}},
        {"window manager without a name", Kind::windowManager, [](MacSetupFacts& f) { f.windowManager = ""; },
         {Kind::windowManager, Status::ok, "Ein Fenstermanager läuft", "Mosaro kann deine Fenster bewegen.",
          std::nullopt}},
        // The keyboard does not wait for the window manager.
        {"tap missing without a window manager",
         Kind::eventTap,
         [](MacSetupFacts& f) {
             f.windowManager.reset();
             f.eventTapRunning = false;
         },
         {Kind::eventTap, Status::problem, "Tastenkürzel kommen nicht an",
          "Der Tastatur-Abgriff fehlt. Er wird nur beim Start angelegt.", Remedy::restartMosaro}},
        {"tap running without a window manager", Kind::eventTap, [](MacSetupFacts& f) { f.windowManager.reset(); },
         {Kind::eventTap, Status::ok, "Tastenkürzel kommen an", "Der Tastatur-Abgriff läuft.", std::nullopt}},
        {"tiling off", Kind::tilingActive, [](MacSetupFacts& f) { f.tilingEnabled = false; },
         {Kind::tilingActive, Status::hint, "Tiling ist ausgeschaltet",
          "Im Menü unter „Tiling aktiv“ wieder einschalten.", std::nullopt}},
        {"stage manager on", Kind::stageManager, [](MacSetupFacts& f) { f.stageManagerEnabled = true; },
         {Kind::stageManager, Status::problem, "Stage Manager ist an",
          "Stage Manager verkleinert und stapelt Fenster — das Layout wird ständig überschrieben.",
          Remedy::desktopAndDockSettings}},
        {"only edge tiling",
         Kind::systemTiling,
         [](MacSetupFacts& f) { f.systemTopTilingEnabled = false; },
         {Kind::systemTiling, Status::hint, "macOS-Kacheln ist an",
          "Ein Fenster, das du an den linken oder rechten Rand ziehst, ordnet macOS selbst an und Mosaro setzt es "
          "danach zurück.",
          Remedy::desktopAndDockSettings}},
        {"only top tiling",
         Kind::systemTiling,
         [](MacSetupFacts& f) { f.systemEdgeTilingEnabled = false; },
         {Kind::systemTiling, Status::hint, "macOS-Kacheln ist an",
          "Ein Fenster, das du an die Menüleiste ziehst, ordnet macOS selbst an und Mosaro setzt es danach zurück.",
          Remedy::desktopAndDockSettings}},
        {"system tiling off",
         Kind::systemTiling,
         [](MacSetupFacts& f) {
             f.systemEdgeTilingEnabled = false;
             f.systemTopTilingEnabled = false;
         },
         {Kind::systemTiling, Status::ok, "macOS-Kacheln ist aus", "Nur Mosaro ordnet Fenster beim Ziehen an.",
          std::nullopt}},
        {"spaces span displays", Kind::separateSpaces, [](MacSetupFacts& f) { f.spacesSpanDisplays = true; },
         {Kind::separateSpaces, Status::problem, "Bildschirme teilen sich einen Space",
          "„Bildschirme verwenden verschiedene Spaces“ ist aus — Fenster und Menüleiste wandern zwischen den "
          "Bildschirmen.",
          Remedy::desktopAndDockSettings}},
        {"spaces keep order", Kind::spacesOrder, [](MacSetupFacts& f) { f.spacesReorderByUse = false; },
         {Kind::spacesOrder, Status::ok, "Spaces bleiben in Reihenfolge", "macOS sortiert deine Spaces nicht um.",
          std::nullopt}},
        {"other window managers", Kind::otherWindowManagers,
         [](MacSetupFacts& f) { f.otherWindowManagers = {"Moom", "yabai"}; },
         {Kind::otherWindowManagers, Status::problem, "Anderer kachelnder Fenstermanager läuft: Moom, yabai",
          "Zwei kachelnde Fenstermanager machen sich gegenseitig rückgängig — Fenster springen. Einen davon beenden.",
          std::nullopt}},
        // The desktop's own window manager is no rival: the check speaks of tiling ones only.
        {"no other tiling window manager", Kind::otherWindowManagers, [](MacSetupFacts&) {},
         {Kind::otherWindowManagers, Status::ok, "Kein anderer kachelnder Fenstermanager läuft",
          "Nur Mosaro ordnet deine Fenster an.", std::nullopt}},
        {"two instances", Kind::singleInstance, [](MacSetupFacts& f) { f.mosaroInstances = 2; },
         {Kind::singleInstance, Status::problem, "Mosaro läuft 2-mal",
          "Mehrere Instanzen streiten sich um dieselben Fenster. Alle bis auf eine beenden.", std::nullopt}},
        {"no instance counts as one", Kind::singleInstance, [](MacSetupFacts& f) { f.mosaroInstances = 0; },
         {Kind::singleInstance, Status::ok, "Mosaro läuft genau einmal",
          "Keine zweite Instanz streitet um die Fenster.", std::nullopt}},
        {"one warning", Kind::configuration, [](MacSetupFacts& f) { f.configurationWarnings = 1; },
         {Kind::configuration, Status::hint, "1 Konfigurationswarnung",
          "Fehlerhafte Zeilen werden übergangen; der Rest gilt.", Remedy::configurationFile}},
        {"twelve warnings", Kind::configuration, [](MacSetupFacts& f) { f.configurationWarnings = 12; },
         {Kind::configuration, Status::hint, "12 Konfigurationswarnungen",
          "Fehlerhafte Zeilen werden übergangen; der Rest gilt.", Remedy::configurationFile}},
        {"no login item", Kind::loginItem, [](MacSetupFacts& f) { f.startsAtLogin = false; },
         {Kind::loginItem, Status::hint, "Startet nicht bei der Anmeldung",
          "„Bei Anmeldung starten“ in Einstellungen › Allgemein einschalten, damit nach einem Neustart sofort "
          "gekachelt wird.",
          Remedy::mosaroSettings}},
    };
    // Each case starts from fresh ready facts, so no change carries into the next case.
    for (const auto& c : cases) {
        MacSetupFacts facts = readyFacts();
        c.change(facts);
        EXPECT_EQ(MacSetupEvaluator::check(c.kind, facts), c.expected) << c.what;
    }
}

TEST(MacSetupEvaluator, HeadlineCountsProblemsOnly) {
    // Only the status varies between these checks, so the cases isolate how statuses are counted.
    auto withStatuses = [](std::vector<Status> statuses) {
        std::vector<MacSetupCheck> checks;
        for (Status s : statuses) checks.push_back({Kind::windowManager, s, "", "", std::nullopt});
        return checks;
    };
    struct Case {
        std::vector<Status> statuses;
        std::string headline;
        Status overall;
    };
    // An empty list is ok and reads as ready, and notApplicable ranks below ok. The headline
    // counts problems only, singular for one and plural otherwise, and ignores hints.
    const std::vector<Case> cases = {
        {{}, "Dein System ist bereit", Status::ok},
        {{Status::hint, Status::hint}, "Dein System ist bereit", Status::hint},
        {{Status::notApplicable, Status::ok}, "Dein System ist bereit", Status::ok},
        {{Status::hint, Status::problem, Status::hint, Status::hint, Status::hint}, "1 Punkt braucht Aufmerksamkeit",
         Status::problem},
        {{Status::problem, Status::ok, Status::problem, Status::problem}, "3 Punkte brauchen Aufmerksamkeit",
         Status::problem},
    };
    for (const auto& c : cases) {
        const auto checks = withStatuses(c.statuses);
        EXPECT_EQ(MacSetupEvaluator::headline(checks), c.headline);
        EXPECT_EQ(MacSetupEvaluator::overallStatus(checks), c.overall);
    }
}

TEST(MacSetupVocabulary, StatusOrderMarksAndTokens) {
    // Statuses order by severity, which matches overallStatus returning the most severe status in
    // the cases above.
    EXPECT_LT(Status::notApplicable, Status::ok);
    EXPECT_LT(Status::ok, Status::hint);
    EXPECT_LT(Status::hint, Status::problem);
    struct Case {
        Status status;
        bool passed;
        bool failed;
        std::string_view mark;
    };
    // A hint still counts as passed and shares the ok mark; notApplicable is neither passed nor
    // failed and gets a dash.
    for (const Case& c : {Case{Status::notApplicable, false, false, "–"}, Case{Status::ok, true, false, "✅"},
                          Case{Status::hint, true, false, "✅"}, Case{Status::problem, false, true, "❌"}}) {
        EXPECT_EQ(isPassed(c.status), c.passed) << c.status;
        EXPECT_EQ(isFailed(c.status), c.failed) << c.status;
        EXPECT_EQ(mark(c.status), c.mark) << c.status;
    }
    // Tokens are the enum names and match only in their exact letter case.
    EXPECT_EQ(fromToken<Status>("problem"), Status::problem);
    EXPECT_EQ(fromToken<Status>("Problem"), std::nullopt);
    EXPECT_EQ(fromToken<Remedy>("restartMosaro"), Remedy::restartMosaro);
    EXPECT_EQ(buttonTitle(Remedy::desktopAndDockSettings), "Schreibtisch & Dock öffnen");
    EXPECT_EQ(fromToken<Kind>("otherWindowManagers"), Kind::otherWindowManagers);
    EXPECT_EQ(label(Kind::separateSpaces), "Spaces je Bildschirm");
}

TEST(MacSetupRun, RevealsChecksOneAtATime) {
    const std::vector<MacSetupCheck> checks = MacSetupEvaluator::checks(readyFacts());
    MacSetupRun run(checks);
    EXPECT_EQ(run.progressText(), "0 / 11");
    // Checks are revealed in list order; after three advances, the fourth kind is current.
    EXPECT_EQ(run.current(), Kind::windowManager);
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(run.advance());
    EXPECT_EQ(run.progressText(), "3 / 11");
    EXPECT_EQ(run.current(), Kind::stageManager);
    // The overall status stays unknown until every check has been revealed.
    EXPECT_EQ(run.overallStatus(), std::nullopt);
    EXPECT_EQ(run.result(Kind::tilingActive), checks[2]);
    // result gives a check only once that check has been revealed.
    EXPECT_EQ(run.result(Kind::stageManager), std::nullopt);
    for (int i = 0; i < 8; ++i) run.advance();
    EXPECT_TRUE(run.isFinished());
    EXPECT_EQ(run.current(), std::nullopt);
    EXPECT_EQ(run.overallStatus(), Status::hint);
    // A copy taken once the run is finished shows that a further advance returns false and changes
    // nothing.
    const MacSetupRun finished = run;
    EXPECT_FALSE(run.advance());
    EXPECT_EQ(run, finished);
    EXPECT_EQ(run.completed(), checks);

    // The idle run has no checks. It counts as finished, shows 0 / 0 and reports ok, as the
    // evaluator does for an empty list.
    const MacSetupRun idle = MacSetupRun::idle();
    EXPECT_TRUE(idle.isFinished());
    EXPECT_EQ(idle.progressText(), "0 / 0");
    EXPECT_EQ(idle.overallStatus(), Status::ok);
    EXPECT_EQ(idle.current(), std::nullopt);
}

// detect looks up bundle identifiers regardless of letter case but matches process names only
// exactly. It returns each display name once, in byte order, so capitalised names come first.
TEST(KnownWindowManagers, DetectMatchesBundlesWithoutCaseAndExecutablesExactly) {
    struct Case {
        std::vector<std::string> bundles;
        std::vector<std::string> executables;
        std::vector<std::string> found;
    };
    // Two bundle identifiers of one entry give a single name. An executable that differs only in
    // case, or carries a suffix, does not match. An identifier placed in the other list matches
    // nothing. One process name is listed as the kernel keeps it, cut to its first 15 characters.
    const std::vector<Case> cases = {
        {{}, {}, {}},
        {{"COM.KNOLLSOFT.RECTANGLE"}, {}, {"Rectangle"}},
        {{}, {"Yabai"}, {}},
        {{}, {"yabai"}, {"yabai"}},
        {{"com.manytricks.Moom", "com.manytricks.moom-setapp"}, {}, {"Moom"}},
        {{"com.knollsoft.Hookshot", "com.knollsoft.Rectangle"}, {}, {"Rectangle", "Rectangle Pro"}},
        {{"bobko.aerospace", "com.apple.finder"}, {"AeroSpace", "yabai"}, {"AeroSpace", "yabai"}},
        {{"com.mrkai77.loop", "com.mizage.direct.divvy", "co.highlyopinionated.swish"}, {"Lasso"},
         {"Divvy", "Loop", "Swish"}},
        {{"yabai"}, {"com.knollsoft.Rectangle"}, {}},  // each list is matched only against its own column
        // The tiling window managers of X11, by the process name the kernel lists.
        {{}, {"bash", "i3", "openbox"}, {"i3"}},
        {{}, {"I3", "i3bar", "i3wm"}, {}},
        {{}, {"xmonad-x86_64-l", "bspwm", "qtile", "leftwm", "herbstluftwm"},
         {"LeftWM", "Qtile", "bspwm", "herbstluftwm", "xmonad"}},
        {{"i3"}, {}, {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(KnownWindowManagers::detect(c.bundles, c.executables), c.found);
    }
    // all() keeps catalogue order rather than sorting by name, since detect's sorted results put
    // other names before this first entry.
    EXPECT_EQ(KnownWindowManagers::all().front().name, "Rectangle");
}

}  // namespace
}  // namespace mosaro
