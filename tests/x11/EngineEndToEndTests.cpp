// The engine tiling real X11 windows: a private Xvfb with openbox, test clients, the X11
// backend and the WindowManager, driven by the real main loop. Frames are read back from the
// X server (decoration included), never from the engine.

#include <gtest/gtest.h>
#include <X11/keysym.h>
#include <xcb/xcb_keysyms.h>
#include <xcb/xtest.h>

#include <filesystem>
#include <fstream>

#include "X11EngineFixture.hpp"
#include "core/display/ParkingSpot.hpp"
#include "core/dispatch/CommandParser.hpp"
#include "engine/WindowManager.hpp"
#include "platform/HeadlessPanelService.hpp"
#include "platform/linux/LoopApplicationService.hpp"
#include "platform/linux/PosixProcessService.hpp"
#include "platform/linux/SilentSoundService.hpp"
#include "platform/linux/XdgOpener.hpp"

using namespace mosaro;
using namespace mosaro::platform;
using namespace mosaro::testing;

namespace {

// No gaps, so that the dwindle tiles of a 1280 × 800 screen are plain halves and quarters;
// Alt is SUPER; one binding of our own.
constexpr const char* configuration = R"(general {
    gaps_in = 0
    gaps_out = 0
    layout = dwindle
    hide_strategy = offscreen
}
input {
    mod_key = alt
}
keybinds {
    profile = custom
}
bind = SUPER, G, workspace, 2
bind = SUPER, B, workspace, 1
)";

class EngineEndToEndTest : public X11EngineFixture {
protected:
    void SetUp() override {
        X11EngineFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        writeConfiguration(configuration);
    }

    bool waitForFrames(const std::vector<std::pair<xcb_window_t, Rect>>& expected, double seconds = 15) {
        return waitFor(
            [&] {
                for (const auto& [w, r] : expected)
                    if (frame(w) != r) return false;
                return true;
            },
            seconds);
    }
    std::string describeFrames(const std::vector<xcb_window_t>& windows) {
        std::string text;
        for (auto w : windows) text += hex(w) + " " + ::testing::PrintToString(frame(w)) + "; ";
        return text;
    }

    static constexpr Rect left{0, 0, 640, 800}, topRight{640, 0, 640, 400}, bottomRight{640, 400, 640, 400};

};

}  // namespace

TEST_F(EngineEndToEndTest, ThreeWindowsTileToTheDwindleFramesAndAWorkspaceSwitchParksAndBringsThemBack) {
    auto& a = launch({"--title", "A", "--geometry", "300x200+10+10"});
    auto& b = launch({"--title", "B", "--geometry", "300x200+60+60"});
    auto& c = launch({"--title", "C", "--geometry", "300x200+110+110"});
    startEngine();
    ASSERT_TRUE(waitForFrames({{a.window(), left}, {b.window(), topRight}, {c.window(), bottomRight}}))
        << describeFrames({a.window(), b.window(), c.window()});

    perform("workspace, 2");
    const Point spot = ParkingSpot::origin(std::vector<Rect>{Rect{0, 0, 1280, 800}});
    ASSERT_TRUE(waitFor([&] {
        for (auto w : {a.window(), b.window(), c.window()})
            if (!probe->isIconic(w)) return false;
        return true;
    })) << "the windows of workspace 1 are hidden on the server";
    for (auto w : {a.window(), b.window(), c.window()}) EXPECT_EQ(x11->windows().position(ElementRef{w}), spot);

    perform("workspace, 1");
    ASSERT_TRUE(waitFor([&] {
        for (auto w : {a.window(), b.window(), c.window()})
            if (probe->isIconic(w)) return false;
        return true;
    })) << "the windows of workspace 1 are shown again";
    ASSERT_TRUE(waitForFrames({{a.window(), left}, {b.window(), topRight}, {c.window(), bottomRight}}))
        << describeFrames({a.window(), b.window(), c.window()});
}

TEST_F(EngineEndToEndTest, StopGivesEveryParkedWindowBack) {
    auto& a = launch({"--title", "A", "--geometry", "300x200+10+10"});
    auto& b = launch({"--title", "B", "--geometry", "300x200+60+60"});
    startEngine();
    const Rect aTile{0, 0, 640, 800}, bTile{640, 0, 640, 800};
    ASSERT_TRUE(waitForFrames({{a.window(), aTile}, {b.window(), bTile}})) << describeFrames({a.window(), b.window()});
    perform("workspace, 2");
    ASSERT_TRUE(waitFor([&] { return probe->isIconic(a.window()) && probe->isIconic(b.window()); }));

    engine->stop();
    ASSERT_TRUE(waitFor([&] { return !probe->isIconic(a.window()) && !probe->isIconic(b.window()); }));
    ASSERT_TRUE(waitForFrames({{a.window(), aTile}, {b.window(), bTile}})) << describeFrames({a.window(), b.window()});
}

TEST_F(EngineEndToEndTest, AGrabbedChordRunsItsCommandAndAnUnboundChordReachesTheFocusedClient) {
    auto& a = launch({"--title", "A"});
    auto& b = launch({"--title", "B"});
    startEngine();
    ASSERT_TRUE(waitForFrames({{a.window(), Rect{0, 0, 640, 800}}, {b.window(), Rect{640, 0, 640, 800}}}));
    ASSERT_TRUE(waitFor([&] { return probe->activeWindow() == b.window(); }));
    x11->connection().sync();

    auto chord = [&](std::uint32_t keysym) { typeChord({XK_Alt_L}, keysym); };

    // Unbound: the focused client gets Alt+J.
    chord(XK_j);
    ASSERT_TRUE(waitFor([&] {
        b.process->readAvailable();
        return b.process->lineStartingWith("key 0x6a ").has_value();
    }));
    unsigned keysym = 0, state = 0;
    std::sscanf(b.process->lineStartingWith("key 0x6a ")->c_str(), "key %x %x", &keysym, &state);
    EXPECT_TRUE(state & XCB_MOD_MASK_1);

    // Bound: Alt+G switches to workspace 2, and the client never sees the G.
    chord(XK_g);
    ASSERT_TRUE(waitFor([&] { return probe->isIconic(a.window()) && probe->isIconic(b.window()); }));
    EXPECT_EQ(engine->state->activeWorkspace, 2);
    b.process->readAvailable();
    EXPECT_FALSE(b.process->lineStartingWith("key 0x67 "));
}

TEST_F(EngineEndToEndTest, ADialogFloatsWhereItIs) {
    auto& a = launch({"--title", "A"});
    auto& b = launch({"--title", "B"});
    startEngine();
    ASSERT_TRUE(waitForFrames({{a.window(), Rect{0, 0, 640, 800}}, {b.window(), Rect{640, 0, 640, 800}}}));
    auto& dialog = launch({"--title", "Dialog", "--type", "dialog", "--transient-for", hex(a.window()), "--geometry", "300x150+400+300"});
    const auto placed = *frame(dialog.window());
    // A normal window opened after it: once it has its tile, the tick that found it has
    // seen the dialog too.
    auto& d = launch({"--title", "D"});
    ASSERT_TRUE(waitForFrames({{a.window(), left}, {b.window(), topRight}, {d.window(), bottomRight}}))
        << describeFrames({a.window(), b.window(), d.window()});
    EXPECT_EQ(frame(dialog.window()), placed);
    EXPECT_EQ(engine->registry().count(), 3u);
}

TEST_F(EngineEndToEndTest, AWindowThatRefusesItsSizeDoesNotBreakThePass) {
    auto& stubborn = launch({"--title", "Stubborn", "--geometry", "500x500+10+10", "--stubborn"});
    auto& b = launch({"--title", "B"});
    auto& c = launch({"--title", "C"});
    startEngine();
    // The others get their tiles; the stubborn one keeps its size wherever it is put.
    ASSERT_TRUE(waitForFrames({{b.window(), topRight}, {c.window(), bottomRight}})) << describeFrames({stubborn.window(), b.window(), c.window()});
    ASSERT_TRUE(waitFor([&] { return frame(stubborn.window()) && frame(stubborn.window())->origin() == Point{0, 0}; }));
    EXPECT_TRUE(engine->isActivated());
}

TEST_F(EngineEndToEndTest, AClientDyingDuringThePassDoesNotStopTheOthers) {
    auto& doomed = launch({"--title", "Doomed", "--die-on-resize"});
    auto& b = launch({"--title", "B"});
    auto& c = launch({"--title", "C"});
    startEngine();
    // The doomed client dies on its first resize, amid the pass that resizes everybody;
    // the next tick finds it gone and the two others share the screen (which one takes
    // which half is the stabilising layout's choice: each keeps the tile nearest to it).
    ASSERT_TRUE(waitFor([&] { return doomed.process->hasExited(); }));
    const Rect leftHalf{0, 0, 640, 800}, rightHalf{640, 0, 640, 800};
    ASSERT_TRUE(waitFor([&] {
        auto fb = frame(b.window()), fc = frame(c.window());
        return fb && fc && ((*fb == leftHalf && *fc == rightHalf) || (*fb == rightHalf && *fc == leftHalf));
    }, 15)) << describeFrames({b.window(), c.window()});
    EXPECT_EQ(engine->registry().count(), 2u);
}

TEST_F(EngineEndToEndTest, TheDriverStopsOnSigtermAndGivesTheWindowsBack) {
    auto& a = launch({"--title", "A", "--geometry", "300x200+10+10"});
    auto driver = ChildProcess::start({MOSARO_BINARY_DIR "/src/tools/mosaro-x11-driver", "--display", server->display(),
                                       "--config-dir", configDirectory.string(), "--commands"},
                                      ChildProcess::Options{{}, -1, true});
    ASSERT_TRUE(driver) << driver.error();
    auto& d = **driver;
    watches.push_back(loop.watch(d.outputDescriptor(), POLLIN, [&d](short) { d.readAvailable(); }));
    ASSERT_TRUE(waitFor([&] { return d.hasLine("ready"); }));
    ASSERT_TRUE(waitForFrames({{a.window(), Rect{0, 0, 640, 800}}}, 15)) << describeFrames({a.window()});
    d.write("workspace, 2\nstatus\n");
    ASSERT_TRUE(waitFor([&] { return d.hasLine("ok workspace 2") && probe->isIconic(a.window()); }));
    d.write("no-such-dispatcher\n");
    ASSERT_TRUE(waitFor([&] { return d.lineStartingWith("error ").has_value(); }));

    kill(d.pid(), SIGTERM);
    ASSERT_TRUE(waitFor([&] { return d.hasExited(); }));
    EXPECT_TRUE(WIFEXITED(d.exitStatus()) && WEXITSTATUS(d.exitStatus()) == 0);
    d.readAvailable();
    EXPECT_TRUE(d.hasLine("stopped"));
    ASSERT_TRUE(waitFor([&] { return !probe->isIconic(a.window()); }));
    ASSERT_TRUE(waitForFrames({{a.window(), Rect{0, 0, 640, 800}}}));
}

// ------------------------------------------------------------------------------------------
// The path a new user takes, under every window manager we run beside, each as Debian ships
// it: two terminals (xterm, which resizes in steps of one character cell) and a window the
// window manager maximized vertically are tiled inside the part of the screen the window
// manager leaves free (its own toolbars and panels included), hidden by a workspace switch,
// shown again by the switch back, and given back when the engine stops.
namespace {

class WindowManagerMatrixTest : public EngineEndToEndTest, public ::testing::WithParamInterface<WindowManagerKind> {
protected:
    XServer::Options serverOptions() const override { return XServer::Options{1280, 800, GetParam()}; }

    // The dwindle tiles of three windows in the work area the window manager announces.
    std::vector<Rect> tiles() {
        const Rect area = probe->workArea().value_or(Rect{0, 0, 1280, 800}).intersection(Rect{0, 0, 1280, 800});
        const double halfW = area.width / 2, halfH = area.height / 2;
        return {Rect{area.x, area.y, halfW, area.height}, Rect{area.x + halfW, area.y, halfW, halfH},
                Rect{area.x + halfW, area.y + halfH, halfW, halfH}};
    }
    // Whether every window sits in a tile of its own: inside it, and short of it by less
    // than one resize step of a terminal (`slack`; none for windows without steps). Tiles
    // of an odd free height end at half pixels, which windows round to.
    bool tiled(const std::vector<std::pair<xcb_window_t, double>>& windows) {
        const auto all = tiles();
        std::vector<bool> taken(all.size(), false);
        for (const auto& [w, slack] : windows) {
            auto f = frame(w);
            if (!f || probe->isIconic(w)) return false;
            bool placed = false;
            for (std::size_t i = 0; i < all.size() && !placed; ++i) {
                const Rect& t = all[i];
                const bool inside = f->x >= t.x - 0.5 && f->y >= t.y - 0.5 && f->maxX() <= t.maxX() + 0.5 && f->maxY() <= t.maxY() + 0.5;
                const bool filling = t.width - f->width <= slack + 1 && t.height - f->height <= slack + 1 &&
                                     f->x - t.x <= slack + 0.5 && f->y - t.y <= slack + 0.5;
                if (!taken[i] && inside && filling) placed = taken[i] = true;
            }
            if (!placed) return false;
        }
        return true;
    }
    std::string describe(const std::vector<xcb_window_t>& windows) {
        std::string text = "tiles";
        for (const auto& t : tiles()) text += " " + ::testing::PrintToString(t);
        return text + "; frames " + describeFrames(windows);
    }
};

}  // namespace

TEST_P(WindowManagerMatrixTest, TilesInsideTheFreeAreaHidesShowsAndGivesBack) {
    auto& a = launchTerminal("A", "80x24+10+10");
    auto& b = launchTerminal("B", "80x24+60+60");
    auto& c = launch({"--title", "C", "--geometry", "300x200+110+110", "--state", "_NET_WM_STATE_MAXIMIZED_VERT"});
    ASSERT_NE(a.window(), 0u);
    ASSERT_NE(b.window(), 0u);
    const auto maximizedVert = probe->atom("_NET_WM_STATE_MAXIMIZED_VERT");
    ASSERT_TRUE(waitFor([&] {
        auto states = probe->cardinals(c.window(), "_NET_WM_STATE");
        return states && std::find(states->begin(), states->end(), maximizedVert) != states->end();
    })) << "the window manager maximized C vertically";
    // A terminal's step is one character cell (at most this many pixels in xterm's font).
    constexpr double cell = 20;
    const std::vector<std::pair<xcb_window_t, double>> windows{{a.window(), cell}, {b.window(), cell}, {c.window(), 0}};
    const std::vector<xcb_window_t> ids{a.window(), b.window(), c.window()};
    startEngine();
    ASSERT_TRUE(waitFor([&] { return tiled(windows); }, 20)) << describe(ids);

    perform("workspace, 2");
    // Hidden for good: minimized and no longer viewable (a window manager that animates
    // minimizing, openbox's stock setup, keeps the frame on screen until the animation ends,
    // and a move it is sent meanwhile is lost when the animation is cut short).
    auto hidden = [&] {
        for (auto w : ids) {
            if (!probe->isIconic(w)) return false;
            auto* c = probe->xcb();
            std::unique_ptr<xcb_get_window_attributes_reply_t, decltype(&std::free)> attributes(
                xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, w), nullptr), &std::free);
            if (attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE) return false;
        }
        return true;
    };
    ASSERT_TRUE(waitFor(hidden)) << "the windows of workspace 1 are hidden on the server";

    perform("workspace, 1");
    ASSERT_TRUE(waitFor([&] { return tiled(windows); }, 20)) << describe(ids);

    perform("workspace, 2");
    ASSERT_TRUE(waitFor(hidden));
    engine->stop();
    ASSERT_TRUE(waitFor([&] { return tiled(windows); }, 20)) << describe(ids);
}

INSTANTIATE_TEST_SUITE_P(StockWindowManagers, WindowManagerMatrixTest,
                         ::testing::Values(WindowManagerKind::openbox, WindowManagerKind::openboxPicom, WindowManagerKind::xfwm4,
                                           WindowManagerKind::xfwm4Compositor, WindowManagerKind::fluxbox, WindowManagerKind::icewm,
                                           WindowManagerKind::jwm, WindowManagerKind::metacity),
                         [](const ::testing::TestParamInfo<WindowManagerKind>& info) {
                             auto name = nameOf(info.param);
                             std::replace(name.begin(), name.end(), '+', '_');
                             return name;
                         });

namespace {
class WithoutWindowManagerTest : public EngineEndToEndTest {
protected:
    XServer::Options serverOptions() const override { return XServer::Options{1280, 800, WindowManagerKind::none}; }
};
}  // namespace

TEST_F(WithoutWindowManagerTest, SaysSoOnceAndManagesTheMomentOneStarts) {
    const std::string absent = "windows: No EWMH window manager is running; windows are managed as soon as one starts.";
    auto count = [&](const std::string& line) {
        const auto lines = log.lines();
        return std::count(lines.begin(), lines.end(), line);
    };
    startEngine();
    ASSERT_EQ(count(absent), 1);
    // Supervision goes on meanwhile; once the client list of the window manager arrives, its
    // windows are tiled.
    ASSERT_TRUE(waitFor([&] { return engine->isActivated(); }));
    ASSERT_TRUE(server->startWindowManager(WindowManagerKind::openbox));
    auto& a = launch({"--title", "A"});
    auto& b = launch({"--title", "B"});
    // Which takes which half is the stabilising layout's choice (each keeps the tile nearest to it).
    const Rect leftHalf{0, 0, 640, 800}, rightHalf{640, 0, 640, 800};
    ASSERT_TRUE(waitFor([&] {
        auto fa = frame(a.window()), fb = frame(b.window());
        return fa && fb && ((*fa == leftHalf && *fb == rightHalf) || (*fa == rightHalf && *fb == leftHalf));
    })) << describeFrames({a.window(), b.window()});
    EXPECT_EQ(count(absent), 1);
    EXPECT_EQ(count("windows: An EWMH window manager is running now; managing its windows."), 1);
}
