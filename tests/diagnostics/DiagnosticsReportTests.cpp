/*
 * Checks how DiagnosticsCollector builds a diagnostics report from a running engine over the
 * simulated desktop together with three fakes (process list, display hardware, system facts), and
 * the pure text helpers it and LinuxSystemFacts use: durations, whole numbers, install paths,
 * process identifiers and the operating-system line. ReportTest sets two screens and a process
 * entry for its own instance, then each test changes the desktop, the engine's state or config, or
 * a fake and captures a fresh report. Rows are looked up by label, so tests check values and
 * warning flags without depending on row positions.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>

#include "core/keys/KeybindingSpec.hpp"
#include "diagnostics/DiagnosticsCollector.hpp"
#include "diagnostics/DiagnosticsFixture.hpp"
#include "diagnostics/SystemFacts.hpp"

namespace mosaro {
namespace {

using platform::sim::SimDesktop;
using platform::sim::SimWindowSpec;

TEST(DiagnosticsCollector, Duration) {
    // Below a minute whole seconds are shown (59.9 cuts to 59), below an hour minutes and seconds,
    // from an hour on hours and minutes; 90,061 s stays 25 h 1 min, with no days. Negative and NaN
    // input give 0 s, while infinity and 1e300 give a dash.
    const std::pair<double, std::string> cases[] = {
        {0, "0 s"},
        {59.9, "59 s"},
        {60, "1 min 0 s"},
        {307, "5 min 7 s"},
        {3599, "59 min 59 s"},
        {3600, "1 h 0 min"},
        {3661, "1 h 1 min"},
        {25 * 3600 + 60 + 1, "25 h 1 min"},
        {-5, "0 s"},
        {std::nan(""), "0 s"},
        {std::numeric_limits<double>::infinity(), "—"},
        {1e300, "—"},
    };
    for (const auto& [seconds, text] : cases) EXPECT_EQ(DiagnosticsCollector::duration(seconds), text) << seconds;
}

TEST(DiagnosticsCollector, WholeNumbersCutTheFractionAndGuardTheConversion) {
    // The fraction is cut toward zero, so -0.5 prints as 0 without a sign and -12.9 as -12; NaN,
    // infinities and 1e19, which no 64-bit integer can hold, print a dash.
    const std::pair<double, std::string> cases[] = {
        {12.9, "12"}, {-0.5, "0"}, {-12.9, "-12"}, {std::nan(""), "—"}, {-std::numeric_limits<double>::infinity(), "—"},
        {1e19, "—"},
    };
    for (const auto& [value, text] : cases) EXPECT_EQ(DiagnosticsCollector::whole(value), text) << value;
}

class ReportTest : public testing::DiagnosticsFixture {
protected:
    ReportTest() {
        // The first screen loses 33 points at the top, so its usable height is 982 − 33 = 949, as
        // the display row expects.
        desktop.setScreens({SimDesktop::screen({0, 0, 1512, 982}, "Eingebaut", 0, 33),
                            SimDesktop::screen({1512, 0, 2560, 1440}, "Dell")});
        makeEngine();
        processes.own = 500;
        // The entry carries the fixture's own process identifier 500, which lets the collector
        // find its own instance; its launch 3,661 s before the wall clock gives the uptime 1 h 1
        // min.
        processes.processes = {ProcessInfo{.id = 500,
                                           .name = "mosaro",
                                           .executablePath = "/usr/bin/mosaro",
                                           .launchDate = clock.wallNow() - std::chrono::seconds(3661),
                                           .usage = ProcessUsage{1, 2, 3}}};
    }

    // Hands the three fakes to the collector, so changes a test makes to them show in the next
    // capture.
    DiagnosticsReport capture() { return DiagnosticsCollector::diagnosticsReport(*engine, {processes, displays, system}); }
    // Returns the value of the first row with this label; a missing row fails the test but returns
    // an empty string so the remaining checks still run.
    static std::string value(const std::vector<DiagnosticsReport::Row>& rows, std::string_view label) {
        for (const auto& r : rows)
            if (r.label == label) return r.value;
        ADD_FAILURE() << "no row " << label;
        return {};
    }
    // Like value, but returns the row's warning flag; a missing row fails the test and reads as no
    // warning.
    static bool warns(const std::vector<DiagnosticsReport::Row>& rows, std::string_view label) {
        for (const auto& r : rows)
            if (r.label == label) return r.isWarning;
        ADD_FAILURE() << "no row " << label;
        return false;
    }

    testing::FakeProcessSource processes;
    testing::FakeDisplayHardware displays;
    testing::FakeSystemFacts system;
};

TEST_F(ReportTest, SectionsHaveTheirRowsInOrder) {
    const auto report = capture();
    auto labels = [](const std::vector<DiagnosticsReport::Row>& rows) {
        std::vector<std::string> out;
        for (const auto& r : rows) out.push_back(r.label);
        return out;
    };
    // Labels are compared as whole lists, so a row added, dropped or moved in a section fails
    // here.
    EXPECT_EQ(labels(report.application),
              (std::vector<std::string>{"Version", "Ort", "Installation", "Desktop-Eintrag", "Laufzeit", "System",
                                        "Architektur"}));
    EXPECT_EQ(labels(report.state),
              (std::vector<std::string>{"Fenstermanager (EWMH)", "Compositor", "Kachelung", "Autostart"}));
    EXPECT_EQ(labels(report.configuration), (std::vector<std::string>{"Datei", "Warnungen", "Layout", "Profil",
                                                                      "Modifikator", "Tastenkürzel", "Abstände"}));
    EXPECT_EQ(labels(report.windows),
              (std::vector<std::string>{"Verwaltet", "Auf dieser Arbeitsfläche", "Davon gekachelt", "Schwebend",
                                        "Arbeitsfläche", "Hauptfenster", "Zuletzt geöffnet", "Letzter Befehl"}));
    EXPECT_EQ(labels(report.displays), (std::vector<std::string>{"1 · Eingebaut", "2 · Dell"}));
    // Each screen gets one row, labelled with its number from 1 and its name; the value uses the
    // usable area after the top inset.
    EXPECT_EQ(report.displays[0].value, "1512 × 949 nutzbar, Skalierung 1×");
    EXPECT_EQ(report.capturedAt, clock.wallNow());
    ASSERT_EQ(report.processes.size(), 1u);
    // Rows carry identifiers, and two rows of one section must not share one.
    EXPECT_NE(report.application[0].id, report.application[1].id);
}

TEST_F(ReportTest, ApplicationRows) {
    auto report = capture();
    EXPECT_EQ(value(report.application, "Version"), "0.1.0 (Build 42)");
    EXPECT_EQ(value(report.application, "Ort"), "/usr/bin/mosaro");
    EXPECT_FALSE(warns(report.application, "Ort"));
    // A path under /usr/bin is named as a distribution package, with no warning on Ort.
    EXPECT_EQ(value(report.application, "Installation"), "Paket der Distribution (/usr)");
    EXPECT_EQ(value(report.application, "Desktop-Eintrag"), "/usr/share/applications/mosaro.desktop");
    EXPECT_EQ(value(report.application, "Laufzeit"), "1 h 1 min");
    EXPECT_EQ(value(report.application, "System"), "Debian GNU/Linux 12 (bookworm), Kernel 6.1.0");
    EXPECT_EQ(value(report.application, "Architektur"), DiagnosticsCollector::architecture());

    // A copy run from a build folder is worth a look; without a desktop entry the row says so.
    desktop.setExecutablePath("/home/u/mosaro/build/mosaro");
    system.entry.reset();
    report = capture();
    EXPECT_EQ(value(report.application, "Ort"), "/home/u/mosaro/build/mosaro");
    EXPECT_TRUE(warns(report.application, "Ort"));
    EXPECT_EQ(value(report.application, "Installation"), "nicht installiert");
    EXPECT_EQ(value(report.application, "Desktop-Eintrag"), "keiner");

    // Without the own instance in the list: no uptime.
    processes.processes.clear();
    report = capture();
    EXPECT_EQ(value(report.application, "Laufzeit"), "—");
}

// On X11 no permission stands between Mosaro and the windows: the rows say whether the window
// manager that carries out its moves runs (a warning when none does), whether a compositor
// keeps whole pictures for the thumbnails, the tiling switch and the autostart entry.
TEST_F(ReportTest, StateRows) {
    // With no window manager, only visible parts captured, tiling switched off and the login item
    // waiting for approval: the missing window manager and the paused tiling warn, the compositor
    // line only explains, and autostart reads nein.
    desktop.setWindowManager(std::nullopt);
    desktop.setCapturesOnlyVisibleParts(true);
    engine->isEnabled.set(false);
    desktop.setLoginItemStatus(platform::LoginItemStatus::requiresApproval);
    auto report = capture();
    EXPECT_EQ(value(report.state, "Fenstermanager (EWMH)"), "läuft nicht");
    EXPECT_TRUE(warns(report.state, "Fenstermanager (EWMH)"));
    EXPECT_EQ(value(report.state, "Compositor"), "läuft nicht (Vorschauen zeigen nur Sichtbares)");
    EXPECT_FALSE(warns(report.state, "Compositor"));
    EXPECT_EQ(value(report.state, "Kachelung"), "angehalten");
    EXPECT_TRUE(warns(report.state, "Kachelung"));
    EXPECT_EQ(value(report.state, "Autostart"), "nein");

    // With a window manager that reports a name, the row shows it after läuft:; none of these rows
    // warn.
    desktop.setWindowManager(5);
    desktop.setWindowManagerName("Openbox");
    desktop.setCapturesOnlyVisibleParts(false);
    engine->isEnabled.set(true);
    desktop.setLoginItemStatus(platform::LoginItemStatus::enabled);
    report = capture();
    EXPECT_EQ(value(report.state, "Fenstermanager (EWMH)"), "läuft: Openbox");
    EXPECT_FALSE(warns(report.state, "Fenstermanager (EWMH)"));
    EXPECT_EQ(value(report.state, "Compositor"), "läuft");
    EXPECT_EQ(value(report.state, "Kachelung"), "aktiv");
    EXPECT_EQ(value(report.state, "Autostart"), "ja");

    desktop.setWindowManagerName(std::nullopt);  // one that gives no name
    EXPECT_EQ(value(capture().state, "Fenstermanager (EWMH)"), "läuft");
}

TEST_F(ReportTest, ConfigurationRows) {
    setConfig([](MosaroConfig& c) {
        // 12.9 points of outer gap print as 12: gaps are cut to whole numbers, as in the whole
        // tests above.
        c.general.gapsIn = 6.0;
        c.general.gapsOut = 12.9;
        c.general.layout = LayoutKind::masterRight;
        c.keybinds.profile = KeybindingProfileKind::omarchy;
        c.input.modKey = KeyModifiers::control | KeyModifiers::option;
    });
    auto report = capture();
    // The file row shows the config path inside the fixture's config directory.
    EXPECT_EQ(value(report.configuration, "Datei"), (configDirectory / "mosaro.conf").string());
    EXPECT_EQ(value(report.configuration, "Warnungen"), "keine");
    EXPECT_FALSE(warns(report.configuration, "Warnungen"));
    EXPECT_EQ(value(report.configuration, "Layout"), "Master Rechts");
    EXPECT_EQ(value(report.configuration, "Profil"), "Omarchy");
    EXPECT_EQ(value(report.configuration, "Modifikator"), "Strg+Alt");
    // The engine has no bindings yet, so none count as set and none as faulty.
    EXPECT_EQ(value(report.configuration, "Tastenkürzel"), "0 belegt");
    EXPECT_FALSE(warns(report.configuration, "Tastenkürzel"));
    EXPECT_EQ(value(report.configuration, "Abstände"), "innen 6, außen 12");

    // One config warning turns the warnings row into a count of 1 and marks it.
    engine->configWarnings.set({ConfigWarning{3, "foo", "unknown key"}});
    KeybindingSpec good;
    good.modifiers = "SUPER";
    good.key = "Return";
    good.command = Command::exec("kitty");
    // Of the three bindings, bad has an unknown key and worse an unknown modifier name, so only
    // good counts as set: 1 belegt, 2 fehlerhaft, with a warning.
    KeybindingSpec bad = good;
    bad.key = "NoSuchKey";
    KeybindingSpec worse = good;
    worse.modifiers = "HYPERDUPER";
    engine->bindings.set(KeybindingTable({good, bad, worse}, KeyModifiers::option));
    setConfig([](MosaroConfig& c) {
        c.input.modKey = KeyModifiers{};
        // An infinite inner gap prints as a dash while the outer gap keeps its value; an empty
        // modifier set also prints a dash.
        c.general.gapsIn = std::numeric_limits<double>::infinity();
    });
    report = capture();
    EXPECT_EQ(value(report.configuration, "Warnungen"), "1");
    EXPECT_TRUE(warns(report.configuration, "Warnungen"));
    EXPECT_EQ(value(report.configuration, "Modifikator"), "—");
    EXPECT_EQ(value(report.configuration, "Tastenkürzel"), "1 belegt, 2 fehlerhaft");
    EXPECT_TRUE(warns(report.configuration, "Tastenkürzel"));
    EXPECT_EQ(value(report.configuration, "Abstände"), "innen —, außen 12");
}

TEST_F(ReportTest, WindowRows) {
    auto report = capture();
    EXPECT_EQ(value(report.windows, "Verwaltet"), "0");
    // The default layout has no master, so the row says why it is empty rather than naming a
    // window.
    EXPECT_EQ(value(report.windows, "Hauptfenster"), "— (Layout ohne Hauptfenster)");  // dwindle by default
    EXPECT_EQ(value(report.windows, "Zuletzt geöffnet"), "— (seit dem Start keines)");
    EXPECT_EQ(value(report.windows, "Letzter Befehl"), "—");
    EXPECT_EQ(value(report.windows, "Arbeitsfläche"), "1 von 10");

    setConfig([](MosaroConfig& c) { c.general.layout = LayoutKind::master; });
    // Under the master layout the reason goes away, and with no window on the workspace only the
    // dash remains.
    EXPECT_EQ(value(capture().windows, "Hauptfenster"), "—");  // master layout, empty workspace

    const pid_t app = desktop.addApplication("Firefox");
    desktop.addWindow(app, SimWindowSpec::at({0, 40, 700, 500}, "a"));
    desktop.addWindow(app, SimWindowSpec::at({700, 40, 700, 500}, "b"));
    refreshRegistry();
    // Three windows on workspace 1 plus w9 on workspace 3 give 4 managed and 3 here; w2 floats, so
    // w1 and w7 are the 2 tiled and w2 the 1 floating. w7 counts although the registry does not
    // know it.
    WorkspaceState state = stateWith({"w1", "w2", "w7"});  // w7 has left the registry
    state.insert("w9", 3, false, WorkspaceState::InsertPosition::back);
    state.floating.insert("w2");
    state.newestWindow = WindowID("w2");
    engine->state.set(state);
    engine->lastCommand.set("layoutmsg swapwithmaster");
    report = capture();
    EXPECT_EQ(value(report.windows, "Verwaltet"), "4");
    EXPECT_EQ(value(report.windows, "Auf dieser Arbeitsfläche"), "3");
    EXPECT_EQ(value(report.windows, "Davon gekachelt"), "2");
    EXPECT_EQ(value(report.windows, "Schwebend"), "1");
    // The master is the first window of the workspace, w1, and the row shows its application name,
    // as it does for the newest window w2.
    EXPECT_EQ(value(report.windows, "Hauptfenster"), "Firefox");
    EXPECT_EQ(value(report.windows, "Zuletzt geöffnet"), "Firefox");
    EXPECT_EQ(value(report.windows, "Letzter Befehl"), "layoutmsg swapwithmaster");

    state.reorder({"w7", "w1", "w2"});
    state.newestWindow = WindowID("w7");
    engine->state.set(state);
    report = capture();
    // w7 is unknown to the registry, so with no application name the rows fall back to its window
    // identifier.
    EXPECT_EQ(value(report.windows, "Hauptfenster"), "w7");
    EXPECT_EQ(value(report.windows, "Zuletzt geöffnet"), "w7");

    setConfig([](MosaroConfig& c) { c.general.layout = LayoutKind::grid; });
    // Grid is another layout without a master, so the reason text returns.
    EXPECT_EQ(value(capture().windows, "Hauptfenster"), "— (Layout ohne Hauptfenster)");
}

TEST_F(ReportTest, TheCaptureCollectsInventoryDisplaysAndUnmanagedApplications) {
    // The screen's display number 4 matches the hardware entry's displayID 4, which is how the one
    // managed window on that screen is counted in its details.
    desktop.setScreens({[] {
        auto s = SimDesktop::screen({0, 0, 1440, 900}, "Eingebaut", 0, 25);
        s.displayNumber = 4;
        return s;
    }()});
    const pid_t app = desktop.addApplication("Firefox");
    desktop.addWindow(app, SimWindowSpec::at({0, 40, 700, 500}, "a"));
    refreshRegistry();
    desktop.addApplication("Leer");
    DisplayDetails hardware;
    hardware.displayID = 4;
    hardware.isOnline = true;
    displays.online = {hardware};

    const auto report = capture();
    ASSERT_EQ(report.inventory.size(), 1u);
    ASSERT_EQ(report.displayDetails.size(), 1u);
    EXPECT_EQ(report.displayDetails[0].managedWindowCount, 1);
    ASSERT_EQ(report.unmanaged.size(), 1u);
    // Firefox has a managed window and is not listed; the windowless Leer is the only unmanaged
    // entry.
    EXPECT_EQ(report.unmanaged[0].name, "Leer");
}

// A program in <prefix>/bin is installed, whatever the prefix (~/.local, /usr, /usr/local,
// /opt/…, one of the user's choice); anything else (a build folder) is worth a warning.
TEST(DiagnosticsCollector, InstallPathsFollowLinuxRules) {
    // HOME is set so ~ abbreviations are predictable, and restored afterwards whether or not it
    // existed.
    const char* saved = std::getenv("HOME");
    const std::string savedHome = saved ? saved : "";
    ::setenv("HOME", "/home/u", 1);
    struct Case {
        std::string path;
        bool installed;
        std::string installation;
    };
    // Any directory holding bin counts as a prefix: /usr gets its own wording, paths under HOME
    // are shown with ~ (even ~/.localx), others in full. A path not in a bin directory is not
    // installed, and an empty path gives a dash.
    const std::vector<Case> cases = {
        {"/home/u/.local/bin/mosaro", true, "Pr\u00E4fix ~/.local"},
        {"/usr/bin/mosaro", true, "Paket der Distribution (/usr)"},
        {"/usr/local/bin/mosaro", true, "Pr\u00E4fix /usr/local"},
        {"/opt/mosaro/bin/mosaro", true, "Pr\u00E4fix /opt/mosaro"},
        {"/srv/tools/bin/mosaro", true, "Pr\u00E4fix /srv/tools"},
        {"/home/u/.localx/bin/mosaro", true, "Pr\u00E4fix ~/.localx"},
        {"/home/u/mosaro/build/release/mosaro", false, "nicht installiert"},
        {"/usr/lib/mosaro/mosaro", false, "nicht installiert"},
        {"", false, "\u2014"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DiagnosticsCollector::isInstalledPath(c.path), c.installed) << c.path;
        EXPECT_EQ(DiagnosticsCollector::installation(c.path), c.installation) << c.path;
    }
    if (saved) ::setenv("HOME", savedHome.c_str(), 1);
    else ::unsetenv("HOME");
}

// The application runs from <prefix>/libexec/mosaro/mosaro, with the `mosaro` command in
// <prefix>/bin, as an installation lays them out, under ~/.local or any prefix of the user's
// choice (`cmake --install … --prefix`); a build folder has the application in the same place
// but no command beside it. "Ort" warns exactly when "Installation" says not installed.
TEST_F(ReportTest, OrtAndInstallationAgreeOnRealLayouts) {
    namespace fs = std::filesystem;
    // mkdtemp replaces the X's to create a new, unique directory, so runs do not share files.
    char pattern[] = "/tmp/mosaro-install-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    const fs::path root = pattern;
    // Creates the parent directories and a small file at the given path, so the layouts below
    // exist on disk.
    const auto place = [](const fs::path& file) {
        fs::create_directories(file.parent_path());
        std::ofstream(file) << "#!/bin/sh\n";
    };
    const fs::path home = root / "home";
    const fs::path local = home / ".local";
    place(local / "bin" / "mosaro");
    place(local / "libexec" / "mosaro" / "mosaro");
    const fs::path prefix = root / "some" / "prefix";
    place(prefix / "bin" / "mosaro");
    place(prefix / "libexec" / "mosaro" / "mosaro");
    const fs::path build = home / "mosaro" / "build" / "src";
    place(build / "app" / "mosaro");
    place(build / "libexec" / "mosaro" / "mosaro");
    const fs::path commandless = root / "half";
    place(commandless / "libexec" / "mosaro" / "mosaro");

    const char* saved = std::getenv("HOME");
    const std::string savedHome = saved ? saved : "";
    ::setenv("HOME", home.c_str(), 1);
    struct Case {
        fs::path path;
        std::string installation;
    };
    // A libexec/mosaro/mosaro program is installed only if its prefix also holds bin/mosaro: the
    // build folder has app instead of bin, half has no command, and libexec/other is not the
    // expected folder. A prefix under the temporary HOME prints as ~/.local; others print in full.
    for (const Case& c : {Case{local / "libexec" / "mosaro" / "mosaro", "Pr\u00E4fix ~/.local"},
                          Case{prefix / "libexec" / "mosaro" / "mosaro", "Pr\u00E4fix " + prefix.string()},
                          Case{prefix / "bin" / "mosaro", "Pr\u00E4fix " + prefix.string()},
                          Case{build / "libexec" / "mosaro" / "mosaro", "nicht installiert"},
                          Case{build / "app" / "mosaro", "nicht installiert"},
                          Case{commandless / "libexec" / "mosaro" / "mosaro", "nicht installiert"},
                          Case{local / "libexec" / "other" / "mosaro", "nicht installiert"}}) {
        desktop.setExecutablePath(c.path.string());
        const auto report = capture();
        EXPECT_EQ(value(report.application, "Ort"), c.path.string());
        EXPECT_EQ(value(report.application, "Installation"), c.installation) << c.path;
        EXPECT_EQ(warns(report.application, "Ort"), c.installation == "nicht installiert") << c.path;
    }
    // EXPECT failures do not stop the loop, so HOME is restored and the temporary tree removed
    // even when a case fails.
    if (saved) ::setenv("HOME", savedHome.c_str(), 1);
    else ::unsetenv("HOME");
    fs::remove_all(root);
}

TEST(DiagnosticsReport, ProcessIdentifierText) {
    EXPECT_EQ(DiagnosticsReport::pidText(4711), "PID 4711");
    // Zero and negative identifiers both print as unknown.
    EXPECT_EQ(DiagnosticsReport::pidText(0), "PID unbekannt");
    EXPECT_EQ(DiagnosticsReport::pidText(-1), "PID unbekannt");
}

TEST(LinuxSystemFacts, OperatingSystemText) {
    // PRETTY_NAME wins over NAME, and a non-empty kernel release is appended after ", Kernel".
    EXPECT_EQ(LinuxSystemFacts::operatingSystemText("NAME=\"Debian GNU/Linux\"\nPRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\n",
                                                    "6.1.0-18-amd64"),
              "Debian GNU/Linux 12 (bookworm), Kernel 6.1.0-18-amd64");
    // Without PRETTY_NAME, comment lines are skipped, NAME and VERSION are joined with a space,
    // single quotes are removed, and an empty kernel adds nothing.
    EXPECT_EQ(LinuxSystemFacts::operatingSystemText("# comment\nNAME=Arch\nVERSION='rolling'\n", ""), "Arch rolling");
    // Backslash-escaped quotes inside a quoted value come out as plain quotes.
    EXPECT_EQ(LinuxSystemFacts::operatingSystemText("PRETTY_NAME=\"A \\\"quoted\\\" one\"", "5"), "A \"quoted\" one, Kernel 5");
    // An empty release file falls back to Linux.
    EXPECT_EQ(LinuxSystemFacts::operatingSystemText("", "6.1"), "Linux, Kernel 6.1");
}

}  // namespace
}  // namespace mosaro
