// One instance per X display, whatever environment a start comes from: the running
// application owns the display's selection, and a start that finds it owned manages
// nothing. Real programs (the `mosaro` command and the application itself) on a private
// X server, started beside a running instance with XDG_RUNTIME_DIR unset, pointing to a
// folder that is gone or to another one, or after the instance's folder was removed.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "XServer.hpp"
#include "core/support/FileIO.hpp"

extern char** environ;

namespace mosaro::testing {
namespace {

const std::filesystem::path launcher = std::filesystem::path(MOSARO_BINARY_DIR) / "src" / "app" / "mosaro";
const std::filesystem::path application = std::filesystem::path(MOSARO_BINARY_DIR) / "src" / "libexec" / "mosaro" / "mosaro";

class ProgramInstanceTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The application a `mosaro URL` leaves running in the background becomes our child
        // (see runsMosaro).
        ::prctl(PR_SET_CHILD_SUBREAPER, 1);
        auto started = XServer::start();
        if (!started) {
            if (started.error().rfind("Xvfb cannot start", 0) == 0) GTEST_SKIP() << started.error();
            FAIL() << started.error();
        }
        server = std::move(*started);
        probe = std::make_unique<XProbe>(server->display());
        char pattern[] = "/tmp/mosaro-instance-XXXXXX";
        root = ::mkdtemp(pattern);
        for (const char* name : {"run", "other"}) {
            std::filesystem::create_directory(root / name);
            std::filesystem::permissions(root / name, std::filesystem::perms::owner_all);
        }
        // Qt draws offscreen; the desktop is the X server's all the same.
        environment = {"HOME=" + root.string(), "XDG_CONFIG_HOME=" + (root / "config").string(), "DISPLAY=" + server->display(),
                       "QT_QPA_PLATFORM=offscreen"};
        for (char** e = environ; *e != nullptr; ++e) {
            const std::string entry = *e;
            for (const char* kept : {"PATH=", "ASAN_OPTIONS=", "UBSAN_OPTIONS=", "LSAN_OPTIONS="})
                if (entry.starts_with(kept)) environment.push_back(entry);
        }
        before = children();
    }
    void TearDown() override {
        for (const pid_t pid : running) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
        // A start without XDG_RUNTIME_DIR uses the one folder of this user in /tmp that
        // every such start shares. Its entries of this display are the test's alone: they are
        // named by the display, which no other server has while ours runs. They go before it.
        std::error_code ec;
        if (server) {
            const auto shared = std::filesystem::path("/tmp") / ("mosaro-" + std::to_string(::geteuid()));
            const std::string key = "_" + server->display().substr(1);
            for (const std::string& entry : {"instance-" + key + ".lock", "intake-" + key + ".sock"})
                std::filesystem::remove(shared / entry, ec);
        }
        probe.reset();
        server.reset();
        if (!root.empty()) std::filesystem::remove_all(root, ec);
    }

    // Starts `program` with `runtime` as XDG_RUNTIME_DIR (nullopt: unset), its standard
    // error into `log`; without a log, with standard input, output and error closed.
    pid_t start(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                const std::optional<std::filesystem::path>& runtime, const std::optional<std::filesystem::path>& log) {
        std::vector<std::string> argv = {program.string()};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        std::vector<std::string> env = environment;
        if (runtime) env.push_back("XDG_RUNTIME_DIR=" + runtime->string());
        std::vector<char*> args, envp;
        for (auto& a : argv) args.push_back(a.data());
        args.push_back(nullptr);
        for (auto& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        if (log) {
            posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
            posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
            posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, log->c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        } else {
            for (const int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) posix_spawn_file_actions_addclose(&actions, fd);
        }
        pid_t pid = 0;
        const int error = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        EXPECT_EQ(error, 0);
        running.push_back(pid);
        return pid;
    }
    // The exit status, when the process ends within 30 s; -1 when it does not (it is then
    // killed: a start that stays is a second instance).
    int finish(pid_t pid) {
        const int pidfd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
        pollfd p{pidfd, POLLIN, 0};
        const bool ended = ::poll(&p, 1, 30000) == 1;
        ::close(pidfd);
        if (!ended) ::kill(pid, SIGKILL);
        int status = 0;
        ::waitpid(pid, &status, 0);
        std::erase(running, pid);
        return ended ? status : -1;
    }
    static bool exitedWith(int status, int code) { return status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == code; }

    // The process whose window owns the display's selection (0: nobody's).
    pid_t selectionOwner() {
        const xcb_atom_t selection = probe->atom("_MOSARO_S0");
        auto* reply = xcb_get_selection_owner_reply(probe->xcb(), xcb_get_selection_owner(probe->xcb(), selection), nullptr);
        const xcb_window_t window = reply != nullptr ? reply->owner : XCB_NONE;
        std::free(reply);
        if (window == XCB_NONE) return 0;
        const auto pid = probe->cardinals(window, "_NET_WM_PID");
        return pid && !pid->empty() ? static_cast<pid_t>(pid->front()) : -1;
    }
    // Polls (bounded) until `done` holds.
    static bool eventually(const std::function<bool()>& done) {
        for (int i = 0; i < 1200; ++i) {
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }
    static std::string text(const std::filesystem::path& file) { return fileio::readFile(file).value_or(""); }
    static bool eventuallyContains(const std::filesystem::path& file, const std::string& part) {
        return eventually([&] { return text(file).find(part) != std::string::npos; });
    }
    // Our living children (the X server and its window manager among them); ended ones are
    // reaped.
    static std::set<pid_t> children() {
        std::set<pid_t> out;
        for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
            const std::string name = entry.path().filename();
            if (name.empty() || !std::all_of(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; })) continue;
            const std::string stat = text(entry.path() / "stat");
            const auto close = stat.rfind(')');
            if (close == std::string::npos || close + 4 >= stat.size()) continue;
            const char state = stat[close + 2];
            const pid_t parent = static_cast<pid_t>(std::atoi(stat.c_str() + close + 4));
            if (parent != ::getpid()) continue;
            const pid_t pid = std::stoi(name);
            if (state == 'Z') ::waitpid(pid, nullptr, WNOHANG);
            else out.insert(pid);
        }
        return out;
    }
    // Whether `pid` runs one of Mosaro's programs. As the reaper of orphans the test also
    // becomes the parent of whatever another program of the session leaves running (the
    // window manager's autostart, a bus a library launched): those are no instance.
    static bool runsMosaro(pid_t pid) {
        std::error_code ec;
        const auto exe = std::filesystem::read_symlink("/proc/" + std::to_string(pid) + "/exe", ec);
        if (ec) return false;
        return std::filesystem::equivalent(exe, launcher, ec) || std::filesystem::equivalent(exe, application, ec);
    }
    // Children running Mosaro's programs that were not there at the start of the test, but
    // for `except`.
    std::set<pid_t> newChildren(std::set<pid_t> except) {
        std::set<pid_t> out;
        for (const pid_t pid : children())
            if (!before.contains(pid) && !except.contains(pid) && runsMosaro(pid)) out.insert(pid);
        return out;
    }
    std::string runsAlready() const {
        return "mosaro: Mosaro l\u00e4uft auf diesem Bildschirm (DISPLAY=" + server->display() + ") schon";
    }

    std::unique_ptr<XServer> server;
    std::unique_ptr<XProbe> probe;
    std::filesystem::path root;
    std::vector<std::string> environment;
    std::vector<pid_t> running;
    std::set<pid_t> before;
};

TEST_F(ProgramInstanceTest, AStartFromAnotherEnvironmentNeverMakesASecondInstance) {
    const auto run = root / "run";
    const auto ownerLog = root / "owner.txt";
    const pid_t owner = start(launcher, {}, run, ownerLog);
    ASSERT_TRUE(eventually([&] { return selectionOwner() == owner; })) << text(ownerLog);
    ASSERT_TRUE(eventuallyContains(ownerLog, "Activated")) << text(ownerLog);
    // From the instance's own environment a URL reaches it.
    const auto log = root / "start.txt";
    ASSERT_TRUE(exitedWith(finish(start(launcher, {"mosaro://dispatch/workspace?arg=2"}, run, log)), 0)) << text(log);
    ASSERT_TRUE(eventuallyContains(ownerLog, "dispatch workspace 2")) << text(ownerLog);

    const std::string unreachable =
        " nicht erreichbar (anderes XDG_RUNTIME_DIR, entferntes Verzeichnis oder anderer Benutzer); die URLs wurden nicht "
        "\u00fcbergeben.\n";
    struct Case {
        std::string name;
        std::optional<std::filesystem::path> runtime;
        std::string refusedURL;  // standard error of a start with a URL
    };
    const std::string tmp = "/tmp/mosaro-" + std::to_string(::geteuid());
    const std::vector<Case> cases = {
        {"XDG_RUNTIME_DIR unset", std::nullopt, runsAlready() + ", ist aber \u00fcber " + tmp + unreachable},
        {"XDG_RUNTIME_DIR gone", root / "gone",
         "mosaro: URL intake unavailable: " + (root / "gone").string() + ": No such file or directory \u2014 the URLs were not handled\n"},
        {"another XDG_RUNTIME_DIR", root / "other", runsAlready() + ", ist aber \u00fcber " + (root / "other" / "mosaro").string() + unreachable},
        // Last: the instance's own folder removed while it runs.
        {"its folder removed", run, runsAlready() + ", ist aber \u00fcber " + (run / "mosaro").string() + unreachable},
    };
    for (const auto& c : cases) {
        if (c.name == "its folder removed") std::filesystem::remove_all(run / "mosaro");
        for (const auto& program : {launcher, application}) {
            SCOPED_TRACE(c.name + ", " + program.string());
            const int plain = finish(start(program, {}, c.runtime, log));
            EXPECT_TRUE(exitedWith(plain, 1)) << plain << "\n" << text(log);
            EXPECT_EQ(text(log), runsAlready() + "; es wurde nichts gestartet.\n");
            const int withURL = finish(start(program, {"mosaro://dispatch/workspace?arg=3"}, c.runtime, log));
            EXPECT_TRUE(exitedWith(withURL, 1)) << withURL << "\n" << text(log);
            EXPECT_EQ(text(log), c.refusedURL);
            EXPECT_EQ(selectionOwner(), owner);
            EXPECT_EQ(newChildren({owner}), std::set<pid_t>{}) << "a second instance runs";
        }
    }
    EXPECT_EQ(text(ownerLog).find("dispatch workspace 3"), std::string::npos);

    // Ended, the instance gives the display up: the next start becomes the instance, from
    // whatever environment. Killed, it gives it up all the same.
    ::kill(owner, SIGTERM);
    EXPECT_TRUE(exitedWith(finish(owner), 0)) << text(ownerLog);
    const auto nextLog = root / "next.txt";
    const pid_t next = start(launcher, {}, std::nullopt, nextLog);
    ASSERT_TRUE(eventually([&] { return selectionOwner() == next; })) << text(nextLog);
    ASSERT_TRUE(eventuallyContains(nextLog, "Activated")) << text(nextLog);
    ::kill(next, SIGKILL);
    finish(next);
    ASSERT_TRUE(exitedWith(finish(start(launcher, {"mosaro://dispatch/workspace?arg=4"}, run, log)), 0)) << text(log);
    const auto background = newChildren({});
    ASSERT_EQ(background.size(), 1u);
    const pid_t last = *background.begin();
    running.push_back(last);
    EXPECT_TRUE(eventually([&] { return selectionOwner() == last; }));
    ASSERT_TRUE(eventuallyContains(log, "Activated")) << text(log);
    ::kill(last, SIGTERM);
    EXPECT_TRUE(exitedWith(finish(last), 0));
}

TEST_F(ProgramInstanceTest, OfTwoStartsAtOnceOneBecomesTheInstance) {
    const auto firstLog = root / "first.txt", secondLog = root / "second.txt";
    const pid_t first = start(launcher, {}, root / "run", firstLog);
    const pid_t second = start(application, {}, root / "other", secondLog);
    // The one that loses ends by itself.
    pid_t loser = 0;
    ASSERT_TRUE(eventually([&] {
        for (const pid_t pid : {first, second}) {
            int status = 0;
            if (::waitpid(pid, &status, WNOHANG) != pid) continue;
            std::erase(running, pid);
            loser = pid;
            EXPECT_TRUE(exitedWith(status, 1)) << status;
            return true;
        }
        return false;
    })) << "both run";
    const pid_t winner = loser == first ? second : first;
    const auto winnerLog = winner == first ? firstLog : secondLog;
    EXPECT_EQ(text(loser == first ? firstLog : secondLog), runsAlready() + "; es wurde nichts gestartet.\n");
    EXPECT_TRUE(eventually([&] { return selectionOwner() == winner; }));
    ASSERT_TRUE(eventuallyContains(winnerLog, "Activated")) << text(winnerLog);
    ::kill(winner, SIGTERM);
    EXPECT_TRUE(exitedWith(finish(winner), 0)) << text(winnerLog);
}

// Started with standard input, output and error closed (as some launchers and services
// do), either program returns once the application has the URL, and the instance it leaves
// takes later URLs: nothing it opens (the lock, the private directory, an X connection)
// takes the place of a closed standard descriptor, where the log would go.
TEST_F(ProgramInstanceTest, ClosedStandardDescriptorsNeitherHangNorBlockLaterCalls) {
    // Qt on the display too, as in a session. The sanitizers stay on, but not for what Qt's
    // xcb platform and its libraries keep at exit or hand over unterminated.
    std::erase(environment, std::string("QT_QPA_PLATFORM=offscreen"));
    for (auto& entry : environment)
        if (entry.starts_with("ASAN_OPTIONS=")) entry += ":strict_string_checks=0:detect_leaks=0";
    for (const auto& program : {launcher, application}) {
        SCOPED_TRACE(program.string());
        const int status = finish(start(program, {"mosaro://dispatch/workspace?arg=2"}, root / "run", std::nullopt));
        const auto background = newChildren({});
        for (const pid_t child : background) running.push_back(child);
        ASSERT_NE(status, -1) << "it did not return";
        EXPECT_TRUE(exitedWith(status, 0)) << status;
        ASSERT_EQ(background.size(), 1u);
        const pid_t instance = *background.begin();
        EXPECT_TRUE(eventually([&] { return selectionOwner() == instance; }));
        for (const int fd : {0, 1, 2}) {
            std::error_code ec;
            EXPECT_EQ(std::filesystem::read_symlink("/proc/" + std::to_string(instance) + "/fd/" + std::to_string(fd), ec), "/dev/null")
                << "descriptor " << fd;
        }

        const auto log = root / "later.txt";
        EXPECT_TRUE(exitedWith(finish(start(launcher, {"mosaro://dispatch/workspace?arg=3"}, root / "run", log)), 0)) << text(log);
        EXPECT_EQ(text(log), "");
        ::kill(instance, SIGTERM);
        EXPECT_TRUE(exitedWith(finish(instance), 0));
    }
}

}  // namespace
}  // namespace mosaro::testing
