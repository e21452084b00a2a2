// A window's membership outlives its window manager and the engine: replaced live, killed
// and started again, or the engine killed and started again, every window keeps its
// workspace, floating state and place, and quitting shows every window the engine hid.

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <map>

#include "SupervisionTick.hpp"
#include "X11EngineFixture.hpp"

using namespace mosaro;
using namespace mosaro::platform;
using namespace mosaro::testing;

namespace {

constexpr const char* configuration = R"(general {
    gaps_in = 0
    gaps_out = 0
    layout = dwindle
    hide_strategy = offscreen
}
)";

class IdentityTest : public X11EngineFixture {
protected:
    void SetUp() override {
        X11EngineFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        writeConfiguration(configuration);
    }

    struct Membership {
        std::int64_t workspace = 0;
        std::size_t position = 0;
        bool floating = false;
        bool operator==(const Membership&) const = default;
    };
    // Where the engine keeps each X window now.
    std::map<xcb_window_t, Membership> membership() const {
        std::map<xcb_window_t, Membership> out;
        for (const auto& [workspace, list] : engine->state->windowsByWorkspace)
            for (std::size_t i = 0; i < list.size(); ++i)
                if (auto w = engine->registry()[list[i]])
                    out[static_cast<xcb_window_t>(w->element().value)] =
                        Membership{workspace, i, engine->state->floating.contains(list[i])};
        return out;
    }
    static std::string describe(const std::map<xcb_window_t, Membership>& m) {
        std::string text;
        for (const auto& [w, where] : m)
            text += hex(w) + "@" + std::to_string(where.workspace) + "/" + std::to_string(where.position) +
                    (where.floating ? "f " : " ");
        return text;
    }
    // Four windows: `a`, `b` (floating) and `c` on workspace 1, `d` and `e` on workspace 2
    // (hidden), in the order c-a on workspace 1 after a swap.
    void arrange() {
        for (const char* title : {"A", "B", "C", "D", "E"}) windows.push_back(launch({"--title", title}).window());
        startEngine();
        ASSERT_TRUE(waitFor([&] { return membership().size() == windows.size(); }, 15));
        auto id = [&](xcb_window_t w) { return engine->registry().window(ElementRef{w})->id(); };
        engine->state.modify([&](WorkspaceState& s) {
            s.toggleFloating(id(windows[1]));
            s.swap(id(windows[0]), id(windows[2]));
            for (auto w : {windows[3], windows[4]}) {
                s.remove(id(w));
                s.insert(id(w), 2, false, WorkspaceState::InsertPosition::back);
            }
        });
        perform("workspace, 1");  // a pass: the model shown
        ASSERT_TRUE(waitFor([&] { return shownAsArranged(); }, 15)) << describe(membership());
        arranged = membership();
    }
    bool shownAsArranged() {
        for (std::size_t i = 0; i < windows.size(); ++i)
            if (probe->isIconic(windows[i]) != (i >= 3)) return false;
        return true;
    }
    bool hasProperty(xcb_window_t w, const char* name) { return probe->cardinals(w, name).has_value(); }
    // After the engine's stop: every window shown, inside the screen, with no mark or memo.
    void expectAllGivenBack() {
        EXPECT_TRUE(waitFor([&] {
            for (auto w : windows) {
                auto f = frame(w);
                if (probe->isIconic(w) || !f || f->intersection(Rect{0, 0, 1280, 800}).isEmpty()) return false;
            }
            return true;
        }, 15));
        for (auto w : windows) {
            EXPECT_FALSE(probe->isIconic(w)) << hex(w);
            EXPECT_FALSE(hasProperty(w, "_MOSARO_PARKED")) << hex(w);
            EXPECT_FALSE(hasProperty(w, "_MOSARO_MANAGED")) << hex(w);
        }
    }
    std::size_t count(const std::string& line) const {
        const auto lines = log.lines();
        return static_cast<std::size_t>(std::count(lines.begin(), lines.end(), line));
    }

    std::vector<xcb_window_t> windows;
    std::map<xcb_window_t, Membership> arranged;
};

}  // namespace

TEST_F(IdentityTest, ReplacedLiveTheWindowsKeepTheirWorkspacesAndQuittingShowsThemAll) {
    arrange();
    if (HasFatalFailure()) return;
    for (auto next : {WindowManagerKind::xfwm4, WindowManagerKind::icewm}) {
        SCOPED_TRACE(nameOf(next));
        auto replaced = server->replaceWindowManager(next);
        ASSERT_TRUE(replaced) << replaced.error();
        EXPECT_TRUE(waitFor([&] { return membership() == arranged && shownAsArranged(); }, 20))
            << describe(membership()) << " instead of " << describe(arranged);
    }
    engine->stop();
    expectAllGivenBack();
}

TEST_F(IdentityTest, AWindowManagerKilledForAWhileFindsEveryWindowAsItWasWhenItStartsAgain) {
    arrange();
    if (HasFatalFailure()) return;
    server->stopWindowManager(SIGKILL);
    const std::string gone = "windows: The EWMH window manager has gone; the windows keep their workspaces until one runs again.";
    ASSERT_TRUE(waitFor([&] { return count(gone) == 1; }));
    // Without one, supervision goes on and drops nothing: a few ticks, once the engine has
    // heard of everything the killed window manager left behind.
    ASSERT_TRUE(backendCaughtUp());
    for (int i = 0; i < 3; ++i) LayoutTestAccess::tick(*engine);
    EXPECT_EQ(membership(), arranged);

    auto started = server->startWindowManager(WindowManagerKind::icewm);
    ASSERT_TRUE(started) << started.error();
    const std::string back = "windows: An EWMH window manager is running now; managing its windows.";
    const auto before = count(back);
    ASSERT_TRUE(waitFor([&] { return count(back) == before + 1; })) << ::testing::PrintToString(log.lines());
    EXPECT_TRUE(waitFor([&] { return membership() == arranged && shownAsArranged(); }, 20))
        << describe(membership()) << " instead of " << describe(arranged);
    EXPECT_EQ(count(gone), 1u);
    // Managing goes on: a switch hides workspace 1 and shows workspace 2.
    perform("workspace, 2");
    EXPECT_TRUE(waitFor([&] {
        for (std::size_t i = 0; i < windows.size(); ++i)
            if (probe->isIconic(windows[i]) != (i < 3)) return false;
        return true;
    }, 15));
    engine->stop();
    expectAllGivenBack();
}

// Minimized by the user before the engine started, and the last of them the workspace's
// focused window: switching away and back at once shows none of them.
TEST_F(IdentityTest, WindowsTheUserMinimizedStayMinimizedAcrossASwitchRightAfterTheStart) {
    for (int i = 0; i < 6; ++i) windows.push_back(launch({"--title", "X" + std::to_string(i)}).window());
    const std::vector<xcb_window_t> minimized(windows.begin() + 2, windows.end());
    for (auto w : minimized) iconify(w);
    auto iconic = [&](bool state) {
        return std::all_of(minimized.begin(), minimized.end(), [&](xcb_window_t w) { return probe->isIconic(w) == state; });
    };
    ASSERT_TRUE(waitFor([&] { return iconic(true); }));
    startEngine();
    ASSERT_TRUE(waitFor([&] { return engine->currentFrames().size() == 2; }));
    perform("workspace, 2");
    perform("workspace, 1");
    ASSERT_TRUE(waitFor([&] { return !probe->isIconic(windows[0]) && !probe->isIconic(windows[1]); }));
    // What the engine asks once it has heard of the two windows shown (a tick included) has
    // been carried out by the window manager.
    ASSERT_TRUE(backendCaughtUp());
    LayoutTestAccess::tick(*engine);
    ASSERT_TRUE(windowManagerCaughtUp());
    for (auto w : minimized) EXPECT_TRUE(probe->isIconic(w)) << hex(w) << " was shown";
}
