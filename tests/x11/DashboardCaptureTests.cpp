// The dashboard's pictures of the windows on a real X server without a compositing manager,
// which keeps no pixels of what covers a window: the dashboard's panel is a real window
// here, as Qt's is in the application, and a picture never shows it nor anything else over
// the window. Where the server has Composite the capture has the window drawn whole for a
// moment; where it has not (a plain GetImage: a covered part comes out black) the pictures
// are taken before the panel shows.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

#include "X11EngineFixture.hpp"
#include "support/HeldCapture.hpp"

using namespace mosaro;
using namespace mosaro::platform;
using namespace mosaro::testing;

namespace {

// Panels for the engine whose dashboard is an override-redirect window of one dark plate
// colour, raised and mapped on the server by the time `show` returns; the other panels draw
// nothing.
class XPanelService final : public PanelService {
public:
    static constexpr std::uint32_t plate = 0x202020;

    explicit XPanelService(const std::string& display) : connection_(xcb_connect(display.c_str(), nullptr)) {}
    ~XPanelService() override { xcb_disconnect(connection_); }

    std::unique_ptr<Panel> createPanel(PanelKind kind) override {
        if (kind != PanelKind::dashboard) return headless_.createPanel(kind);
        return std::make_unique<XPanel>(connection_);
    }
    Colour systemColour(SystemColour which) override { return headless_.systemColour(which); }
    double badgeTextWidth(const std::string& text) override { return headless_.badgeTextWidth(text); }

private:
    class XPanel final : public Panel {
    public:
        explicit XPanel(xcb_connection_t* c) : c_(c), window_(xcb_generate_id(c)) {
            const auto* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
            const std::uint32_t values[] = {plate, 1};
            xcb_create_window(c, XCB_COPY_FROM_PARENT, window_, screen->root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                              screen->root_visual, XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, values);
            xcb_flush(c);
        }
        ~XPanel() override {
            xcb_destroy_window(c_, window_);
            xcb_flush(c_);
        }
        PanelKind kind() const override { return PanelKind::dashboard; }
        void setFrame(const Rect& frame) override {
            frame_ = frame;
            const auto whole = [](double v, double least) { return static_cast<std::uint32_t>(static_cast<std::int32_t>(std::clamp(v, least, 30000.0))); };
            const std::uint32_t values[] = {whole(frame.x, -30000), whole(frame.y, -30000), whole(frame.width, 1), whole(frame.height, 1)};
            xcb_configure_window(c_, window_, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT,
                                 values);
            sync();
        }
        Rect frame() const override { return frame_; }
        void setContent(const PanelContent&) override {}
        void setIgnoresMouse(bool) override {}
        void setEvents(PanelEvents) override {}
        void show() override {
            const std::uint32_t above[] = {XCB_STACK_MODE_ABOVE};
            xcb_configure_window(c_, window_, XCB_CONFIG_WINDOW_STACK_MODE, above);
            xcb_map_window(c_, window_);
            sync();
            visible_ = true;
        }
        void hide() override {
            xcb_unmap_window(c_, window_);
            sync();
            visible_ = false;
        }
        bool isVisible() const override { return visible_; }
        std::optional<std::string> screenName() const override { return std::nullopt; }
        double alpha() const override { return 1; }

    private:
        void sync() { free(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr)); }
        xcb_connection_t* c_;
        xcb_window_t window_;
        Rect frame_{0, 0, 600, 400};
        bool visible_ = false;
    };

    xcb_connection_t* connection_;
    HeadlessPanelService headless_;
};

// The engine's timers, on the loop; a timer set while `holding` never runs out. The test
// holds the dashboard's time limit for its pictures (the panel shows when it runs out, and
// what has not come by then is not taken), so that slow pictures are still waited for.
class HoldableTimers final : public Scheduler {
public:
    explicit HoldableTimers(Scheduler& loop) : loop_(loop) {}
    Subscription schedule(Duration delay, std::function<void()> task) override {
        return holding ? Subscription() : loop_.schedule(delay, std::move(task));
    }
    void postToMain(std::function<void()> task) override { loop_.postToMain(std::move(task)); }
    bool holding = false;

private:
    Scheduler& loop_;
};

constexpr const char* configuration = R"(general {
    gaps_in = 0
    gaps_out = 0
    layout = dwindle
}
)";

class DashboardCaptureFixture : public X11EngineFixture {
protected:
    void SetUp() override {
        X11EngineFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        ASSERT_FALSE(probe->hasCompositor());
        writeConfiguration(configuration);
        xpanels = std::make_unique<XPanelService>(server->display());
    }
    void TearDown() override {
        if (engine) engine->stop();
        engine.reset();
        timers.reset();
        xpanels.reset();
        X11EngineFixture::TearDown();
    }

    // Two windows side by side, each filled with its own colour, and the engine over them
    // taking its pictures through `capture`.
    void startWithTwoWindows(CaptureService& capture) {
        windows = {{&launch({"--title", "", "--geometry", "300x200+10+10", "--color", "336699"}), 0xff336699u},
                   {&launch({"--title", "", "--geometry", "300x200+60+60", "--color", "993333"}), 0xff993333u}};
        auto p = x11->platform({*opener, *processes, loginItem, sound, *application, *xpanels});
        timers = std::make_unique<HoldableTimers>(p.scheduler);
        engine = std::make_unique<WindowManager>(Platform{p.windows, p.displays, p.workspace, p.keyboard, p.pointer, capture, p.opener,
                                                          p.processes, p.loginItem, p.sound, p.application, p.clock, *timers, p.panels},
                                                 configDirectory);
        engine->start();
        // Tiled and repainted at their new sizes: a picture of each is its colour alone.
        for (const auto& [client, colour] : windows) {
            ASSERT_TRUE(waitFor([&, client = client, colour = colour] {
                const auto picture = captureNow(client->window());
                return picture && picture->width > 250 && only(*picture, colour);
            })) << hex(client->window());
        }
    }
    std::optional<Image> captureNow(xcb_window_t window) {
        std::optional<std::optional<Image>> result;
        x11->capture().capture(window, Size{480, 480}, [&](std::optional<Image> image) { result = std::move(image); });
        if (!waitFor([&] { return result.has_value(); })) return std::nullopt;
        return *result;
    }
    static bool only(const Image& image, std::uint32_t colour) {
        return !image.isEmpty() && std::all_of(image.pixels.begin(), image.pixels.end(), [&](std::uint32_t p) { return p == colour; });
    }
    // The dashboard's picture of a test client's window.
    std::shared_ptr<const Image> pictureOf(const TestClient& client) {
        for (const auto& [id, info] : engine->dashboard().model()->windows)
            if (info.processIdentifier == client.pid()) return engine->dashboard().thumbnails().image(id);
        ADD_FAILURE() << "no tile for " << hex(client.window());
        return nullptr;
    }
    bool shownAndLoaded() {
        auto& dashboard = engine->dashboard();
        return dashboard.panel().isVisible() && !dashboard.thumbnails().isLoading();
    }

    std::unique_ptr<XPanelService> xpanels;
    std::unique_ptr<HoldableTimers> timers;
    std::vector<std::pair<TestClient*, std::uint32_t>> windows;
};

class DashboardCaptureTest : public DashboardCaptureFixture {
protected:
    XServer::Options serverOptions() const override {
        return XServer::Options{1280, 800, WindowManagerKind::openbox, {"-extension", "Composite"}};
    }
};

class CoveredDashboardTest : public DashboardCaptureFixture {};

}  // namespace

TEST_F(DashboardCaptureTest, ThePicturesOfTheWindowsUnderThePanelAreTheirOwnPixels) {
    startWithTwoWindows(x11->capture());
    if (HasFatalFailure()) return;
    // Its time limit held, the dashboard shows once the pictures are in, however long they take.
    timers->holding = true;
    perform("dashboard");
    timers->holding = false;
    ASSERT_TRUE(waitFor([&] { return shownAndLoaded(); }));
    for (const auto& [client, colour] : windows) {
        SCOPED_TRACE(hex(client->window()));
        // The panel covers part of the window: a plain picture taken now is black there ...
        EXPECT_TRUE(frame(client->window())->intersects(engine->dashboard().panel().frame()));
        const auto now = captureNow(client->window());
        ASSERT_TRUE(now);
        EXPECT_NE(std::count(now->pixels.begin(), now->pixels.end(), 0xff000000u), 0);
        // ... the dashboard's is the window's own.
        const auto picture = pictureOf(*client);
        ASSERT_NE(picture, nullptr);
        EXPECT_TRUE(only(*picture, colour));
    }
}

// Pictures that have not come when the panel must show are not taken through it: the windows
// it covers keep their schematic faces.
TEST_F(DashboardCaptureTest, APictureDueAfterThePanelShowedIsNotTakenThroughIt) {
    HeldCapture held(x11->capture());
    startWithTwoWindows(held);
    if (HasFatalFailure()) return;
    perform("dashboard");
    ASSERT_TRUE(waitFor([&] { return engine->dashboard().panel().isVisible(); }));
    ASSERT_EQ(held.heldCount(), 1u);  // one window after the other: the first one's
    held.release();
    // The capture service answers in order: once a capture asked for now is in, so is the
    // released one.
    ASSERT_TRUE(captureNow(windows.front().first->window()));
    ASSERT_TRUE(waitFor([&] { return shownAndLoaded(); }));
    for (const auto& [client, colour] : windows) EXPECT_EQ(pictureOf(*client), nullptr) << hex(client->window());
}

// A window of ours over the tiled windows (the settings window over the stack) and the
// dashboard's panel over them: each tile's picture is its window's own pixels.
TEST_F(CoveredDashboardTest, ThePicturesOfCoveredWindowsAreTheirOwnPixels) {
    startWithTwoWindows(x11->capture());
    if (HasFatalFailure()) return;
    ASSERT_FALSE(engine->platform().capture.capturesOnlyVisibleParts());
    auto* c = probe->xcb();
    const auto* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const xcb_window_t cover = xcb_generate_id(c);
    const std::uint32_t values[] = {0x00ff00, 1};
    xcb_create_window(c, XCB_COPY_FROM_PARENT, cover, probe->root(), 0, 0, 1280, 300, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      screen->root_visual, XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, values);
    xcb_map_window(c, cover);
    probe->sync();
    perform("dashboard");
    ASSERT_TRUE(waitFor([&] { return shownAndLoaded(); }));
    for (const auto& [client, colour] : windows) {
        SCOPED_TRACE(hex(client->window()));
        EXPECT_TRUE(frame(client->window())->intersects(Rect{0, 0, 1280, 300}));
        const auto picture = pictureOf(*client);
        ASSERT_NE(picture, nullptr);
        EXPECT_TRUE(only(*picture, colour));
    }
    xcb_destroy_window(c, cover);
    probe->sync();
}
