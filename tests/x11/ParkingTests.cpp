// Hiding and showing workspaces on a real X server: switches never rearrange a workspace,
// hidden windows carry a mark that outlives a killed run, and a forged client list is read
// as cheaply as a real one.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <map>

#include "SupervisionTick.hpp"
#include "X11EngineFixture.hpp"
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

std::string configuration(const std::string& layout) {
    return "general {\n    gaps_in = 0\n    gaps_out = 0\n    layout = " + layout + "\n    hide_strategy = offscreen\n}\n";
}

// Equal to the pixel: the layout's frames have fractions, the server's do not.
bool near(const std::optional<Rect>& actual, const Rect& expected) {
    return actual && std::abs(actual->x - expected.x) < 1 && std::abs(actual->y - expected.y) < 1 &&
           std::abs(actual->width - expected.width) < 1 && std::abs(actual->height - expected.height) < 1;
}

class ParkingTest : public X11EngineFixture {
protected:
    void SetUp() override {
        X11EngineFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        useLayout("dwindle");
    }

    void useLayout(const std::string& layout) { writeConfiguration(configuration(layout)); }
    std::map<xcb_window_t, Rect> frames(const std::vector<xcb_window_t>& windows) {
        std::map<xcb_window_t, Rect> result;
        for (auto w : windows) result[w] = frame(w).value_or(Rect::null());
        return result;
    }
    bool allIconic(const std::vector<xcb_window_t>& windows, bool iconic) {
        for (auto w : windows)
            if (probe->isIconic(w) != iconic) return false;
        return true;
    }
    std::string mismatch() {
        if (!engine) return "no engine";
        std::string text = std::to_string(engine->currentFrames().size()) + " laid out";
        for (const auto& [id, expected] : engine->currentFrames()) {
            auto window = engine->registry()[id];
            auto actual = window ? frame(static_cast<xcb_window_t>(window->element().value)) : std::nullopt;
            if (!near(actual, expected))
                return text + "; " + id.rawValue + " is at " + ::testing::PrintToString(actual) + ", not " +
                       ::testing::PrintToString(expected);
        }
        return text;
    }
    bool hasMark(xcb_window_t w) { return probe->cardinals(w, "_MOSARO_PARKED").has_value(); }
    std::unique_ptr<ChildProcess> startDriver() {
        auto driver = ChildProcess::start({MOSARO_BINARY_DIR "/src/tools/mosaro-x11-driver", "--display",
                                           server->display(), "--config-dir", configDirectory.string(), "--commands"},
                                          ChildProcess::Options{{}, -1, true});
        EXPECT_TRUE(driver) << driver.error();
        if (!driver) return nullptr;
        auto* d = driver->get();
        watches.push_back(loop.watch(d->outputDescriptor(), POLLIN, [d](short) { d->readAvailable(); }));
        EXPECT_TRUE(waitFor([&] { return d->hasLine("ready"); }));
        return std::move(*driver);
    }

};

}  // namespace

// A supervision tick right after a switch back, before the window manager has shown a single
// window again, sees the workspace whole: nothing is laid out anew, and every switch back
// shows the arrangement that was hidden.
TEST_F(ParkingTest, FiftyWindowsKeepTheirArrangementOverTenSwitches) {
    std::vector<xcb_window_t> windows;
    for (int i = 0; i < 5; ++i) {
        auto& client = launch({"--windows", "10", "--title", "T" + std::to_string(i), "--geometry", "200x150+20+20"});
        windows.insert(windows.end(), client.windows.begin(), client.windows.end());
    }
    ASSERT_EQ(windows.size(), 50u);
    useLayout("grid");  // tiles of 50 windows that every window can take exactly
    startEngine();
    ASSERT_TRUE(waitFor([&] {
        if (engine->currentFrames().size() != windows.size()) return false;
        for (const auto& [id, expected] : engine->currentFrames()) {
            auto window = engine->registry()[id];
            if (!window || !near(frame(static_cast<xcb_window_t>(window->element().value)), expected)) return false;
        }
        return true;
    }, 30)) << "the fifty windows were not tiled: " << mismatch();
    const auto arrangement = frames(windows);
    engine->clearHistory();

    for (int i = 0; i < 10; ++i) {
        SCOPED_TRACE(::testing::Message() << "switch " << i);
        perform("workspace, 2");
        LayoutTestAccess::tick(*engine);
        ASSERT_TRUE(waitFor([&] { return allIconic(windows, true); }, 20));
        perform("workspace, 1");
        LayoutTestAccess::tick(*engine);  // the window manager has shown nothing yet
        ASSERT_TRUE(waitFor([&] { return allIconic(windows, false) && frames(windows) == arrangement; }, 20));
        LayoutTestAccess::tick(*engine);
        // The window manager may still be playing its un-minimize animation: the arrangement
        // is what the windows come to rest at.
        EXPECT_TRUE(waitFor([&] { return frames(windows) == arrangement; }, 20))
            << ::testing::PrintToString(frames(windows));
    }
    for (const auto& record : engine->history->records())
        EXPECT_FALSE(record.source == OperationSource::dockChanged) << "a tick re-laid out: " << record.operation;
}

// Every window hidden carries its last shown frame on the server; a run that is killed
// leaves the mark, and the next run shows every such window again where it was.
TEST_F(ParkingTest, WindowsHiddenByAKilledRunAreShownAgainByTheNext) {
    auto& a = launch({"--title", "A", "--geometry", "300x200+10+10"});
    auto& b = launch({"--title", "B", "--geometry", "300x200+60+60"});
    auto& c = launch({"--title", "C", "--geometry", "300x200+110+110"});
    const std::vector<xcb_window_t> windows{a.window(), b.window(), c.window()};
    auto driver = startDriver();
    ASSERT_TRUE(driver);
    const Rect left{0, 0, 640, 800}, topRight{640, 0, 640, 400}, bottomRight{640, 400, 640, 400};
    ASSERT_TRUE(waitFor([&] {
        auto f = frames(windows);
        return f[a.window()] == left && f[b.window()] == topRight && f[c.window()] == bottomRight;
    }, 15));
    const auto shown = frames(windows);
    for (auto w : windows) EXPECT_FALSE(hasMark(w));

    driver->write("workspace, 2\n");
    ASSERT_TRUE(waitFor([&] { return driver->hasLine("ok workspace 2") && allIconic(windows, true); }));
    for (auto w : windows) EXPECT_TRUE(hasMark(w)) << hex(w);
    driver->stop(SIGKILL);
    ASSERT_TRUE(allIconic(windows, true)) << "nobody showed the windows of the killed run";

    auto next = startDriver();
    ASSERT_TRUE(next);
    EXPECT_TRUE(waitFor([&] { return allIconic(windows, false) && frames(windows) == shown; }, 15))
        << ::testing::PrintToString(frames(windows));
    // The marks go once the new run's backend has read the windows shown after it asked (its
    // next look at the windows being shown), not with the request.
    EXPECT_TRUE(waitFor([&] { return std::none_of(windows.begin(), windows.end(), [&](xcb_window_t w) { return hasMark(w); }); }, 15))
        << "the marks stayed on the shown windows";
    next->stop(SIGTERM);
}

// Thirty windows in dwindle get tiles far below the size a new window needs to be taken in;
// a run started after the last one was killed takes every one of them back.
TEST_F(ParkingTest, EveryWindowOfAKilledRunIsTakenBackWhateverItsSize) {
    std::vector<xcb_window_t> windows;
    for (int i = 0; i < 3; ++i)
        for (auto w : launch({"--windows", "10", "--title", "T" + std::to_string(i)}).windows) windows.push_back(w);
    auto driver = startDriver();
    ASSERT_TRUE(driver);
    ASSERT_TRUE(waitFor([&] {
        std::size_t small = 0;
        for (auto w : windows) {
            if (!probe->cardinals(w, "_MOSARO_MANAGED")) return false;
            auto f = frame(w);
            small += f && (f->width < 120 || f->height < 90);
        }
        return small > 0;
    }, 20)) << "the thirty windows were not all managed, or none was tiled small";
    driver->stop(SIGKILL);

    auto next = startDriver();
    ASSERT_TRUE(next);
    const std::string all = "30 windows \u00b7 workspace 1 \u00b7 Dwindle";
    // Taken in when it starts, before it says it is ready.
    next->write("status\n");
    EXPECT_TRUE(waitFor([&] { return next->hasLine(all); })) << ::testing::PrintToString(next->lines());
    next->stop(SIGTERM);
}

// The mark a hidden window carries is the frame it was last shown at: set by minimizing as
// by parking, kept when the window is parked again after the window manager has moved it,
// and the frame the next run shows it at, exactly, decoration included.
TEST_F(ParkingTest, TheHiddenMarkHoldsTheFrameLastShownAndTheNextRunShowsTheWindowThere) {
    auto& a = launch({"--title", "A", "--geometry", "300x200+40+60"});
    auto& b = launch({"--title", "B", "--geometry", "300x200+500+60"});
    auto& service = x11->windows();
    const auto shownA = frame(a.window()), shownB = frame(b.window());
    ASSERT_TRUE(shownA && shownB);
    auto mark = [&](xcb_window_t w) -> std::optional<Rect> {
        auto v = probe->cardinals(w, "_MOSARO_PARKED");
        if (!v || v->size() != 4) return std::nullopt;
        auto i = [&](std::size_t k) { return double(static_cast<std::int32_t>((*v)[k])); };
        return Rect{i(0), i(1), i(2), i(3)};
    };
    service.setMinimized(ElementRef{b.window()}, true);  // hidden with the minimize strategy
    service.setPosition(ElementRef{a.window()}, Point{5000, 5000});  // parked
    x11->connection().flush();
    ASSERT_TRUE(waitFor([&] { return probe->isIconic(a.window()) && probe->isIconic(b.window()); }));
    EXPECT_EQ(mark(b.window()), shownB);
    EXPECT_EQ(mark(a.window()), shownA);

    // The window manager moves the hidden window (a monitor went), and it is parked again at
    // the new spot: its mark still holds where it was last shown.
    xcb_client_message_event_t move{};
    move.response_type = XCB_CLIENT_MESSAGE;
    move.format = 32;
    move.window = a.window();
    move.type = probe->atom("_NET_MOVERESIZE_WINDOW");
    move.data.data32[0] = 1 | (1 << 8) | (1 << 9) | (2 << 12);
    move.data.data32[1] = 200;
    move.data.data32[2] = 300;
    xcb_send_event(probe->xcb(), 0, probe->root(), XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&move));
    xcb_flush(probe->xcb());
    ASSERT_TRUE(waitFor([&] { return frame(a.window()) != shownA; })) << "the window manager did not move it";
    service.setPosition(ElementRef{a.window()}, Point{6000, 6000});
    x11->connection().flush();
    probe->sync();
    x11->connection().sync();
    EXPECT_EQ(mark(a.window()), shownA);

    // The next run shows both where they were, not grown by their decoration.
    EXPECT_EQ(service.bringBackHiddenWindows(), 2u);
    EXPECT_TRUE(waitFor([&] {
        return !probe->isIconic(a.window()) && !probe->isIconic(b.window()) && frame(a.window()) == shownA &&
               frame(b.window()) == shownB;
    })) << ::testing::PrintToString(frame(a.window())) << " " << ::testing::PrintToString(frame(b.window()));
    // The marks go once the service has read the windows shown (its next look).
    EXPECT_TRUE(waitFor([&] { return !mark(a.window()) && !mark(b.window()); })) << "the marks stayed on the shown windows";
}

// Any client may write the root's client list. Ids that name no window, and ids listed twice,
// never reach the engine, and the whole list is read in a few batches, not id by id.
TEST_F(ParkingTest, AForgedClientListOfSixtyFiveThousandIdsIsReadInOneGo) {
    auto& a = launch({"--title", "A"});
    auto& b = launch({"--title", "B"});
    const std::vector<xcb_window_t> real{a.window(), b.window()};
    std::vector<std::uint32_t> forged;
    for (std::uint32_t i = 0; i < 65000; ++i) forged.push_back(0x3fe00000u + i);  // no client has these
    forged.insert(forged.begin() + 100, real.begin(), real.end());
    forged.insert(forged.end(), real.begin(), real.end());  // listed twice
    xcb_change_property(probe->xcb(), XCB_PROP_MODE_REPLACE, probe->root(), probe->atom("_NET_CLIENT_LIST"),
                        XCB_ATOM_WINDOW, 32, static_cast<std::uint32_t>(forged.size()), forged.data());
    xcb_flush(probe->xcb());
    ASSERT_TRUE(waitFor([&] {
        auto list = probe->cardinals(probe->root(), "_NET_CLIENT_LIST");
        return list && list->size() == 4096;  // the probe reads the first 4096 entries
    }));

    auto& desktop = x11->desktop();
    const auto before = desktop.roundTrips();
    EXPECT_EQ(desktop.clients(), real);
    EXPECT_LE(desktop.roundTrips() - before, 2u) << "the list and the properties of its windows, one batch each";
    EXPECT_EQ(desktop.clients(), real);

    startEngine();
    ASSERT_TRUE(waitFor([&] { return engine->registry().count() == real.size(); }));
    perform("workspace, 2");
    EXPECT_TRUE(waitFor([&] { return allIconic(real, true); })) << "the engine stays responsive";
    EXPECT_EQ(engine->registry().count(), real.size());
}
