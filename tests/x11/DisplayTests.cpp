// Screens of a real X server: RandR monitors, EDID names and serials, struts, the origin
// at the primary monitor, and change notices.

#include <gtest/gtest.h>
#include <sys/uio.h>
#include <xcb/randr.h>
#include <xcb/xcbext.h>

#include <cstring>

#include "XSession.hpp"
#include "platform/x11/Edid.hpp"

using namespace mosaro;
using namespace mosaro::platform;
using namespace mosaro::testing;

namespace {

class DisplayTest : public X11Fixture {
protected:
    x11::X11DisplayService& displays() { return x11->displays(); }

    xcb_randr_output_t firstOutput() {
        auto* c = probe->xcb();
        auto* r = xcb_randr_get_screen_resources_current_reply(c, xcb_randr_get_screen_resources_current(c, probe->root()), nullptr);
        xcb_randr_output_t output = r && r->num_outputs > 0 ? xcb_randr_get_screen_resources_current_outputs(r)[0] : 0;
        std::free(r);
        return output;
    }
    // Defines a RandR monitor as `xrandr --setmonitor` does. The request is put together
    // here: the generated helper of this libxcb-randr hands an uninitialised part to the
    // transport now and then.
    bool setMonitor(const std::string& name, Rect frame, bool primary, xcb_randr_output_t output) {
        struct Request {
            std::uint8_t major = 0, minor = XCB_RANDR_SET_MONITOR;
            std::uint16_t length = 0;
            xcb_window_t window = 0;
            xcb_randr_monitor_info_t info{};
            xcb_randr_output_t output = 0;
        } request;
        request.window = probe->root();
        request.info.name = probe->atom(name);
        request.info.primary = primary;
        request.info.nOutput = output ? 1 : 0;
        request.info.x = static_cast<std::int16_t>(frame.x);
        request.info.y = static_cast<std::int16_t>(frame.y);
        request.info.width = static_cast<std::uint16_t>(frame.width);
        request.info.height = static_cast<std::uint16_t>(frame.height);
        request.info.width_in_millimeters = 300;
        request.info.height_in_millimeters = 200;
        request.output = output;
        const std::size_t size = sizeof(Request) - (output ? 0 : sizeof(xcb_randr_output_t));
        iovec parts[3] = {{nullptr, 0}, {nullptr, 0}, {&request, size}};
        xcb_protocol_request_t protocol{1, &xcb_randr_id, XCB_RANDR_SET_MONITOR, 1};
        unsigned sequence = xcb_send_request(probe->xcb(), XCB_REQUEST_CHECKED, parts + 2, &protocol);
        auto* error = xcb_request_check(probe->xcb(), xcb_void_cookie_t{sequence});
        std::free(error);
        return error == nullptr && !xcb_connection_has_error(probe->xcb());
    }
    static std::vector<std::uint8_t> edid(const std::string& name, std::uint32_t serial) {
        std::vector<std::uint8_t> block(128, 0);
        const std::uint8_t header[] = {0x00, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0x00};
        std::copy(std::begin(header), std::end(header), block.begin());
        for (int i = 0; i < 4; ++i) block[12 + i] = static_cast<std::uint8_t>(serial >> (8 * i));
        std::uint8_t* d = &block[72];
        d[3] = 0xfc;
        for (std::size_t i = 0; i < 13; ++i) d[5 + i] = i < name.size() ? static_cast<std::uint8_t>(name[i]) : (i == name.size() ? 0x0a : 0x20);
        return block;
    }
};

}  // namespace

TEST_F(DisplayTest, OneScreenAtTheOriginWithTheWholeFrameVisible) {
    auto screens = displays().screens();
    ASSERT_EQ(screens.size(), 1u);
    EXPECT_EQ(screens[0].frame, (Rect{0, 0, 1280, 800}));
    EXPECT_EQ(screens[0].visibleFrame, screens[0].frame);
    EXPECT_EQ(screens[0].backingScale, 1);
    auto& client = launch({"--title", "Focused"});
    ASSERT_TRUE(waitFor([&] { return x11->desktop().activeWindow() == client.window(); }));
    EXPECT_EQ(displays().mainScreenIndex(), 0u);
}

TEST_F(DisplayTest, DockStrutsShrinkTheVisibleFrameAndAreReportedAsAChange) {
    int changes = 0;
    auto observer = displays().observeScreenChanges([&] { ++changes; });
    auto& dock = launch({"--title", "Panel", "--type", "dock", "--geometry", "1280x30+0+0", "--strut", "0,0,30,0"});
    ASSERT_TRUE(waitFor([&] { return changes > 0; }));
    EXPECT_EQ(displays().screens()[0].visibleFrame, (Rect{0, 30, 1280, 770}));
    EXPECT_EQ(displays().screens()[0].frame, (Rect{0, 0, 1280, 800}));
    const int before = changes;
    dock.process->stop();
    ASSERT_TRUE(waitFor([&] { return changes > before; }));
    EXPECT_EQ(displays().screens()[0].visibleFrame, (Rect{0, 0, 1280, 800}));
}

TEST_F(DisplayTest, MonitorsComePrimaryFirstNamedFromTheirEdidAndCoordinatesStartAtThePrimary) {
    auto output = firstOutput();
    ASSERT_NE(output, 0u);
    auto block = edid("Testmonitor", 0x12345678);
    auto* error = xcb_request_check(probe->xcb(), xcb_randr_change_output_property_checked(
                                                      probe->xcb(), output, probe->atom("EDID"), XCB_ATOM_INTEGER, 8,
                                                      XCB_PROP_MODE_REPLACE, static_cast<std::uint32_t>(block.size()), block.data()));
    ASSERT_EQ(error, nullptr);
    int changes = 0;
    auto observer = displays().observeScreenChanges([&] { ++changes; });
    ASSERT_TRUE(setMonitor("LEFT", Rect{0, 0, 640, 800}, false, output));
    ASSERT_TRUE(setMonitor("RIGHT", Rect{640, 0, 640, 800}, true, 0));
    ASSERT_TRUE(waitFor([&] { return displays().screens().size() == 2; })) << "RandR reported no second monitor";
    auto screens = displays().screens();
    EXPECT_EQ(screens[0].name, "RIGHT");
    EXPECT_EQ(screens[0].frame, (Rect{0, 0, 640, 800}));
    EXPECT_EQ(screens[1].name, "Testmonitor");
    EXPECT_EQ(screens[1].serialNumber, 0x12345678u);
    EXPECT_EQ(screens[1].frame, (Rect{-640, 0, 640, 800}));

    // Windows speak the same coordinates, both ways.
    auto& client = launch({"--title", "Left", "--geometry", "300x200+100+100"});
    auto e = ElementRef{client.window()};
    auto server = *frame(client.window());
    EXPECT_EQ(x11->windows().frame(e), server.offsetBy(-640, 0));
    x11->windows().setPosition(e, Point{10, 20});
    ASSERT_TRUE(waitForFrame(client.window(), Rect{650, 20, server.width, server.height}));
}

TEST(Edid, NameAndSerialFromAWellFormedBlockOnly) {
    std::vector<std::uint8_t> block(128, 0);
    const std::uint8_t header[] = {0x00, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0x00};
    std::copy(std::begin(header), std::end(header), block.begin());
    block[12] = 0x01;
    block[15] = 0x80;
    // A serial-text descriptor first, then the name, padded with spaces after the line feed.
    block[57] = 0xff;
    const char name[] = "DELL U2720Q\n ";
    block[93] = 0xfc;
    std::memcpy(&block[95], name, 13);
    auto info = x11::parseEdid(block);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->name, "DELL U2720Q");
    EXPECT_EQ(info->serialNumber, 0x80000001u);

    // Control bytes in the name are dropped; no name descriptor gives an empty name.
    block[96] = 0x07;
    EXPECT_EQ(x11::parseEdid(block)->name, "DLL U2720Q");
    block[93] = 0xfe;
    EXPECT_EQ(x11::parseEdid(block)->name, "");

    EXPECT_FALSE(x11::parseEdid(std::vector<std::uint8_t>(block.begin(), block.begin() + 127)));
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
    EXPECT_EQ(screens[0].visibleFrame, *area);
}
