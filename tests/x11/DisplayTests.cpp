// Screens of a real X server: RandR monitors, EDID names and serials, struts, the origin
// at the primary monitor, and change notices.

#include <gtest/gtest.h>
#include <xcb/randr.h>

#include <cstring>

#include "RandRMonitors.hpp"
#include "XSession.hpp"
#include "platform/x11/Edid.hpp"

using namespace mosaro;
using namespace mosaro::platform;
using namespace mosaro::testing;

namespace {

// Display tests run against the probe connection and read screens through the X11 backend's
// display service; the helpers below pass straight through to the RandR test support.
class DisplayTest : public X11Fixture {
protected:
    x11::X11DisplayService& displays() { return x11->displays(); }

    xcb_randr_output_t firstOutput() { return randr::firstOutput(*probe); }
    // Defines or replaces a RandR monitor named `name` over `frame`; returns whether the server
    // accepted it.
    bool setMonitor(const std::string& name, Rect frame, bool primary, xcb_randr_output_t output) {
        return randr::setMonitor(*probe, name, frame, primary, output);
    }
    // Builds an EDID block carrying `name` and `serial`, to be stored on an output so the backend
    // can name the monitor from it.
    static std::vector<std::uint8_t> edid(const std::string& name, std::uint32_t serial) { return randr::edid(name, serial); }
};

}  // namespace

// With no RandR monitors added, the server's whole 1280 × 800 root is the only screen, and nothing
// reserves an edge.
TEST_F(DisplayTest, OneScreenAtTheOriginWithTheWholeFrameVisible) {
    auto screens = displays().screens();
    ASSERT_EQ(screens.size(), 1u);
    EXPECT_EQ(screens[0].frame, (Rect{0, 0, 1280, 800}));
    EXPECT_EQ(screens[0].visibleFrame, screens[0].frame);
    EXPECT_EQ(screens[0].backingScale, 1);
    // A focused client is waited for before asking for the main screen.
    auto& client = launch({"--title", "Focused"});
    ASSERT_TRUE(waitFor([&] { return x11->desktop().activeWindow() == client.window(); }));
    EXPECT_EQ(displays().mainScreenIndex(), 0u);
}

TEST_F(DisplayTest, DockStrutsShrinkTheVisibleFrameAndAreReportedAsAChange) {
    int changes = 0;
    // The subscription lives as long as `observer`; dropping it would stop the counting.
    auto observer = displays().observeScreenChanges([&] { ++changes; });
    auto& dock = launch({"--title", "Panel", "--type", "dock", "--geometry", "1280x30+0+0", "--strut", "0,0,30,0"});
    ASSERT_TRUE(waitFor([&] { return changes > 0; }));
    EXPECT_EQ(displays().screens()[0].visibleFrame, (Rect{0, 30, 1280, 770}));
    EXPECT_EQ(displays().screens()[0].frame, (Rect{0, 0, 1280, 800}));
    // Taking the count first means the next wait needs a notice that came after the dock went
    // away, not the one already counted.
    const int before = changes;
    dock.process->stop();
    ASSERT_TRUE(waitFor([&] { return changes > before; }));
    EXPECT_EQ(displays().screens()[0].visibleFrame, (Rect{0, 0, 1280, 800}));
}

TEST_F(DisplayTest, MonitorsComePrimaryFirstNamedFromTheirEdidAndCoordinatesStartAtThePrimary) {
    auto output = firstOutput();
    ASSERT_NE(output, 0u);
    auto block = edid("Testmonitor", 0x12345678);
    // The checked request with xcb_request_check blocks until the server answers, so the EDID is
    // on the output before the monitors are set.
    auto* error = xcb_request_check(probe->xcb(), xcb_randr_change_output_property_checked(
                                                      probe->xcb(), output, probe->atom("EDID"), XCB_ATOM_INTEGER, 8,
                                                      XCB_PROP_MODE_REPLACE, static_cast<std::uint32_t>(block.size()), block.data()));
    ASSERT_EQ(error, nullptr);
    int changes = 0;
    auto observer = displays().observeScreenChanges([&] { ++changes; });
    // LEFT gets the output that carries the EDID; RIGHT has no output and is primary.
    ASSERT_TRUE(setMonitor("LEFT", Rect{0, 0, 640, 800}, false, output));
    ASSERT_TRUE(setMonitor("RIGHT", Rect{640, 0, 640, 800}, true, 0));
    ASSERT_TRUE(waitFor([&] { return displays().screens().size() == 2; })) << "RandR reported no second monitor";
    auto screens = displays().screens();
    // The primary comes first and is named by its RandR name; its left edge becomes x = 0, so
    // LEFT, at server x 0, moves to x −640.
    EXPECT_EQ(screens[0].name, "RIGHT");
    EXPECT_EQ(screens[0].frame, (Rect{0, 0, 640, 800}));
    EXPECT_EQ(screens[1].name, "Testmonitor");
    EXPECT_EQ(screens[1].serialNumber, 0x12345678u);
    EXPECT_EQ(screens[1].frame, (Rect{-640, 0, 640, 800}));

    // Windows speak the same coordinates, both ways.
    auto& client = launch({"--title", "Left", "--geometry", "300x200+100+100"});
    auto e = ElementRef{client.window()};
    auto server = *frame(client.window());
    // Server x 100 reads as −540; setting x 10 asks the server for 10 + 640 = 650.
    EXPECT_EQ(x11->windows().frame(e), server.offsetBy(-640, 0));
    x11->windows().setPosition(e, Point{10, 20});
    ASSERT_TRUE(waitForFrame(client.window(), Rect{650, 20, server.width, server.height}));
}

TEST(Edid, NameAndSerialFromAWellFormedBlockOnly) {
    std::vector<std::uint8_t> block(128, 0);
    const std::uint8_t header[] = {0x00, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0x00};
    std::copy(std::begin(header), std::end(header), block.begin());
    // Bytes 12 to 15 are read low byte first: 0x01 at 12 and 0x80 at 15 give 0x80000001.
    block[12] = 0x01;
    block[15] = 0x80;
    // A serial-text descriptor first, then the name, padded with spaces after the line feed.
    block[57] = 0xff;
    const char name[] = "DELL U2720Q\n ";
    block[93] = 0xfc;
    // Thirteen bytes fill the descriptor's text from byte 95; the line feed and the space after it
    // are cut from the name.
    std::memcpy(&block[95], name, 13);
    auto info = x11::parseEdid(block);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->name, "DELL U2720Q");
    EXPECT_EQ(info->serialNumber, 0x80000001u);

    // Control bytes in the name are dropped; no name descriptor gives an empty name.
    block[96] = 0x07;
    EXPECT_EQ(x11::parseEdid(block)->name, "DLL U2720Q");
    // With another tag at byte 93 the block still parses; only the name is left empty.
    block[93] = 0xfe;
    EXPECT_EQ(x11::parseEdid(block)->name, "");

    // A block one byte short of 128 is refused.
    EXPECT_FALSE(x11::parseEdid(std::vector<std::uint8_t>(block.begin(), block.begin() + 127)));
    // A changed first header byte is refused as well.
    block[0] = 0x01;
    EXPECT_FALSE(x11::parseEdid(block));
}

TEST_F(DisplayTest, APanelWithOnlyTheOlderStrutReservesTheEdgesItNames) {
    // _NET_WM_STRUT is left, right, top, bottom over whole edges.
    struct Case {
        const char* strut;
        Rect visible;
    } cases[] = {
        {"0,0,30,0", Rect{0, 30, 1280, 770}},
        {"0,0,0,40", Rect{0, 0, 1280, 760}},
        {"50,0,0,0", Rect{50, 0, 1230, 800}},
        {"0,60,0,0", Rect{0, 0, 1220, 800}},
    };
    // Each case starts and stops its own dock, and the loop waits for the full frame to come back
    // before the next one.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.strut);
        auto& panel = launch({"--title", "Panel", "--type", "dock", "--geometry", "100x30+0+0", "--old-strut", c.strut});
        std::shared_ptr<const x11::ClientProperties> properties;
        ASSERT_TRUE(waitFor([&] {
            properties = x11->desktop().properties(panel.window());
            return properties && properties->strut;
        }));
        // The reading itself, apart from the window manager's work area, which follows the same strut.
        EXPECT_EQ(x11::X11DisplayService::visibleArea(Rect{0, 0, 1280, 800}, {*properties->strut}, Size{1280, 800}), c.visible);
        EXPECT_TRUE(waitFor([&] { return displays().screens()[0].visibleFrame == c.visible; }))
            << ::testing::PrintToString(displays().screens()[0].visibleFrame);
        panel.process->stop();
        // Waiting for the full frame here keeps one case's strut from showing up in the next case.
        ASSERT_TRUE(waitFor([&] { return displays().screens()[0].visibleFrame == Rect(Rect{0, 0, 1280, 800}); }));
    }
}

namespace {
class FluxboxDisplayTest : public DisplayTest {
protected:
    XServer::Options serverOptions() const override { return XServer::Options{1280, 800, WindowManagerKind::fluxbox}; }
};
}  // namespace

TEST_F(FluxboxDisplayTest, TheWindowManagersOwnToolbarIsLeftOutOfTheVisibleFrame) {
    // Fluxbox's toolbar is no client and has no strut: only the work area tells of it.
    const auto area = probe->workArea();
    ASSERT_TRUE(area);
    ASSERT_LT(area->height, 800);
    auto screens = displays().screens();
    ASSERT_EQ(screens.size(), 1u);
    EXPECT_EQ(screens[0].frame, (Rect{0, 0, 1280, 800}));
    // With no strut to go by, the visible frame has to match the announced work area exactly.
    EXPECT_EQ(screens[0].visibleFrame, *area);
}
