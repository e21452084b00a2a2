// Window pictures from a real X server, and the scaling they go through.

#include <gtest/gtest.h>

#include "XSession.hpp"

using namespace mosaro;
using namespace mosaro::platform;
using namespace mosaro::testing;

namespace {
class CaptureTest : public X11Fixture {};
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

TEST_F(CaptureTest, WithoutACompositingManagerOnlyVisiblePartsAreCaptured) {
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
