// The real program (the `mosaro` command, which starts the application) on a private X
// display, and what becomes of the windows it hides when the window manager is replaced,
// ends or is killed, and when another program has written Mosaro's marks and memos.
//
// A window Mosaro hid carries its mark (_MOSARO_PARKED) and is never taken for one the user
// minimized, whatever the window managers did meanwhile; quitting leaves every window so that
// the window manager that runs then (or the next one to start) shows it; a mark or memo is
// taken only when it is one Mosaro could have written, and a restored frame lies on a
// screen; the window rules decide which windows are taken in, memo or not.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "XSession.hpp"

using namespace mosaro;
using namespace mosaro::testing;

namespace {

const std::string program = MOSARO_BINARY_DIR "/src/app/mosaro";
const Rect screen{0, 0, 1280, 800};
// Two tiles of the dwindle layout without gaps.
const Rect leftHalf{0, 0, 640, 800}, rightHalf{640, 0, 640, 800};

std::string configuration(const std::string& rules = {}) {
    return "general {\n    gaps_in = 0\n    gaps_out = 0\n    layout = dwindle\n    hide_strategy = offscreen\n}\n" + rules;
}

class HiddenWindowsProgramTest : public X11Fixture {
protected:
    void SetUp() override {
        X11Fixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        char pattern[] = "/tmp/mosaro-hidden-XXXXXX";
        home = mkdtemp(pattern);
        std::filesystem::create_directories(home / "run");
        chmod((home / "run").c_str(), 0700);
        writeConfiguration(configuration());
    }
    void TearDown() override {
        if (mosaro && !mosaro->hasExited()) mosaro->stop(SIGKILL);
        if (HasFailure() && !home.empty()) {
            std::cerr << "--- the program's log:\n" << logText() << "--- end of the log\n";
        }
        mosaro.reset();
        X11Fixture::TearDown();
        std::error_code ec;
        if (!home.empty()) std::filesystem::remove_all(home, ec);
    }

    std::vector<std::string> environment() const { return programEnvironment(*server, home); }
    // A look at workspace 2 and back at 1: each shows its own windows.
    void lookAtBothWorkspaces() {
        showWorkspace(2);
        EXPECT_TRUE(waitFor([&] { return showing(2); }, 20)) << describe();
        showWorkspace(1);
        EXPECT_TRUE(waitFor([&] { return showing(1); }, 20)) << describe();
    }
    void writeConfiguration(const std::string& text) {
        std::filesystem::create_directories(home / ".config" / "mosaro");
        std::ofstream(home / ".config" / "mosaro" / "mosaro.conf") << text;
    }
    std::string logText() const {
        std::ifstream in(home / "mosaro.log");
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    std::size_t logCount(const std::string& line) const {
        const std::string text = logText();
        std::size_t n = 0;
        for (auto at = text.find(line); at != std::string::npos; at = text.find(line, at + 1)) ++n;
        return n;
    }
    // The `mosaro` command as users start it, its log appended to one file across runs.
    void startMosaro() {
        auto started = ChildProcess::start({"/bin/sh", "-c", "exec \"$0\" 2>>\"$1\"", program, (home / "mosaro.log").string()},
                                           ChildProcess::Options{environment(), -1, false});
        ASSERT_TRUE(started) << started.error();
        mosaro = std::move(*started);
    }
    // A URL handed to the running instance by the `mosaro` command.
    void dispatch(const std::string& url) {
        auto sender = ChildProcess::start({program, url}, ChildProcess::Options{environment(), -1, true});
        ASSERT_TRUE(sender) << sender.error();
        ASSERT_TRUE(waitFor([&] { return (*sender)->hasExited(); }, 30)) << url;
        ASSERT_TRUE(WIFEXITED((*sender)->exitStatus()) && WEXITSTATUS((*sender)->exitStatus()) == 0) << url;
    }
    void showWorkspace(int n) { dispatch("mosaro://dispatch/workspace?arg=" + std::to_string(n)); }
    // SIGTERM, as a session ends it; it ends by itself, with status 0.
    void quitMosaro() {
        ::kill(mosaro->pid(), SIGTERM);
        ASSERT_TRUE(waitFor([&] { return mosaro->hasExited(); }, 40)) << "mosaro did not end on SIGTERM";
        EXPECT_TRUE(WIFEXITED(mosaro->exitStatus()) && WEXITSTATUS(mosaro->exitStatus()) == 0) << mosaro->exitStatus();
    }

    bool hasProperty(xcb_window_t w, const char* name) { return probe->cardinals(w, name).has_value(); }
    bool iconic(const std::vector<xcb_window_t>& windows, bool state) {
        return std::all_of(windows.begin(), windows.end(), [&](xcb_window_t w) { return probe->isIconic(w) == state; });
    }
    bool near(xcb_window_t w, const Rect& expected) {
        auto f = frame(w);
        return f && std::abs(f->x - expected.x) <= 1 && std::abs(f->y - expected.y) <= 1 &&
               std::abs(f->width - expected.width) <= 1 && std::abs(f->height - expected.height) <= 1;
    }
    // Workspace 1 shown and workspace 2 hidden, or the other way round.
    bool showing(int workspace) {
        return iconic(first, workspace != 1) && iconic(second, workspace != 2);
    }
    std::string describe() {
        std::string text;
        for (auto w : windows()) {
            text += hex(w) + (probe->isIconic(w) ? " iconic" : " shown") + (hasProperty(w, "_MOSARO_PARKED") ? " marked" : "") +
                    (hasProperty(w, "_MOSARO_MANAGED") ? " memo " : " ") + ::testing::PrintToString(frame(w)) + "; ";
        }
        return text;
    }
    std::vector<xcb_window_t> windows() const {
        std::vector<xcb_window_t> all = first;
        all.insert(all.end(), second.begin(), second.end());
        return all;
    }
    // A and B on workspace 1, C and D on workspace 2, workspace 1 shown: C and D hidden by
    // Mosaro.
    void arrangeTwoWorkspaces() {
        first = {launch({"--title", "A", "--geometry", "300x200+40+40"}).window(),
                 launch({"--title", "B", "--geometry", "300x200+400+40"}).window()};
        startMosaro();
        ASSERT_TRUE(waitFor([&] { return near(first[0], leftHalf) && near(first[1], rightHalf); }, 60))
            << "mosaro did not tile A and B: " << describe();
        showWorkspace(2);
        ASSERT_TRUE(waitFor([&] { return iconic(first, true); }, 20)) << describe();
        second = {launch({"--title", "C", "--geometry", "300x200+40+300"}).window(),
                  launch({"--title", "D", "--geometry", "300x200+400+300"}).window()};
        ASSERT_TRUE(waitFor([&] { return near(second[0], leftHalf) && near(second[1], rightHalf); }, 30))
            << "mosaro did not tile C and D: " << describe();
        showWorkspace(1);
        ASSERT_TRUE(waitFor([&] { return showing(1); }, 20)) << describe();
        for (auto w : second) ASSERT_TRUE(hasProperty(w, "_MOSARO_PARKED")) << hex(w);
    }
    // Every window shown (as far as the running window manager says) inside the screen, with
    // no mark or memo.
    void expectAllGivenBack() {
        EXPECT_TRUE(waitFor([&] {
            for (auto w : windows()) {
                auto f = frame(w);
                if (!isManaged(w) || probe->isIconic(w) || !f || f->intersection(screen).isEmpty()) return false;
            }
            return true;
        }, 20)) << describe();
        for (auto w : windows()) {
            EXPECT_FALSE(probe->isIconic(w)) << hex(w);
            EXPECT_FALSE(hasProperty(w, "_MOSARO_PARKED")) << hex(w);
            EXPECT_FALSE(hasProperty(w, "_MOSARO_MANAGED")) << hex(w);
        }
    }
    void iconify(xcb_window_t w) {
        xcb_client_message_event_t e{};
        e.response_type = XCB_CLIENT_MESSAGE;
        e.format = 32;
        e.window = w;
        e.type = probe->atom("WM_CHANGE_STATE");
        e.data.data32[0] = 3;  // IconicState
        xcb_send_event(probe->xcb(), 0, probe->root(), XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&e));
        xcb_flush(probe->xcb());
    }
    void writeIntegers(xcb_window_t w, const char* name, const std::vector<std::int32_t>& values) {
        xcb_change_property(probe->xcb(), XCB_PROP_MODE_REPLACE, w, probe->atom(name), XCB_ATOM_INTEGER, 32,
                            static_cast<std::uint32_t>(values.size()), values.data());
        probe->sync();
    }

    // The window manager ended with `signal`, then Mosaro, then the window manager started
    // again.
    void quitWithoutWindowManager(int signal) {
        arrangeTwoWorkspaces();
        if (HasFatalFailure()) return;
        server->stopWindowManager(signal);
        ASSERT_TRUE(waitFor([&] { return logCount("The EWMH window manager has gone") == 1; }, 10)) << logText();
        quitMosaro();
        if (HasFatalFailure()) return;
        auto started = server->startWindowManager(WindowManagerKind::openbox);
        ASSERT_TRUE(started) << started.error();
        expectAllGivenBack();
    }

    std::filesystem::path home;
    std::unique_ptr<ChildProcess> mosaro;
    std::vector<xcb_window_t> first, second;
};

}  // namespace

// Replaced live, one window manager after another: the one that ends empties the client list
// and leaves the hidden windows iconic, the next one keeps them so and announces itself
// before it lists them. Every view of the other workspace shows its windows, and quitting
// shows them all.
TEST_F(HiddenWindowsProgramTest, EveryWindowManagerThatTakesOverLeavesTheHiddenWindowsMosarosToShow) {
    arrangeTwoWorkspaces();
    if (HasFatalFailure()) return;
    // Metacity keeps a window it takes in iconic mapped inside its hidden frame.
    for (auto next : {WindowManagerKind::icewm, WindowManagerKind::xfwm4, WindowManagerKind::metacity, WindowManagerKind::openbox}) {
        SCOPED_TRACE(nameOf(next));
        auto replaced = server->replaceWindowManager(next);
        ASSERT_TRUE(replaced) << replaced.error();
        lookAtBothWorkspaces();
    }
    quitMosaro();
    expectAllGivenBack();
}

// A window manager that has just taken over may not have taken in a window it found iconic
// yet, and drops Mosaro's first request to show it (the stand-in drops every such request for
// a second). The window keeps Mosaro's mark and is asked again until it reads shown: it gets
// its tile and never counts as minimized by the user; quitting gives everything back.
TEST_F(HiddenWindowsProgramTest, AWindowWhoseFirstShowIsDroppedIsAskedAgainUntilItShows) {
    arrangeTwoWorkspaces();
    if (HasFatalFailure()) return;
    auto replaced = server->replaceWindowManager(WindowManagerKind::standIn);
    ASSERT_TRUE(replaced) << replaced.error();
    showWorkspace(2);
    EXPECT_TRUE(waitFor([&] { return showing(2) && near(second[0], leftHalf) && near(second[1], rightHalf); }, 20))
        << describe();
    auto dropped = probe->cardinals(probe->root(), "STAND_IN_DROPPED_SHOWS");
    EXPECT_TRUE(dropped && !dropped->empty() && (*dropped)[0] > 0) << "the stand-in dropped no request to show";
    // The mark goes once Mosaro has read the window shown.
    EXPECT_TRUE(waitFor([&] { return !hasProperty(second[0], "_MOSARO_PARKED") && !hasProperty(second[1], "_MOSARO_PARKED"); }, 10))
        << describe();
    showWorkspace(1);
    EXPECT_TRUE(waitFor([&] { return showing(1) && near(first[0], leftHalf) && near(first[1], rightHalf); }, 20)) << describe();
    quitMosaro();
    expectAllGivenBack();
}

// The window manager killed, a while without one, and one started again: it takes the
// iconic state the killed one left; the hidden windows are still Mosaro's. (icewm: the
// fixture's check that a restarted openbox manages the screen, a canary window listed and
// unlisted, timed out now and then beside the running program.)
TEST_F(HiddenWindowsProgramTest, AWindowManagerKilledAndStartedAgainLeavesTheHiddenWindowsMosarosToShow) {
    arrangeTwoWorkspaces();
    if (HasFatalFailure()) return;
    server->stopWindowManager(SIGKILL);
    const std::string gone = "The EWMH window manager has gone";
    ASSERT_TRUE(waitFor([&] { return logCount(gone) == 1; }, 10)) << logText();
    // A while without a window manager, on purpose: Mosaro's supervision passes over it.
    waitFor([] { return false; }, 2);
    auto started = server->startWindowManager(WindowManagerKind::icewm);
    ASSERT_TRUE(started) << started.error();
    lookAtBothWorkspaces();
    quitMosaro();
    expectAllGivenBack();
}

// Quitting while no window manager runs (it ended or was killed): the windows Mosaro hid are
// left as the next window manager shows them, not iconic as the last one left them, and no
// window keeps a mark or a memo.
TEST_F(HiddenWindowsProgramTest, QuittingAfterTheWindowManagerEndedLeavesEveryWindowForTheNextOneToShow) {
    quitWithoutWindowManager(SIGTERM);
}

TEST_F(HiddenWindowsProgramTest, QuittingAfterTheWindowManagerWasKilledLeavesEveryWindowForTheNextOneToShow) {
    quitWithoutWindowManager(SIGKILL);
}

// Marks and memos are properties any program may write. A mark is shown at a frame on the
// screen at a size a window can use, whatever it says; a memo of more items than Mosaro
// writes is no memo. The first three windows are found hidden at the start, the last one
// (under an ignore rule, so that Mosaro never manages it) when Mosaro quits.
TEST_F(HiddenWindowsProgramTest, ForgedMarksAndMemosAreNotTakenAsRead) {
    writeConfiguration(configuration("windowrule = float, Forged\nwindowrule = ignore, Away\n"));
    first = {launch({"--title", "Huge", "--class", "Forged", "--geometry", "300x200+40+40"}).window(),
             launch({"--title", "Dot", "--class", "Forged", "--geometry", "300x200+400+40"}).window(),
             launch({"--title", "Larger monitor", "--class", "Forged", "--geometry", "300x200+40+400"}).window()};
    const xcb_window_t eight = launch({"--title", "Eight", "--class", "Forged", "--geometry", "300x200+400+400"}).window();
    const xcb_window_t away = launch({"--title", "Away", "--class", "Away", "--geometry", "300x200+700+400"}).window();
    for (auto w : first) iconify(w);
    ASSERT_TRUE(waitFor([&] { return iconic(first, true); }));
    writeIntegers(first[0], "_MOSARO_PARKED", {0, 0, 100000, 100000});
    writeIntegers(first[1], "_MOSARO_PARKED", {-32768, -32768, 1, 1});
    writeIntegers(first[2], "_MOSARO_PARKED", {1920, 0, 2400, 1350});
    // Workspace 2, were it a memo.
    writeIntegers(eight, "_MOSARO_MANAGED", {2, 0, 0, 400, 400, 300, 200, 7});
    second = {eight, away};

    startMosaro();
    ASSERT_TRUE(waitFor([&] { return logCount("Activated") == 1; }, 60)) << "mosaro did not start";
    auto usable = [&](xcb_window_t w) {
        auto f = frame(w);
        return f && !probe->isIconic(w) && f->intersection(screen) == *f && f->width >= 120 && f->height >= 90;
    };
    EXPECT_TRUE(waitFor([&] { return std::all_of(first.begin(), first.end(), usable); }, 20)) << describe();
    // Taken in as a new window: the memo Mosaro writes for it (seven items) puts it on the
    // workspace shown, not on the one the forged memo names.
    std::optional<std::vector<std::uint32_t>> memo;
    EXPECT_TRUE(waitFor([&] {
        memo = probe->cardinals(eight, "_MOSARO_MANAGED");
        return memo && memo->size() == 7;
    }, 20)) << "mosaro wrote no memo for the window with the forged one";
    if (memo && memo->size() == 7) {
        EXPECT_EQ((*memo)[0], 1u) << "the memo of eight items was taken for one of seven";
    }
    EXPECT_FALSE(probe->isIconic(eight));
    EXPECT_FALSE(probe->isIconic(away));

    // Minimized, and marked by another program, while Mosaro runs.
    iconify(away);
    ASSERT_TRUE(waitFor([&] { return probe->isIconic(away); }));
    writeIntegers(away, "_MOSARO_PARKED", {1920, 0, 2400, 1350});
    quitMosaro();
    EXPECT_TRUE(waitFor([&] { return usable(away); }, 20)) << describe();
    for (auto w : windows()) EXPECT_TRUE(usable(w)) << hex(w) << " " << ::testing::PrintToString(frame(w));
    for (auto w : windows()) EXPECT_FALSE(hasProperty(w, "_MOSARO_PARKED")) << hex(w);
}

// Killed, then started again with a rule that ignores one of the windows it managed: the rule
// decides, not the memo the killed run left on the window, which goes.
TEST_F(HiddenWindowsProgramTest, AnIgnoreRuleBeatsTheMemoAKilledRunLeft) {
    first = {launch({"--title", "A", "--class", "Kept", "--geometry", "300x200+40+40"}).window(),
             launch({"--title", "B", "--class", "Kept", "--geometry", "300x200+400+40"}).window()};
    const xcb_window_t ignored = launch({"--title", "C", "--class", "Ignored", "--geometry", "300x200+40+400"}).window();
    startMosaro();
    // Three tiles of the dwindle layout: B and C share the right half.
    ASSERT_TRUE(waitFor([&] {
        return near(first[0], leftHalf) && near(first[1], Rect{640, 0, 640, 400}) && near(ignored, Rect{640, 400, 640, 400}) &&
               hasProperty(ignored, "_MOSARO_MANAGED");
    }, 60)) << "mosaro did not tile the three windows: " << describe();
    mosaro->stop(SIGKILL);
    ASSERT_TRUE(hasProperty(ignored, "_MOSARO_MANAGED"));

    writeConfiguration(configuration("windowrule = ignore, Ignored\n"));
    startMosaro();
    EXPECT_TRUE(waitFor([&] { return near(first[0], leftHalf) && near(first[1], rightHalf); }, 60))
        << "A and B were not tiled alone: " << describe();
    // The memo goes in the pass that takes the windows in: the ignored one was left where it was.
    EXPECT_TRUE(waitFor([&] { return !hasProperty(ignored, "_MOSARO_MANAGED"); }, 10)) << "the ignored window keeps its memo";
    EXPECT_TRUE(near(ignored, Rect{640, 400, 640, 400})) << ::testing::PrintToString(frame(ignored));
    EXPECT_FALSE(hasProperty(ignored, "_MOSARO_MANAGED"));
    quitMosaro();
}
