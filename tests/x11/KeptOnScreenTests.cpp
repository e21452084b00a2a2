// Nothing left out of reach on a real X display: thirty terminals the window manager keeps
// at their minimum size tiled into small dwindle tiles, monitors declared and removed with
// xrandr, and a focus ring that no key release will take down.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "X11EngineFixture.hpp"
#include "core/remote/StatusSnapshot.hpp"

using namespace mosaro;
using namespace mosaro::platform;
using namespace mosaro::testing;

namespace {

constexpr const char* configuration = R"(general {
    gaps_in = 0
    gaps_out = 0
    layout = dwindle
    mcp_server = true
}
input {
    mod_key = alt
}
)";

class KeptOnScreenTest : public X11EngineFixture {
protected:
    void SetUp() override {
        X11EngineFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        writeConfiguration(configuration);
    }

    // Runs a tool of the X session (xrandr) to its end.
    void run(const std::vector<std::string>& argv) {
        auto tool = ChildProcess::start(argv, ChildProcess::Options{{}, -1, true});
        ASSERT_TRUE(tool) << argv.front() << ": " << tool.error();
        ASSERT_TRUE(waitFor([&] { return (*tool)->hasExited(); })) << argv.front() << " did not end";
        ASSERT_EQ((*tool)->exitStatus(), 0) << argv.front() << " " << argv.at(1);
    }
    std::string describe(const std::vector<xcb_window_t>& windows) {
        std::string text;
        for (auto w : windows) text += hex(w) + " " + ::testing::PrintToString(frame(w)) + "; ";
        return text;
    }
    // The status as written to disk, the window's entry.
    std::optional<StatusSnapshot::Window> written(xcb_window_t window) {
        engine->flushStatus();
        const auto status = StatusSnapshot::read(configDirectory / "status.json");
        if (!status) return std::nullopt;
        for (const auto& entry : status->windows) {
            auto w = engine->registry().window(ElementRef{window});
            if (w && entry.id == w->id().rawValue) return entry;
        }
        return std::nullopt;
    }
};

class TwoMonitorTest : public KeptOnScreenTest {
protected:
    XServer::Options serverOptions() const override { return {2560, 800, WindowManagerKind::openbox}; }
};

bool inside(const std::optional<Rect>& frame, const Rect& area) { return frame && area.contains(*frame); }

}  // namespace

TEST_F(KeptOnScreenTest, ThirtyTerminalsTiledInDwindleAllStayInsideTheWorkArea) {
    std::vector<xcb_window_t> terminals;
    for (int i = 0; i < 30; ++i) terminals.push_back(launchTerminal("term" + std::to_string(i), "40x10+20+20").window());
    startEngine();
    ASSERT_EQ(engine->currentFrames().size(), 30u);
    const Rect area = probe->workArea().value_or(Rect{0, 0, 1280, 800});
    // The window manager keeps each terminal at its minimum size: the engine's frames say
    // where they really go, and those are inside.
    EXPECT_TRUE(waitFor([&] {
        for (auto w : terminals)
            if (!inside(frame(w), area)) return false;
        return true;
    })) << describe(terminals);
    for (const auto& [id, written] : engine->currentFrames()) EXPECT_TRUE(area.contains(written)) << id.rawValue << written;
}

TEST_F(TwoMonitorTest, AMoveBetweenMonitorsIsToldAtOnceAndAMonitorThatGoesLeavesEveryWindowOnTheOther) {
    const Rect leftMonitor{0, 0, 1280, 800}, rightMonitor{1280, 0, 1280, 800};
    run({"xrandr", "--setmonitor", "LINKS", "1280/300x800/200+0+0", "screen"});
    run({"xrandr", "--setmonitor", "RECHTS", "1280/300x800/200+1280+0", "none"});
    ASSERT_TRUE(waitFor([&] { return x11->displays().screens().size() == 2; }));
    auto& a = launch({"--title", "A", "--geometry", "300x200+10+10"});
    auto& b = launch({"--title", "B", "--geometry", "300x200+60+60"});
    auto& floating = launch({"--title", "Floating", "--geometry", "300x200+110+110"});
    startEngine();
    // Floated and put on both monitors, most of it on the right one.
    auto floated = engine->registry().window(ElementRef{floating.window()});
    ASSERT_TRUE(floated);
    engine->focus(floated->id());
    perform("togglefloating");
    x11->windows().setPosition(ElementRef{floating.window()}, Point{1200, 300});
    ASSERT_TRUE(waitFor([&] {
        const auto f = frame(floating.window());
        return f && f->x == 1200 && inside(frame(a.window()), leftMonitor) && inside(frame(b.window()), leftMonitor);
    })) << describe({a.window(), b.window(), floating.window()});
    auto moved = engine->registry().window(ElementRef{a.window()});
    ASSERT_TRUE(moved);
    engine->focus(moved->id());

    perform("movetomonitor");
    // Told at once, before the window manager has moved it.
    auto entry = written(a.window());
    ASSERT_TRUE(entry && entry->frame) << "no status entry";
    EXPECT_EQ(entry->display, 1);
    ASSERT_TRUE(engine->currentFrames().contains(moved->id())) << "the moved window's frame is not in the written frames";
    const Rect target = engine->currentFrames().at(moved->id());
    EXPECT_TRUE(rightMonitor.contains(target)) << target;
    EXPECT_EQ(entry->frame, StatusSnapshot::Frame::from(target));
    ASSERT_TRUE(waitFor([&] { return inside(frame(a.window()), rightMonitor); })) << describe({a.window()});
    // Still right once the window manager has moved it.
    entry = written(a.window());
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->display, 1);

    run({"xrandr", "--delmonitor", "RECHTS"});
    const std::vector<xcb_window_t> all{a.window(), b.window(), floating.window()};
    EXPECT_TRUE(waitFor([&] {
        for (auto w : all)
            if (!inside(frame(w), leftMonitor)) return false;
        return true;
    })) << describe(all);
    entry = written(floating.window());
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->display, 0);
}

TEST_F(KeptOnScreenTest, ARingShownForAURLGoesWithoutAKeyRelease) {
    auto& a = launch({"--title", "A", "--geometry", "300x200+10+10"});
    launch({"--title", "B", "--geometry", "300x200+60+60"});
    startEngine();
    ASSERT_TRUE(waitFor([&] { return engine->currentFrames().size() == 2; }));
    auto window = engine->registry().window(ElementRef{a.window()});
    ASSERT_TRUE(window);
    engine->focus(window->id());
    perform("movefocus, r");
    ASSERT_TRUE(engine->isFocusRingVisible());
    // The keyboard is asked: no Alt held, so the ring goes.
    EXPECT_TRUE(waitFor([&] { return !engine->isFocusRingVisible(); }, 5));
}
