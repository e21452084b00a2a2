// The X11 window service against a real X server with openbox: reads of applications and
// attributes, writes through the window manager, parking, events.

#include <gtest/gtest.h>
#include <poll.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string_view>

#include "../app/ManualScheduler.hpp"
#include "XSession.hpp"

using namespace mosaro;
using namespace mosaro::platform;
using namespace mosaro::testing;

namespace {

class WindowServiceTest : public X11Fixture {
protected:
    x11::X11WindowService& windows() { return x11->windows(); }
    ElementRef element(xcb_window_t w) { return ElementRef{w}; }
    std::vector<ElementRef> elements(const TestClient& client) {
        std::vector<ElementRef> list;
        for (auto w : client.windows) list.push_back(element(w));
        return list;
    }
    // Until the backend has read by itself, and then half a second has gone by without
    // another read (a window manager's later notices are read ahead too).
    bool readAheadSettles(x11::X11Desktop& desktop) {
        const auto trips = desktop.roundTrips();
        if (!waitFor([&] { return desktop.roundTrips() > trips; })) return false;
        for (int i = 0; i < 20; ++i) {
            const auto before = desktop.roundTrips();
            loop.runUntil([] { return false; }, Duration(0.5));
            if (desktop.roundTrips() == before) return true;
        }
        return false;
    }
    // Another client gives the window a new title (sent, not waited for).
    void retitle(xcb_window_t w, std::string_view title) {
        xcb_change_property(probe->xcb(), XCB_PROP_MODE_REPLACE, w, probe->atom("_NET_WM_NAME"), probe->atom("UTF8_STRING"), 8,
                            static_cast<std::uint32_t>(title.size()), title.data());
        xcb_flush(probe->xcb());
    }
};

}  // namespace

TEST_F(WindowServiceTest, ApplicationsAreClientsGroupedByProcess) {
    auto& editor = launch({"--title", "Editor", "--class", "Editor", "--windows", "2"});
    auto& nameless = launch({"--title", "Anon", "--class", "Anon", "--no-pid"});
    auto& utility = launch({"--title", "Palette", "--class", "Palette", "--type", "utility"});

    auto apps = windows().runningApplications();
    auto find = [&](pid_t pid) -> std::optional<RunningApplication> {
        for (const auto& a : apps)
            if (a.processIdentifier == pid) return a;
        return std::nullopt;
    };
    auto editorApp = find(editor.pid());
    ASSERT_TRUE(editorApp);
    EXPECT_EQ(editorApp->name, "Editor");
    EXPECT_EQ(editorApp->activationPolicy, ActivationPolicy::regular);
    EXPECT_NE(editorApp->executablePath.find("mosaro_x11_test_client"), std::string::npos);
    auto list = windows().windows(editor.pid());
    ASSERT_TRUE(list);
    EXPECT_EQ(*list, (std::vector<ElementRef>{element(editor.windows[0]), element(editor.windows[1])}));

    // Without _NET_WM_PID the windows still form an application, under a stand-in number.
    auto anonPid = windows().processIdentifier(element(nameless.window()));
    ASSERT_TRUE(anonPid);
    EXPECT_LT(*anonPid, 0);
    auto anonApp = find(*anonPid);
    ASSERT_TRUE(anonApp);
    EXPECT_EQ(anonApp->name, "Anon");

    // An application with nothing but a utility window is not a regular one.
    auto utilityApp = find(utility.pid());
    ASSERT_TRUE(utilityApp);
    EXPECT_EQ(utilityApp->activationPolicy, ActivationPolicy::accessory);

    EXPECT_EQ(windows().windows(999999).error(), WindowReadError::notAnApplication);
}

TEST_F(WindowServiceTest, AttributesFollowTypesHintsAndTheFrameWithDecoration) {
    auto& normal = launch({"--title", "Normal \u00e4", "--geometry", "500x300+40+50"});
    auto& dialog = launch({"--title", "Dialog", "--type", "dialog"});
    auto& transient = launch({"--title", "Transient", "--type", "none", "--transient-for", hex(normal.window())});
    auto& utility = launch({"--title", "Utility", "--type", "utility"});
    auto& fixed = launch({"--title", "Fixed", "--geometry", "300x200", "--min", "300x200", "--max", "300x200"});

    struct Case {
        xcb_window_t window;
        const char* subrole;
        bool sizeSettable;
    } cases[] = {
        {normal.window(), roles::standardWindow, true},
        {dialog.window(), roles::dialog, true},
        {transient.window(), roles::dialog, true},
        {utility.window(), roles::floatingWindow, true},
        {fixed.window(), roles::standardWindow, false},
    };
    std::vector<ElementRef> elements;
    for (const auto& c : cases) elements.push_back(element(c.window));
    auto batch = windows().attributes(elements);
    ASSERT_EQ(batch.size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(hex(cases[i].window));
        const auto& a = batch[i];
        EXPECT_EQ(a.role, std::string(roles::window));
        EXPECT_EQ(a.subrole, std::string(cases[i].subrole));
        EXPECT_EQ(a.isSizeSettable, cases[i].sizeSettable);
        EXPECT_TRUE(a.isPositionSettable);
        EXPECT_EQ(a.isMinimized, false);
        EXPECT_EQ(a.isModal, false);
        // The batch answers what single reads answer.
        EXPECT_EQ(a, windows().attributes(elements[i]));
        // The frame is the outer frame, decoration included: larger than the client area.
        auto server = frame(cases[i].window);
        ASSERT_TRUE(server);
        ASSERT_TRUE(a.position && a.size);
        EXPECT_EQ(Rect::make(*a.position, *a.size), *server);
    }
    EXPECT_EQ(batch[0].title, "Normal \u00e4");
    EXPECT_GT(batch[0].size->height, 300);
}

TEST_F(WindowServiceTest, BatchReadsDoNotCostARoundTripPerWindowOrAttribute) {
    auto& many = launch({"--title", "Many", "--windows", "12"});
    const auto elements = this->elements(many);
    // A backend that knows nothing yet: client list, active window, desktop, monitors,
    // every client's properties in one batch, the marks an earlier run may have left on
    // hidden windows in another, and every frame in a third.
    auto fresh = x11::X11Platform::connect(loop, server->display());
    ASSERT_TRUE(fresh);
    auto batch = (*fresh)->windows().attributes(elements);
    EXPECT_LE((*fresh)->desktop().roundTrips(), 7u);
    for (const auto& a : batch) EXPECT_TRUE(a.position && a.size && a.title);
    // Nothing changed since: single reads and the next batch are answered from the cache.
    const auto before = (*fresh)->desktop().roundTrips();
    EXPECT_EQ((*fresh)->windows().attributes(elements), batch);
    for (auto e : elements) EXPECT_EQ((*fresh)->windows().isMinimized(e), false);
    EXPECT_EQ((*fresh)->desktop().roundTrips(), before);
    // A change the server reports makes the cache read again.
    retitle(many.windows[3], "renamed");
    ASSERT_TRUE(waitFor([&] { return (*fresh)->windows().title(elements[3]) == "renamed"; }));
    // Only what changed was read again; the rest of what is known stays.
    auto after = (*fresh)->windows().attributes(elements);
    EXPECT_EQ(after[3].title, "renamed");
    after[3].title = batch[3].title;
    EXPECT_EQ(after, batch);
}

// A hold reads one picture; whoever reads after it, in the same turn of the loop (a command
// right after a timer's read), sees what the server said meanwhile.
TEST_F(WindowServiceTest, AfterAHoldTheNextReadSeesWhatChangedMeanwhile) {
    auto& two = launch({"--title", "Before", "--windows", "2"});
    auto fresh = x11::X11Platform::connect(loop, server->display());
    ASSERT_TRUE(fresh);
    auto& service = (*fresh)->windows();
    const ElementRef first{two.windows[0]};
    {
        const auto hold = service.holdReads();
        EXPECT_EQ(service.title(first), "Before 1");
        retitle(two.windows[0], "After");
        probe->exists(two.windows[0]);  // the server has done it
        pollfd notice{xcb_get_file_descriptor((*fresh)->connection().xcb()), POLLIN, 0};
        ASSERT_EQ(poll(&notice, 1, 5000), 1);
        EXPECT_EQ(service.title(first), "Before 1") << "one picture while the hold lasts";
    }
    EXPECT_EQ(service.title(first), "After");
}

// What others change is read in the quiet moment after it (a real timer on the real loop),
// so that the next read of the engine, a key or a command, costs no round trip.
TEST_F(WindowServiceTest, AQuietMomentAfterNewsReadsWhatChangedAhead) {
    auto& three = launch({"--title", "Ahead", "--windows", "3"});
    const auto elements = this->elements(three);
    auto fresh = x11::X11Platform::connect(loop, server->display());
    ASSERT_TRUE(fresh);
    auto& service = (*fresh)->windows();
    auto& desktop = (*fresh)->desktop();
    const auto batch = service.attributes(elements);
    ASSERT_TRUE(batch[2].position);

    retitle(three.windows[1], "renamed");
    const Point moved{batch[2].position->x + 40, batch[2].position->y + 30};
    ASSERT_TRUE(windows().setPosition(elements[2], moved));
    x11->connection().flush();
    // Nobody asks: the backend reads by itself once the server has gone quiet.
    ASSERT_TRUE(readAheadSettles(desktop));

    const auto ahead = desktop.roundTrips();
    const auto now = service.attributes(elements);
    EXPECT_EQ(desktop.roundTrips(), ahead) << "read ahead already";
    EXPECT_EQ(now[1].title, "renamed");
    ASSERT_TRUE(now[2].position);
    EXPECT_EQ(*now[2].position, moved);
    EXPECT_EQ(now[0], batch[0]);
}

// News learnt while the turn's picture is taken already (during a read ahead, during a pass)
// waits for a later turn, and is read ahead then, without anyone asking.
TEST_F(WindowServiceTest, NewsThatWaitedForALaterTurnIsReadAheadToo) {
    auto& one = launch({"--title", "Before"});
    auto fresh = x11::X11Platform::connect(loop, server->display());
    ASSERT_TRUE(fresh);
    auto& service = (*fresh)->windows();
    auto& desktop = (*fresh)->desktop();
    const ElementRef window{one.window()};
    EXPECT_EQ(service.title(window), "Before");
    retitle(one.window(), "After");
    probe->exists(one.window());  // the server has done it
    pollfd notice{xcb_get_file_descriptor((*fresh)->connection().xcb()), POLLIN, 0};
    ASSERT_EQ(poll(&notice, 1, 5000), 1);
    EXPECT_EQ(service.title(window), "Before") << "learnt within the same turn";

    ASSERT_TRUE(readAheadSettles(desktop)) << "read ahead by itself";
    const auto ahead = desktop.roundTrips();
    EXPECT_EQ(service.title(window), "After");
    EXPECT_EQ(desktop.roundTrips(), ahead);
}

// A read ahead takes a picture of its own. What the server says while it reads (here: the
// title written last) is news for whoever reads next, also in the same turn of the loop (a
// pass right after the read ahead's timer): that reader sees it, and what was learnt
// earlier in the turn, instead of the picture from before.
TEST_F(WindowServiceTest, WhoeverReadsRightAfterAReadAheadSeesWhatTheServerSaidDuringIt) {
    auto& one = launch({"--title", "Before"});
    auto fresh = x11::X11Platform::connect(loop, server->display());
    ASSERT_TRUE(fresh);
    auto& service = (*fresh)->windows();
    auto& desktop = (*fresh)->desktop();
    // The read ahead runs when the test says; the loop is not run from here on, so that
    // everything below happens in one turn.
    ManualScheduler timers;
    desktop.readAheadWhenQuiet(timers, timers, Duration(0.03));
    const ElementRef window{one.window()};
    ASSERT_EQ(service.title(window), "Before");
    const int fd = xcb_get_file_descriptor((*fresh)->connection().xcb());
    auto retitledOnTheServer = [&](std::string_view title) {
        retitle(one.window(), title);
        probe->exists(one.window());  // the server has done it
        pollfd notice{fd, POLLIN, 0};
        return poll(&notice, 1, 5000) == 1;
    };
    // News learnt within the turn: it waits, and the read ahead is due once it is quiet.
    ASSERT_TRUE(retitledOnTheServer("Middle"));
    (*fresh)->connection().pump();
    ASSERT_EQ(timers.waiting(), 1u);
    ASSERT_TRUE(retitledOnTheServer("After"));
    timers.advance(1);
    ASSERT_EQ(timers.runTurn(), 1);
    EXPECT_EQ(service.title(window), "After");
}

// A pass of the engine runs within one turn of the main loop: what the server says while it
// runs (typically the window manager answering the pass's first requests) waits for the next
// turn instead of making the rest of the pass read every window again. Only a window that is
// gone reads as gone at once.
TEST_F(WindowServiceTest, WithinOneTurnChangesWaitButAVanishedWindowDoesNot) {
    auto& many = launch({"--title", "Steady", "--windows", "6"});
    const auto elements = this->elements(many);
    auto fresh = x11::X11Platform::connect(loop, server->display());
    ASSERT_TRUE(fresh);
    auto& service = (*fresh)->windows();
    const auto batch = service.attributes(elements);
    for (auto w : many.windows) retitle(w, "renamed");
    xcb_destroy_window(probe->xcb(), many.windows[0]);
    xcb_flush(probe->xcb());
    probe->exists(many.windows[0]);  // the server has done all of it
    pollfd notice{xcb_get_file_descriptor((*fresh)->connection().xcb()), POLLIN, 0};
    ASSERT_EQ(poll(&notice, 1, 5000), 1);

    const auto trips = (*fresh)->desktop().roundTrips();
    const auto again = service.attributes(elements);
    EXPECT_EQ(again[0], WindowAttributes{});
    for (std::size_t i = 1; i < elements.size(); ++i) EXPECT_EQ(again[i].title, batch[i].title) << i;
    EXPECT_FALSE(service.position(elements[0]));
    EXPECT_EQ((*fresh)->desktop().roundTrips(), trips);
    // The next turn reads what changed.
    EXPECT_TRUE(waitFor([&] {
        return std::all_of(elements.begin() + 1, elements.end(), [&](ElementRef e) { return service.title(e) == "renamed"; });
    }));
}

TEST_F(WindowServiceTest, MovesAndResizesTheOuterFrame) {
    auto& client = launch({"--title", "Mover", "--geometry", "300x200+10+10"});
    auto e = element(client.window());
    ASSERT_TRUE(windows().setPosition(e, Point{100, 120}));
    ASSERT_TRUE(windows().setSize(e, Size{640, 400}));
    ASSERT_TRUE(waitForFrame(client.window(), Rect{100, 120, 640, 400}));
    ASSERT_TRUE(waitFor([&] { return windows().frame(e) == Rect(Rect{100, 120, 640, 400}); }));
}

TEST_F(WindowServiceTest, AWindowSentBeyondEveryEdgeIsParkedIconicAndComesBack) {
    auto& client = launch({"--title", "Parked", "--geometry", "600x400+50+50"});
    auto e = element(client.window());
    ASSERT_TRUE(waitFor([&] { return windows().frame(e).has_value(); }));
    const auto size = windows().frame(e)->size();

    ASSERT_TRUE(windows().setPosition(e, Point{1279, 799}));
    ASSERT_TRUE(waitFor([&] { return probe->isIconic(client.window()); }));
    // The engine sees the window where it sent it, not minimized.
    EXPECT_EQ(windows().position(e), (Point{1279, 799}));
    EXPECT_EQ(windows().size(e), size);
    EXPECT_EQ(windows().isMinimized(e), false);
    EXPECT_EQ(windows().attributes(e).isMinimized, false);

    ASSERT_TRUE(windows().setPosition(e, Point{200, 100}));
    ASSERT_TRUE(waitFor([&] { return !probe->isIconic(client.window()); }));
    ASSERT_TRUE(waitForFrame(client.window(), Rect::make(Point{200, 100}, size)));
    EXPECT_EQ(windows().position(e), (Point{200, 100}));
}

TEST_F(WindowServiceTest, AParkedWindowSomeoneElseRestoresShowsItsRealPlace) {
    auto& client = launch({"--title", "Parked", "--geometry", "600x400+50+50"});
    auto e = element(client.window());
    auto home = *frame(client.window());
    windows().setPosition(e, Point{1279, 799});
    ASSERT_TRUE(waitFor([&] {
        auto p = x11->desktop().properties(client.window());  // the backend has seen it hidden
        return probe->isIconic(client.window()) && p && x11->desktop().isIconic(*p) && windows().isMinimized(e) == false;
    }));
    // A taskbar (here: the probe) brings it back by mapping it.
    xcb_map_window(probe->xcb(), client.window());
    xcb_flush(probe->xcb());
    ASSERT_TRUE(waitFor([&] { return !probe->isIconic(client.window()); }));
    ASSERT_TRUE(waitFor([&] { return windows().position(e) == home.origin(); }));
}

TEST_F(WindowServiceTest, MinimizeAndRestore) {
    auto& client = launch({"--title", "Mini"});
    auto e = element(client.window());
    ASSERT_TRUE(windows().setMinimized(e, true));
    ASSERT_TRUE(waitFor([&] { return windows().isMinimized(e) == true; }));
    EXPECT_TRUE(probe->isIconic(client.window()));
    ASSERT_TRUE(windows().setMinimized(e, false));
    ASSERT_TRUE(waitFor([&] { return windows().isMinimized(e) == false; }));
    EXPECT_FALSE(probe->isIconic(client.window()));
}

// Stock openbox animates minimizing and showing by shrinking and growing the frame between the
// window's place and the bottom of the screen. Read meanwhile, the window is where the window
// manager keeps it: a frame remembered from the animation would send it back to a random spot.
TEST_F(WindowServiceTest, WhileMinimizingOrShowingIsAnimatedTheWindowReadsWhereItIsKept) {
    auto& client = launch({"--title", "Animated", "--geometry", "600x400+50+50"});
    auto e = element(client.window());
    ASSERT_TRUE(windows().setPosition(e, Point{200, 100}));
    ASSERT_TRUE(waitFor([&] { return frame(client.window()) && frame(client.window())->origin() == Point{200, 100}; }));
    ASSERT_TRUE(waitFor([&] { return windows().position(e) == Point{200, 100}; }));
    const Rect home = *windows().frame(e);

    // Whether the window manager's frame around the window (its ancestor on the root) is
    // mapped: openbox takes it down once the minimizing animation is over.
    auto frameMapped = [&] {
        auto* c = probe->xcb();
        for (xcb_window_t w = client.window();;) {
            std::unique_ptr<xcb_query_tree_reply_t, decltype(&std::free)> tree(
                xcb_query_tree_reply(c, xcb_query_tree(c, w), nullptr), &std::free);
            if (!tree) return false;
            if (tree->parent == probe->root()) {
                std::unique_ptr<xcb_get_window_attributes_reply_t, decltype(&std::free)> attributes(
                    xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, w), nullptr), &std::free);
                return attributes && attributes->map_state != XCB_MAP_STATE_UNMAPPED;
            }
            w = tree->parent;
        }
    };
    std::vector<Rect> elsewhere;
    // Reads the window through the backend until the animation is over.
    auto watchUntil = [&](const std::function<bool()>& over) {
        return waitFor([&] {
            if (auto f = windows().frame(e); f && *f != home) elsewhere.push_back(*f);
            return over();
        });
    };
    ASSERT_TRUE(windows().setMinimized(e, true));
    ASSERT_TRUE(watchUntil([&] { return probe->isIconic(client.window()) && !frameMapped(); })) << "not minimized";
    ASSERT_TRUE(windows().setMinimized(e, false));
    // Over when the frame has grown back to the window's place (it starts at the bottom).
    ASSERT_TRUE(watchUntil([&] { return !probe->isIconic(client.window()) && frame(client.window()) == home; }))
        << "not shown at " << ::testing::PrintToString(home) << " but at " << ::testing::PrintToString(frame(client.window()));
    EXPECT_TRUE(elsewhere.empty()) << ::testing::PrintToString(elsewhere);
}

TEST_F(WindowServiceTest, FocusRaiseCloseAndTheirEvents) {
    std::vector<pid_t> activated, terminated;
    auto a = windows().onApplicationActivated([&](pid_t pid) { activated.push_back(pid); });
    auto t = windows().onApplicationTerminated([&](pid_t pid) { terminated.push_back(pid); });
    auto& first = launch({"--title", "First"});
    auto& second = launch({"--title", "Second"});
    // Openbox focuses every new window; the newest has the focus once the backend has told
    // of it (a change it has not seen yet would not count as one when the next arrives).
    ASSERT_TRUE(waitFor([&] { return !activated.empty() && activated.back() == second.pid(); }));

    ASSERT_TRUE(windows().setMain(element(first.window())));
    ASSERT_TRUE(waitFor([&] { return !activated.empty() && activated.back() == first.pid(); }));
    EXPECT_EQ(probe->activeWindow(), first.window());
    EXPECT_EQ(windows().frontmostApplication()->processIdentifier, first.pid());
    EXPECT_EQ(windows().focusedWindow(first.pid()), element(first.window()));

    ASSERT_TRUE(windows().activateApplication(second.pid()));
    ASSERT_TRUE(waitFor([&] { return activated.size() >= 2 && activated.back() == second.pid(); }));
    EXPECT_TRUE(windows().raise(element(first.window())));

    ASSERT_TRUE(windows().pressCloseButton(element(second.window())));
    // The test client has no WM_DELETE_WINDOW protocol, so the window manager kills its
    // connection; the process itself keeps running, the application is gone.
    ASSERT_TRUE(waitFor([&] { return !terminated.empty(); }));
    EXPECT_EQ(terminated, (std::vector<pid_t>{second.pid()}));
    EXPECT_EQ(windows().windows(second.pid()).error(), WindowReadError::notAnApplication);
}

TEST_F(WindowServiceTest, RaisingAWindowActivatesExactlyItWhenItsApplicationIsBehind) {
    auto& editor = launch({"--title", "Editor", "--windows", "2"});
    auto& other = launch({"--title", "Other"});
    const xcb_window_t older = editor.windows[0], newer = editor.windows[1];
    auto activate = [&](xcb_window_t w) {
        ASSERT_TRUE(windows().setMain(element(w)));
        ASSERT_TRUE(waitFor([&] { return x11->desktop().activeWindow() == w; }));
    };
    // The focused window of an application behind another one is the one it had last.
    activate(older);
    activate(other.window());
    EXPECT_EQ(windows().focusedWindow(editor.pid()), element(older));
    activate(newer);
    activate(other.window());
    EXPECT_EQ(windows().focusedWindow(editor.pid()), element(newer));

    // Every request the backend has sent has reached the probe once both have had a round trip.
    auto receiveRequests = [&] {
        x11->connection().sync();
        probe->activeWindow();
        drainProbe();
    };
    receiveRequests();
    requests.clear();
    // Raised as the engine raises a window: raise, make it main, activate its application.
    ASSERT_TRUE(windows().raise(element(older)));
    ASSERT_TRUE(windows().setMain(element(older)));
    ASSERT_TRUE(windows().activateApplication(editor.pid()));
    receiveRequests();
    const auto activeWindow = probe->atom("_NET_ACTIVE_WINDOW");
    std::vector<xcb_window_t> asked;
    for (const auto& r : requests)
        if (r.type == activeWindow) asked.push_back(r.window);
    // The same request may go twice (the window manager can answer the first before the
    // application is activated); never one for the application's other window.
    ASSERT_FALSE(asked.empty());
    for (auto w : asked) EXPECT_EQ(w, older);
    ASSERT_TRUE(waitFor([&] { return x11->desktop().activeWindow() == older; }));
    EXPECT_EQ(windows().focusedWindow(editor.pid()), element(older));
}

TEST_F(WindowServiceTest, FrameObserversHearMovesAndResizesOfWatchedWindowsOnly) {
    auto& client = launch({"--title", "Watched", "--windows", "2"});
    std::vector<ElementRef> changed;
    auto observer = windows().createFrameObserver(client.pid(), [&](ElementRef w) { changed.push_back(w); });
    ASSERT_TRUE(observer);
    EXPECT_TRUE(observer->add(element(client.windows[0])));
    EXPECT_FALSE(observer->add(element(0x12345)));
    windows().setPosition(element(client.windows[0]), Point{300, 200});
    ASSERT_TRUE(waitFor([&] { return !changed.empty(); }));
    windows().setSize(element(client.windows[1]), Size{500, 300});
    ASSERT_TRUE(waitForFrame(client.windows[1], Rect::make(frame(client.windows[1])->origin(), Size{500, 300})));
    loop.runOnce(Duration(0));
    for (auto w : changed) EXPECT_EQ(w, element(client.windows[0]));
    EXPECT_EQ(windows().createFrameObserver(999999, [](ElementRef) {}), nullptr);
}

TEST_F(WindowServiceTest, AVanishedWindowReadsAsAbsentAndRefusesWrites) {
    auto& client = launch({"--title", "Short-lived", "--windows", "2"});
    auto gone = element(client.windows[0]);
    auto alive = element(client.windows[1]);
    windows().attributes(std::vector<ElementRef>{gone, alive});
    // Destroyed behind the backend's back, before it has heard of it.
    xcb_destroy_window(probe->xcb(), client.windows[0]);
    xcb_flush(probe->xcb());
    probe->exists(client.windows[0]);  // the destruction has happened when this returns
    // and its notice is on the way to the backend, which has not read it yet.
    pollfd notice{xcb_get_file_descriptor(x11->connection().xcb()), POLLIN, 0};
    ASSERT_EQ(poll(&notice, 1, 5000), 1);
    auto batch = windows().attributes(std::vector<ElementRef>{gone, alive});
    EXPECT_EQ(batch[0], WindowAttributes{});
    EXPECT_TRUE(batch[1].position.has_value());
    EXPECT_FALSE(windows().position(gone));
    EXPECT_FALSE(windows().setPosition(gone, Point{10, 10}));
    EXPECT_FALSE(windows().setSize(gone, Size{10, 10}));
    EXPECT_FALSE(windows().processIdentifier(gone));
}

// Under a hold the socket is read once: a window destroyed meanwhile is still known, and
// is gone once the hold ends.
TEST_F(WindowServiceTest, AHoldReadsTheSocketOnceAndWhatCameMeanwhileAfterwards) {
    auto& client = launch({"--title", "Held", "--windows", "2"});
    auto gone = element(client.windows[0]);
    {
        auto view = windows().holdReads();
        ASSERT_TRUE(windows().position(gone));  // the hold's one read
        xcb_destroy_window(probe->xcb(), client.windows[0]);
        xcb_flush(probe->xcb());
        probe->exists(client.windows[0]);
        pollfd notice{xcb_get_file_descriptor(x11->connection().xcb()), POLLIN, 0};
        ASSERT_EQ(poll(&notice, 1, 5000), 1);
        EXPECT_TRUE(windows().position(gone)) << "one picture for the whole hold";
    }
    EXPECT_FALSE(windows().position(gone));
    EXPECT_TRUE(windows().position(element(client.windows[1])));
}

// The marks of hidden windows are sent after the requests of the same pass, and the last word
// on a window counts: hidden and shown again before anything was sent leaves no mark. A
// mark someone else writes after ours is heard.
TEST_F(WindowServiceTest, HiddenMarksFollowTheLastWordAndForeignWritesAreHeard) {
    auto& client = launch({"--title", "Marked", "--geometry", "400x300+40+60"});
    auto e = element(client.window());
    auto mark = [&]() { return probe->cardinals(client.window(), "_MOSARO_PARKED"); };
    const auto shown = *frame(client.window());

    ASSERT_TRUE(windows().setPosition(e, Point{5000, 5000}));
    ASSERT_TRUE(windows().setPosition(e, shown.origin()));
    windows().awaitWindowManager(Duration(0.3));
    ASSERT_TRUE(waitFor([&] { return !probe->isIconic(client.window()); }));
    EXPECT_FALSE(mark()) << "shown again before the mark went out";

    ASSERT_TRUE(windows().setPosition(e, Point{5000, 5000}));
    x11->connection().flush();
    ASSERT_TRUE(waitFor([&] { return probe->isIconic(client.window()); }));
    ASSERT_TRUE(mark());
    EXPECT_TRUE(waitFor([&] { return windows().hiddenMark(e) == std::optional<Rect>(shown); }));
    // Parked, it reads its last shown size where it waits.
    EXPECT_EQ(windows().size(e), shown.size());

    const std::int32_t foreign[4] = {7, 8, 90, 100};
    xcb_change_property(probe->xcb(), XCB_PROP_MODE_REPLACE, client.window(), probe->atom("_MOSARO_PARKED"), XCB_ATOM_INTEGER,
                        32, 4, foreign);
    xcb_flush(probe->xcb());
    EXPECT_TRUE(waitFor([&] { return windows().hiddenMark(e) == std::optional<Rect>(Rect{7, 8, 90, 100}); }));

    // Shown with position and size in one request, it arrives where it was sent.
    ASSERT_TRUE(windows().setFrame(e, Rect{100, 80, 500, 350}));
    x11->connection().flush();
    EXPECT_TRUE(waitForFrame(client.window(), Rect{100, 80, 500, 350}));
    EXPECT_TRUE(waitFor([&] { return !mark(); }));
}

TEST_F(WindowServiceTest, HitTestingAndTheOnScreenListAreEmpty) {
    auto& client = launch({"--title", "Anything", "--geometry", "400x300+0+0"});
    EXPECT_EQ(windows().elementAt(Point{50, 50}), std::nullopt);
    EXPECT_TRUE(windows().onScreenWindows().empty());
    EXPECT_FALSE(windows().findsWindowButtons());
    EXPECT_TRUE(windows().isProcessTrusted());
    EXPECT_EQ(windows().windowOf(element(client.window())), element(client.window()));
}

TEST_F(WindowServiceTest, AnApplicationsIconIsItsWindowsNetWmIcon) {
    auto& plain = launch({"--title", "Plain"});
    EXPECT_EQ(windows().applicationIcon(999999, 32), std::nullopt);
    // Two sizes: 2 × 2 and 4 × 1; opaque red, and half-transparent white.
    const std::vector<std::uint32_t> icon{2, 2, 0xffff0000, 0xffff0000, 0xffff0000, 0xffff0000,
                                          4, 1, 0x80ffffff, 0x80ffffff, 0x80ffffff, 0x80ffffff};
    xcb_change_property(probe->xcb(), XCB_PROP_MODE_REPLACE, plain.window(), probe->atom("_NET_WM_ICON"), XCB_ATOM_CARDINAL, 32,
                        static_cast<std::uint32_t>(icon.size()), icon.data());
    // Until the server has it, the backend may still read the default icon openbox gave the
    // window when it took it in.
    probe->sync();
    ASSERT_TRUE(waitFor([&] { return windows().applicationIcon(plain.pid(), 4).has_value(); }));
    auto large = windows().applicationIcon(plain.pid(), 4);
    EXPECT_EQ(large->width, 4);
    EXPECT_EQ(large->pixels.front(), 0x80808080u);  // premultiplied
    auto small = windows().applicationIcon(plain.pid(), 2);
    EXPECT_EQ(small->width, 2);
    EXPECT_EQ(small->pixels.front(), 0xffff0000u);
}

TEST_F(WindowServiceTest, AWindowOnAnotherDesktopComesToTheCurrentOne) {
    auto& client = launch({"--title", "Elsewhere"});
    auto desktopOf = [&] {
        auto d = probe->cardinals(client.window(), "_NET_WM_DESKTOP");
        return d && !d->empty() ? std::optional<std::uint32_t>(d->front()) : std::nullopt;
    };
    auto current = probe->cardinals(probe->root(), "_NET_CURRENT_DESKTOP");
    auto count = probe->cardinals(probe->root(), "_NET_NUMBER_OF_DESKTOPS");
    ASSERT_TRUE(current && count && !count->empty() && count->front() >= 2);
    const std::uint32_t other = current->front() == 0 ? 1 : 0;
    xcb_client_message_event_t move{};
    move.response_type = XCB_CLIENT_MESSAGE;
    move.format = 32;
    move.window = client.window();
    move.type = probe->atom("_NET_WM_DESKTOP");
    move.data.data32[0] = other;
    move.data.data32[1] = 2;
    xcb_send_event(probe->xcb(), 0, probe->root(), XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&move));
    xcb_flush(probe->xcb());
    // Until the backend has heard of it, too.
    ASSERT_TRUE(waitFor([&] {
        auto p = x11->desktop().properties(client.window());
        return desktopOf() == other && p && p->desktop == other;
    }));

    EXPECT_TRUE(windows().moveToCurrentDesktop(element(client.window())));
    EXPECT_TRUE(waitFor([&] { return desktopOf() == current->front(); }));
    EXPECT_FALSE(windows().moveToCurrentDesktop(element(0x12345)));
}

// What lets Mosaro move windows is the window manager: the service names the one that runs
// (its check window's name, read afresh), and knows when it is gone and when another runs.
TEST_F(WindowServiceTest, TheRunningWindowManagerIsNamedAndItsEndIsSeen) {
    ASSERT_TRUE(waitFor([&] { return windows().windowManager().has_value(); }));
    EXPECT_EQ(windows().windowManagerName(), "Openbox");

    server->stopWindowManager(SIGKILL);
    EXPECT_TRUE(waitFor([&] { return !windows().windowManager() && !windows().windowManagerName(); }));

    auto started = server->startWindowManager(WindowManagerKind::icewm);
    ASSERT_TRUE(started) << started.error();
    EXPECT_TRUE(waitFor([&] { return windows().windowManager().has_value(); }));
    const auto name = windows().windowManagerName();
    ASSERT_TRUE(name.has_value());
    EXPECT_NE(*name, "Openbox");
    EXPECT_FALSE(name->empty());
}

// Openbox answers a request for the frame extents of a window never shown only after the
// requests sent before it: once it has, every move asked before has been carried out.
TEST_F(WindowServiceTest, CaughtUpTheWindowManagerHasCarriedOutEveryMoveAskedBefore) {
    auto& client = launch({"--title", "Busy", "--geometry", "300x200+10+10"});
    auto e = element(client.window());
    for (int i = 0; i < 300; ++i) windows().setPosition(e, Point{double(10 + i), double(20 + i % 50)});
    windows().setPosition(e, Point{321, 123});
    windows().awaitWindowManagerCaughtUp(Duration(10));
    const auto f = frame(client.window());
    ASSERT_TRUE(f);
    EXPECT_EQ(f->origin(), (Point{321, 123}));
}

// Any client may write the properties: a memo or a mark of another length than Mosaro's (7
// and 4 items) is none, also one that begins as Mosaro's would.
TEST_F(WindowServiceTest, AMemoOrMarkOfAnotherLengthIsNone) {
    auto& client = launch({"--title", "Forged"});
    auto e = element(client.window());
    auto write = [&](const char* name, const std::vector<std::int32_t>& values) {
        xcb_change_property(probe->xcb(), XCB_PROP_MODE_REPLACE, client.window(), probe->atom(name), XCB_ATOM_INTEGER, 32,
                            static_cast<std::uint32_t>(values.size()), values.data());
        probe->sync();
    };
    write("_MOSARO_MANAGED", {2, 0, 0, 10, 20, 300, 200});
    write("_MOSARO_PARKED", {10, 20, 300, 200});
    ASSERT_TRUE(waitFor([&] { return windows().memo(e).has_value() && windows().hiddenMark(e).has_value(); }));
    write("_MOSARO_MANAGED", {2, 0, 0, 10, 20, 300, 200, 9});
    write("_MOSARO_PARKED", {10, 20, 300, 200, 9});
    EXPECT_TRUE(waitFor([&] { return !windows().memo(e) && !windows().hiddenMark(e); }));
    EXPECT_EQ(windows().attributes(e).memo, std::nullopt);
}
