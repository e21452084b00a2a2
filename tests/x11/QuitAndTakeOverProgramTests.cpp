// The real program on a private X display: quitting while no window manager runs, or just
// after the one that ran has ended and before Mosaro has read the news, and a window manager
// that takes over while Mosaro is not looking. What counts is what the next window manager
// makes of the windows Mosaro hid.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "EventGate.hpp"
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

// The window manager ends just before Mosaro is told to quit, and Mosaro quits without having
// read the news (one whose news was read first is noted as gone before the quit). Mosaro
// reaches the server through a gate that holds the server's events back from before the window
// manager's end until Mosaro has given the windows back; its requests and their replies pass
// all along, whatever it is doing, so only a look of its own can tell it that no window
// manager runs. Quitting looks again, and gives every window that carries its mark back as no
// window manager runs: those it hid (their show, asked of a window manager that is gone, never
// reads shown) and one it does not manage. jwm, started next, shows them.
TEST_F(QuitAndTakeOverProgramTest, QuittingJustAfterTheWindowManagerEndedLeavesEveryWindowForTheNextOneToShow) {
    auto gate = EventGate::start(server->display());
    ASSERT_TRUE(gate) << gate.error();
    programDisplay = (*gate)->display();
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

    (*gate)->shut();
    server->stopWindowManager(SIGKILL);
    // The server has taken the window manager's end once its check window is gone.
    ASSERT_TRUE(waitFor([&] { return !probe->cardinals(check->front(), "_NET_SUPPORTING_WM_CHECK"); }, 20))
        << "the window manager's check window outlived it";
    ::kill(mosaro->pid(), SIGTERM);
    // Mosaro's word that it has given the windows back and ends (Qt, ending, waits for an
    // event of its own: the gate opens then).
    const bool terminating = waitFor([&] { return logCount("Mosaro terminating") > 0; }, 40);
    const auto held = (*gate)->held();
    (*gate)->open();
    ASSERT_TRUE(terminating) << logText();
    EXPECT_GT(held, 0u) << "the window manager's end sent Mosaro no news to hold";
    ASSERT_TRUE(waitFor([&] { return mosaro->hasExited(); }, 40)) << "mosaro did not end on SIGTERM";
    EXPECT_TRUE(WIFEXITED(mosaro->exitStatus()) && WEXITSTATUS(mosaro->exitStatus()) == 0) << mosaro->exitStatus();
    auto started = server->startWindowManager(WindowManagerKind::jwm);
    ASSERT_TRUE(started) << started.error();
    expectAllGivenBack();
}
