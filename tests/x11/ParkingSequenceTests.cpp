// What the window manager reports about a parked window counts only once it has had our
// request: on a display where the test plays the window manager, the test decides when each
// request is carried out, so the order that quick workspace switches produce under a window
// manager that animates (hide, show, hide again before the show is carried out) is exact.

#include <gtest/gtest.h>

#include <algorithm>

#include "BareDesktop.hpp"

using namespace mosaro;
using namespace mosaro::platform;
using namespace mosaro::testing;

namespace {

class ParkingSequenceTest : public BareDesktopTest {
protected:
    // The ICCCM state as a window manager writes it: 1 normal, 3 iconic.
    void setState(xcb_window_t w, std::uint32_t state) {
        const auto atom = probe->atom("WM_STATE");
        const std::uint32_t values[] = {state, XCB_NONE};
        xcb_change_property(probe->xcb(), XCB_PROP_MODE_REPLACE, w, atom, atom, 32, 2, values);
        xcb_flush(probe->xcb());
    }
    // A listed client in the normal state, as the backend has read it.
    xcb_window_t shownClient() {
        const xcb_window_t w = createClient(4242);
        listClients({w});
        setState(w, 1);
        EXPECT_TRUE(backendCaughtUp());
        return w;
    }
};

// Hidden, shown and hidden again before the window manager has shown it: the iconic state
// still read from the first hiding says nothing of the second one, so the window manager's
// late "normal" (its answer to the show) is not someone else restoring the window. The window
// stays the engine's to bring back, and letting go of the desktop shows it.
TEST_F(ParkingSequenceTest, AStateReadBeforeTheHideRequestDoesNotCountAsItsAnswer) {
    const xcb_window_t w = shownClient();
    auto& windows = x11->windows();
    const ElementRef element{w};
    const Point away{-10000, -10000};

    ASSERT_TRUE(windows.setPosition(element, away));
    x11->connection().flush();
    setState(w, 3);  // the first hiding carried out
    ASSERT_TRUE(backendCaughtUp());
    ASSERT_TRUE(windows.isParked(element));

    ASSERT_TRUE(windows.setPosition(element, Point{100, 100}));  // shown: not carried out yet
    ASSERT_TRUE(windows.setPosition(element, away));             // and hidden again
    x11->connection().flush();
    EXPECT_TRUE(windows.isParked(element));  // reads the state cached from the first hiding

    setState(w, 1);  // the window manager carries out the show now
    ASSERT_TRUE(backendCaughtUp());
    EXPECT_TRUE(windows.isParked(element)) << "the late answer to the show was taken as someone else restoring it";

    setState(w, 3);  // and then the second hiding
    ASSERT_TRUE(backendCaughtUp());
    EXPECT_TRUE(windows.isParked(element));
    EXPECT_EQ(windows.releaseWindows(), 1u);
}

// Hidden under one window manager and shown under another that took over meanwhile: that one
// took the window in iconic and may keep it mapped inside a frame it hides (metacity), where
// only an activation shows it. The first request to show it activates it already; nothing
// waits for the repeated request. (The loop does not turn here: no request is repeated.)
TEST_F(ParkingSequenceTest, AWindowHiddenUnderAnotherWindowManagerIsActivatedWithTheFirstShow) {
    auto checkWindow = [&] {
        const auto check = createClient(0);
        setCardinals(check, "_NET_SUPPORTING_WM_CHECK", {check}, XCB_ATOM_WINDOW);
        setRoot("_NET_SUPPORTING_WM_CHECK", {check}, XCB_ATOM_WINDOW);
        return check;
    };
    checkWindow();
    const xcb_window_t w = shownClient();
    auto& windows = x11->windows();
    const ElementRef element{w};
    ASSERT_TRUE(windows.setPosition(element, Point{-10000, -10000}));
    x11->connection().flush();
    setState(w, 3);  // hidden by the first window manager
    ASSERT_TRUE(backendCaughtUp());
    ASSERT_TRUE(windows.isParked(element));

    checkWindow();  // another one takes over, the window still iconic
    ASSERT_TRUE(backendCaughtUp());
    requests.clear();
    ASSERT_TRUE(windows.setPosition(element, Point{100, 100}));
    x11->connection().sync();
    probe->sync();
    drainProbe();
    const auto activate = probe->atom("_NET_ACTIVE_WINDOW");
    EXPECT_TRUE(std::any_of(requests.begin(), requests.end(),
                            [&](const xcb_client_message_event_t& r) { return r.type == activate && r.window == w; }))
        << "shown without being activated";
}

// Hidden and shown under the same window manager, and still iconic when the wait for its
// show is over: the repeated request activates the window, for a window manager may keep a
// window it was asked to map inside a frame it hides, where only an activation shows it. The
// test, as that window manager, carries nothing out: the window keeps reading iconic. Waits
// for the request to be repeated on the loop's timer: a second removal of the hidden state
// that the probe sees.
TEST_F(ParkingSequenceTest, AWindowAskedAgainToShowIsActivated) {
    const auto check = createClient(0);
    setCardinals(check, "_NET_SUPPORTING_WM_CHECK", {check}, XCB_ATOM_WINDOW);
    setRoot("_NET_SUPPORTING_WM_CHECK", {check}, XCB_ATOM_WINDOW);
    const xcb_window_t w = shownClient();
    auto& windows = x11->windows();
    const ElementRef element{w};
    ASSERT_TRUE(windows.setPosition(element, Point{-10000, -10000}));
    x11->connection().flush();
    setState(w, 3);
    ASSERT_TRUE(backendCaughtUp());
    ASSERT_TRUE(windows.isParked(element));

    requests.clear();
    ASSERT_TRUE(windows.setPosition(element, Point{100, 100}));
    x11->connection().flush();
    const auto netState = probe->atom("_NET_WM_STATE"), hidden = probe->atom("_NET_WM_STATE_HIDDEN");
    auto unhides = [&] {
        std::vector<std::size_t> at;
        for (std::size_t i = 0; i < requests.size(); ++i)
            if (requests[i].type == netState && requests[i].window == w && requests[i].data.data32[0] == 0 &&
                requests[i].data.data32[1] == hidden)
                at.push_back(i);
        return at;
    };
    ASSERT_TRUE(waitFor([&] { return unhides().size() >= 2; })) << "the window was not asked again to show";
    // The rest of the repeated request, sent with it.
    x11->connection().sync();
    probe->sync();
    drainProbe();
    const auto activate = probe->atom("_NET_ACTIVE_WINDOW");
    EXPECT_TRUE(std::any_of(requests.begin() + static_cast<std::ptrdiff_t>(unhides()[1]), requests.end(),
                            [&](const xcb_client_message_event_t& r) { return r.type == activate && r.window == w; }))
        << "asked again to show without being activated";
}

}  // namespace
