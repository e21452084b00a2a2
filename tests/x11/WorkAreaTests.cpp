// The usable area of each screen from the window manager's work area, on a display where the
// test plays the window manager (it writes the root window's properties itself), and the
// identity of a monitor that is swapped on its connector.

#include <gtest/gtest.h>

#include "BareDesktop.hpp"
#include "RandRMonitors.hpp"

using namespace mosaro;
using namespace mosaro::platform;
using namespace mosaro::testing;

namespace {

class WorkAreaTest : public BareDesktopTest {
protected:
    x11::X11DisplayService& displays() { return x11->displays(); }
    std::vector<Rect> visibleFrames() {
        std::vector<Rect> frames;
        for (const auto& s : displays().screens()) frames.push_back(s.visibleFrame);
        return frames;
    }
};

}  // namespace

// _NET_WORKAREA holds one rectangle per desktop; tiling on any desktop uses that desktop's,
// read again whenever the user switches desktops (the work area property itself stays). The
// switch is a change of the screens, reported as such: the tiles move into the new area at
// once, not when something else makes the engine lay out again.
TEST_F(WorkAreaTest, EachDesktopHasItsOwnWorkAreaReadAgainOnEverySwitch) {
    setRoot("_NET_WORKAREA", {0, 0, 1280, 800, 0, 30, 1280, 770, 100, 0, 1180, 800});
    setRoot("_NET_CURRENT_DESKTOP", {0});
    ASSERT_TRUE(waitFor([&] { return visibleFrames() == std::vector<Rect>{Rect{0, 0, 1280, 800}}; }))
        << ::testing::PrintToString(visibleFrames());
    std::vector<std::vector<Rect>> reported;
    auto observer = displays().observeScreenChanges([&] { reported.push_back(visibleFrames()); });
    const struct {
        std::uint32_t desktop;
        Rect visible;
    } cases[] = {
        {2, Rect{100, 0, 1180, 800}},
        {1, Rect{0, 30, 1280, 770}},
        // A desktop the property has no rectangle for: the first one is meant for all.
        {5, Rect{0, 0, 1280, 800}},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        SCOPED_TRACE(c.desktop);
        setRoot("_NET_CURRENT_DESKTOP", {c.desktop});
        EXPECT_TRUE(waitFor([&] { return visibleFrames() == std::vector<Rect>{c.visible}; }))
            << ::testing::PrintToString(visibleFrames());
        ASSERT_TRUE(waitFor([&] { return reported.size() > i; })) << "the switch was not reported";
        EXPECT_EQ(reported.size(), i + 1);
        EXPECT_EQ(reported.back(), std::vector<Rect>{c.visible});
    }
}

// A window manager that knows only the primary monitor describes its work area there; the
// other monitor keeps its own usable area instead of nothing (or the primary's).
TEST_F(WorkAreaTest, AMonitorOutsideTheWorkAreaKeepsItsOwnUsableArea) {
    // The output's own monitor gives way to the one that names it.
    ASSERT_TRUE(randr::setMonitor(*probe, "LEFT", Rect{0, 0, 640, 800}, true, randr::firstOutput(*probe)));
    ASSERT_TRUE(randr::setMonitor(*probe, "RIGHT", Rect{640, 0, 640, 800}, false, 0));
    ASSERT_TRUE(waitFor([&] { return displays().screens().size() == 2; })) << "RandR reported no second monitor";
    const struct {
        std::vector<std::uint32_t> workArea;
        std::vector<Rect> visible;
    } cases[] = {
        {{0, 20, 640, 780}, {Rect{0, 20, 640, 780}, Rect{640, 0, 640, 800}}},
        {{0, 20, 1280, 760}, {Rect{0, 20, 640, 760}, Rect{640, 20, 640, 760}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.workArea));
        setRoot("_NET_WORKAREA", c.workArea);
        EXPECT_TRUE(waitFor([&] { return visibleFrames() == c.visible; })) << ::testing::PrintToString(visibleFrames());
    }
}

// Another monitor of the same model on the same connector tells only by its serial number:
// it is a change of the screens, reported as such, and the screen carries the new serial.
TEST_F(WorkAreaTest, AMonitorSwappedOnItsConnectorIsReportedWithItsOwnSerial) {
    const auto output = randr::firstOutput(*probe);
    ASSERT_NE(output, 0u);
    ASSERT_TRUE(randr::setEdid(*probe, output, randr::edid("Studio", 1111)));
    ASSERT_TRUE(waitFor([&] { return displays().screens().front().serialNumber == 1111u; }));
    int changes = 0;
    auto observer = displays().observeScreenChanges([&] { ++changes; });
    ASSERT_TRUE(randr::setEdid(*probe, output, randr::edid("Studio", 2222)));
    ASSERT_TRUE(waitFor([&] { return changes > 0; })) << "the swap was not reported";
    const auto screens = displays().screens();
    ASSERT_EQ(screens.size(), 1u);
    EXPECT_EQ(screens[0].name, "Studio");
    EXPECT_EQ(screens[0].serialNumber, 2222u);
}
