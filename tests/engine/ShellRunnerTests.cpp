/*
 * Checks how CommandExecutor turns each line into a shell command. It runs first against
 * SimDesktop on a virtual clock and then against PosixProcessService running real /bin/sh
 * children. In the simulated half, the test ends each child by hand with finishChild and reads
 * what was logged through ScopedLogCapture. In the real half, watcher threads post results into
 * MainQueue, so each test must call runNext on the test thread before it checks the log. The last
 * test checks tail, which keeps the final bytes of error output starting at a character boundary.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>

#include "core/config/MosaroConfig.hpp"
#include "core/support/MosaroLog.hpp"
#include "engine/CommandExecutor.hpp"
#include "platform/linux/PosixProcessService.hpp"
#include "platform/sim/SimDesktop.hpp"

using namespace mosaro;
using namespace mosaro::platform;
using namespace mosaro::platform::sim;

// ------------------------------------------------------------------ over the in-memory desktop

class ShellRunner : public ::testing::Test {
protected:
    VirtualClock clock;
    SimDesktop desktop{clock};
    ScopedLogCapture log;
    // Declared after desktop so that the executor is built from a desktop that already exists.
    CommandExecutor executor{desktop};
};

TEST_F(ShellRunner, BlankLinesDoNothing) {
    // Each line holds only spaces, tabs or a non-breaking space, so nothing may be run, posted or
    // logged.
    for (const char* line : {"", "   ", "\t \t", "\u00a0"}) executor.run(line);
    EXPECT_TRUE(desktop.childrenRun().empty());
    EXPECT_TRUE(desktop.postedKeys().empty());
    EXPECT_TRUE(log.records().empty());
}

// The launcher line once pressed a key chord instead of running; every line is a command.
TEST_F(ShellRunner, TheLauncherLineRunsLikeEveryOther) {
    // The configured launcher line goes through the shell like an ordinary line, and each run
    // passes the line itself as its last argument.
    for (const std::string& line : {MosaroConfig::defaults().keybinds.launcher, std::string("open -a Spotlight")}) {
        executor.run(line);
        ASSERT_FALSE(desktop.childrenRun().empty());
        EXPECT_EQ(desktop.childrenRun().back().arguments.back(), line);
    }
    EXPECT_EQ(desktop.childrenRun().size(), 2u);
    EXPECT_TRUE(desktop.postedKeys().empty());
}

// Three runs cover three cases: SHELL set, SHELL unset so /bin/zsh is used, and /bin/zsh not
// executable so /bin/sh is used. The surrounding spaces of the first line are trimmed, which gives
// -l -c "ls ~".
TEST_F(ShellRunner, TheShellIsTheUsersOrZshOrSh) {
    desktop.setEnvironment("SHELL", "/usr/bin/fish");
    executor.run("  ls ~  ");
    desktop.setEnvironment("SHELL", std::nullopt);
    executor.run("ls");
    desktop.setExecutable("/bin/zsh", false);
    executor.run("ls");
    const auto& runs = desktop.childrenRun();
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_EQ(runs[0].program, "/usr/bin/fish");
    EXPECT_EQ(runs[0].arguments, (std::vector<std::string>{"-l", "-c", "ls ~"}));
    EXPECT_TRUE(runs[0].captureErrorOutput);
    EXPECT_EQ(runs[1].program, "/bin/zsh");
    EXPECT_EQ(runs[2].program, "/bin/sh");
}

// Five commands are finished in the order they were run. "true" ends with status 0 and logs
// nothing. The start failure logs its error text. The invalid bytes leave nothing after the dash.
// The padded "stopped" is trimmed.
TEST_F(ShellRunner, FailuresAreLoggedAndSuccessIsSilent) {
    executor.run("true");
    executor.run("exit 3");
    executor.run("nothing-here");
    executor.run("bad bytes");
    executor.run("killed");
    desktop.finishChild(ChildResult{0, false, false, ""});
    desktop.finishChild(ChildResult{3, false, false, ""});
    desktop.finishChild(ChildResult{0, false, true, "No such file or directory"});
    desktop.finishChild(ChildResult{1, false, false, "\xff\xfe"});
    desktop.finishChild(ChildResult{9, true, false, "\n  stopped \n"});
    EXPECT_EQ(log.lines(), (std::vector<std::string>{
                               "dispatch: exec failed with status 3: exit 3 \u2014 ",
                               "dispatch: exec could not start 'nothing-here': No such file or directory",
                               "dispatch: exec failed with status 1: bad bytes \u2014 ",
                               "dispatch: exec failed with status 9: killed \u2014 stopped",
                           }));
    for (const auto& r : log.records()) EXPECT_EQ(r.level, LogLevel::error);
}

// A result that comes back after its executor has been destroyed must not reach the log.
TEST_F(ShellRunner, AResultAfterTheExecutorIsGoneIsDropped) {
    {
        CommandExecutor shortLived(desktop);
        shortLived.run("exit 1");
    }
    desktop.finishChild(ChildResult{1, false, false, "late"});
    EXPECT_TRUE(log.records().empty());
}

// ------------------------------------------------------------------ real children under /bin/sh

namespace {

// The main thread's queue of a real run: results arrive from watcher threads.
class MainQueue final : public Scheduler {
public:
    // The delay is ignored and the task is queued at once; the returned Subscription is
    // default-built.
    Subscription schedule(Duration, std::function<void()> task) override {
        postToMain(std::move(task));
        return {};
    }
    void postToMain(std::function<void()> task) override {
        std::lock_guard lock(mutex_);
        tasks_.push_back(std::move(task));
        ready_.notify_all();
    }
    // Waits for the next result and runs it here.
    void runNext() {
        std::function<void()> task;
        {
            std::unique_lock lock(mutex_);
            ready_.wait(lock, [&] { return !tasks_.empty(); });
            task = std::move(tasks_.front());
            tasks_.pop_front();
        }
        task();
    }
    std::size_t waiting() {
        std::lock_guard lock(mutex_);
        return tasks_.size();
    }

private:
    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<std::function<void()>> tasks_;
};

}  // namespace

class RealShell : public ::testing::Test {
protected:
    // mkdtemp fills in the XXXXXX to make a fresh folder. SHELL is set for the whole process, so
    // the executor uses the real sh.
    RealShell() {
        char pattern[] = "/tmp/mosaro-shell-XXXXXX";
        dir = mkdtemp(pattern);
        setenv("SHELL", "/bin/sh", 1);
    }
    // The error_code overload keeps a failed cleanup from throwing out of the destructor.
    ~RealShell() override {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    std::string path(const char* name) const { return (dir / name).string(); }

    std::filesystem::path dir;
    MainQueue main;
    // Member order matters: the queue comes first, then the process service posting into it, then
    // the executor built on that service.
    PosixProcessService processes{main};
    ScopedLogCapture log;
    CommandExecutor executor{processes};
};

TEST_F(RealShell, ExitStatusThreeIsLoggedWithItsCommand) {
    executor.run("exit 3");
    main.runNext();
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"dispatch: exec failed with status 3: exit 3 \u2014 "}));
}

TEST_F(RealShell, StandardOutputIsDiscardedAndSuccessIsSilent) {
    const std::string marker = path("ran");
    executor.run("echo to-stdout; echo ok > '" + marker + "'");
    main.runNext();
    EXPECT_TRUE(log.records().empty());
    EXPECT_TRUE(std::filesystem::exists(marker));
}

TEST_F(RealShell, ErrorOutputIsTrimmedAndCappedAtItsLast64KiB) {
    executor.run("echo '  something broke  ' >&2; exit 2");
    main.runNext();
    // Multi-byte characters with the cut falling inside one: the kept tail starts at the
    // next whole character, so the text stays readable.
    std::string big;
    // Each é takes two bytes, so the text is 100003 bytes. Taking the last 65536 bytes would start
    // at odd offset 34467, the second byte of an é. That byte is skipped, which leaves limit - 1
    // bytes.
    for (int i = 0; i < 50000; ++i) big += "\u00e9";
    big += "END";
    std::ofstream(path("big.txt")) << big;
    executor.run("cat '" + path("big.txt") + "' >&2; exit 1");
    main.runNext();
    auto records = log.records();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].message, "exec failed with status 2: echo '  something broke  ' >&2; exit 2 \u2014 something broke");
    const std::string prefix = "exec failed with status 1: cat '" + path("big.txt") + "' >&2; exit 1 \u2014 ";
    ASSERT_EQ(records[1].message.substr(0, prefix.size()), prefix);
    const std::string kept = records[1].message.substr(prefix.size());
    EXPECT_EQ(kept.size(), PosixProcessService::errorOutputLimit - 1);
    EXPECT_EQ(kept, big.substr(big.size() - kept.size()));
}

// The default lines name the home folder as ~ ("xdg-open ~"): the shell expands it.
TEST_F(RealShell, TildeIsTheHomeFolder) {
    const char* home = std::getenv("HOME");
    const std::string oldHome = home ? home : "";
    // HOME points at the temporary folder and is restored right after the run, so later tests see
    // the original value.
    setenv("HOME", dir.c_str(), 1);
    executor.run("printf %s ~ > ~/home.txt");
    main.runNext();
    if (home) setenv("HOME", oldHome.c_str(), 1);
    else unsetenv("HOME");
    EXPECT_TRUE(log.records().empty());
    std::ifstream in(path("home.txt"));
    const std::string written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(written, dir.string());
}

// The shell itself is missing, so the log names the command, not the shell path.
TEST_F(RealShell, AShellThatCannotStartIsLogged) {
    setenv("SHELL", path("no-such-shell").c_str(), 1);
    executor.run("true");
    main.runNext();
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"dispatch: exec could not start 'true': No such file or directory"}));
}

// A background program keeps the error pipe open long after the shell has exited; the
// watcher waits for it, but stopping ends the wait at once and drops the result.
TEST_F(RealShell, StoppingEndsTheWaitForABackgroundProgramHoldingThePipe) {
    // Opening the FIFO blocks until the shell opens it for writing, so the test waits until the
    // pid of the background sleep ($!) has been written.
    const std::string fifo = path("pid");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    executor.run("sleep 600 & echo $! > '" + fifo + "'; exit 4");
    pid_t background = 0;
    {
        std::ifstream in(fifo);  // opens once the shell opens the other end
        in >> background;
    }
    ASSERT_GT(background, 0);
    // The shell has exited, but sleep still holds the error pipe, so one watcher stays active
    // until stopWatching ends it.
    EXPECT_EQ(processes.activeWatchers(), 1u);
    processes.stopWatching();
    EXPECT_EQ(processes.activeWatchers(), 0u);
    while (main.waiting() > 0) main.runNext();
    // After any queued tasks are drained, the log must be empty, showing that the status 4 result
    // was dropped.
    EXPECT_TRUE(log.records().empty());
    // The program itself runs on until it ends; clean it up here.
    EXPECT_EQ(kill(background, SIGKILL), 0);
}

TEST(PosixProcessServiceTail, KeepsTheLastBytesFromACharacterBoundary) {
    EXPECT_EQ(PosixProcessService::tail("abc", 5), "abc");
    EXPECT_EQ(PosixProcessService::tail("abcdef", 3), "def");
    // The five bytes end with the second byte of the first é followed by the second é. Skipping
    // that one continuation byte leaves the whole é.
    EXPECT_EQ(PosixProcessService::tail("x\u00e9\u00e9", 3), "\u00e9");  // cut inside the first é
    // All four kept bytes are continuation bytes. Skipping stops after three, so one byte remains.
    EXPECT_EQ(PosixProcessService::tail("\xff\xff\x80\x80\x80\x80", 4), "\x80");  // at most three skipped
}
