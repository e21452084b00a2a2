// The real program on a private X display: quitting while no window manager runs, or just
// after the one that ran has ended and before Mosaro has read the news, and a window manager
// that takes over while Mosaro is not looking. What counts is what the next window manager
// makes of the windows Mosaro hid.

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "HiddenWindowsFixture.hpp"

using namespace mosaro;
using namespace mosaro::testing;

namespace {

class QuitAndTakeOverProgramTest : public HiddenWindowsProgramTest {
protected:
    // Mapped, and every window around it too: a window manager may keep a mapped window
    // inside a frame it hides.
    bool viewable(xcb_window_t w) {
        auto* c = probe->xcb();
        std::unique_ptr<xcb_get_window_attributes_reply_t, decltype(&std::free)> a(
            xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, w), nullptr), &std::free);
        return a && a->map_state == XCB_MAP_STATE_VIEWABLE;
    }
    // The frame the window manager put around the window is mapped (the window itself may
    // be unmapped before the frame is hidden, at the start of an animation).
    bool frameMapped(xcb_window_t w) {
        auto* c = probe->xcb();
        std::unique_ptr<xcb_query_tree_reply_t, decltype(&std::free)> tree(xcb_query_tree_reply(c, xcb_query_tree(c, w), nullptr),
                                                                           &std::free);
        return tree && tree->parent != probe->root() && viewable(tree->parent);
    }
    // The windows of `workspace` shown, and to be seen; the others iconic.
    bool seen(int workspace) {
        const auto& shown = workspace == 1 ? first : second;
        return showing(workspace) && std::all_of(shown.begin(), shown.end(), [&](xcb_window_t w) { return viewable(w); });
    }
    // Mosaro stopped where it is (it reads nothing meanwhile), and going on again.
    void stopMosaro() {
        ::kill(mosaro->pid(), SIGSTOP);
        int status = 0;
        ASSERT_EQ(::waitpid(mosaro->pid(), &status, WUNTRACED), mosaro->pid());
        ASSERT_TRUE(WIFSTOPPED(status)) << status;
    }
    void continueMosaro() { ::kill(mosaro->pid(), SIGCONT); }
    // Waits for a line of Mosaro's log while the test holds the server, without a turn of the
    // fixture's loop (its backend would wait for the server); false once `givenUp` holds.
    bool logShowsWhileTheServerIsHeld(const std::string& line, const std::function<bool()>& givenUp) {
        while (logCount(line) == 0) {
            if (givenUp()) return false;
            ::poll(nullptr, 0, 10);
        }
        return true;
    }
    // A URL that Mosaro turns down without asking the server, handed over while the test
    // holds the server or not; whether it reached Mosaro's log. The sender gives up after a
    // while without an answer.
    bool turnedDown(bool serverHeld) {
        const std::string url = "mosaro://nothing-" + std::to_string(senders.size() + 1);
        auto started = ChildProcess::start({program, url}, ChildProcess::Options{environment(), -1, true});
        if (!started) return false;
        auto& sender = senders.emplace_back(std::move(*started));
        const std::string line = "Fernsteuerung: " + url;
        auto gaveUp = [&] { return sender->hasExited() && sender->exitStatus() != 0; };
        if (serverHeld) return logShowsWhileTheServerIsHeld(line, gaveUp);
        return waitFor([&] { return logCount(line) > 0 || gaveUp(); }, 30) && logCount(line) > 0;
    }
    // Holds the server (the probe grabs it) while Mosaro waits for no reply from it and has
    // nothing left to read, so that whatever it does next stops at its first request. A URL
    // turned down under the hold says that Mosaro waited for no reply and has taken in the
    // server's news from before the hold; a second one, that the look at the desktop which
    // news brings a moment later is over too. One turned down before the hold lets Mosaro
    // take in the news first; held while Mosaro waited, the server is let go, and held again.
    bool holdServerWhileMosaroIsIdle() {
        auto* c = probe->xcb();
        for (int attempt = 1; attempt <= 5; ++attempt) {
            turnedDown(false);
            xcb_grab_server(c);
            probe->sync();
            if (turnedDown(true) && turnedDown(true)) return true;
            xcb_ungrab_server(c);
            probe->sync();
        }
        return false;
    }

    std::vector<std::unique_ptr<ChildProcess>> senders;
};

}  // namespace

// Quitting while no window manager runs leaves the hidden windows in the normal state: jwm,
// started next, takes a window that reads iconic in minimized.
TEST_F(QuitAndTakeOverProgramTest, QuittingWithoutAWindowManagerLeavesNoWindowForTheNextOneToMinimize) {
    quitWithoutWindowManager(SIGTERM, WindowManagerKind::jwm);
}

// Metacity takes over while Mosaro is stopped, so that Mosaro never reads the client list the
// ending window manager emptied: the hidden windows are still the ones it hid under openbox,
// and metacity, which took them in iconic, keeps each mapped inside a frame it hides. A look
// at their workspace shows them all the same.
TEST_F(QuitAndTakeOverProgramTest, AWindowManagerThatTookOverUnseenShowsTheHiddenWindows) {
    arrangeTwoWorkspaces();
    if (HasFatalFailure()) return;
    stopMosaro();
    if (HasFatalFailure()) return;
    auto replaced = server->replaceWindowManager(WindowManagerKind::metacity);
    continueMosaro();
    ASSERT_TRUE(replaced) << replaced.error();
    ASSERT_TRUE(waitFor([&] { return logCount("Another EWMH window manager has taken over") == 1; }, 10)) << logText();
    showWorkspace(2);
    EXPECT_TRUE(waitFor([&] { return seen(2); }, 20)) << describe();
}

// The window manager ends while Mosaro quits, before Mosaro has read the news. (One that
// ended before the signal is noted first: the application reads the X events before the
// signal.) The test holds the server while Mosaro takes SIGTERM, so that the quit waits for
// its first reply, and ends the window manager's connection meanwhile, as its end does.
// Quitting looks again whether a window manager runs, and gives every window that carries
// its mark back as no window manager runs: those it hid (their show, asked of a window manager
// that is gone, never read shown) and one it does not manage. jwm, started next, shows them.
TEST_F(QuitAndTakeOverProgramTest, QuittingJustAfterTheWindowManagerEndedLeavesEveryWindowForTheNextOneToShow) {
    writeConfiguration(configuration("windowrule = ignore, Away\n"));
    arrangeTwoWorkspaces();
    if (HasFatalFailure()) return;
    const xcb_window_t away = launch({"--title", "Away", "--class", "Away", "--geometry", "300x200+40+400"}).window();
    second.push_back(away);
    // Minimized, and marked by another program, while Mosaro runs.
    iconify(away);
    // Openbox hides the frame at the end of its animation.
    ASSERT_TRUE(waitFor([&] { return probe->isIconic(away) && !frameMapped(away); }));
    writeIntegers(away, "_MOSARO_PARKED", {40, 400, 300, 200});
    const auto check = probe->cardinals(probe->root(), "_NET_SUPPORTING_WM_CHECK");
    ASSERT_TRUE(check && !check->empty());

    ASSERT_TRUE(holdServerWhileMosaroIsIdle()) << logText();
    ::kill(mosaro->pid(), SIGTERM);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    const bool quitting = logShowsWhileTheServerIsHeld("signal 15", [&] { return std::chrono::steady_clock::now() > deadline; });
    xcb_kill_client(probe->xcb(), check->front());
    xcb_ungrab_server(probe->xcb());
    probe->sync();
    ASSERT_TRUE(quitting) << logText();
    server->stopWindowManager(SIGKILL);
    ASSERT_TRUE(waitFor([&] { return mosaro->hasExited(); }, 40)) << "mosaro did not end on SIGTERM";
    EXPECT_TRUE(WIFEXITED(mosaro->exitStatus()) && WEXITSTATUS(mosaro->exitStatus()) == 0) << mosaro->exitStatus();
    auto started = server->startWindowManager(WindowManagerKind::jwm);
    ASSERT_TRUE(started) << started.error();
    expectAllGivenBack();
}
