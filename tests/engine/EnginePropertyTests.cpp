// Whatever happens on the desktop and in the model, quitting gives every window back: no
// window stays at the parking spot or minimized by the engine, each is on a screen, where it
// was left or at the frame it had before it was hidden.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>

#include "LayoutTestAccess.hpp"
#include "core/display/ParkingSpot.hpp"
#include "core/dispatch/CommandParser.hpp"

using namespace mosaro;
using namespace mosaro::platform;
using namespace mosaro::platform::sim;
using mosaro::testing::WindowFlowFixture;
using Action = MosaroConfig::WindowRule::Action;
using HideStrategy = MosaroConfig::HideStrategy;

namespace {

class QuitRestoresEverything : public WindowFlowFixture, public ::testing::WithParamInterface<unsigned> {
protected:
    std::mt19937 rng{GetParam()};

    int pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(rng); }
    bool chance(int percent) { return pick(1, 100) <= percent; }
    template <typename T>
    const T& anyOf(const std::vector<T>& items) {
        return items[static_cast<std::size_t>(pick(0, static_cast<int>(items.size()) - 1))];
    }

    // A frame on the primary screen, as a user would place a window.
    Rect userFrame() {
        const int w = pick(200, 900), h = pick(150, 600);
        return {static_cast<double>(pick(0, 1440 - w)), static_cast<double>(pick(25, 900 - h)), static_cast<double>(w),
                static_cast<double>(h)};
    }

    std::vector<Rect> screenFrames() {
        std::vector<Rect> frames;
        for (const auto& s : desktop.screens()) frames.push_back(s.frame);
        return frames;
    }
    // On a screen, and not at a parking spot of any screen arrangement the run went through.
    bool onScreen(const Rect& frame) {
        const auto screens = screenFrames();
        if (ParkingSpot::isParked(frame, screens)) return false;
        for (const auto& spot : spots)
            if (frame.origin() == spot) return false;
        return std::any_of(screens.begin(), screens.end(),
                           [&](const Rect& s) { return !frame.intersection(s).isEmpty(); });
    }

    std::vector<WindowID> managedActive() const { return model().activeWindows(); }
    void focusSomething() {
        const auto list = managedActive();
        if (!list.empty()) engine->focus(anyOf(list));
    }

    // A layout pass, after which no window of the active or the shown special workspace is
    // hidden any more.
    void pass(bool stabilising = false) {
        relayout(stabilising ? OperationSource::dockChanged : OperationSource::keyboard, stabilising);
        if (!*engine->isEnabled) return;
        std::set<WindowID> visible(model().activeWindows().begin(), model().activeWindows().end());
        if (model().visibleSpecial) {
            const auto& list = model().specialWorkspaces.at(*model().visibleSpecial);
            visible.insert(list.begin(), list.end());
        }
        for (auto element : windows) {
            auto window = windowOf(element);
            if (!window || !visible.contains(window->id())) continue;
            EXPECT_TRUE(onScreen(desktop.frameOf(element))) << window->id() << " at " << desktop.frameOf(element);
            EXPECT_EQ(desktop.minimizedOf(element), userMinimized.contains(element.value)) << window->id();
        }
    }

    void step() {
        switch (pick(0, 14)) {
            case 0:
            case 1: {  // a window appears
                const auto element = open(anyOf(apps), userFrame());
                windows.push_back(element);
                userFrames[element.value] = desktop.frameOf(element);
                break;
            }
            case 2: {  // a window closes
                if (windows.empty()) break;
                const auto element = anyOf(windows);
                desktop.closeWindow(element);
                std::erase(windows, element);
                userMinimized.erase(element.value);
                break;
            }
            case 3:
            case 4: clock.advance(Duration(0.1 * pick(1, 15))); break;
            case 5:
                changeState([&](WorkspaceState& s) { s.switchTo(WorkspaceTarget::index(pick(1, 4))); });
                pass();
                break;
            case 6:
                focusSomething();
                changeState([&](WorkspaceState& s) { s.moveFocusedWindow(WorkspaceTarget::index(pick(1, 4)), chance(50)); });
                pass();
                break;
            case 7:
                if (chance(50)) {
                    focusSomething();
                    changeState([](WorkspaceState& s) { s.moveFocusedWindowToSpecial("scratch"); });
                } else {
                    changeState([](WorkspaceState& s) { s.toggleSpecial("scratch"); });
                }
                pass();
                break;
            case 8:
                focusSomething();
                if (chance(70)) {
                    changeState([](WorkspaceState& s) { s.toggleFloating(std::nullopt); });
                } else {
                    changeState([](WorkspaceState& s) { s.toggleFullscreen(std::nullopt); });
                }
                pass();
                break;
            case 9: {  // the configuration changes
                std::vector<MosaroConfig::WindowRule> rules;
                for (const auto& rule : rulePool)
                    if (chance(30)) rules.push_back(rule);
                const bool minimize = chance(50);
                const auto layout = anyOf(std::vector<LayoutKind>{LayoutKind::dwindle, LayoutKind::master,
                                                                  LayoutKind::centered, LayoutKind::grid});
                configure([&](MosaroConfig& c) {
                    c.rules = rules;
                    c.general.hideStrategy = minimize ? HideStrategy::minimize : HideStrategy::offscreen;
                    c.general.layout = layout;
                });
                pass();
                break;
            }
            case 10: {  // a second screen comes or goes
                std::vector<Screen> screens{SimDesktop::screen({0, 0, 1440, 900}, "Built-in Display", 0, 25)};
                if (desktop.screens().size() == 1)
                    screens.push_back(SimDesktop::screen({1440, 0, 1920, 1080}, "Studio Display", 7));
                desktop.setScreens(screens);
                spots.push_back(ParkingSpot::origin(screenFrames()));
                if (chance(60)) clock.advance(Duration(0.7));
                break;
            }
            case 11: {  // the user drags a window, hidden or not
                if (windows.empty()) break;
                const auto element = anyOf(windows);
                desktop.userMove(element, userFrame());
                userFrames[element.value] = desktop.frameOf(element);
                break;
            }
            case 12: {  // the user minimizes a window or brings one back from the Dock
                if (windows.empty()) break;
                const auto element = anyOf(windows);
                if (userMinimized.contains(element.value)) {
                    desktop.userMinimize(element, false);
                    userMinimized.erase(element.value);
                } else if (!desktop.minimizedOf(element)) {
                    desktop.userMinimize(element, true);
                    userMinimized.insert(element.value);
                }
                break;
            }
            case 13:
                engine->runUnder(OperationSource::statusMenu, [&] { engine->applyEnabled(!*engine->isEnabled); });
                break;
            default:
                pass(true);
                break;
        }
    }

    std::vector<pid_t> apps;
    std::vector<ElementRef> windows;
    std::map<std::uint64_t, Rect> userFrames;
    std::set<std::uint64_t> userMinimized;
    std::vector<Point> spots;  // the parking spots of every screen arrangement so far
    const std::vector<MosaroConfig::WindowRule> rulePool{
        {Action::float_, "Viewer", std::nullopt},      {Action::center, "Editor", std::nullopt},
        {Action::workspace, "Palette", "3"},           {Action::workspace, "Palette", "99"},
        {Action::master, "Viewer", std::nullopt},      {Action::ignore, "Palette", std::nullopt},
        {Action::tile, "Editor", std::nullopt},
    };
};

TEST_P(QuitRestoresEverything, AfterRandomOperations) {
    apps = {desktop.addApplication("Editor"), desktop.addApplication("Viewer"), desktop.addApplication("Palette")};
    for (int i = 0; i < 3; ++i) {
        windows.push_back(open(anyOf(apps), userFrame()));
        userFrames[windows.back().value] = desktop.frameOf(windows.back());
    }
    spots.push_back(ParkingSpot::origin(screenFrames()));
    startEngine();
    for (int i = 0; i < 200; ++i) step();

    // Every window the engine knows is in some workspace (none is parked for good).
    const auto managed = model().allManagedWindows();
    for (const auto& window : engine->registry().all()) EXPECT_TRUE(managed.contains(window->id())) << window->id();

    std::map<std::uint64_t, Rect> before;
    for (auto element : windows) before[element.value] = desktop.frameOf(element);
    engine->stop();

    for (auto element : windows) {
        const Rect frame = desktop.frameOf(element);
        SCOPED_TRACE(::testing::Message() << "window " << element.value << " at " << frame);
        EXPECT_EQ(desktop.minimizedOf(element), userMinimized.contains(element.value));
        EXPECT_TRUE(onScreen(frame));
        auto window = windowOf(element);
        if (!window) {  // never managed (ignored): untouched
            EXPECT_EQ(frame, userFrames[element.value]);
            continue;
        }
        EXPECT_FALSE(window->wasMinimizedByMosaro);
        if (frame == before[element.value]) continue;  // left where it was
        // Brought back: to the frame it had before it was hidden, onto a screen if that
        // frame's screen is gone.
        ASSERT_TRUE(window->restoreFrame.has_value());
        if (onScreen(*window->restoreFrame)) {
            EXPECT_EQ(frame, *window->restoreFrame);
        } else {
            EXPECT_EQ(frame.size(), window->restoreFrame->size());
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Seeds, QuitRestoresEverything, ::testing::Range(1u, 61u));

// Under a window manager that hides parked windows itself and shows them again only a while
// after it was asked (as X11 window managers do), workspace switches in any rhythm never
// lay out a half-returned workspace: no supervision tick re-lays out, and every settled visit
// of a workspace shows exactly the arrangement of the visit before.
class SwitchesNeverReshuffle : public WindowFlowFixture, public ::testing::WithParamInterface<unsigned> {
protected:
    std::mt19937 rng{GetParam()};
    int pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(rng); }

    void perform(const std::string& text) {
        auto command = CommandParser::parseTail(text);
        ASSERT_TRUE(command) << text;
        engine->perform(*command, OperationSource::keyboard);
    }
    // Shown by the window manager: not minimized in truth, not parked.
    bool shown(ElementRef w) const { return !desktop.minimizedOf(w) && !desktop.parkedOf(w); }
};

TEST_P(SwitchesNeverReshuffle, UnderAWindowManagerThatMapsLate) {
    const auto delay = Duration(0.05 * pick(1, 24));
    desktop.setHidesParkedWindows(true);
    desktop.setWindowManagerDelay(delay);
    const std::vector<pid_t> apps{desktop.addApplication("Terminal"), desktop.addApplication("Editor")};
    std::vector<ElementRef> windows;
    const int count = pick(4, 30);
    for (int i = 0; i < count; ++i) windows.push_back(open(apps[static_cast<std::size_t>(pick(0, 1))]));
    startEngine();
    const auto layout = std::vector<LayoutKind>{LayoutKind::dwindle, LayoutKind::master, LayoutKind::grid}[static_cast<std::size_t>(pick(0, 2))];
    configure([&](MosaroConfig& c) { c.general.layout = layout; });
    relayout();
    // Spread the windows over three workspaces.
    for (auto w : windows) {
        const int target = pick(1, 3);
        if (target == 1) continue;
        engine->focus(idOf(w));
        perform("movetoworkspacesilent, " + std::to_string(target));
    }
    auto settle = [&] { clock.advance(delay + Duration(1.5)); };
    settle();
    engine->clearHistory();

    std::map<std::int64_t, std::map<std::uint64_t, Rect>> arrangement;  // per workspace, when settled
    std::int64_t current = model().activeWorkspace;
    for (int i = 0; i < 25; ++i) {
        std::int64_t next = pick(1, 3);
        if (next == current) next = next % 3 + 1;
        perform("workspace, " + std::to_string(next));
        current = next;
        // Ticks land anywhere in the window manager's delay; some switches come before it
        // has shown anything.
        const int steps = pick(0, 6);
        for (int s = 0; s < steps; ++s) clock.advance(Duration(0.05 * pick(1, 10)));
        if (pick(0, 2) == 0) continue;
        settle();

        std::map<std::uint64_t, Rect> now;
        for (const auto& id : model().activeWindows()) {
            auto window = engine->registry()[id];
            ASSERT_TRUE(window);
            EXPECT_TRUE(shown(window->element())) << id << " on workspace " << current;
            now[window->element().value] = desktop.frameOf(window->element());
        }
        for (auto w : windows) {
            auto window = windowOf(w);
            if (!window || now.contains(w.value)) continue;
            EXPECT_FALSE(shown(w)) << window->id() << " of another workspace is visible on " << current;
        }
        if (auto it = arrangement.find(current); it != arrangement.end()) {
            EXPECT_EQ(it->second, now) << "workspace " << current << " came back rearranged (switch " << i << ")";
        }
        arrangement[current] = std::move(now);
    }
    for (const auto& record : engine->history->records())
        EXPECT_FALSE(record.source == OperationSource::dockChanged) << "a tick re-laid out: " << record.operation;
}

INSTANTIATE_TEST_SUITE_P(Seeds, SwitchesNeverReshuffle, ::testing::Range(1u, 41u));

}  // namespace
