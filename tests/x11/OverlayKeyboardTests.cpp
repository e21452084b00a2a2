// The application itself (the Qt program `mosaro`) on a private X display beside openbox in
// its stock configuration, key bindings included: the open dashboard and both menus own the
// keyboard (typed with XTest, nothing reaches the focused client or openbox), and the focus
// ring leaves the window inside it as it is, with and without a compositing manager.
//
// What the program does is read back from the X server: its overlay panels are unmanaged
// windows of its process, the clients report the keys they receive, and the screen is read
// pixel by pixel.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <X11/keysym.h>
#include <xcb/xcb_keysyms.h>
#include <xcb/xtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>

#include "XSession.hpp"

using namespace mosaro;
using namespace mosaro::testing;

namespace {

const std::string program = MOSARO_BINARY_DIR "/src/app/mosaro";

// SUPER is Alt (the default modifier key); no gaps; the layout of the test (a master layout
// puts a badge on the master window, from which the master menu opens).
std::string configuration(const std::string& layout) {
    return "general {\n    gaps_in = 0\n    gaps_out = 0\n    layout = " + layout + "\n}\n";
}

template <typename T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;
template <typename T>
Reply<T> reply(T* p) {
    return Reply<T>(p, &std::free);
}

struct Panel {
    xcb_window_t window = 0;
    Rect frame;
};

class MosaroOnX11Test : public X11Fixture {
protected:
    void SetUp() override {
        X11Fixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        char pattern[] = "/tmp/mosaro-x11-app-XXXXXX";
        home = mkdtemp(pattern);
        std::filesystem::create_directories(home / "run");
        chmod((home / "run").c_str(), 0700);
        symbols = xcb_key_symbols_alloc(probe->xcb());
    }
    void TearDown() override {
        if (mosaro) mosaro->stop();
        mosaro.reset();
        if (HasFailure() && !home.empty()) {
            std::ifstream log(home / "mosaro.log");
            std::cerr << "--- the program's log:\n" << log.rdbuf() << "--- end of the log\n";
        }
        if (picom) picom->stop();
        picom.reset();
        if (symbols) xcb_key_symbols_free(symbols);
        X11Fixture::TearDown();
        std::error_code ec;
        if (!home.empty()) std::filesystem::remove_all(home, ec);
    }

    std::vector<std::string> environment() const { return programEnvironment(*server, home); }

    // picom with its built-in settings (there is no configuration file in our HOME), until it
    // owns the compositing selection.
    void startCompositor() {
        auto started = ChildProcess::start({"picom"}, ChildProcess::Options{environment(), -1, true});
        ASSERT_TRUE(started) << started.error();
        picom = std::move(*started);
        ASSERT_TRUE(waitFor([&] {
            auto* c = probe->xcb();
            auto owner = reply(xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, probe->atom("_NET_WM_CM_S0")), nullptr));
            return owner && owner->owner != XCB_NONE;
        })) << "picom did not start compositing";
    }

    // Two clients side by side, the first one focused, and the program arranging them.
    void startMosaro(const std::string& layout = "master") {
        // The configuration where this build reads it and where the XDG rules put it.
        for (auto dir : {home / "Library" / "Application Support" / "Mosaro", home / ".config" / "mosaro"}) {
            std::filesystem::create_directories(dir);
            std::ofstream(dir / "mosaro.conf") << configuration(layout);
        }
        typist = &launch({"--title", "Typist", "--color", "ff8800"});
        other = &launch({"--title", "Zwei", "--color", "2060c0"});
        // Asked of openbox the way a pager asks (source 2).
        xcb_client_message_event_t activate{};
        activate.response_type = XCB_CLIENT_MESSAGE;
        activate.format = 32;
        activate.window = typist->window();
        activate.type = probe->atom("_NET_ACTIVE_WINDOW");
        activate.data.data32[0] = 2;
        xcb_send_event(probe->xcb(), 0, probe->root(), XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&activate));
        xcb_flush(probe->xcb());
        ASSERT_TRUE(waitFor([&] { return probe->activeWindow() == typist->window(); }));
        // Its log is shown when the test fails.
        auto started = ChildProcess::start({"/bin/sh", "-c", "exec \"$0\" 2>\"$1\"", program, (home / "mosaro.log").string()},
                                           ChildProcess::Options{environment(), -1, false});
        ASSERT_TRUE(started) << started.error();
        mosaro = std::move(*started);
        // Arranged means its keyboard tap is in place (it is installed before the windows are).
        ASSERT_TRUE(waitFor([&] {
            auto a = frame(typist->window()), b = frame(other->window());
            return a && b && a->height > 700 && b->height > 700;
        }, 30)) << "mosaro did not arrange the two windows";
        ASSERT_TRUE(waitFor([&] { return probe->activeWindow() == typist->window(); }));
    }

    // The program's mapped overlay panels: unmanaged windows of its process.
    std::vector<Panel> overlayPanels() {
        std::vector<Panel> panels;
        if (!mosaro) return panels;
        auto* c = probe->xcb();
        auto tree = reply(xcb_query_tree_reply(c, xcb_query_tree(c, probe->root()), nullptr));
        if (!tree) return panels;
        auto* children = xcb_query_tree_children(tree.get());
        for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
            auto attributes = reply(xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, children[i]), nullptr));
            if (!attributes || !attributes->override_redirect || attributes->map_state != XCB_MAP_STATE_VIEWABLE) continue;
            auto pid = probe->cardinals(children[i], "_NET_WM_PID");
            if (!pid || pid->empty() || static_cast<pid_t>((*pid)[0]) != mosaro->pid()) continue;
            if (auto f = frame(children[i])) panels.push_back(Panel{children[i], *f});
        }
        return panels;
    }
    // The one panel whose size fits, if it is open.
    std::optional<Panel> panel(double minWidth, double maxWidth, double minHeight, double maxHeight) {
        for (const auto& p : overlayPanels())
            if (p.frame.width >= minWidth && p.frame.width <= maxWidth && p.frame.height >= minHeight && p.frame.height <= maxHeight)
                return p;
        return std::nullopt;
    }
    std::optional<Panel> dashboard() { return panel(500, 1200, 300, 800); }
    std::optional<Panel> menu() { return panel(250, 440, 80, 700); }
    std::optional<Panel> badge() { return panel(60, 200, 20, 36); }

    // Whether another program holds the keyboard now: a grab of ours is refused (and let go
    // at once when it is not). The panels and the grab travel on different connections of
    // the program, so a panel on screen does not yet say that its keys are taken.
    //
    // The probe's own grab, however short, makes a grab of the program fail while it lasts;
    // asked in a tight loop it would hold the keyboard half of the time and use up the
    // program's tries. So the answer is asked of the server at most every 50 ms.
    bool keyboardIsHeld() {
        const auto now = std::chrono::steady_clock::now();
        if (heldAskedAt && now - *heldAskedAt < std::chrono::milliseconds(50)) return heldAnswer;
        heldAskedAt = now;
        heldAnswer = askWhetherKeyboardIsHeld();
        return heldAnswer;
    }
    std::optional<std::chrono::steady_clock::time_point> heldAskedAt;
    bool heldAnswer = false;
    bool askWhetherKeyboardIsHeld() {
        auto* c = probe->xcb();
        auto r = reply(xcb_grab_keyboard_reply(
            c, xcb_grab_keyboard(c, 0, probe->root(), XCB_CURRENT_TIME, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC), nullptr));
        if (r && r->status == XCB_GRAB_STATUS_SUCCESS) {
            xcb_ungrab_keyboard(c, XCB_CURRENT_TIME);
            xcb_flush(c);
            return false;
        }
        return r && r->status == XCB_GRAB_STATUS_ALREADY_GRABBED;
    }

    // Whether the server has every key up. The key-down of a chord freezes the keyboard until
    // the program has decided on it: the keys typed after it wait until then, and meanwhile
    // the chord's grab holds the keyboard.
    bool keysAreUp() {
        auto* c = probe->xcb();
        auto keymap = reply(xcb_query_keymap_reply(c, xcb_query_keymap(c), nullptr));
        return keymap && std::all_of(std::begin(keymap->keys), std::end(keymap->keys), [](std::uint8_t keys) { return keys == 0; });
    }

    xcb_keycode_t keycode(std::uint32_t keysym) {
        auto* codes = xcb_key_symbols_get_keycode(symbols, keysym);
        xcb_keycode_t k = codes ? codes[0] : 0;
        std::free(codes);
        return k;
    }
    void fake(std::uint8_t type, std::uint8_t detail, std::int16_t x = 0, std::int16_t y = 0) {
        xcb_test_fake_input(probe->xcb(), type, detail, XCB_CURRENT_TIME, probe->root(), x, y, 0);
    }
    void type(std::vector<std::uint32_t> modifiers, std::uint32_t keysym) {
        for (auto m : modifiers) fake(XCB_KEY_PRESS, keycode(m));
        fake(XCB_KEY_PRESS, keycode(keysym));
        fake(XCB_KEY_RELEASE, keycode(keysym));
        for (auto it = modifiers.rbegin(); it != modifiers.rend(); ++it) fake(XCB_KEY_RELEASE, keycode(*it));
        xcb_flush(probe->xcb());
    }
    // The keys a client received, modifier keys left out.
    std::vector<std::string> keysOf(TestClient& client) {
        client.process->readAvailable();
        std::vector<std::string> keys;
        for (const auto& l : client.process->lines()) {
            unsigned keysym = 0;
            if (std::sscanf(l.c_str(), "key %x", &keysym) != 1) continue;
            if ((keysym >= XK_Shift_L && keysym <= XK_Hyper_R) || keysym == XK_ISO_Level3_Shift) continue;
            char text[16];
            std::snprintf(text, sizeof text, "0x%x", keysym);
            keys.push_back(text);
        }
        return keys;
    }
    // Types a key with nothing open and waits until the focused client has it: every key
    // typed before has been delivered by then, wherever it went.
    void expectOnlyKeyOfClientAfterwards(std::uint32_t keysym) {
        type({}, keysym);
        ASSERT_TRUE(waitFor([&] { return !keysOf(*typist).empty(); }));
        char text[16];
        std::snprintf(text, sizeof text, "0x%x", keysym);
        EXPECT_EQ(keysOf(*typist), std::vector<std::string>{text}) << "a key typed into an overlay reached the client";
        EXPECT_TRUE(keysOf(*other).empty());
    }

    // The screen's pixels in `r` (root coordinates), 32 bits each.
    std::vector<std::uint32_t> pixels(const Rect& r) {
        auto* c = probe->xcb();
        auto image = reply(xcb_get_image_reply(c,
                                               xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, probe->root(), static_cast<std::int16_t>(r.x),
                                                             static_cast<std::int16_t>(r.y), static_cast<std::uint16_t>(r.width),
                                                             static_cast<std::uint16_t>(r.height), ~0u),
                                               nullptr));
        if (!image) return {};
        auto* data = reinterpret_cast<const std::uint32_t*>(xcb_get_image_data(image.get()));
        std::vector<std::uint32_t> result(data, data + xcb_get_image_data_length(image.get()) / 4);
        for (auto& p : result) p &= 0xffffff;
        return result;
    }

    // Holds the modifier key: the focus ring goes round the focused window. Inside the ring
    // the screen must show that window exactly as it was.
    void expectTheRingLeavesTheWindowAsItIs() {
        const Rect screen{0, 0, 1280, 800};
        auto at = [&](const std::vector<std::uint32_t>& image, int x, int y) { return image[static_cast<std::size_t>(y * 1280 + x)]; };
        // A compositor paints the arranged windows a moment later, and a client draws its title
        // (white, near the top left corner of its window) only when it is exposed at its new
        // size: the screen is ready once it shows each client's colour in the middle of its
        // frame and its title.
        auto titleShows = [&](const std::vector<std::uint32_t>& image, xcb_window_t window) {
            auto* c = probe->xcb();
            auto origin = reply(xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, window, probe->root(), 0, 0), nullptr));
            if (!origin) return false;
            for (int y = origin->dst_y + 10; y < origin->dst_y + 26; ++y)
                for (int x = origin->dst_x + 12; x < origin->dst_x + 40; ++x)
                    if (x >= 0 && x < 1280 && y >= 0 && y < 800 && at(image, x, y) == 0xffffffu) return true;
            return false;
        };
        auto before = pixels(screen);
        ASSERT_TRUE(waitFor([&] {
            before = pixels(screen);
            if (before.size() != 1280u * 800u) return false;
            for (auto [client, colour] : {std::pair{typist, 0xff8800u}, std::pair{other, 0x2060c0u}}) {
                auto f = frame(client->window());
                if (!f || at(before, int(f->midX()), int(f->midY())) != colour || !titleShows(before, client->window())) return false;
            }
            return true;
        })) << "the arranged windows never showed";
        fake(XCB_KEY_PRESS, keycode(XK_Alt_L));
        xcb_flush(probe->xcb());
        // The ring's panel hugs one of the windows, a few pixels beyond its frame.
        std::optional<Rect> window;
        EXPECT_TRUE(waitFor([&] {
            for (const auto& p : overlayPanels())
                for (auto* client : {typist, other})
                    if (auto f = frame(client->window()); f && p.frame.contains(*f) && p.frame.width - f->width <= 20 &&
                                                           p.frame.height - f->height <= 20)
                        window = f;
            return window.has_value();
        })) << "no focus ring appeared";
        if (!window) return;
        // On screen once its line shows along the window's edges.
        auto during = pixels(screen);
        auto lineShows = [&] {
            for (int y = std::max(0, int(window->y) - 2); y < std::min(800, int(window->maxY()) + 2); ++y)
                for (int x : {int(window->x), int(window->maxX()) - 1})
                    if (x >= 0 && x < 1280 && at(during, x, y) != at(before, x, y)) return true;
            return false;
        };
        EXPECT_TRUE(waitFor([&] {
            during = pixels(screen);
            return lineShows();
        })) << "the focus ring was not drawn";
        fake(XCB_KEY_RELEASE, keycode(XK_Alt_L));
        xcb_flush(probe->xcb());
        // The window without the band that the ring and its halo may cover.
        std::size_t differing = 0, compared = 0;
        for (int y = int(window->y) + 8; y < int(window->maxY()) - 8; ++y)
            for (int x = int(window->x) + 8; x < int(window->maxX()) - 8; ++x, ++compared)
                differing += at(during, x, y) != at(before, x, y);
        EXPECT_GT(compared, 100000u);
        EXPECT_EQ(differing, 0u) << "pixels inside the focus ring differ from the window beneath";
        EXPECT_TRUE(waitFor([&] { return pixels(screen) == before; })) << "the ring stayed after the key was let go";
    }

    std::filesystem::path home;
    std::unique_ptr<ChildProcess> mosaro;
    std::unique_ptr<ChildProcess> picom;
    TestClient* typist = nullptr;
    TestClient* other = nullptr;
    xcb_key_symbols_t* symbols = nullptr;
};

}  // namespace

TEST_F(MosaroOnX11Test, TheDashboardTakesLettersTabAndArrowsAndEscapeClosesIt) {
    startMosaro();
    if (HasFatalFailure()) return;
    type({XK_Alt_L}, XK_o);
    ASSERT_TRUE(waitFor([&] { return dashboard().has_value() && keyboardIsHeld(); })) << "the dashboard did not open";
    auto open = *dashboard();
    // Tab moves the selection to the other tile: the panel's picture changes.
    auto picture = pixels(open.frame);
    type({}, XK_Tab);
    EXPECT_TRUE(waitFor([&] { return pixels(open.frame) != picture; })) << "Tab did not reach the dashboard";
    for (auto key : {XK_x, XK_y, XK_z, XK_space, XK_Left, XK_Right, XK_Up, XK_Down}) type({}, key);
    type({XK_Shift_L}, XK_Tab);
    type({XK_Alt_L}, XK_Tab);     // openbox's own "next window" chord
    type({XK_Alt_L}, XK_Escape);  // and its "lower window"
    type({}, XK_Escape);
    ASSERT_TRUE(waitFor([&] { return !dashboard() && !keyboardIsHeld(); })) << "Escape did not close the dashboard";
    EXPECT_EQ(probe->activeWindow(), typist->window()) << "openbox acted on a chord typed into the dashboard";
    expectOnlyKeyOfClientAfterwards(XK_q);
}

TEST_F(MosaroOnX11Test, TheWindowActionMenuIsClosedAndDrivenToAChoiceByKeysAlone) {
    startMosaro();
    if (HasFatalFailure()) return;
    type({XK_Alt_L}, XK_a);
    ASSERT_TRUE(waitFor([&] { return menu().has_value() && keyboardIsHeld(); })) << "the window-action menu did not open";
    type({}, XK_Down);
    type({}, XK_x);
    type({}, XK_Escape);
    ASSERT_TRUE(waitFor([&] { return !menu() && !keyboardIsHeld(); })) << "Escape did not close the menu";
    expectOnlyKeyOfClientAfterwards(XK_q);

    // Up from the first row wraps round to the last one, "Fenster schließen": the window the
    // menu is about goes.
    type({XK_Alt_L}, XK_a);
    ASSERT_TRUE(waitFor([&] { return menu().has_value() && keyboardIsHeld(); }));
    type({}, XK_Up);
    type({}, XK_Return);
    EXPECT_TRUE(waitFor([&] { return !menu() && (!probe->exists(typist->window()) || !probe->exists(other->window())); }))
        << "the chosen action did not close the window";
}

TEST_F(MosaroOnX11Test, AClickOutsideTheWindowActionMenuClosesItAndGivesTheKeyboardBack) {
    startMosaro();
    if (HasFatalFailure()) return;
    type({XK_Alt_L}, XK_a);
    // Until the chord's keys are up, the chord's own grab makes the keyboard look held: the
    // program may not yet have asked for the clicks then.
    ASSERT_TRUE(waitFor([&] { return menu().has_value() && keysAreUp() && keyboardIsHeld(); }))
        << "the window-action menu did not open";
    // Low in the focused window, well away from the menu at its top.
    auto window = frame(typist->window());
    ASSERT_TRUE(window);
    const Point at{window->midX(), window->maxY() - 40};
    ASSERT_FALSE(menu()->frame.contains(at));
    fake(XCB_MOTION_NOTIFY, 0, static_cast<std::int16_t>(at.x), static_cast<std::int16_t>(at.y));
    fake(XCB_BUTTON_PRESS, 1);
    fake(XCB_BUTTON_RELEASE, 1);
    xcb_flush(probe->xcb());
    ASSERT_TRUE(waitFor([&] { return !menu() && !keyboardIsHeld(); })) << "the click outside did not close the menu";
    EXPECT_TRUE(probe->exists(typist->window()) && probe->exists(other->window())) << "the click chose an action";
    expectOnlyKeyOfClientAfterwards(XK_q);
}

TEST_F(MosaroOnX11Test, TheMasterMenuOpensFromTheBadgeAndIsDrivenByKeysAlone) {
    startMosaro();
    if (HasFatalFailure()) return;
    // The badge follows the window's frame as the program reads it: while the window manager
    // is still carrying out the arrangement, the badge can stand where the window was a moment
    // ago. It is clicked once it sits on the master window.
    ASSERT_TRUE(waitFor([&] {
        auto b = badge();
        auto master = frame(typist->window());
        return b && master && std::abs(b->frame.midX() - master->midX()) <= 1 && master->contains(b->frame);
    })) << "no master badge on the master window";
    auto masterBefore = frame(typist->window());
    auto at = badge()->frame;
    const auto x = static_cast<std::int16_t>(at.x + at.width / 2), y = static_cast<std::int16_t>(at.y + at.height / 2);
    auto rightClick = [&] {
        fake(XCB_MOTION_NOTIFY, 0, x, y);
        fake(XCB_BUTTON_PRESS, 3);
        fake(XCB_BUTTON_RELEASE, 3);
        xcb_flush(probe->xcb());
    };
    rightClick();
    ASSERT_TRUE(waitFor([&] { return menu().has_value() && keyboardIsHeld(); })) << "the master menu did not open";
    type({}, XK_Escape);
    ASSERT_TRUE(waitFor([&] { return !menu() && !keyboardIsHeld(); })) << "Escape did not close the master menu";

    // Down and Up come back to the first row, "Nächstes Fenster zum Hauptfenster": the two
    // windows change places.
    rightClick();
    ASSERT_TRUE(waitFor([&] { return menu().has_value() && keyboardIsHeld(); }));
    type({}, XK_Down);
    type({}, XK_Up);
    type({}, XK_Return);
    EXPECT_TRUE(waitFor([&] { return !menu() && frame(typist->window()) != masterBefore; }))
        << "the chosen rotation did not happen";
    EXPECT_EQ(frame(other->window()), masterBefore);
    EXPECT_TRUE(keysOf(*typist).empty());
    EXPECT_TRUE(keysOf(*other).empty());
}

TEST_F(MosaroOnX11Test, InsideTheFocusRingTheWindowShowsUnchangedWithoutACompositor) {
    startMosaro("dwindle");
    if (HasFatalFailure()) return;
    expectTheRingLeavesTheWindowAsItIs();
}

TEST_F(MosaroOnX11Test, InsideTheFocusRingTheWindowShowsUnchangedUnderACompositor) {
    startCompositor();
    if (HasFatalFailure()) return;
    startMosaro("dwindle");
    if (HasFatalFailure()) return;
    expectTheRingLeavesTheWindowAsItIs();
}

// SIGTERM while thousands of queued workspace switches are being worked off, beside openbox,
// which animates minimizing: the queue is dropped, what is in flight settles, and every
// window ends shown inside the screen.
TEST_F(MosaroOnX11Test, SigtermDuringALongQueueOfSwitchesLeavesEveryWindowShownInsideTheScreen) {
    startMosaro("dwindle");
    if (HasFatalFailure()) return;
    auto& third = launch({"--title", "Drei", "--color", "20a040"});
    const std::vector<xcb_window_t> windows{typist->window(), other->window(), third.window()};
    std::vector<std::string> argv{program};
    for (int i = 0; i < 3000; ++i) argv.push_back(i % 2 ? "mosaro://dispatch/workspace?arg=1" : "mosaro://dispatch/workspace?arg=2");
    auto sender = ChildProcess::start(argv, ChildProcess::Options{environment(), -1, true});
    ASSERT_TRUE(sender) << sender.error();
    // The switches are under way once the sender has handed them over (it ends once the
    // instance has taken the whole call) and the program's log shows the first one performed.
    ASSERT_TRUE(waitFor([&] { return (*sender)->hasExited(); }, 30));
    ASSERT_TRUE(WIFEXITED((*sender)->exitStatus()) && WEXITSTATUS((*sender)->exitStatus()) == 0) << (*sender)->exitStatus();
    const auto performed = [&] {
        std::ifstream log(home / "mosaro.log");
        const std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
        return text.find("] dispatch workspace ") != std::string::npos;
    };
    ASSERT_TRUE(waitFor(performed, 30)) << "no switch was performed";
    // It ends by itself, with status 0 (however long working off what is in flight takes).
    ::kill(mosaro->pid(), SIGTERM);
    ASSERT_TRUE(waitFor([&] { return mosaro->hasExited(); }, 40)) << "mosaro did not end on SIGTERM";
    EXPECT_TRUE(WIFEXITED(mosaro->exitStatus()) && WEXITSTATUS(mosaro->exitStatus()) == 0) << mosaro->exitStatus();
    const Rect screen{0, 0, 1280, 800};
    auto inside = [&] {
        for (auto w : windows) {
            auto f = frame(w);
            if (probe->isIconic(w) || !f || f->intersection(screen) != *f) return false;
        }
        return true;
    };
    EXPECT_TRUE(waitFor(inside, 10)) << ::testing::PrintToString(frame(windows[0])) << ::testing::PrintToString(frame(windows[1]))
                                     << ::testing::PrintToString(frame(windows[2]));
}
