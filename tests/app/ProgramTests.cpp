// The program itself, started offscreen on the in-memory desktop with a private HOME and
// runtime directory: `mosaro URL` starts the application in the background and returns, a
// second `mosaro URL…` hands its URLs to it and ends, and SIGTERM, SIGINT and SIGHUP end it
// the way the quit item does. Each display has its own instance; where the runtime
// directory is unfit, URLs are refused and a plain start runs alone.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <chrono>
#include <algorithm>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "core/support/FileIO.hpp"

extern char** environ;

namespace mosaro::testing {
namespace {

const std::filesystem::path program = std::filesystem::path(MOSARO_BINARY_DIR) / "src" / "app" / "mosaro";

class ProgramTest : public ::testing::Test {
protected:
    ProgramTest() {
        // The application that `mosaro URL` leaves running in the background becomes our
        // child when its starter ends, so that the test can wait for its exit status.
        ::prctl(PR_SET_CHILD_SUBREAPER, 1);
        char pattern[] = "/tmp/mosaro-program-XXXXXX";
        root = ::mkdtemp(pattern);
        std::filesystem::create_directory(root / "run");
        std::filesystem::permissions(root / "run", std::filesystem::perms::owner_all);
        environment = {"HOME=" + root.string(), "XDG_RUNTIME_DIR=" + (root / "run").string(), "QT_QPA_PLATFORM=offscreen"};
        for (char** e = environ; *e != nullptr; ++e) {
            const std::string entry = *e;
            for (const char* kept : {"PATH=", "ASAN_OPTIONS=", "UBSAN_OPTIONS=", "LSAN_OPTIONS="})
                if (entry.starts_with(kept)) environment.push_back(entry);
        }
    }
    ~ProgramTest() override {
        for (const pid_t pid : running) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }

    // Starts the program with these arguments, its standard error into `errorFile` (and its
    // standard output into `outputFile`).
    pid_t start(const std::vector<std::string>& arguments, const std::filesystem::path& errorFile,
                const std::filesystem::path& outputFile = "/dev/null") {
        std::vector<std::string> argv = {program.string()};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        std::vector<char*> args, env;
        for (auto& a : argv) args.push_back(a.data());
        args.push_back(nullptr);
        for (auto& e : environment) env.push_back(e.data());
        env.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        pid_t pid = 0;
        const int error = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), env.data());
        posix_spawn_file_actions_destroy(&actions);
        EXPECT_EQ(error, 0);
        running.push_back(pid);
        return pid;
    }
    // Waits up to 30 s; -1 when the process has not ended by then (it is then killed).
    int waitAtMost30Seconds(pid_t pid) {
        const int pidfd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
        pollfd p{pidfd, POLLIN, 0};
        const bool ended = ::poll(&p, 1, 30000) == 1;
        ::close(pidfd);
        if (!ended) ::kill(pid, SIGKILL);
        const int status = wait(pid);
        return ended ? status : -1;
    }
    int wait(pid_t pid) {
        int status = 0;
        ::waitpid(pid, &status, 0);
        std::erase(running, pid);
        return status;
    }
    // Starts the instance with a first URL (its log in `log`) and returns its process id, 0
    // when it did not start.
    pid_t startInstance(const std::filesystem::path& log) {
        const int started = wait(start({"mosaro://dispatch/workspace?arg=2"}, log));
        EXPECT_TRUE(WIFEXITED(started) && WEXITSTATUS(started) == 0) << errorText(log);
        const pid_t instance = listener();
        if (instance > 0) running.push_back(instance);
        return instance;
    }
    // The process listening at the intake socket of a display ("none": no DISPLAY).
    pid_t listener(const std::string& display = "none") const {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const auto path = root / "run" / "mosaro" / ("intake-" + display + ".sock");
        std::strncpy(address.sun_path, path.c_str(), sizeof(address.sun_path) - 1);
        pid_t pid = 0;
        if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0) {
            ucred credentials{};
            socklen_t length = sizeof(credentials);
            if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) == 0) pid = credentials.pid;
        }
        ::close(fd);
        return pid;
    }
    std::string errorText(const std::filesystem::path& file) const { return fileio::readFile(file).value_or(""); }
    // No child of ours is left: nothing was started in the background.
    static bool noChildLeft() { return ::waitpid(-1, nullptr, WNOHANG) < 0 && errno == ECHILD; }
    // Waits (bounded) until the file holds `text`.
    bool eventuallyContains(const std::filesystem::path& file, const std::string& text) const {
        for (int i = 0; i < 1200; ++i) {
            if (errorText(file).find(text) != std::string::npos) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }

    std::filesystem::path root;
    std::vector<std::string> environment;
    std::vector<pid_t> running;
};

TEST_F(ProgramTest, StartsInTheBackgroundTakesLaterURLsAndQuitsCleanlyOnSignals) {
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        // Not running yet: this call starts the application and returns once it has the URL.
        const auto firstLog = root / "first.txt";
        const pid_t instance = startInstance(firstLog);
        ASSERT_GT(instance, 0) << errorText(firstLog);
        ASSERT_TRUE(eventuallyContains(firstLog, "dispatch workspace 2")) << errorText(firstLog);

        // Running: the URLs are handed over and this call ends.
        const auto secondLog = root / "second.txt";
        const pid_t second = start({"mosaro://dispatch/movefocus?arg=l", "mosaro://dispatch/exit", "mosaro://dispatch/workspace?arg=3"},
                                   secondLog);
        const int handedOver = wait(second);
        EXPECT_TRUE(WIFEXITED(handedOver) && WEXITSTATUS(handedOver) == 0) << errorText(secondLog);
        EXPECT_EQ(errorText(secondLog), "");
        ASSERT_TRUE(eventuallyContains(firstLog, "dispatch workspace 3")) << errorText(firstLog);

        ::kill(instance, signal);
        const int status = wait(instance);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "signal " << signal << "\n" << errorText(firstLog);
        const std::string text = errorText(firstLog);
        const auto position = [&](const std::string& line) { return text.find(line); };
        ASSERT_NE(position("mosaro[dispatch] Fernsteuerung: mosaro://dispatch/movefocus?arg=l \u2192 movefocus l"), std::string::npos) << text;
        EXPECT_LT(position("movefocus l"), position("MCP: exit ist"));
        EXPECT_LT(position("MCP: exit ist"), position("workspace 3"));
        EXPECT_LT(position("workspace 3"), position("mosaro[dispatch] dispatch exit"));
        EXPECT_LT(position("mosaro[dispatch] dispatch exit"), position("mosaro[windows] Mosaro terminating"));
        EXPECT_NE(position("mosaro[windows] Mosaro terminating"), std::string::npos) << text;
        // The socket goes with the instance; the next start finds no one and starts itself.
        EXPECT_FALSE(std::filesystem::exists(root / "run" / "mosaro" / "intake-none.sock"));
    }
}

TEST_F(ProgramTest, EachDisplayHasItsOwnInstance) {
    // Displays nobody serves: each instance runs on the in-memory desktop.
    std::vector<pid_t> instances;
    for (const std::string display : {":4711", ":4712"}) {
        environment.push_back("DISPLAY=" + display);
        const auto log = root / ("display" + display.substr(1) + ".txt");
        const int started = wait(start({"mosaro://dispatch/workspace?arg=2"}, log));
        ASSERT_TRUE(WIFEXITED(started) && WEXITSTATUS(started) == 0) << errorText(log);
        const pid_t instance = listener("_" + display.substr(1));
        ASSERT_GT(instance, 0) << errorText(log);
        running.push_back(instance);
        instances.push_back(instance);
        environment.pop_back();
    }
    EXPECT_NE(instances[0], instances[1]);
    // Other spellings of the same display (screen number, host, leading zeros): these go to
    // the first instance.
    for (const std::string display : {":4711.0", "unix:04711"}) {
        environment.push_back("DISPLAY=" + display);
        const auto log = root / "again.txt";
        const int handedOver = wait(start({"mosaro://dispatch/workspace?arg=5"}, log));
        EXPECT_TRUE(WIFEXITED(handedOver) && WEXITSTATUS(handedOver) == 0) << errorText(log);
        EXPECT_EQ(errorText(log), "");
        EXPECT_TRUE(eventuallyContains(root / "display4711.txt", "dispatch workspace 5"));
        // Started plainly, it says that one runs, and starts nothing.
        const int plain = wait(start({}, log));
        EXPECT_TRUE(WIFEXITED(plain) && WEXITSTATUS(plain) == 1);
        EXPECT_EQ(errorText(log), "mosaro: Mosaro läuft auf diesem Bildschirm (DISPLAY=" + display + ") schon; es wurde nichts gestartet.\n");
        EXPECT_EQ(listener("_4711"), instances[0]);
        environment.pop_back();
    }
    for (const pid_t pid : instances) {
        ::kill(pid, SIGTERM);
        const int status = wait(pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
}

TEST_F(ProgramTest, AnUnfitRuntimeDirectoryNeverMakesASecondInstance) {
    const auto directory = root / "run" / "mosaro";
    const auto firstLog = root / "first.txt";
    const pid_t instance = startInstance(firstLog);
    ASSERT_GT(instance, 0) << errorText(firstLog);

    // Opened to others while it runs: a URL is neither handed over nor handled here.
    ASSERT_EQ(::chmod(directory.c_str(), 0755), 0);
    const auto secondLog = root / "second.txt";
    const int refused = wait(start({"mosaro://dispatch/workspace?arg=3"}, secondLog));
    EXPECT_TRUE(WIFEXITED(refused) && WEXITSTATUS(refused) == 1);
    EXPECT_EQ(errorText(secondLog), "mosaro: URL intake unavailable: " + directory.string() +
                                        " is open to other users (mode 0755) — the URLs were not handled\n");
    ::kill(instance, SIGTERM);
    wait(instance);
    EXPECT_TRUE(noChildLeft());

    // No instance runs and the directory is still unfit: the same.
    const int refusedAgain = wait(start({"mosaro://dispatch/workspace?arg=3"}, secondLog));
    EXPECT_TRUE(WIFEXITED(refusedAgain) && WEXITSTATUS(refusedAgain) == 1);
    EXPECT_TRUE(noChildLeft());

    // Started without URLs, it says why in one line and runs alone.
    const auto aloneLog = root / "alone.txt";
    const pid_t alone = start({}, aloneLog);
    ASSERT_TRUE(eventuallyContains(aloneLog, "Activated")) << errorText(aloneLog);
    const std::string text = errorText(aloneLog);
    EXPECT_NE(text.find("mosaro[dispatch] URL intake unavailable: " + directory.string() + " is open to other users (mode 0755)\n"),
              std::string::npos)
        << text;
    ::kill(alone, SIGTERM);
    const int status = wait(alone);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << errorText(aloneLog);
}

TEST_F(ProgramTest, WithoutAReachableDisplayItRunsOnTheInMemoryDesktopAndQuitsCleanly) {
    // Qt is left to choose its platform itself, as in a user's session.
    std::erase(environment, std::string("QT_QPA_PLATFORM=offscreen"));
    struct Case {
        std::string display;  // empty: DISPLAY not set
        std::string named;
    };
    for (const Case& c : {Case{"", "(DISPLAY not set)"}, Case{":4713", ":4713"}}) {
        if (!c.display.empty()) environment.push_back("DISPLAY=" + c.display);
        const auto log = root / "nodisplay.txt";
        const pid_t instance = start({}, log);
        ASSERT_TRUE(eventuallyContains(log, "Activated")) << c.named << "\n" << errorText(log);
        ::kill(instance, SIGTERM);
        const int status = wait(instance);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << c.named << "\n" << errorText(log);
        // One line says why.
        const std::string text = errorText(log);
        const std::string why = "mosaro[windows] no X11 display (cannot connect to the X display " + c.named +
                                ") \u2014 running on the in-memory desktop\n";
        EXPECT_NE(text.find(why), std::string::npos) << text;
        EXPECT_EQ(text.find("in-memory desktop"), text.rfind("in-memory desktop")) << text;
        if (!c.display.empty()) environment.pop_back();
    }
}

TEST_F(ProgramTest, ASenderGivesUpOnAStoppedInstance) {
    const auto firstLog = root / "first.txt";
    const pid_t instance = startInstance(firstLog);
    ASSERT_GT(instance, 0) << errorText(firstLog);
    ::kill(instance, SIGSTOP);
    const auto log = root / "sender.txt";
    const int status = waitAtMost30Seconds(start({"mosaro://dispatch/workspace?arg=3"}, log));
    ::kill(instance, SIGCONT);
    ASSERT_NE(status, -1) << "the sender hangs";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1);
    EXPECT_EQ(errorText(log), "mosaro: no answer from the running instance within 5 s\n");

    // Exit status 1 means not taken, also once the instance goes on: a script that repeats
    // the call has it performed once. A later call shows when the instance is through.
    const int repeated = wait(start({"mosaro://dispatch/workspace?arg=3"}, log));
    EXPECT_TRUE(WIFEXITED(repeated) && WEXITSTATUS(repeated) == 0) << errorText(log);
    const int later = wait(start({"mosaro://dispatch/workspace?arg=4"}, log));
    EXPECT_TRUE(WIFEXITED(later) && WEXITSTATUS(later) == 0) << errorText(log);
    ASSERT_TRUE(eventuallyContains(firstLog, "dispatch workspace 4")) << errorText(firstLog);
    const std::string text = errorText(firstLog);
    std::size_t performed = 0;
    for (auto at = text.find("dispatch workspace 3"); at != std::string::npos; at = text.find("dispatch workspace 3", at + 1)) ++performed;
    EXPECT_EQ(performed, 1u) << text;
}

// Fifty calls at once while the instance stands still for a second: more than it serves at
// a time, but each waits for its turn within its 5 s, and all are taken and performed.
TEST_F(ProgramTest, SendersBeyondTheConnectionLimitWaitForTheirTurn) {
    const auto firstLog = root / "first.txt";
    const pid_t instance = startInstance(firstLog);
    ASSERT_GT(instance, 0) << errorText(firstLog);
    ASSERT_TRUE(eventuallyContains(firstLog, "dispatch workspace 2")) << errorText(firstLog);

    ::kill(instance, SIGSTOP);
    std::vector<pid_t> senders;
    for (int i = 0; i < 50; ++i)
        senders.push_back(start({"mosaro://dispatch/workspace?arg=" + std::to_string(i % 9 + 1) + "&call=" + std::to_string(i)},
                                root / ("sender" + std::to_string(i) + ".txt")));
    std::this_thread::sleep_for(std::chrono::seconds(1));
    ::kill(instance, SIGCONT);
    for (int i = 0; i < 50; ++i) {
        const auto log = root / ("sender" + std::to_string(i) + ".txt");
        const int status = waitAtMost30Seconds(senders[static_cast<std::size_t>(i)]);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << i << ": " << errorText(log);
    }
    // Each reached the gate.
    const auto arrived = [&] {
        std::vector<int> missing;
        const std::string text = errorText(firstLog);
        for (int i = 0; i < 50; ++i)
            if (text.find("mosaro://dispatch/workspace?arg=" + std::to_string(i % 9 + 1) + "&call=" + std::to_string(i) + " ") == std::string::npos)
                missing.push_back(i);
        return missing;
    };
    for (int i = 0; i < 600 && !arrived().empty(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(arrived(), std::vector<int>{}) << errorText(firstLog);
}

// --help and --version answer on standard output in one screen; an option nobody takes is
// refused with the usage. None of them starts anything or makes the runtime directory.
TEST_F(ProgramTest, HelpVersionAndUnknownOptionsStartNothing) {
    struct Case {
        std::vector<std::string> arguments;
        int status;
        std::string outputStart;
        std::string errorStart;
    };
    const std::string usage = "Aufruf: mosaro [URL \u2026]\n";
    const std::string version = "Mosaro " MOSARO_VERSION;
    const std::vector<Case> cases = {
        {{"--help"}, 0, usage, ""},
        {{"-h", "mosaro://dispatch/reload"}, 0, usage, ""},
        {{"--version"}, 0, version, ""},
        {{"mosaro://dispatch/reload", "-V"}, 0, version, ""},
        {{"--frobnicate"}, 2, "", "mosaro: unbekannte Option --frobnicate\nAufruf: mosaro [URL"},
        {{"mosaro://dispatch/reload", "-x"}, 2, "", "mosaro: unbekannte Option -x\nAufruf: mosaro [URL"},
        {{"-platform"}, 2, "", "mosaro: Option -platform ohne Wert\nAufruf: mosaro [URL"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.front());
        const auto log = root / "log.txt", out = root / "out.txt";
        const pid_t pid = start(c.arguments, log, out);
        const int status = waitAtMost30Seconds(pid);
        ASSERT_NE(status, -1) << "it did not end";
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == c.status) << errorText(log);
        const std::string output = errorText(out);
        if (c.outputStart.empty()) EXPECT_EQ(output, "");
        else EXPECT_TRUE(output.starts_with(c.outputStart) && output.ends_with('\n')) << output;
        EXPECT_LE(std::count(output.begin(), output.end(), '\n'), 20);  // one screen
        if (c.errorStart.empty()) EXPECT_EQ(errorText(log), "");
        else EXPECT_TRUE(errorText(log).starts_with(c.errorStart)) << errorText(log);
        EXPECT_TRUE(noChildLeft());
        EXPECT_FALSE(std::filesystem::exists(root / "run" / "mosaro"));
    }
}

TEST_F(ProgramTest, AURLWithALineBreakIsRefusedAtTheFirstStartToo) {
    const auto log = root / "log.txt";
    const int status = wait(start({"mosaro://dispatch/workspace?arg=2\nmosaro[dispatch] dispatch exit"}, log));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2);
    EXPECT_EQ(errorText(log), "mosaro: not a URL that can be handed over: mosaro://dispatch/workspace?arg=2\\x0amosaro[dispatch] dispatch exit\n");
    EXPECT_TRUE(noChildLeft());
    EXPECT_EQ(listener(), 0);
}

// "--" ends the options: what follows is a URL even when it looks like an option, at the
// first start (in the command and in the application it starts) and when handed over. Qt
// never sees it: a platform named after "--" is not one the start tries.
TEST_F(ProgramTest, ADoubleDashEndsTheOptions) {
    const auto firstLog = root / "first.txt", out = root / "out.txt";
    const int started = wait(start({"--", "-h", "-platform", "x", "mosaro://dispatch/workspace?arg=2"}, firstLog, out));
    ASSERT_TRUE(WIFEXITED(started) && WEXITSTATUS(started) == 0) << errorText(firstLog);
    EXPECT_EQ(errorText(out), "");
    const pid_t instance = listener();
    ASSERT_GT(instance, 0) << errorText(firstLog);
    running.push_back(instance);
    ASSERT_TRUE(eventuallyContains(firstLog, "dispatch workspace 2")) << errorText(firstLog);
    for (const std::string argument : {"-h", "-platform", "x"})
        EXPECT_NE(errorText(firstLog).find("mosaro[dispatch] Fernsteuerung: " + argument + " \u2014"), std::string::npos)
            << errorText(firstLog);

    const auto secondLog = root / "second.txt";
    const int handedOver = wait(start({"--", "--version", "mosaro://dispatch/workspace?arg=3"}, secondLog, out));
    EXPECT_TRUE(WIFEXITED(handedOver) && WEXITSTATUS(handedOver) == 0) << errorText(secondLog);
    EXPECT_EQ(errorText(out), "");
    EXPECT_EQ(errorText(secondLog), "");
    EXPECT_TRUE(eventuallyContains(firstLog, "dispatch workspace 3")) << errorText(firstLog);
    EXPECT_TRUE(eventuallyContains(firstLog, "Fernsteuerung: --version \u2014")) << errorText(firstLog);
    ::kill(instance, SIGTERM);
    const int status = wait(instance);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << errorText(firstLog);
}

}  // namespace
}  // namespace mosaro::testing
