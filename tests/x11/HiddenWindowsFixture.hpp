#pragma once
// The real program (the `mosaro` command, which starts the application) on a private X
// display with two workspaces of test windows, and the looks at them that tell whether the
// windows Mosaro hid are shown again, and whether quitting gave every window back.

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

namespace mosaro::testing {

const std::string program = MOSARO_BINARY_DIR "/src/app/mosaro";
const Rect screen{0, 0, 1280, 800};
// Two tiles of the dwindle layout without gaps.
const Rect leftHalf{0, 0, 640, 800}, rightHalf{640, 0, 640, 800};

inline std::string configuration(const std::string& rules = {}) {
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

    std::vector<std::string> environment() const { return programEnvironment(*server, home, programDisplay); }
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
    void writeIntegers(xcb_window_t w, const char* name, const std::vector<std::int32_t>& values) {
        xcb_change_property(probe->xcb(), XCB_PROP_MODE_REPLACE, w, probe->atom(name), XCB_ATOM_INTEGER, 32,
                            static_cast<std::uint32_t>(values.size()), values.data());
        probe->sync();
    }

    // The window manager ended with `signal`, then Mosaro, then `next` started.
    void quitWithoutWindowManager(int signal, WindowManagerKind next = WindowManagerKind::openbox) {
        arrangeTwoWorkspaces();
        if (HasFatalFailure()) return;
        server->stopWindowManager(signal);
        ASSERT_TRUE(waitFor([&] { return logCount("The EWMH window manager has gone") == 1; }, 10)) << logText();
        quitMosaro();
        if (HasFatalFailure()) return;
        auto started = server->startWindowManager(next);
        ASSERT_TRUE(started) << started.error();
        expectAllGivenBack();
    }

    std::filesystem::path home;
    std::unique_ptr<ChildProcess> mosaro;
    // The display the programs a test starts connect to, when not the server's own.
    std::string programDisplay;
    std::vector<xcb_window_t> first, second;
};

}  // namespace mosaro::testing
