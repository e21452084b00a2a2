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
    // Whether the requests the probe has seen since the `from`th ask to activate `w`.
    bool activationAskedFor(xcb_window_t w, std::size_t from = 0) {
        const auto activate = probe->atom("_NET_ACTIVE_WINDOW");
        drainProbe();  // the atom's round trip may have queued requests the loop will not see
        return std::any_of(requests.begin() + static_cast<std::ptrdiff_t>(std::min(from, requests.size())), requests.end(),
                           [&](const xcb_client_message_event_t& r) { return r.type == activate && r.window == w; });
    }
    // A window manager starts (or takes over): the check window it names on the root.
    xcb_window_t playWindowManager() {
        const auto check = createClient(0);
        setCardinals(check, "_NET_SUPPORTING_WM_CHECK", {check}, XCB_ATOM_WINDOW);
        setRoot("_NET_SUPPORTING_WM_CHECK", {check}, XCB_ATOM_WINDOW);
        return check;
    }
};

// Under a window manager (one the test plays, named by a check window), which is left to
// carry out what the backend asks: without one the backend shows windows itself.
class ParkingSequenceUnderAWindowManagerTest : public ParkingSequenceTest {
protected:
    void SetUp() override {
        ParkingSequenceTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        playWindowManager();
        ASSERT_TRUE(backendCaughtUp());
        ASSERT_TRUE(x11->windows().windowManager()) << "the check window was not taken for a window manager";
    }
    bool markOnServer(xcb_window_t w) {
        x11->connection().sync();  // whatever the backend wrote or removed has reached the server
        return probe->cardinals(w, "_MOSARO_PARKED").has_value();
    }
};

// Hidden, shown and hidden again before the window manager has shown it: the iconic state
// still read from the first hiding says nothing of the second one, so the window manager's
// late "normal" (its answer to the show) is not someone else restoring the window. The window
// stays the engine's to bring back, and letting go of the desktop shows it.
TEST_F(ParkingSequenceUnderAWindowManagerTest, AStateReadBeforeTheHideRequestDoesNotCountAsItsAnswer) {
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
    playWindowManager();
    const xcb_window_t w = shownClient();
    auto& windows = x11->windows();
    const ElementRef element{w};
    ASSERT_TRUE(windows.setPosition(element, Point{-10000, -10000}));
    x11->connection().flush();
    setState(w, 3);  // hidden by the first window manager
    ASSERT_TRUE(backendCaughtUp());
    ASSERT_TRUE(windows.isParked(element));

    playWindowManager();  // another one takes over, the window still iconic
    ASSERT_TRUE(backendCaughtUp());
    requests.clear();
    ASSERT_TRUE(windows.setPosition(element, Point{100, 100}));
    x11->connection().sync();
    probe->sync();
    drainProbe();
    EXPECT_TRUE(activationAskedFor(w)) << "shown without being activated";
}

// Under a window manager (one the test plays, named by a check window) a quick switch away
// and back asks to hide the window and to show it again before the hiding is carried out.
// The normal state read then is the one the hiding has not yet ended, no answer to the
// request to show: the window keeps its mark, reads as on its way back, and is asked again
// (the hiding carried out after the first request has lost it). Only the normal state
// written after all that ends the show.
// Waits for: the backend to read the states the test writes (backendCaughtUp), and for its
// repeated request to show the window (an activation, which the first request lacks), 10 s
// at most.
TEST_F(ParkingSequenceUnderAWindowManagerTest, ANormalStateReadBeforeTheRequestToShowDoesNotEndTheShow) {
    const xcb_window_t w = shownClient();
    auto& windows = x11->windows();
    const ElementRef element{w};
    requests.clear();

    ASSERT_TRUE(windows.setPosition(element, Point{-10000, -10000}));  // hidden: not carried out yet
    ASSERT_TRUE(windows.setPosition(element, Point{100, 100}));        // and shown again
    x11->connection().flush();
    EXPECT_FALSE(windows.isParked(element)) << "not on its way back";
    EXPECT_TRUE(windows.hiddenMark(element)) << "the normal state from before the hiding ended the show";

    setState(w, 3);  // the window manager carries out the hiding; the show it had before is lost
    ASSERT_TRUE(backendCaughtUp());
    EXPECT_FALSE(windows.isParked(element));
    EXPECT_TRUE(windows.hiddenMark(element));
    EXPECT_TRUE(markOnServer(w));
    EXPECT_TRUE(waitFor([&] { return activationAskedFor(w); })) << "not asked again to show the window";

    setState(w, 1);  // shown at last
    ASSERT_TRUE(backendCaughtUp());
    EXPECT_FALSE(windows.isParked(element));
    EXPECT_FALSE(windows.hiddenMark(element)) << "still marked once shown";
    EXPECT_FALSE(markOnServer(w));
}

// Hidden and shown under the same window manager, and still iconic when the wait for its
// show is over: the repeated request activates the window, for a window manager may keep a
// window it was asked to map inside a frame it hides, where only an activation shows it. The
// test, as that window manager, carries nothing out: the window keeps reading iconic. Waits
// for the request to be repeated on the loop's timer: a second removal of the hidden state
// that the probe sees.
TEST_F(ParkingSequenceUnderAWindowManagerTest, AWindowAskedAgainToShowIsActivated) {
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
    EXPECT_TRUE(activationAskedFor(w, unhides()[1])) << "asked again to show without being activated";
}

}  // namespace
