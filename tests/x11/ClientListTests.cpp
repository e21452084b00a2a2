// The window service's picture of the desktop on a display where the test plays the window
// manager: it writes the client list, the active window, the desktops and the check window
// itself and moves frames the way a window manager does, so each test controls exactly what
// the backend hears.

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "BareDesktop.hpp"

using namespace mosaro;
using namespace mosaro::platform;
using namespace mosaro::testing;

namespace {

class ClientListTest : public BareDesktopTest {
protected:
    x11::X11WindowService& windows() { return x11->windows(); }
    std::vector<ElementRef> elements(const std::vector<xcb_window_t>& list) {
        std::vector<ElementRef> result;
        for (auto w : list) result.push_back(ElementRef{w});
        return result;
    }
    void activate(xcb_window_t w) { setRoot("_NET_ACTIVE_WINDOW", {w}, XCB_ATOM_WINDOW); }
    std::size_t noWindowManagerNotices(const ScopedLogCapture& log) {
        const auto lines = log.lines();
        return static_cast<std::size_t>(std::count_if(lines.begin(), lines.end(), [](const std::string& l) {
            return l.find("No EWMH window manager is running") != std::string::npos ||
                   l.find("The EWMH window manager has gone") != std::string::npos;
        }));
    }

    const pid_t app = 4242;
    const pid_t other = 4343;
};

}  // namespace

// The user clicks a window (or a taskbar activates it): the window manager makes it active
// without Mosaro asking. It is what the application's focused window is from then on, also
// once another application is in front.
TEST_F(ClientListTest, AnApplicationsFocusedWindowIsTheOneLastActivatedByAnyone) {
    const auto first = createClient(app), second = createClient(app), elsewhere = createClient(other);
    listClients({first, second, elsewhere});
    ASSERT_TRUE(waitFor([&] { return windows().windows(app) == elements({first, second}); }));
    activate(first);
    ASSERT_TRUE(backendCaughtUp());
    activate(elsewhere);
    ASSERT_TRUE(backendCaughtUp());
    EXPECT_EQ(windows().focusedWindow(app), ElementRef{first});
    EXPECT_EQ(windows().focusedWindow(other), ElementRef{elsewhere});
}

// Window managers move a window by moving their frame around it; not all of them tell the
// client with a synthetic ConfigureNotify. The frame's own notice must make the client's
// cached place stale.
TEST_F(ClientListTest, MovingTheFrameAloneMovesTheClientsFrame) {
    const auto frame = createClient(0, Rect{200, 150, 320, 240});
    const auto client = createClient(app, Rect{10, 30, 300, 200}, frame);
    setCardinals(client, "_NET_FRAME_EXTENTS", {10, 10, 30, 10});
    listClients({client});
    ASSERT_TRUE(waitFor([&] { return x11->desktop().outerFrame(client) == Rect(Rect{200, 150, 320, 240}); }))
        << ::testing::PrintToString(x11->desktop().outerFrame(client));
    const std::uint32_t to[] = {500, 320};
    xcb_configure_window(probe->xcb(), frame, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, to);
    xcb_flush(probe->xcb());
    EXPECT_TRUE(waitFor([&] { return x11->desktop().outerFrame(client) == Rect(Rect{500, 320, 320, 240}); }))
        << ::testing::PrintToString(x11->desktop().outerFrame(client));
    EXPECT_EQ(windows().frame(ElementRef{client}), (Rect{500, 320, 320, 240}));
}

// The windows of a process follow the client list, in its order, also when only the order
// changes or a window leaves the list without being destroyed (withdrawn).
TEST_F(ClientListTest, AProcesssWindowsFollowEveryChangeOfTheClientList) {
    const auto a = createClient(app), b = createClient(app), c = createClient(other);
    const std::vector<std::vector<xcb_window_t>> lists = {{a, b, c}, {b, c, a}, {c, b}, {a, c, b}};
    for (const auto& list : lists) {
        listClients(list);
        std::vector<xcb_window_t> expected;
        std::copy_if(list.begin(), list.end(), std::back_inserter(expected), [&](xcb_window_t w) { return w != c; });
        EXPECT_TRUE(waitFor([&] { return windows().windows(app) == elements(expected); }))
            << ::testing::PrintToString(list) << " gave " << ::testing::PrintToString(*windows().windows(app));
        EXPECT_EQ(x11->desktop().clientsOf(app), expected);
    }
}

// A window manager that died leaves _NET_SUPPORTING_WM_CHECK on the root window, but its
// check window is gone (or, its number given to another window, does not name itself). Only
// a check window that names itself counts; none running is said in one line.
TEST_F(ClientListTest, OnlyALiveCheckWindowCountsAsARunningWindowManager) {
    auto checkWindow = [&](bool namesItself) {
        const auto w = createClient(0);
        if (namesItself) setCardinals(w, "_NET_SUPPORTING_WM_CHECK", {w}, XCB_ATOM_WINDOW);
        return w;
    };
    const auto gone = checkWindow(true), live = checkWindow(true);
    xcb_destroy_window(probe->xcb(), gone);
    const struct {
        const char* what;
        std::optional<xcb_window_t> onRoot;
        std::size_t notices;
    } cases[] = {
        {"no check window", std::nullopt, 1},
        {"a check window that is gone", gone, 1},
        {"a window that does not name itself", checkWindow(false), 1},
        {"a live check window", live, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.onRoot) setRoot("_NET_SUPPORTING_WM_CHECK", {*c.onRoot}, XCB_ATOM_WINDOW);
        else xcb_delete_property(probe->xcb(), probe->root(), probe->atom("_NET_SUPPORTING_WM_CHECK"));
        probe->sync();
        ScopedLogCapture log;
        auto fresh = x11::X11Platform::connect(loop, server->display());
        ASSERT_TRUE(fresh);
        EXPECT_EQ(noWindowManagerNotices(log), c.notices);
    }
    // A running backend that saw the live one: its window manager dying is said once, the
    // property changing to another dead window then says nothing more.
    ASSERT_TRUE(backendCaughtUp());
    ScopedLogCapture log;
    setRoot("_NET_SUPPORTING_WM_CHECK", {gone}, XCB_ATOM_WINDOW);
    ASSERT_TRUE(backendCaughtUp());
    setRoot("_NET_SUPPORTING_WM_CHECK", {checkWindow(false)}, XCB_ATOM_WINDOW);
    ASSERT_TRUE(backendCaughtUp());
    EXPECT_EQ(noWindowManagerNotices(log), 1u);
}

// Mosaro's own windows come to the desktop the user looks at when they are shown; one that is
// on every desktop (sticky) is there already and stays on all of them.
TEST_F(ClientListTest, ShowingAWindowOnEveryDesktopLeavesItThere) {
    const auto sticky = createClient(app), away = createClient(app);
    listClients({sticky, away});
    setRoot("_NET_CURRENT_DESKTOP", {1});
    setCardinals(sticky, "_NET_WM_DESKTOP", {0xffffffffu});
    setCardinals(away, "_NET_WM_DESKTOP", {0});
    ASSERT_TRUE(waitFor([&] {
        auto s = x11->desktop().properties(sticky);
        auto a = x11->desktop().properties(away);
        return s && a && s->desktop == 0xffffffffu && a->desktop == 0u && x11->desktop().currentDesktop() == 1u;
    }));
    const auto desktopRequest = probe->atom("_NET_WM_DESKTOP");
    auto askedFor = [&](xcb_window_t w) {
        return std::any_of(requests.begin(), requests.end(),
                           [&](const xcb_client_message_event_t& r) { return r.type == desktopRequest && r.window == w; });
    };
    EXPECT_TRUE(windows().moveToCurrentDesktop(ElementRef{sticky}));
    EXPECT_TRUE(windows().moveToCurrentDesktop(ElementRef{away}));
    // The requests arrive in the order they were sent: once the second is here, the first
    // would be too.
    ASSERT_TRUE(waitFor([&] { return askedFor(away); }));
    EXPECT_FALSE(askedFor(sticky));
}

// A client may write anything into the client list, again and again: here thousands of ids of
// no window, rewritten several times. Each is looked up once; while the list keeps naming it,
// it stays known as gone (no request per id per rewrite) and out of every answer, and the
// real clients are found as before, also when the list changes around them. The same list
// written again costs one comparison: it is not taken in id by id once more.
TEST_F(ClientListTest, IdsOfNoWindowInTheClientListAreLookedUpOnceWhileListed) {
    const auto a = createClient(app), b = createClient(app);
    std::vector<xcb_window_t> list{a};
    for (int i = 0; i < 10000; ++i) list.push_back(xcb_generate_id(probe->xcb()));  // ids of the probe's, never used
    list.push_back(b);
    listClients(list);
    ASSERT_TRUE(waitFor([&] { return x11->desktop().clients() == std::vector<xcb_window_t>{a, b}; }))
        << x11->desktop().clients().size() << " clients";

    const auto c = createClient(other);
    const struct {
        std::vector<xcb_window_t> extra;
        std::uint64_t walks;  // of the list, when this one is written
    } rewrites[] = {{{}, 0}, {{}, 0}, {{}, 0}, {{c}, 1}, {{c}, 0}};
    const auto before = backendRequests();
    for (const auto& [extra, walks] : rewrites) {
        const auto walksBefore = x11->desktop().clientListWalks();
        auto rewritten = list;
        rewritten.insert(rewritten.end(), extra.begin(), extra.end());
        listClients(rewritten);
        ASSERT_TRUE(backendCaughtUp());
        std::vector<xcb_window_t> expected{a, b};
        expected.insert(expected.end(), extra.begin(), extra.end());
        EXPECT_EQ(x11->desktop().clients(), expected);
        EXPECT_EQ(windows().windows(app), elements({a, b}));
        std::set<pid_t> pids;
        for (const auto& application : windows().runningApplications()) pids.insert(application.processIdentifier);
        EXPECT_EQ(pids, (extra.empty() ? std::set<pid_t>{app} : std::set<pid_t>{app, other}));
        EXPECT_EQ(x11->desktop().clientListWalks() - walksBefore, walks) << extra.size() << " more";
    }
    EXPECT_LT(backendRequests() - before, list.size()) << "the backend asked the server about the listed ids again";
}

// The server gives the ids of a closed connection to the next one: a program that ends and
// starts again (a panel restarted) may get the ids its windows had. The id of a window
// destroyed while listed names the new window once the list names it again, whether the
// list was read meanwhile (the window manager had not dropped the id yet) or not (it dropped
// and listed it again before anybody read). What each case waits for: the backend has heard
// of the destroyed window (its notice came before a marker), then the rewritten list.
TEST_F(ClientListTest, AnIdGivenToANewWindowNamesItOnceListedAgain) {
    for (const bool readBetween : {false, true}) {
        SCOPED_TRACE(readBetween ? "the list read while it still named the destroyed window" : "the list not read meanwhile");
        const auto w = createClient(app);
        listClients({w});
        ASSERT_TRUE(waitFor([&] { return x11->desktop().clients() == std::vector<xcb_window_t>{w}; }));
        xcb_destroy_window(probe->xcb(), w);
        xcb_flush(probe->xcb());
        ASSERT_TRUE(backendCaughtUp());
        if (readBetween) {
            EXPECT_TRUE(x11->desktop().clients().empty());
        }
        // The same id, a window of another process.
        auto* c = probe->xcb();
        xcb_create_window(c, XCB_COPY_FROM_PARENT, w, probe->root(), 100, 100, 300, 200, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                          XCB_COPY_FROM_PARENT, 0, nullptr);
        setCardinals(w, "_NET_WM_PID", {static_cast<std::uint32_t>(other)});
        xcb_map_window(c, w);
        listClients({w});
        EXPECT_TRUE(waitFor([&] {
            auto p = x11->desktop().properties(w);
            return p && p->pid == other && x11->desktop().clients() == std::vector<xcb_window_t>{w};
        })) << x11->desktop().clients().size() << " clients";
        EXPECT_EQ(windows().windows(other), elements({w}));
        xcb_destroy_window(c, w);
        listClients({});
        ASSERT_TRUE(waitFor([&] { return x11->desktop().clients().empty(); }));
    }
}
