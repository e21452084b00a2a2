// An open overlay wants every key; however it closes, or whatever ends its keys, that wish
// goes at once, so that a backend holding the whole keyboard for it lets go.

#include <gtest/gtest.h>

#include "LayoutTestAccess.hpp"
#include "engine/WindowManager.hpp"

using namespace mosaro;
using namespace mosaro::platform;

namespace {

// `wantsEveryKey` reads the desktop's record of whether overlay keys are wanted.
class OverlayKeyboardTest : public mosaro::testing::WindowFlowFixture {
protected:
    // Two windows sit side by side before the engine starts, so the window actions have a focused
    // window to act on.
    WindowManager& startWithTwoWindows() {
        auto app = desktop.addApplication("Editor");
        open(app, {0, 25, 700, 800}, "One");
        open(app, {700, 25, 700, 800}, "Two");
        return startEngine();
    }
    bool wantsEveryKey() const { return desktop.keyInterest().overlayKeys; }
};

}  // namespace

// Each way opens an overlay, ends it and then undoes its side effect, so that the next way starts
// with tiling on and no shortcut being recorded. The engine stop has no undo and is placed last.
TEST_F(OverlayKeyboardTest, EveryWayAnOverlayClosesOrLosesItsKeysGivesTheKeyboardBack) {
    struct Way {
        const char* name;
        std::function<void(WindowManager&)> open;
        std::function<void(WindowManager&)> close;
        std::function<void(WindowManager&)> undo;
    };
    auto dashboard = [](WindowManager& e) { e.presentDashboard(); };
    auto actions = [](WindowManager& e) { e.presentActionOverlayForFocusedWindow(); };
    auto nothing = [](WindowManager&) {};
    // The click lands inside the second window's frame, away from the dashboard.
    auto clickElsewhere = [this](WindowManager&) { desktop.click({1300, 700}); };
    auto tilingOff = [](WindowManager& e) { e.applyEnabled(false); };
    auto tilingOn = [](WindowManager& e) { e.applyEnabled(true); };
    auto recording = [](WindowManager& e) { e.setCapturingShortcut(true); };
    auto notRecording = [](WindowManager& e) { e.setCapturingShortcut(false); };
    const Way ways[] = {
        {"dashboard, asked again", dashboard, dashboard, nothing},
        {"dashboard, a click elsewhere", dashboard, clickElsewhere, nothing},
        {"dashboard, tiling off", dashboard, tilingOff, tilingOn},
        {"dashboard, a shortcut being recorded", dashboard, recording, notRecording},
        {"window actions, tiling off", actions, tilingOff, tilingOn},
        {"window actions, a shortcut being recorded", actions, recording, notRecording},
        {"dashboard, the engine stopping", dashboard, [](WindowManager& e) { e.stop(); }, nothing},
    };
    auto& e = startWithTwoWindows();
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        // Whatever an earlier way left open is closed first.
        e.dashboard().hide();
        e.actionOverlay().hide();
        ASSERT_FALSE(wantsEveryKey());
        way.open(e);
        ASSERT_TRUE(wantsEveryKey());
        way.close(e);
        EXPECT_FALSE(wantsEveryKey());
        way.undo(e);
    }
}
