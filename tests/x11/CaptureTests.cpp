// Window pictures from a real X server, and the scaling they go through.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <sstream>

#include "XSession.hpp"

using namespace mosaro;
using namespace mosaro::platform;
using namespace mosaro::testing;

namespace {
class CaptureTest : public X11Fixture {
protected:
    std::optional<Image> captureNow(std::uint64_t window) {
        std::optional<std::optional<Image>> result;
        x11->capture().capture(window, Size{480, 480}, [&](std::optional<Image> image) { result = std::move(image); });
        if (!waitFor([&] { return result.has_value(); })) return std::nullopt;
        return *result;
    }
};
}  // namespace

TEST_F(CaptureTest, AWindowIsCapturedOffTheMainThreadScaledToFit) {
    auto& client = launch({"--title", "", "--geometry", "960x540+10+10", "--color", "336699"});
    std::optional<std::optional<Image>> result;
    x11->capture().capture(client.window(), Size{480, 480}, [&](std::optional<Image> image) { result = std::move(image); });
    ASSERT_TRUE(waitFor([&] { return result.has_value(); }));
    ASSERT_TRUE(result->has_value());
    const auto& image = **result;
    EXPECT_EQ(image.width, 480);
    EXPECT_EQ(image.height, 270);
    // The client fills its window with its colour (the title is empty, nothing drawn on it).
    EXPECT_EQ(image.pixels[static_cast<std::size_t>(135 * 480 + 240)], 0xff336699u);

    auto shareable = x11->capture().shareableWindows();
    auto it = std::find_if(shareable.begin(), shareable.end(), [&](const ShareableWindow& w) { return w.windowNumber == client.window(); });
    ASSERT_NE(it, shareable.end());
    EXPECT_EQ(it->processIdentifier, client.pid());
    EXPECT_TRUE(it->isOnScreen);
}

TEST_F(CaptureTest, AHiddenOrMissingWindowGivesNoImage) {
    auto& client = launch({"--title", "Hidden"});
    x11->windows().setMinimized(ElementRef{client.window()}, true);
    ASSERT_TRUE(waitFor([&] { return x11->windows().isMinimized(ElementRef{client.window()}) == true; }));
    std::vector<std::optional<Image>> results;
    x11->capture().capture(client.window(), Size{480, 480}, [&](std::optional<Image> i) { results.push_back(std::move(i)); });
    x11->capture().capture(0x7654321, Size{480, 480}, [&](std::optional<Image> i) { results.push_back(std::move(i)); });
    ASSERT_TRUE(waitFor([&] { return results.size() == 2; }));
    EXPECT_FALSE(results[0]);
    EXPECT_FALSE(results[1]);
}

namespace {

// A window of the test's own (override-redirect, so no window manager frames or moves it),
// filled with one colour. `background` gives it a background the server paints on every
// exposure; without one it shows what it was last drawn with, and nobody draws it again.
xcb_window_t plainWindow(XProbe& probe, const Rect& at, std::uint32_t colour, bool background) {
    auto* c = probe.xcb();
    const auto* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const xcb_window_t window = xcb_generate_id(c);
    const std::uint32_t withBackground[] = {colour, 1};
    const std::uint32_t without[] = {1};
    xcb_create_window(c, XCB_COPY_FROM_PARENT, window, probe.root(), static_cast<std::int16_t>(at.x), static_cast<std::int16_t>(at.y),
                      static_cast<std::uint16_t>(at.width), static_cast<std::uint16_t>(at.height), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      screen->root_visual, background ? XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT : XCB_CW_OVERRIDE_REDIRECT,
                      background ? withBackground : without);
    xcb_map_window(c, window);
    const xcb_gcontext_t gc = xcb_generate_id(c);
    xcb_create_gc(c, gc, window, XCB_GC_FOREGROUND, &colour);
    const xcb_rectangle_t all{0, 0, static_cast<std::uint16_t>(at.width), static_cast<std::uint16_t>(at.height)};
    xcb_poly_fill_rectangle(c, window, gc, 1, &all);
    xcb_free_gc(c, gc);
    probe.sync();
    return window;
}

// One pixel of a window as the server gives it to anybody now (GetImage of the window):
// without a compositing manager, a covered part shows what covers it.
std::optional<std::uint32_t> pixelNow(XProbe& probe, xcb_window_t window, int x, int y) {
    auto* c = probe.xcb();
    std::unique_ptr<xcb_get_image_reply_t, decltype(&std::free)> reply(
        xcb_get_image_reply(c, xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, window, static_cast<std::int16_t>(x), static_cast<std::int16_t>(y), 1, 1, ~0u),
                            nullptr),
        &std::free);
    if (!reply || xcb_get_image_data_length(reply.get()) < 4) return std::nullopt;
    std::uint32_t v;
    std::memcpy(&v, xcb_get_image_data(reply.get()), 4);
    return v & 0xffffffu;
}

// Where and what the pixels of another colour are, for a failure's message.
std::string otherPixels(const Image& image, std::uint32_t colour) {
    std::ostringstream out;
    std::size_t count = 0;
    for (std::size_t i = 0; i < image.pixels.size(); ++i)
        if (image.pixels[i] != colour && count++ < 4)
            out << std::hex << image.pixels[i] << std::dec << " at " << i % static_cast<std::size_t>(image.width) << ","
                << i / static_cast<std::size_t>(image.width) << "; ";
    out << count << " of " << image.pixels.size();
    return out.str();
}

bool only(const Image& image, std::uint32_t colour) {
    return !image.isEmpty() && std::all_of(image.pixels.begin(), image.pixels.end(), [&](std::uint32_t p) { return p == colour; });
}

// A window covered by a client window over part of it (a floating window over a tile) and
// by an override-redirect window over another part (Mosaro's own panels, menus and
// windows), with and without a compositing manager.
class CoveredCaptureTest : public CaptureTest, public ::testing::WithParamInterface<WindowManagerKind> {
protected:
    XServer::Options serverOptions() const override { return XServer::Options{1280, 800, GetParam()}; }
};

}  // namespace

TEST_P(CoveredCaptureTest, ACoveredWindowIsCapturedWithItsOwnPixels) {
    auto& tile = launch({"--title", "", "--geometry", "400x300+40+40", "--color", "336699"});
    auto& floating = launch({"--title", "", "--geometry", "200x150+300+200", "--color", "993333"});
    const Rect tileFrame = *frame(tile.window());
    ASSERT_TRUE(frame(floating.window())->intersects(tileFrame));
    const xcb_window_t panel = plainWindow(*probe, Rect{tileFrame.x, tileFrame.y, 120, 120}, 0x00ff00, true);
    EXPECT_FALSE(x11->capture().capturesOnlyVisibleParts());
    // What the user is told is whether a compositing manager runs, not whether captures work.
    const bool compositing = GetParam() == WindowManagerKind::openboxPicom || GetParam() == WindowManagerKind::xfwm4Compositor;
    EXPECT_TRUE(waitFor([&] { return x11->capture().compositingManagerRuns() == compositing; }));

    const auto picture = captureNow(tile.window());
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->width, 400);
    EXPECT_EQ(picture->height, 300);
    EXPECT_TRUE(only(*picture, 0xff336699u)) << otherPixels(*picture, 0xff336699u);

    if (!probe->hasCompositor()) {
        // What was set up for the capture is undone: to everybody else the covered corner is
        // again not the window's own, as before.
        EXPECT_TRUE(waitFor([&] { return pixelNow(*probe, tile.window(), 2, 2) != 0x336699u; }));
    }
    xcb_destroy_window(probe->xcb(), panel);
    probe->sync();
}

// Without a compositing manager a window that is not drawn again while it is captured
// gives no picture: its pixmap would hold what covered it.
TEST_F(CaptureTest, AWindowNotDrawnAgainGivesNoPictureRatherThanWhatCoversIt) {
    const xcb_window_t stale = plainWindow(*probe, Rect{100, 100, 200, 150}, 0x336699, false);
    const xcb_window_t cover = plainWindow(*probe, Rect{150, 120, 200, 150}, 0x00ff00, true);
    ASSERT_NE(pixelNow(*probe, stale, 80, 50), 0x336699u);
    EXPECT_EQ(captureNow(stale), std::nullopt);
    // A window the server draws again (its background) gives its own pixels.
    const xcb_window_t drawn = plainWindow(*probe, Rect{400, 100, 200, 150}, 0x336699, true);
    const xcb_window_t over = plainWindow(*probe, Rect{450, 120, 200, 150}, 0x00ff00, true);
    const auto picture = captureNow(drawn);
    ASSERT_TRUE(picture);
    EXPECT_TRUE(only(*picture, 0xff336699u));
    for (auto w : {stale, cover, drawn, over}) xcb_destroy_window(probe->xcb(), w);
    probe->sync();
}

INSTANTIATE_TEST_SUITE_P(WindowManagers, CoveredCaptureTest,
                         ::testing::Values(WindowManagerKind::openbox, WindowManagerKind::openboxPicom, WindowManagerKind::xfwm4,
                                           WindowManagerKind::xfwm4Compositor),
                         [](const ::testing::TestParamInfo<WindowManagerKind>& info) {
                             auto name = nameOf(info.param);
                             std::replace(name.begin(), name.end(), '+', '_');
                             return name;
                         });

// A server without Composite cannot be asked to keep a covered window's pixels: only a
// compositing manager does.
class CaptureWithoutCompositeTest : public X11Fixture {
protected:
    XServer::Options serverOptions() const override {
        return XServer::Options{1280, 800, WindowManagerKind::openbox, {"-extension", "Composite"}};
    }
};

TEST_F(CaptureWithoutCompositeTest, OnlyVisiblePartsAreCapturedUntilACompositingManagerRuns) {
    EXPECT_TRUE(x11->capture().capturesOnlyVisibleParts());
    // A compositing manager announces itself by owning _NET_WM_CM_S<screen>.
    auto* c = probe->xcb();
    const xcb_window_t owner = xcb_generate_id(c);
    const auto* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    xcb_create_window(c, XCB_COPY_FROM_PARENT, owner, probe->root(), 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY, screen->root_visual, 0,
                      nullptr);
    xcb_set_selection_owner(c, owner, probe->atom("_NET_WM_CM_S0"), XCB_CURRENT_TIME);
    xcb_flush(c);
    EXPECT_TRUE(waitFor([&] { return !x11->capture().capturesOnlyVisibleParts(); }));
    xcb_destroy_window(c, owner);
    xcb_flush(c);
}

TEST(CaptureScaling, NeverEnlargesAndAveragesWhatItShrinks) {
    Image small{300, 200, std::vector<std::uint32_t>(300 * 200, 0xff000000u)};
    auto same = x11::X11CaptureService::scaledToFit(small, Size{480, 480});
    EXPECT_EQ(same.width, 300);
    EXPECT_EQ(same.height, 200);

    // Two columns, black and white: halving the width gives the mean grey.
    Image stripes{2, 1, {0xff000000u, 0xffffffffu}};
    auto halved = x11::X11CaptureService::scaledToFit(stripes, Size{1, 1});
    ASSERT_EQ(halved.width, 1);
    ASSERT_EQ(halved.height, 1);
    EXPECT_EQ(halved.pixels[0], 0xff808080u);

    Image tall{1, 500, std::vector<std::uint32_t>(500, 0xffffffffu)};
    auto fitted = x11::X11CaptureService::scaledToFit(tall, Size{480, 480});
    EXPECT_EQ(fitted.width, 1);
    EXPECT_EQ(fitted.height, 480);
}
