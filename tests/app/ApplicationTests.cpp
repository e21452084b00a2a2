// The application as a whole over the in-memory desktop: launch and termination, the
// windows (none at launch; each scene's title and size rule), the onboarding check, the
// presenter, and the quit path.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>

#include "app/AppFixture.hpp"
#include "app/SceneWindows.hpp"
#include "app/URLDeliveryQueue.hpp"
#include "app/windows/OnboardingWindow.hpp"
#include "core/config/ConfigLocation.hpp"
#include "core/support/FileIO.hpp"

namespace mosaro::testing {
namespace {

using app::WindowPresenter;
using Scene = WindowPresenter::Scene;

// ApplicationTest adds nothing to AppFixture: each test gets the in-memory desktop, the virtual
// clock, the log capture and a temporary HOME, and the fixture's destructor resets the app, the
// presenter and every top-level widget between tests.
class ApplicationTest : public AppFixture {};

TEST_F(ApplicationTest, LaunchStartsTheEngineAndOpensNoWindow) {
    auto& mosaro = makeApp();
    mosaro.launch();
    EXPECT_TRUE(mosaro.manager().hasStarted());
    // Advancing the virtual clock by 5 seconds runs every timer due in that span, so a window
    // opened on a delay after launch would already appear in openWindows() here.
    clock.advance(platform::Duration(5));
    EXPECT_TRUE(openWindows().empty());
    // Launch alone must never enter the termination path, so the termination log line is counted
    // as zero.
    EXPECT_EQ(count("Mosaro terminating"), 0u);
}

// The onboarding check fires after 0.59 s but no later than 0.6 s, because the next test sees the
// window at 0.6 s. The first advance stays below it and the second passes it. There are three
// cases. Trusted from the start opens nothing. Untrusted at launch but trusted before the check
// opens nothing, so the permission is read when the check fires, not at launch. Untrusted
// throughout opens the onboarding window.
TEST_F(ApplicationTest, OnboardingOpensAfterTheDelayOnlyWhileThePermissionIsMissing) {
    struct Case {
        bool trustedAtLaunch;
        std::optional<bool> trustedBeforeCheck;
        bool opens;
    };
    for (const Case c : {Case{true, std::nullopt, false}, Case{false, true, false}, Case{false, std::nullopt, true}}) {
        desktop.setTrusted(c.trustedAtLaunch);
        auto& mosaro = makeApp();
        mosaro.launch();
        clock.advance(platform::Duration(0.59));
        EXPECT_TRUE(openWindows().empty());
        if (c.trustedBeforeCheck) desktop.setTrusted(*c.trustedBeforeCheck);
        clock.advance(platform::Duration(0.02));
        EXPECT_EQ(openWindows(), c.opens ? std::vector<std::string>{"mosaro.onboarding"} : std::vector<std::string>{})
            << c.trustedAtLaunch;
        // Destroying the app lets the next case launch afresh. The fixture's desktop and clock
        // carry over, which is why setTrusted is set again at the top of each case.
        app.reset();
    }
}

TEST_F(ApplicationTest, OnboardingFollowsThePermissionAndClosesWhenItArrives) {
    desktop.setTrusted(false);
    auto& mosaro = makeApp();
    mosaro.launch();
    clock.advance(platform::Duration(0.6));
    auto* window = qobject_cast<QWidget*>(WindowPresenter::window(Scene::onboarding));
    ASSERT_NE(window, nullptr);
    // The static_cast relies on the presenter creating an OnboardingWindow for Scene::onboarding;
    // the ASSERT above stops the test before a null is cast.
    auto* onboarding = static_cast<app::OnboardingWindow*>(window);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Mosaro — Erste Schritte"));
    EXPECT_EQ(window->width(), 520);
    EXPECT_FALSE(onboarding->statusRow()->granted());
    EXPECT_EQ(onboarding->statusRow()->text(), QStringLiteral("Warte auf die Freigabe … Mosaro prüft jede Sekunde."));

    // The buttons are found by object name. openSettings must hand exactly one URL to the desktop,
    // recorded by openedURLs. guide opens the user-guide scene through the presenter.
    window->findChild<QPushButton*>(QStringLiteral("openSettings"))->click();
    EXPECT_EQ(desktop.openedURLs(),
              (std::vector<std::string>{"x-apple.systempreferences:com.apple.preference.security?Privacy_Accessibility"}));
    window->findChild<QPushButton*>(QStringLiteral("guide"))->click();
    EXPECT_NE(WindowPresenter::window(Scene::userGuide), nullptr);

    // The engine's poll sees the permission: the window closes by itself.
    mosaro.manager().accessibilityGranted.set(true);
    // The window goes through deferred deletion, so the posted DeferredDelete events are flushed
    // before the presenter is asked whether the window still exists.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(WindowPresenter::window(Scene::onboarding), nullptr);
}

// With the permission granted before present(), the window closes right after it opens.
// processEvents runs the queued reaction, and the DeferredDelete flush destroys the widget, after
// which window() gives null.
TEST_F(ApplicationTest, OnboardingOpenedWithThePermissionGrantedClosesAtOnce) {
    auto& mosaro = makeApp();
    mosaro.launch();
    mosaro.manager().accessibilityGranted.set(true);
    WindowPresenter::present(Scene::onboarding);
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(WindowPresenter::window(Scene::onboarding), nullptr);
}

TEST_F(ApplicationTest, StepTextShowsTheNameBoldNotTheAsterisks) {
    // richText escapes HTML first and then turns each **pair** into bold tags. The second example
    // shows that <, > and & become entities, that the escaping leaves the asterisk markers intact,
    // and that two bold runs on one line stay separate.
    EXPECT_EQ(app::StepRow::richText(QStringLiteral("Schalter bei **Mosaro** einschalten")),
              QStringLiteral("Schalter bei <b>Mosaro</b> einschalten"));
    EXPECT_EQ(app::StepRow::richText(QStringLiteral("a <b> & **x** **y**")), QStringLiteral("a &lt;b&gt; &amp; <b>x</b> <b>y</b>"));
}

TEST_F(ApplicationTest, EveryScenesWindowHasItsTitleAndSizeRule) {
    auto& mosaro = makeApp();
    mosaro.launch();
    mosaro.manager().accessibilityGranted.set(false);  // keeps the onboarding window open
    struct Case {
        Scene scene;
        QString title;
        QSize minimum;  // for the About window: its fixed width, any height
    };
    // In the size rule a height of 0 is never checked; it appears only for the two fixed-width
    // scenes.
    const std::vector<Case> cases = {
        {Scene::onboarding, QStringLiteral("Mosaro — Erste Schritte"), {520, 0}},
        {Scene::settings, QStringLiteral("Mosaro — Einstellungen"), {640, 520}},
        {Scene::cheatSheet, QStringLiteral("Keybindings"), {560, 520}},
        {Scene::diagnostics, QStringLiteral("Mosaro — Diagnose"), {760, 620}},
        {Scene::macSetup, QStringLiteral("Mosaro — Einrichtung"), {560, 620}},
        {Scene::about, QStringLiteral("Über Mosaro"), {440, 0}},
        {Scene::userGuide, QStringLiteral("Mosaro — Anleitung"), {660, 560}},
    };
    for (const auto& c : cases) {
        WindowPresenter::present(c.scene);
        QWidget* window = WindowPresenter::window(c.scene);
        ASSERT_NE(window, nullptr) << WindowPresenter::identifier(c.scene);
        EXPECT_TRUE(window->isVisible());
        EXPECT_EQ(window->windowTitle(), c.title);
        // Onboarding and About have a fixed width, with the minimum and maximum width equal. Every
        // other scene has a minimum size and a maximum width of at least 10000, so it can grow.
        if (c.scene == Scene::about || c.scene == Scene::onboarding) {
            EXPECT_EQ(window->minimumWidth(), c.minimum.width());
            EXPECT_EQ(window->maximumWidth(), c.minimum.width());
        } else {
            EXPECT_EQ(window->minimumSize(), c.minimum);
            EXPECT_GE(window->maximumWidth(), 10000);  // the user may enlarge it
        }
    }
    // Presenting again brings the same window forward instead of making another.
    QWidget* settings = WindowPresenter::window(Scene::settings);
    // The settings window is minimized and then presented again. The same pointer comes back, the
    // window is no longer minimized, and the count of 7 below shows that no second settings window
    // was made.
    settings->showMinimized();
    WindowPresenter::present(Scene::settings);
    EXPECT_EQ(WindowPresenter::window(Scene::settings), settings);
    EXPECT_FALSE(settings->isMinimized());
    EXPECT_EQ(openWindows().size(), 7u);
}

TEST_F(ApplicationTest, EngineCommandsOpenTheirWindows) {
    auto& mosaro = makeApp();
    mosaro.launch();
    // Clearing the writes made by launch leaves desktopRequests with only the requests caused by
    // the commands below.
    desktop.clearWrites();
    mosaro.manager().perform(Command::openSettings(), OperationSource::keyboard);
    mosaro.manager().perform(Command::showKeybindings(), OperationSource::remoteControl);
    // openWindows() sorts the identifiers, so the cheat sheet is listed first even though settings
    // opened first.
    EXPECT_EQ(openWindows(), (std::vector<std::string>{"mosaro.cheatsheet", "mosaro.settings"}));
    // Each raised window is asked onto the desktop the user is looking at.
    auto desktopRequests = [&] {
        // Collects, in order, the element of every write of kind desktop, that is every request to
        // bring a window onto the current desktop.
        std::vector<platform::ElementRef> requests;
        for (const auto& write : desktop.writes())
            if (write.kind == platform::sim::SimWrite::Kind::desktop) requests.push_back(write.element);
        return requests;
    };
    // The expected references are built from each window's native id, and their order settings,
    // cheat sheet follows the order of the commands.
    const platform::ElementRef settings{WindowPresenter::window(Scene::settings)->winId()};
    const platform::ElementRef cheatSheet{WindowPresenter::window(Scene::cheatSheet)->winId()};
    EXPECT_EQ(desktopRequests(), (std::vector<platform::ElementRef>{settings, cheatSheet}));
    // Again while it is open (maybe on another desktop): asked again.
    mosaro.manager().perform(Command::openSettings(), OperationSource::keyboard);
    EXPECT_EQ(desktopRequests(), (std::vector<platform::ElementRef>{settings, cheatSheet, settings}));
}

// Without launch the presenter has no openWindow action, so present() logs one line under
// "windows" and opens nothing.
TEST_F(ApplicationTest, PresentingBeforeLaunchOrWithoutAWindowIsLogged) {
    WindowPresenter::present(Scene::settings);
    EXPECT_EQ(linesOf("windows"), (std::vector<std::string>{"mosaro.settings: openWindow action missing \u2014 window cannot be opened"}));
    EXPECT_TRUE(openWindows().empty());

    // An action that opens nothing: twenty looks, 25 ms apart, then the error.
    log.clear();
    // The presenter is wired by hand: a manager from makeEngine and an action that only counts its
    // calls and opens no window.
    WindowPresenter::manager = &makeEngine();
    int opened = 0;
    WindowPresenter::openWindowAction = [&](const std::string&) { ++opened; };
    WindowPresenter::present(Scene::about);
    // Twenty looks 25 ms apart end at 0.5 s, so nothing is logged at 0.49 s and the error appears
    // by 0.51 s. opened == 1 shows that the looks never call the action again.
    clock.advance(platform::Duration(0.49));
    EXPECT_TRUE(linesOf("windows").empty());
    clock.advance(platform::Duration(0.02));
    EXPECT_EQ(linesOf("windows"), (std::vector<std::string>{"mosaro.about: no window appeared after openWindow"}));
    EXPECT_EQ(opened, 1);
}

TEST_F(ApplicationTest, ConfigurationFileOpensWithTheDesktopOrTheConfiguredEditor) {
    auto& mosaro = makeApp();
    mosaro.launch();
    const auto file = mosaro.manager().configFile();
    const std::string path = file.string();
    std::filesystem::remove(file);
    // With the file removed, openConfigurationFile writes the default file first and then opens it
    // through the desktop. The log shows xdg-open with the path in single quotes.
    WindowPresenter::openConfigurationFile();
    EXPECT_TRUE(std::filesystem::exists(file));  // the default file is written first
    EXPECT_EQ(desktop.openedPaths(), (std::vector<std::string>{path}));
    EXPECT_EQ(linesOf("config").back(), "opening configuration with: xdg-open '" + path + "'");

    // The editor setting comes with every configuration load.
    ASSERT_TRUE(fileio::writeFileAtomically(file, "general {\n    config_editor = gedit --new-window\n}\n"));
    mosaro.manager().reload(OperationSource::settings);
    // Once config_editor is set, the command line is the editor followed by the quoted path. It
    // runs through the user's SHELL as a login shell with -c, so the child is /bin/bash with -l,
    // -c and that line.
    desktop.setEnvironment("SHELL", "/bin/bash");
    WindowPresenter::openConfigurationFile();
    const std::string line = "gedit --new-window '" + path + "'";
    EXPECT_EQ(linesOf("config").back(), "opening configuration with: " + line);
    ASSERT_EQ(desktop.childrenRun().size(), 1u);
    EXPECT_EQ(desktop.childrenRun()[0].program, "/bin/bash");
    EXPECT_EQ(desktop.childrenRun()[0].arguments, (std::vector<std::string>{"-l", "-c", line}));
    // The child exits with 127 and some error output. runDue delivers the completion, and the
    // dispatch log joins the status, the command line and the error output without its trailing
    // newline.
    desktop.finishChild({.exitStatus = 127, .errorOutput = "gedit: not found\n"});
    clock.runDue();
    EXPECT_EQ(linesOf("dispatch").back(), "exec failed with status 127: " + line + " \u2014 gedit: not found");
}

// Calling quit twice dispatches exit once and asks the desktop to terminate. Calling terminate
// twice stops the engine and logs both the termination line and the exit dispatch exactly once, so
// both calls are idempotent.
TEST_F(ApplicationTest, QuitStopsTheEngineAndTerminatesOnce) {
    auto& mosaro = makeApp();
    mosaro.launch();
    mosaro.quit();
    mosaro.quit();  // a second signal while quitting changes nothing
    EXPECT_EQ(*mosaro.manager().lastCommand, "exit");
    EXPECT_GE(desktop.terminationRequests(), 1);
    mosaro.terminate();
    mosaro.terminate();
    EXPECT_FALSE(mosaro.manager().hasStarted());
    EXPECT_EQ(count("Mosaro terminating"), 1u);
    EXPECT_EQ(count("dispatch exit"), 1u);
}

TEST_F(ApplicationTest, URLsGivenAtLaunchAreGatedInOrderOnTheLoop) {
    auto& mosaro = makeApp();
    mosaro.launch();
    // open() only queues the URLs, so no command has run yet when it returns. runDue delivers them
    // in order. The exit URL yields only a refusal line and no dispatch, and the URL after it
    // still runs, so a refused entry does not stop the queue.
    ASSERT_TRUE(mosaro.open({"mosaro://dispatch/workspace?arg=2", "mosaro://dispatch/exit", "mosaro://dispatch/workspace?arg=5"}));
    EXPECT_EQ(*mosaro.manager().lastCommand, std::nullopt);  // not inside the delivery
    clock.runDue();
    EXPECT_EQ(linesOf("dispatch"), (std::vector<std::string>{
                                       "Fernsteuerung: mosaro://dispatch/workspace?arg=2 \u2192 workspace 2",
                                       "dispatch workspace 2",
                                       "MCP: exit ist über MCP gesperrt: Mosaro lässt sich nur am Rechner selbst beenden.",
                                       "Fernsteuerung: mosaro://dispatch/workspace?arg=5 \u2192 workspace 5",
                                       "dispatch workspace 5",
                                   }));
}

}  // namespace
}  // namespace mosaro::testing
