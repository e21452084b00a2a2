// The real program on a real display: a terminal started by its key binding lives in a
// session of its own, so Ctrl+C in the terminal that started Mosaro (SIGINT to Mosaro's
// process group) ends Mosaro and leaves the terminal running.

#include <gtest/gtest.h>
#include <X11/keysym.h>
#include <signal.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "XSession.hpp"

using namespace mosaro;
using namespace mosaro::testing;

namespace {

class ProgramSessionTest : public X11Fixture {
protected:
    void SetUp() override {
        X11Fixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        char pattern[] = "/tmp/mosaro-session-XXXXXX";
        home = mkdtemp(pattern);
        std::filesystem::create_directory(home / "run");
        std::filesystem::permissions(home / "run", std::filesystem::perms::owner_all);
    }
    void TearDown() override {
        for (const pid_t pid : terminalProcesses) ::kill(pid, SIGKILL);
        mosaro.reset();
        X11Fixture::TearDown();
        std::error_code ec;
        if (!home.empty()) std::filesystem::remove_all(home, ec);
    }
    std::vector<xcb_window_t> terminals() {
        std::vector<xcb_window_t> out;
        for (auto w : probe->clients())
            if (probe->className(w).ends_with("XTerm")) out.push_back(w);
        return out;
    }

    std::filesystem::path home;
    std::unique_ptr<ChildProcess> mosaro;
    std::vector<pid_t> terminalProcesses;
};

}  // namespace

TEST_F(ProgramSessionTest, AKeyLaunchedTerminalOutlivesSigintToMosarosProcessGroup) {
    // In a process group of its own, as a shell starts a job; its default configuration binds
    // Alt+Q to the terminal. The sanitizers stay on, but not for what Qt's xcb platform and
    // its libraries keep at exit (libdbus) or hand over without a terminating zero
    // (libxkbcommon-x11), as for the overlay keyboard tests.
    const char* asan = std::getenv("ASAN_OPTIONS");
    const std::vector<std::string> environment{"HOME=" + home.string(), "XDG_CONFIG_HOME=" + (home / "config").string(),
                                               "XDG_RUNTIME_DIR=" + (home / "run").string(), "QT_QPA_PLATFORM=xcb",
                                               std::string("ASAN_OPTIONS=") + (asan ? asan : "") +
                                                   ":strict_string_checks=0:detect_leaks=0"};
    auto started = ChildProcess::start({MOSARO_BINARY_DIR "/src/app/mosaro"}, ChildProcess::Options{environment, -1, true, true});
    ASSERT_TRUE(started) << started.error();
    mosaro = std::move(*started);
    // Tiled at the default file's outer gap: Mosaro runs and its key grabs are in place.
    auto& tiled = launch({"--title", "A", "--geometry", "300x200+100+100"});
    ASSERT_TRUE(waitFor(
        [&] {
            const auto f = frame(tiled.window());
            return f && f->x == 12 && f->y == 12;
        },
        60))
        << "Mosaro did not come up";
    ASSERT_TRUE(terminals().empty());

    typeChord({XK_Alt_L}, XK_q);
    ASSERT_TRUE(waitFor([&] { return !terminals().empty(); }, 30)) << "no terminal window";
    const xcb_window_t terminal = terminals().front();
    const auto pid = probe->cardinals(terminal, "_NET_WM_PID");
    ASSERT_TRUE(pid && !pid->empty());
    const auto terminalPid = static_cast<pid_t>(pid->front());
    terminalProcesses.push_back(terminalPid);
    EXPECT_NE(::getsid(terminalPid), ::getsid(mosaro->pid()));

    ::kill(-mosaro->pid(), SIGINT);
    ASSERT_TRUE(waitFor([&] { return mosaro->hasExited(); }, 30)) << "Mosaro did not end on SIGINT";
    EXPECT_TRUE(WIFEXITED(mosaro->exitStatus()) && WEXITSTATUS(mosaro->exitStatus()) == 0) << "status " << mosaro->exitStatus();
    probe->sync();
    EXPECT_EQ(::kill(terminalPid, 0), 0) << "the terminal went with Mosaro";
    EXPECT_TRUE(probe->exists(terminal));
}
